#pragma once
// 2D font files (docs/formats.md, "2D fonts") and the glyph texture they
// draw from, made from our 5 by 7 glyph design.

#include <cstdint>
#include <string>
#include <vector>

#include "rwwriter/tex_dictionary_writer.h"

namespace fonttool {

struct GlyphBox {
    std::uint16_t x = 0, y = 0, w = 0, h = 0;
    float advance = 0.0f;  // in heights
};

struct FontDesc {
    float height = 10.0f;
    float gap = 1.0f / 7.0f;
    bool unicode = false;
    std::string texture = "font5x7";
    std::uint16_t map[128] = {};       // glyph index + 1, 0 for none
    std::uint16_t extendedFirst = 128;
    std::vector<std::uint16_t> extended;
    std::vector<GlyphBox> glyphs;
};

std::vector<std::uint8_t> WriteFont(const FontDesc& font);

// The texture every font of the design draws from ("font5x7": 16 by 6 cells
// of 6 by 8 pixels, white where a glyph is lit).
rwwriter::TextureDesc GlyphTexture();
// A font of the design at that height: printable ASCII (lower case drawn as
// small capitals), its widths counted in widthRows of the glyphs' height:
// with 7, space 3/7 of a height wide, letters 5/7, 1/7 gap; with 12 a
// narrow face of letters 5/12 and a 1/12 gap.
FontDesc DesignFont(float height, bool unicode = false, float widthRows = 7.0f);

struct FontFile {
    std::string path;  // '/'-separated, relative to the disc root
    std::vector<std::uint8_t> bytes;
};
// The design's fonts and their glyph dictionary, as WriteDesignFonts writes them.
std::vector<FontFile> DesignFontFiles();

// Writes the design's 2D fonts ("t10", "t12" in SHELL/FONTS),
// SHELL/HUD/INSTANCE/SKY/F_HUD.TXD and, at the disc's top, the UI fonts
// "uifont", "zebfontl" and "zebfontn" with their pages.
bool WriteDesignFonts(const std::string& disc);

}  // namespace fonttool
