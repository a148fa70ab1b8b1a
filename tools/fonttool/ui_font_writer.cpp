#include "fonttool/ui_font_writer.h"

#include <algorithm>

namespace fonttool {

namespace {

constexpr std::uint8_t kDesign[95][7] = {
#include "fonttool/design.inc"
};
// The missing-glyph box.
constexpr std::uint8_t kBox[7] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

constexpr int kColumns = 16;

void Put8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

int PowerOfTwo(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

}  // namespace

std::vector<std::uint8_t> WriteUiFont(const UiFontDesc& font) {
    std::vector<std::uint8_t> out = {'U', 'I', 'F', 'O', 'N', 'T', 0, 1};
    out.resize(18, 0);
    const int glyphs = font.glyphCountOverride >= 0 ? font.glyphCountOverride : static_cast<int>(font.glyphs.size());
    const int pages = font.pageCountOverride >= 0 ? font.pageCountOverride : static_cast<int>(font.pages.size());
    Put16(out, static_cast<std::uint16_t>(glyphs));
    Put16(out, static_cast<std::uint16_t>(pages));
    Put16(out, font.lineGap);
    Put16(out, font.spaceWidth);
    Put16(out, font.charSpacing);
    Put16(out, font.rowHeight);
    out.resize(36, 0);
    for (const UiGlyphRecord& g : font.glyphs) {
        Put16(out, g.code);
        Put16(out, g.page);
        out.resize(out.size() + 4, 0);
        Put16(out, g.top);
        Put16(out, g.left);
        Put16(out, g.bottom);
        Put16(out, g.right);
        out.resize(out.size() + 2, 0);
        Put16(out, static_cast<std::uint16_t>(g.offset));
    }
    for (std::size_t p = 0; p < font.pages.size(); ++p) {
        const std::uint16_t w = 2 * p < font.pageSizes.size() ? font.pageSizes[2 * p] : 0;
        const std::uint16_t h = 2 * p + 1 < font.pageSizes.size() ? font.pageSizes[2 * p + 1] : 0;
        Put16(out, w);
        Put16(out, h);
        out.resize(out.size() + 8, 0);
    }
    for (const std::string& name : font.pages) {
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
    }
    return out;
}

std::vector<std::uint8_t> WriteTga(const TgaDesc& image) {
    std::vector<std::uint8_t> out;
    Put8(out, static_cast<std::uint8_t>(image.identification.size()));
    Put8(out, 0);
    Put8(out, image.imageType);
    out.resize(out.size() + 5, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, image.width);
    Put16(out, image.height);
    Put8(out, image.depth);
    Put8(out, image.descriptor);
    out.insert(out.end(), image.identification.begin(), image.identification.end());
    for (int row = 0; row < image.height; ++row) {
        const int y = image.descriptor == 0 ? image.height - 1 - row : row;
        for (int x = 0; x < image.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
            const std::uint32_t p = i < image.pixels.size() ? image.pixels[i] : 0;
            if (image.depth == 8) {
                Put8(out, static_cast<std::uint8_t>(p >> 24));
                continue;
            }
            Put8(out, static_cast<std::uint8_t>(p));
            Put8(out, static_cast<std::uint8_t>(p >> 8));
            Put8(out, static_cast<std::uint8_t>(p >> 16));
            if (image.depth == 32) Put8(out, static_cast<std::uint8_t>(p >> 24));
        }
    }
    return out;
}

UiFontFiles DesignUiFont(const std::string& name, int scale, bool tga, bool grey) {
    scale = std::clamp(scale, 1, 8);
    const int cellW = 6 * scale;
    const int cellH = 8 * scale;
    const int count = 96;  // 32..127
    const int width = PowerOfTwo(kColumns * cellW);
    const int height = PowerOfTwo(((count + kColumns - 1) / kColumns) * cellH);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0x00FFFFFFu);
    UiFontDesc font;
    font.lineGap = static_cast<std::uint16_t>(2 * scale);
    font.spaceWidth = static_cast<std::uint16_t>(3 * scale);
    // A glyph is width + 1 texels wide; its advance 6 design pixels.
    font.charSpacing = static_cast<std::uint16_t>(scale + 1);
    font.rowHeight = static_cast<std::uint16_t>(7 * scale);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* rows = i < 95 ? kDesign[i] : kBox;
        const int cx = (i % kColumns) * cellW;
        const int cy = (i / kColumns) * cellH;
        for (int row = 0; row < 7 * scale; ++row)
            for (int col = 0; col < 5 * scale; ++col)
                if (rows[row / scale] & (0x10 >> (col / scale)))
                    pixels[static_cast<std::size_t>(cy + row) * width + cx + col] = 0xFFFFFFFFu;
        UiGlyphRecord g;
        g.code = static_cast<std::uint16_t>(32 + i);
        g.left = static_cast<std::uint16_t>(cx);
        g.top = static_cast<std::uint16_t>(cy);
        g.right = static_cast<std::uint16_t>(cx + 5 * scale - 1);
        g.bottom = static_cast<std::uint16_t>(cy + 7 * scale - 1);
        font.glyphs.push_back(g);
    }
    const std::string page = name + "_p0";
    font.pages.push_back(page);
    font.pageSizes = {static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
    UiFontFiles files;
    files.files.push_back({name + ".bin", WriteUiFont(font)});
    if (tga) {
        TgaDesc image;
        image.imageType = grey ? 3 : 2;
        image.depth = grey ? 8 : 32;
        image.width = static_cast<std::uint16_t>(width);
        image.height = static_cast<std::uint16_t>(height);
        image.pixels = pixels;
        files.files.push_back({page + ".tga", WriteTga(image)});
    } else {
        rwwriter::TextureDesc t;
        t.name = page;
        t.width = static_cast<std::uint16_t>(width);
        t.height = static_cast<std::uint16_t>(height);
        for (std::uint32_t p : pixels) {
            t.pixels.push_back(static_cast<std::uint8_t>(p >> 16));
            t.pixels.push_back(static_cast<std::uint8_t>(p >> 8));
            t.pixels.push_back(static_cast<std::uint8_t>(p));
            t.pixels.push_back(static_cast<std::uint8_t>(p >> 24));
        }
        rwwriter::TexDictionaryDesc dict;
        dict.textures.push_back(t);
        files.files.push_back({page + ".txd", rwwriter::WriteTexDictionary(dict)});
    }
    return files;
}

UiFontFiles GameUiFonts() {
    UiFontFiles all;
    for (const auto& [name, scale] : {std::pair<const char*, int>{"uifont", 2}, {"zebfontl", 2}, {"zebfontn", 1}}) {
        UiFontFiles one = DesignUiFont(name, scale);
        all.files.insert(all.files.end(), one.files.begin(), one.files.end());
    }
    return all;
}

}  // namespace fonttool
