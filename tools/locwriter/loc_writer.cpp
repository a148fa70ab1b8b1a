/*
 * Collects key and text pairs in two parallel lists and lays them out as one .loc table in memory.
 * Add converts UTF-8 and hands over to AddUnits; Build changes neither list, so it can be called
 * again after more pairs are added.
 */
#include "locwriter/loc_writer.h"

namespace {

void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::u16string LocWriter::Units(const std::string& utf8) {
    std::u16string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp = c;
        std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // Keeps the lead byte's payload bits: C3 A9 has one extra byte, so 0xC3 & 0x1F = 3, then
        // (3 << 6) | 0x29 = 0xE9.
        if (extra) cp = c & (0x3F >> extra);
        for (std::size_t k = 1; k <= extra && i + k < utf8.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        // A code point above 0xFFFF would need two units, so a single '?' takes its place.
        out.push_back(static_cast<char16_t>(cp > 0xFFFF ? u'?' : cp));
        i += extra + 1;
    }
    return out;
}

void LocWriter::Add(const std::string& key, const std::string& text) { AddUnits(key, Units(text)); }

void LocWriter::AddUnits(const std::string& key, const std::u16string& text) {
    m_keys.push_back(key);
    m_texts.push_back(text);
}

std::vector<std::uint8_t> LocWriter::Build() const {
    std::vector<std::uint8_t> b(8, 0);
    for (const std::string& k : m_keys) {
        b.insert(b.end(), k.begin(), k.end());
        b.push_back(0);
    }
    if (b.size() & 1) b.push_back(0);
    for (const std::u16string& t : m_texts) {
        for (char16_t u : t) {
            b.push_back(static_cast<std::uint8_t>(u));
            b.push_back(static_cast<std::uint8_t>(u >> 8));
        }
        b.push_back(0);
        b.push_back(0);
    }
    // Filled in last, once the size is known: key "AB" with text "x" gives 8 + 3 + 1 pad + 4 = 16.
    PutU32(b, 0, totalSizeOverride.value_or(static_cast<std::uint32_t>(b.size())));
    PutU32(b, 4, countOverride.value_or(static_cast<std::uint32_t>(m_keys.size())));
    return b;
}
