#pragma once
// The save icon SHELL\FEND\INSTANCE\SKY\zeb.ico of the demo disc: 50824
// bytes of our own (a small header and a repeatable pattern). The game only
// copies it to the card, byte for byte.

#include <cstdint>
#include <vector>

constexpr std::size_t kSaveIconBytes = 50824;

std::vector<std::uint8_t> SaveIconBytes();
