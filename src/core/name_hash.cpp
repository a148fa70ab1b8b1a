/*
 * Hashes names byte by byte, multiplying before the XOR as FNV-1 does. A null name gives the
 * basis, just as an empty one does.
 */
#include "core/name_hash.h"

namespace {

// Changes ASCII letters only, whatever the locale; bytes from 128 up pass through.
inline unsigned char Upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

}  // namespace

std::uint32_t Fnv1Hash32(const char* name, std::uint32_t basis) {
    std::uint32_t hash = basis;
    if (!name) return hash;
    for (auto* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        hash = (hash * 16777619u) ^ Upper(*p);
    }
    return hash;
}

std::uint64_t PackNameKey(const char* path, std::uint64_t basis) {
    std::uint64_t hash = basis;
    if (!path) return hash;
    for (auto* p = reinterpret_cast<const unsigned char*>(path); *p && *p != ';'; ++p) {
        unsigned char c = *p == '/' ? '\\' : Upper(*p);
        hash = (hash * 0x100000001B3ull) ^ c;
    }
    return hash;
}
