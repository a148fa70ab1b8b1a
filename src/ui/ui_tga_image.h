#pragma once
// The TGA images the toolkit reads for font pages: uncompressed true colour
// (type 2, 24 or 32 bits) or grey (type 3, 8 bits), without identification
// field or colour map. Pixels come out as 0xAARRGGBB words, top row first
// when the descriptor byte is 0 and in file order otherwise.

#include <cstdint>
#include <memory>

struct sUiTgaImage {
    static constexpr std::int32_t kMaxSide = 4096;

    std::int32_t width = 0;
    std::int32_t height = 0;
    std::unique_ptr<std::uint32_t[]> pixels;
};

// False (and out untouched) when the file is missing, short or not of the
// kinds above, or has a side of 0 or of kMaxSide and more.
bool ReadTgaImage(const char* name, sUiTgaImage& out);
