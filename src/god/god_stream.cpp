/*
 * Assembles little-endian words from single bytes, whatever the host's byte order or the pointer's
 * alignment, and builds the typed reads on that. A failed read leaves the output untouched.
 */
#include "god/god_stream.h"

// Bytes 78 56 34 12 give 0x12345678. The casts come before the shifts so that a high top byte does
// not shift into a signed int's sign bit.
std::uint32_t GodLoadU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool GodStream::ReadU32(std::uint32_t* out) {
    unsigned char b[4];
    if (!ReadExact(b, sizeof b)) return false;
    *out = GodLoadU32(b);
    return true;
}

bool GodStream::ReadI32(std::int32_t* out) {
    std::uint32_t v;
    if (!ReadU32(&v)) return false;
    *out = static_cast<std::int32_t>(v);
    return true;
}

bool GodStream::ReadId(GodID* out) {
    unsigned char b[8];
    if (!ReadExact(b, sizeof b)) return false;
    out->first = GodLoadU32(b);
    out->second = GodLoadU32(b + 4);
    return true;
}
