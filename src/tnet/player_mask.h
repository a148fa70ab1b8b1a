#pragma once
// 16-bit player masks: bit i stands for player index i (0 to 15), the host
// always player 0.

#include <cstdint>

constexpr int kNetMaxPlayers = 16;
constexpr std::uint16_t kAllPlayersMask = 0xFFFF;

constexpr std::uint16_t PlayerBit(int player) {
    return player >= 0 && player < kNetMaxPlayers ? static_cast<std::uint16_t>(1u << player) : 0;
}
constexpr bool IsPlayerIndex(int player) { return player >= 0 && player < kNetMaxPlayers; }

// Only for non-empty masks.
int HighestBitIndex16(std::uint16_t mask);
int LowestBitIndex16(std::uint16_t mask);
int CountBits16(std::uint16_t mask);
