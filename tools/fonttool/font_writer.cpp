/*
 * Builds bitmap fonts from a table of 5 by 7 dot patterns and writes them to a disc folder.
 * DesignFont works out glyph boxes and advances on the same cell grid that GlyphTexture paints, so
 * the grid constants must serve both. WriteFont turns a description into the font file's bytes,
 * and DesignFontFiles gathers the fonts, the texture dictionary and the game's UI fonts for
 * WriteDesignFonts to save.
 */
#include "fonttool/font_writer.h"

#include "fonttool/ui_font_writer.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fonttool {

namespace {

// One entry for each character from 32 to 126, seven rows from the top down; in a row, bit 0x10 is
// the leftmost dot and 0x01 the rightmost.
constexpr std::uint8_t kDesign[95][7] = {
#include "fonttool/design.inc"
};

// A cell is one pixel wider and taller than the dots, which keeps neighbouring glyphs apart. The
// 16 by 6 grid has 96 cells for 95 glyphs and makes a 96 by 48 texture.
constexpr int kCellW = 6;
constexpr int kCellH = 8;
constexpr int kColumns = 16;
constexpr int kRows = 6;

bool Save(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Low byte first whatever the host's order: 0x1234 goes out as 34 12.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutF32(std::vector<std::uint8_t>& out, float v) {
    std::uint32_t bits = 0;
    // Copies the float's bit pattern without breaking aliasing rules; 1.0 is 0x3F800000 and goes
    // out as 00 00 80 3F.
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> WriteFont(const FontDesc& font) {
    std::vector<std::uint8_t> out{'R', 'T', '2', 'F'};
    Put16(out, 1);
    Put16(out, font.unicode ? 1 : 0);
    PutF32(out, font.height);
    PutF32(out, font.gap);
    char name[32] = {};
    // Copies at most 31 characters into a zeroed buffer, so the fixed 32-byte field always ends in
    // a zero and a longer name is cut.
    std::strncpy(name, font.texture.c_str(), sizeof name - 1);
    out.insert(out.end(), name, name + sizeof name);
    Put16(out, static_cast<std::uint16_t>(font.glyphs.size()));
    Put16(out, font.extendedFirst);
    Put16(out, static_cast<std::uint16_t>(font.extended.size()));
    Put16(out, 0);
    for (std::uint16_t m : font.map) Put16(out, m);
    for (std::uint16_t m : font.extended) Put16(out, m);
    // Each glyph takes 12 bytes, four 16-bit box values and a float, in the order the map's
    // indices count them.
    for (const GlyphBox& g : font.glyphs) {
        Put16(out, g.x);
        Put16(out, g.y);
        Put16(out, g.w);
        Put16(out, g.h);
        PutF32(out, g.advance);
    }
    return out;
}

rwwriter::TextureDesc GlyphTexture() {
    rwwriter::TextureDesc t;
    t.name = "font5x7";
    t.width = kCellW * kColumns;
    t.height = kCellH * kRows;
    t.pixels.assign(static_cast<std::size_t>(t.width) * t.height * 4, 0);
    for (int i = 0; i < 4 * t.width * t.height; i += 4) {
        t.pixels[i] = t.pixels[i + 1] = t.pixels[i + 2] = 255;  // white, clear
    }
    for (int c = 0; c < 95; ++c) {
        const int cx = (c % kColumns) * kCellW;
        const int cy = (c / kColumns) * kCellH;
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (!(kDesign[c][row] & (0x10 >> col))) continue;
                // Only alpha is set, as the colour is white already. For 'A' (c = 33) the cell
                // starts at x 6, y 16, so its top left dot would be pixel 16 * 96 + 6.
                t.pixels[(static_cast<std::size_t>(cy + row) * t.width + cx + col) * 4 + 3] = 255;
            }
        }
    }
    return t;
}

FontDesc DesignFont(float height, bool unicode, float widthRows) {
    FontDesc f;
    f.height = height;
    f.unicode = unicode;
    // Widths are fractions of widthRows: at 7, a five-pixel glyph advances 5/7 and the gap is 1/7;
    // at 12 both shrink, which narrows the face without touching the texture.
    f.gap = 1.0f / widthRows;
    for (int c = 0; c < 95; ++c) {
        GlyphBox g;
        g.x = static_cast<std::uint16_t>((c % kColumns) * kCellW);
        g.y = static_cast<std::uint16_t>((c / kColumns) * kCellH);
        // The space has no dots to show, so it gets a narrower box and with it a shorter advance.
        g.w = c == 0 ? 3 : 5;
        g.h = 7;
        g.advance = static_cast<float>(g.w) / widthRows;
        f.glyphs.push_back(g);
        // Glyph numbers in the map count from 1: 'A' (65) is glyph index 33 and maps to 34, so 0
        // never stands for a glyph here.
        f.map[32 + c] = static_cast<std::uint16_t>(c + 1);
    }
    return f;
}

std::vector<FontFile> DesignFontFiles() {
    struct Face {
        const char* name;
        float height;
        float widthRows;
    };
    // "t12", the menus' and the console's face, is the narrow one: a line of
    // a card page (25 characters and the word that crosses them) at the
    // menus' height then stays well inside the screen's 512 units.
    static const Face kFaces[] = {{"t10", 10.0f, 7.0f}, {"t12", 12.0f, 12.0f}};
    std::vector<FontFile> files;
    for (const Face& face : kFaces)
        files.push_back({std::string("SHELL/FONTS/") + face.name + ".fnt",
                         WriteFont(DesignFont(face.height, false, face.widthRows))});
    rwwriter::TexDictionaryDesc dict;
    // One texture serves both faces, since they differ only in height and widthRows.
    dict.textures.push_back(GlyphTexture());
    files.push_back({"SHELL/HUD/INSTANCE/SKY/F_HUD.TXD", rwwriter::WriteTexDictionary(dict)});
    for (auto& [name, bytes] : GameUiFonts().files) files.push_back({name, std::move(bytes)});
    return files;
}

bool WriteDesignFonts(const std::string& disc) {
    for (const FontFile& f : DesignFontFiles()) {
        // Stops at the first file that fails; those saved before it stay on the disc.
        if (!Save(std::filesystem::path(disc) / f.path, f.bytes)) return false;
    }
    return true;
}

}  // namespace fonttool
