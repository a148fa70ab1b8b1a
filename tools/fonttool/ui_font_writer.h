#pragma once
// The toolkit's bitmap fonts (docs/formats.md, "UI fonts"): "NAME.bin" and
// its glyph pages, from our 5 by 7 design scaled by a whole factor, and the
// TGA pages some fonts use in place of texture dictionaries.

#include <cstdint>
#include <string>
#include <vector>

#include "rwwriter/tex_dictionary_writer.h"

namespace fonttool {

struct UiGlyphRecord {
    std::uint16_t code = 0;
    std::uint16_t page = 0;
    std::uint16_t top = 0, left = 0, bottom = 0, right = 0;  // inclusive texels
    std::int16_t offset = 0;  // of the glyph's top from the line's reference row
};

struct UiFontDesc {
    std::uint16_t lineGap = 2;
    std::uint16_t spaceWidth = 3;
    std::uint16_t charSpacing = 2;
    std::uint16_t rowHeight = 7;
    std::vector<UiGlyphRecord> glyphs;
    std::vector<std::string> pages;  // texture names, no extension
    std::vector<std::uint16_t> pageSizes;  // width, height per page (texture records)
    // Stored in place of the true counts, when not negative (for tests).
    int glyphCountOverride = -1;
    int pageCountOverride = -1;
};

std::vector<std::uint8_t> WriteUiFont(const UiFontDesc& font);

// A TGA image: type 2 (depth 24 or 32) or 3 (depth 8); pixels 0xAARRGGBB,
// top row first; descriptor 0 stores the rows bottom up, 0x20 top down.
struct TgaDesc {
    std::uint8_t imageType = 2;
    std::uint8_t depth = 32;
    std::uint8_t descriptor = 0x20;
    std::uint16_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> identification;  // the reader refuses these
};
std::vector<std::uint8_t> WriteTga(const TgaDesc& image);

struct UiFontFiles {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;  // name (no folder) and bytes
};
// The design's font at that scale: codes 32..126 and a hollow box at 127
// that answers for every code the font lacks; one page "NAME_p0" as a
// ".txd", or with tga as a ".tga" (type 2 depth 32, or type 3 depth 8 when
// grey). With extended, a second page "NAME_p1" holds the on-screen
// keyboard's 58 codes above 127, and a last box (code 0xFFFF, the first
// page's) still answers for the rest.
UiFontFiles DesignUiFont(const std::string& name, int scale, bool tga = false, bool grey = false,
                         bool extended = false);

// The game's UI fonts: "uifont" and the HUD's "zebfontl" and "zebfontn".
UiFontFiles GameUiFonts();

}  // namespace fonttool
