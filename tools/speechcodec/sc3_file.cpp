/*
 * Packs codec frames into the .sc3 container and unpacks them again. Both directions assemble the
 * little-endian fields byte by byte, so the host's byte order does not matter, and the frames
 * themselves pass through uninterpreted.
 */
#include "speechcodec/sc3_file.h"

#include <cstring>

bool Sc3Parse(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& frames, std::string& error) {
    frames.clear();
    // The size is tested first, so the header reads below stay inside the data.
    if (size < kSc3HeaderSize || std::memcmp(data, "SC3F", 4) != 0) {
        error = "not an .sc3 file (no SC3F header)";
        return false;
    }
    const std::uint16_t version = static_cast<std::uint16_t>(data[4] | data[5] << 8);
    const std::uint16_t spare = static_cast<std::uint16_t>(data[6] | data[7] << 8);
    if (version != kSc3Version || spare != 0) {
        error = "unsupported .sc3 version " + std::to_string(version) + "." + std::to_string(spare);
        return false;
    }
    const std::uint64_t count = static_cast<std::uint64_t>(data[8]) | static_cast<std::uint64_t>(data[9]) << 8 |
                                static_cast<std::uint64_t>(data[10]) << 16 | static_cast<std::uint64_t>(data[11]) << 24;
    const std::uint64_t body = size - kSc3HeaderSize;
    // The product is taken in 64 bits: a count of 0x20000001 would wrap to 8 in 32 bits and match
    // a one-frame body.
    if (count * 8 != body) {
        error = "frame count " + std::to_string(count) + " does not match the " + std::to_string(body) +
                " bytes of frames";
        return false;
    }
    frames.assign(data + kSc3HeaderSize, data + size);
    return true;
}

std::vector<std::uint8_t> Sc3Build(const std::vector<std::uint8_t>& frames) {
    std::vector<std::uint8_t> out = {'S', 'C', '3', 'F', kSc3Version & 0xFF, kSc3Version >> 8, 0, 0};
    // Only whole frames are counted and copied: 20 bytes give a count of 2 and 16 bytes of body,
    // which keeps the size rule Sc3Parse checks.
    const std::uint32_t count = static_cast<std::uint32_t>(frames.size() / 8);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    out.insert(out.end(), frames.begin(), frames.begin() + count * 8);
    return out;
}
