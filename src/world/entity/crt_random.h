#pragma once
// The run-time library's random numbers, as the debris tumble draws them:
// seed := seed x 1103515245 + 12345, result := seed & 0x7FFFFFFF.

#include <cstdint>

std::int32_t CrtRand();
void CrtSrand(std::uint32_t seed);
