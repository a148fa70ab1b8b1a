#pragma once
// 16-bit player masks: bit i stands for player index i (0 to 15), the host
// always player 0.

#include <bit>
#include <cstdint>

constexpr int kNetMaxPlayers = 16;
constexpr std::uint16_t kAllPlayersMask = 0xFFFF;

constexpr std::uint16_t PlayerBit(int player) {
    return player >= 0 && player < kNetMaxPlayers ? static_cast<std::uint16_t>(1u << player) : 0;
}
constexpr bool IsPlayerIndex(int player) { return player >= 0 && player < kNetMaxPlayers; }

// In the header: the packet engine asks them for every record it looks at.
// -1 for an empty mask.
constexpr int HighestBitIndex16(std::uint16_t mask) { return std::bit_width(static_cast<unsigned>(mask)) - 1; }
constexpr int LowestBitIndex16(std::uint16_t mask) { return mask ? std::countr_zero(static_cast<unsigned>(mask)) : -1; }
constexpr int CountBits16(std::uint16_t mask) { return std::popcount(static_cast<unsigned>(mask)); }
