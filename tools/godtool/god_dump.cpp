#include "godtool/god_dump.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

constexpr std::size_t kHeader = 28;
// As deep as the text form nests.
constexpr int kMaxDepth = 64;
constexpr std::size_t kBytesPerLine = 16;
// The flag bits the text form writes: the group count and the variant.
constexpr std::uint32_t kKnownFlags = 0x1FFu << 12 | 0x1Fu << 27;

std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Line(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::uint32_t Word(const GodBytes& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void BytesLines(const GodBytes& b, std::size_t at, std::size_t n, const std::string& indent, std::string& out) {
    for (std::size_t i = 0; i < n; i += kBytesPerLine) {
        out += indent + "bytes";
        for (std::size_t j = i; j < n && j < i + kBytesPerLine; ++j) out += Line(" %02x", b[at + j]);
        out += "\n";
    }
}

// The record group at `at` (header, body, nested records): where it ends,
// and its text when `out` is given. False when it does not parse.
bool Record(const GodBytes& b, std::size_t at, int depth, std::size_t& end, std::string* out) {
    if (depth >= kMaxDepth || b.size() - at < kHeader) return false;
    const std::uint32_t kind = Word(b, at), length4 = Word(b, at + 4), length = Word(b, at + 8),
                        flags = Word(b, at + 12), first = Word(b, at + 16), second = Word(b, at + 20),
                        fileKey = Word(b, at + 24);
    if (length < kHeader || length > b.size() - at || (flags & ~kKnownFlags) != 0) return false;
    const std::uint32_t count = flags >> 12 & 0x1FF, variant = flags >> 27;
    const std::string indent(static_cast<std::size_t>(depth) * 4, ' ');
    std::string text;
    if (out) {
        text = indent + Line("record 0x%08X:0x%08X", first, second);
        if (kind) text += Line(" kind=%u", kind);
        if (length4 != length) text += Line(" length4=%u", length4);
        if (count == 0) text += " count=0";
        if (variant) text += Line(" variant=%u", variant);
        if (fileKey) text += Line(" filekey=0x%X", fileKey);
        text += " {";
        if (depth == 0) text += Line("  # at %zu", at);
        text += "\n";
        BytesLines(b, at + kHeader, length - kHeader, indent + "    ", text);
    }
    std::size_t next = at + length;
    for (std::uint32_t i = 1; i < count; ++i)
        if (!Record(b, next, depth + 1, next, out ? &text : nullptr)) return false;
    end = next;
    if (out) *out += text + indent + "}\n";
    return true;
}

// A record set at `at`: its count and that many records.
bool Set(const GodBytes& b, std::size_t at, std::size_t& end, std::string* out) {
    if (b.size() - at < 4) return false;
    const std::uint32_t n = Word(b, at);
    if (n > (b.size() - at - 4) / kHeader) return false;
    std::string text;
    if (out) text = Line("set {  # at %zu, %u records\n", at, n);
    std::size_t next = at + 4;
    for (std::uint32_t i = 0; i < n; ++i)
        if (!Record(b, next, 1, next, out ? &text : nullptr)) return false;
    end = next;
    if (out) *out += text + "}\n";
    return true;
}

}  // namespace

bool GodDumpRecords(const GodBytes& b, std::string& text) {
    // A set's count word and a record header can both fit the same bytes, so
    // every way through is followed (each position once) and a way that
    // covers the whole stream is taken, records before sets.
    enum Step { kRecord, kSet };
    std::map<std::size_t, std::pair<std::size_t, Step>> from;  // position -> where it was reached from
    std::set<std::size_t> open{0};
    std::set<std::size_t> seen{0};
    std::size_t furthest = 0;
    while (!open.empty()) {
        const std::size_t at = *open.begin();
        open.erase(open.begin());
        furthest = std::max(furthest, at);
        if (at == b.size()) break;
        std::size_t end = 0;
        for (Step step : {kRecord, kSet}) {
            const bool ok = step == kRecord ? Record(b, at, 0, end, nullptr) : Set(b, at, end, nullptr);
            if (ok && end > at && seen.insert(end).second) {
                from[end] = {at, step};
                open.insert(end);
            }
        }
    }
    std::vector<std::pair<std::size_t, Step>> path;
    for (std::size_t at = furthest; at != 0; at = from[at].first) path.push_back({from[at].first, from[at].second});
    // An empty set before damage is more likely a damaged record's first word.
    while (furthest != b.size() && !path.empty() && path.front().second == kSet && Word(b, path.front().first) == 0) {
        furthest = path.front().first;
        path.erase(path.begin());
    }
    text.clear();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        std::size_t end = 0;
        if (it->second == kRecord)
            Record(b, it->first, 0, end, &text);
        else
            Set(b, it->first, end, &text);
    }
    if (furthest == b.size()) return true;
    text += Line("# ! %zu bytes at %zu are neither a record nor a record set\n", b.size() - furthest, furthest);
    BytesLines(b, furthest, b.size() - furthest, "", text);
    return false;
}
