/*
 * Turns outside names into fixed fields, zero-filling the tail so that two equal names also
 * compare equal bytewise.
 */
#include "tnet/net_game_records.h"

void CopyNetName(char (&to)[kNetNameBytes], const char* from, int fromBytes) {
    int i = 0;
    for (; from && i < fromBytes && i < kNetNameBytes - 1 && from[i]; ++i) {
        auto c = static_cast<unsigned char>(from[i]);
        to[i] = (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    for (; i < kNetNameBytes; ++i) to[i] = '\0';
}
