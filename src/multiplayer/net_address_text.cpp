/*
 * Reads dotted address text strictly, clearing the output first so that each early return leaves
 * 0.0.0.0.
 */
#include "multiplayer/net_address_text.h"

#include <cstdio>
#include <cstring>

void ParseAddressText(const char* text, std::uint8_t out[4]) {
    std::memset(out, 0, 4);
    int a[4] = {};
    int end = 0;
    if (!text || std::sscanf(text, "%d.%d.%d.%d%n", &a[0], &a[1], &a[2], &a[3], &end) != 4 || text[end] != '\0')
        return;
    for (int v : a)
        if (v < 0 || v > 255) return;
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(a[i]);
}
