#pragma once
// The console's own address text as four bytes: four numbers 0..255 with
// dots between them; anything else gives 0.0.0.0, so a bad text never
// names some other console.

#include <cstdint>

void ParseAddressText(const char* text, std::uint8_t out[4]);
