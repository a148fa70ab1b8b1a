#pragma once
// Writes localised text tables (.loc): u32 total size, u32 count, the keys
// as NUL-terminated bytes, a pad byte to an even offset, then the texts as
// NUL-terminated 16-bit little-endian units in key order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class LocWriter {
public:
    // The text is UTF-8; each character becomes one 16-bit unit.
    void Add(const std::string& key, const std::string& text);
    void AddUnits(const std::string& key, const std::u16string& text);

    // Header words as stored, in place of the true ones (for broken tables).
    std::optional<std::uint32_t> totalSizeOverride;
    std::optional<std::uint32_t> countOverride;

    std::vector<std::uint8_t> Build() const;
    std::size_t Count() const { return m_keys.size(); }

    static std::u16string Units(const std::string& utf8);

private:
    std::vector<std::string> m_keys;
    std::vector<std::u16string> m_texts;
};
