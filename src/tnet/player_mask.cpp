/*
 * Finds the bounds and size of a player mask: 0x0014 gives highest 4, lowest 2, count 2.
 */
#include "tnet/player_mask.h"

#include <bit>

int HighestBitIndex16(std::uint16_t mask) { return std::bit_width(static_cast<unsigned>(mask)) - 1; }

int LowestBitIndex16(std::uint16_t mask) { return mask ? std::countr_zero(static_cast<unsigned>(mask)) : -1; }

int CountBits16(std::uint16_t mask) { return std::popcount(static_cast<unsigned>(mask)); }
