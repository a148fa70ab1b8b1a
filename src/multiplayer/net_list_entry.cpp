/*
 * Orders two strings by their bytes over the shorter length, then by length: "ab" precedes "abc".
 */
#include "multiplayer/net_list_entry.h"

#include <cstring>

int SharedStringCompare(const std::string& a, const std::string& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    if (const int c = std::memcmp(a.data(), b.data(), n); c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}
