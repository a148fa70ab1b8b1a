#include "cardtool/save_icon_file.h"

#include <cstring>

std::vector<std::uint8_t> SaveIconBytes() {
    std::vector<std::uint8_t> bytes(kSaveIconBytes);
    // "ZICO", then a pattern from a small linear congruential sequence.
    std::memcpy(bytes.data(), "ZICO", 4);
    std::uint32_t x = 0x5A45421u;
    for (std::size_t i = 4; i < bytes.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = static_cast<std::uint8_t>(x >> 24);
    }
    return bytes;
}
