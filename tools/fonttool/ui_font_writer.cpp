/*
 * Draws a 5 by 7 glyph design into pages of white texels at a whole scale and packs them as a
 * ".bin" font with its page images. DesignUiFont leads: DrawPage fills a page and appends its
 * glyph records to the shared UiFontDesc, the page names and sizes are added next, and WriteUiFont
 * turns the result into bytes. Each page then becomes a TGA through WriteTga or a texture
 * dictionary through rwwriter. The order matters, because the font's bytes hold the counts, sizes
 * and names gathered before. Nothing here touches the disc: callers receive file names and bytes.
 */
#include "fonttool/ui_font_writer.h"

#include <algorithm>

namespace fonttool {

namespace {

// Indexed by character code less 32, so 'A' (65) is entry 33. Each glyph is seven rows from the
// top, with bit 0x10 as the leftmost of five columns.
constexpr std::uint8_t kDesign[95][7] = {
#include "fonttool/design.inc"
};
// The missing-glyph box.
constexpr std::uint8_t kBox[7] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};

constexpr int kColumns = 16;

void Put8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
// Low byte first whatever the host's byte order: 0x0102 goes out as 02 01.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The smallest power of two not below n: 192 gives 256, 128 stays 128, and 1 or less gives 1.
int PowerOfTwo(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

}  // namespace

// Layout: the magic at 0, counts at 18 and 20, four metrics at 22 to 29, then zeros up to 36. From
// there follow 20 bytes per glyph, 12 bytes per page, and the page names, each ended by a zero
// byte. The resize calls write the zero gaps, so changing one shifts all that comes after it.
std::vector<std::uint8_t> WriteUiFont(const UiFontDesc& font) {
    // The magic and version, then zeros up to the counts.
    std::vector<std::uint8_t> out(18, 0);
    constexpr std::uint8_t kMagic[8] = {'U', 'I', 'F', 'O', 'N', 'T', 0, 1};
    std::copy(std::begin(kMagic), std::end(kMagic), out.begin());
    // An override changes the stored count alone. The loops below still write every record the
    // vectors hold, so a test can make the header disagree with the data.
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
        // The signed offset keeps its two's complement bits: -1 is stored as FF FF.
        Put16(out, static_cast<std::uint16_t>(g.offset));
    }
    // pageSizes holds width and height in turn, so page 1 takes entries 2 and 3. A page without an
    // entry gets zeros instead of a read past the end.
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

// The header is 18 bytes with no colour map and a zero origin; the identification bytes follow it,
// then the pixels without compression. The descriptor is both stored and used to choose the row
// order, so the two agree for 0 and 0x20.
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
        // pixels runs from the top row down. With descriptor 0 and a height of 2, row 0 of the
        // file is therefore y = 1.
        const int y = image.descriptor == 0 ? image.height - 1 - row : row;
        for (int x = 0; x < image.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
            // Pixels missing from a short vector are written as 0, so the image data has its full
            // length all the same.
            const std::uint32_t p = i < image.pixels.size() ? image.pixels[i] : 0;
            if (image.depth == 8) {
                // A grey image takes the alpha byte and ignores the colour. Glyph pages are white
                // all over, so alpha is where their shape lies.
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

namespace {

// Rows of an accent over a letter squeezed into the lower five rows.
enum eAccent : std::uint8_t { kGrave, kAcute, kCircumflex, kTilde, kDiaeresis, kCedilla };
// Two rows of the five-column grid per accent, indexed by eAccent. kCedilla has no entry because
// RowsOf draws it below the letter and returns before this table is read.
constexpr std::uint8_t kAccentRows[5][2] = {
    {0x08, 0x04}, {0x02, 0x04}, {0x04, 0x0A}, {0x0D, 0x16}, {0x0A, 0x00}};

// Either letter is 0 and rows holds the whole glyph, or letter names a capital of kDesign and
// accent the mark put on it. In the second case rows stays zero and is not read.
struct ExtendedGlyph {
    std::uint16_t code;
    char letter;  // 0: rows of its own
    std::uint8_t accent;
    std::uint8_t rows[7];
};

// The on-screen keyboard's codes above 127, in code order: the symbol
// layout's signs and the accented layouts' letters (the design's capitals
// serve both cases).
constexpr ExtendedGlyph kExtended[] = {
    {128, 0, 0, {0x07, 0x08, 0x1E, 0x08, 0x1E, 0x08, 0x07}},  // euro
    {159, 'Y', kDiaeresis, {}},
    {161, 0, 0, {0x04, 0x00, 0x04, 0x04, 0x04, 0x04, 0x04}},  // inverted '!'
    {163, 0, 0, {0x06, 0x09, 0x08, 0x1E, 0x08, 0x09, 0x16}},  // pound
    {165, 0, 0, {0x11, 0x0A, 0x1F, 0x04, 0x1F, 0x04, 0x04}},  // yen
    {171, 0, 0, {0x00, 0x05, 0x0A, 0x14, 0x0A, 0x05, 0x00}},  // '<<'
    {187, 0, 0, {0x00, 0x14, 0x0A, 0x05, 0x0A, 0x14, 0x00}},  // '>>'
    {191, 0, 0, {0x04, 0x00, 0x04, 0x08, 0x10, 0x11, 0x0E}},  // inverted '?'
    {192, 'A', kGrave, {}},      {193, 'A', kAcute, {}},     {194, 'A', kCircumflex, {}},
    {196, 'A', kDiaeresis, {}},  {199, 'C', kCedilla, {}},   {200, 'E', kGrave, {}},
    {201, 'E', kAcute, {}},      {202, 'E', kCircumflex, {}}, {203, 'E', kDiaeresis, {}},
    {204, 'I', kGrave, {}},      {205, 'I', kAcute, {}},     {206, 'I', kCircumflex, {}},
    {207, 'I', kDiaeresis, {}},  {209, 'N', kTilde, {}},     {210, 'O', kGrave, {}},
    {211, 'O', kAcute, {}},      {212, 'O', kCircumflex, {}}, {213, 'O', kTilde, {}},
    {214, 'O', kDiaeresis, {}},  {217, 'U', kGrave, {}},     {218, 'U', kAcute, {}},
    {219, 'U', kCircumflex, {}}, {220, 'U', kDiaeresis, {}}, {221, 'Y', kAcute, {}},
    {223, 0, 0, {0x0C, 0x12, 0x12, 0x14, 0x12, 0x12, 0x16}},  // sharp s
    {224, 'A', kGrave, {}},      {225, 'A', kAcute, {}},     {226, 'A', kCircumflex, {}},
    {228, 'A', kDiaeresis, {}},  {231, 'C', kCedilla, {}},   {232, 'E', kGrave, {}},
    {233, 'E', kAcute, {}},      {234, 'E', kCircumflex, {}}, {235, 'E', kDiaeresis, {}},
    {236, 'I', kGrave, {}},      {237, 'I', kAcute, {}},     {238, 'I', kCircumflex, {}},
    {239, 'I', kDiaeresis, {}},  {241, 'N', kTilde, {}},     {242, 'O', kGrave, {}},
    {243, 'O', kAcute, {}},      {244, 'O', kCircumflex, {}}, {245, 'O', kTilde, {}},
    {246, 'O', kDiaeresis, {}},  {249, 'U', kGrave, {}},     {250, 'U', kAcute, {}},
    {251, 'U', kCircumflex, {}}, {252, 'U', kDiaeresis, {}}, {253, 'Y', kAcute, {}},
    {255, 'Y', kDiaeresis, {}},
};
// Guards the number of codes the header promises; adding or removing an entry has to change both.
static_assert(sizeof kExtended / sizeof kExtended[0] == 58);

// Fills all seven rows of out. An accent takes rows 0 and 1 with the squeezed letter in rows 2 to
// 6; a cedilla leaves the letter in rows 0 to 4 and hangs from it in rows 5 and 6.
void RowsOf(const ExtendedGlyph& g, std::uint8_t (&out)[7]) {
    if (!g.letter) {
        std::copy(std::begin(g.rows), std::end(g.rows), out);
        return;
    }
    const std::uint8_t* letter = kDesign[g.letter - 32];
    // Five of the letter's seven rows keep its shape.
    const std::uint8_t squeezed[5] = {letter[0], letter[1], letter[3], letter[5], letter[6]};
    std::fill(std::begin(out), std::end(out), std::uint8_t{0});
    // This case has to leave before the accent lookup below, since kCedilla is 5 and kAccentRows
    // ends at index 4.
    if (g.accent == kCedilla) {
        std::copy(std::begin(squeezed), std::end(squeezed), out);
        out[5] = 0x04;
        out[6] = 0x0C;
        return;
    }
    out[0] = kAccentRows[g.accent][0];
    out[1] = kAccentRows[g.accent][1];
    std::copy(std::begin(squeezed), std::end(squeezed), out + 2);
}

// One page of glyphs drawn from their rows, kColumns to a row of cells.
struct GlyphPage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// rowsAt(i, rows) fills the seven rows of glyph i and returns its code. Cells are 6 by 8 design
// pixels, so a 5 by 7 glyph keeps a blank column at its right and a blank row below. At scale 2,
// 96 glyphs need 192 by 96 texels and get a page of 256 by 128. Records are appended to glyphs, so
// calls for several pages build one list.
template <typename RowsAt>
GlyphPage DrawPage(int scale, int count, std::uint16_t page, RowsAt rowsAt, std::vector<UiGlyphRecord>& glyphs) {
    const int cellW = 6 * scale;
    const int cellH = 8 * scale;
    GlyphPage out;
    out.width = PowerOfTwo(kColumns * cellW);
    out.height = PowerOfTwo(((count + kColumns - 1) / kColumns) * cellH);
    // Unlit texels are white with zero alpha, not black, so lit and unlit ones differ in alpha
    // alone.
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0x00FFFFFFu);
    for (int i = 0; i < count; ++i) {
        std::uint8_t rows[7];
        const std::uint16_t code = rowsAt(i, rows);
        const int cx = (i % kColumns) * cellW;
        const int cy = (i / kColumns) * cellH;
        for (int row = 0; row < 7 * scale; ++row)
            for (int col = 0; col < 5 * scale; ++col)
                if (rows[row / scale] & (0x10 >> (col / scale)))
                    out.pixels[static_cast<std::size_t>(cy + row) * out.width + cx + col] = 0xFFFFFFFFu;
        UiGlyphRecord g;
        g.code = code;
        g.page = page;
        g.left = static_cast<std::uint16_t>(cx);
        g.top = static_cast<std::uint16_t>(cy);
        // The box is inclusive, hence the - 1: at scale 2 the first glyph spans columns 0 to 9 and
        // rows 0 to 13.
        g.right = static_cast<std::uint16_t>(cx + 5 * scale - 1);
        g.bottom = static_cast<std::uint16_t>(cy + 7 * scale - 1);
        glyphs.push_back(g);
    }
    return out;
}

}  // namespace

// The scale is clamped to 1 to 8, which keeps page sizes well within 16 bits: scale 8 needs 768 by
// 384 and gets 1024 by 512. charSpacing makes up for the inclusive box: at scale 2, right less
// left is 9, and adding 3 gives the advance of 12.
UiFontFiles DesignUiFont(const std::string& name, int scale, bool tga, bool grey, bool extended) {
    scale = std::clamp(scale, 1, 8);
    UiFontDesc font;
    font.lineGap = static_cast<std::uint16_t>(2 * scale);
    font.spaceWidth = static_cast<std::uint16_t>(3 * scale);
    // A glyph is width + 1 texels wide; its advance 6 design pixels.
    font.charSpacing = static_cast<std::uint16_t>(scale + 1);
    font.rowHeight = static_cast<std::uint16_t>(7 * scale);
    std::vector<GlyphPage> pages;
    pages.push_back(DrawPage(scale, 96, 0, [](int i, std::uint8_t (&rows)[7]) {
        const std::uint8_t* design = i < 95 ? kDesign[i] : kBox;
        std::copy(design, design + 7, rows);
        return static_cast<std::uint16_t>(32 + i);
    }, font.glyphs));
    if (extended) {
        // Taken now, while the box is still the last glyph, and by value: the next DrawPage
        // appends to this same vector, which may move its elements. The copy keeps page 0 and the
        // box's texels, so only its code changes.
        const UiGlyphRecord box = font.glyphs.back();
        pages.push_back(DrawPage(scale, static_cast<int>(sizeof kExtended / sizeof kExtended[0]), 1,
                                 [](int i, std::uint8_t (&rows)[7]) {
                                     RowsOf(kExtended[i], rows);
                                     return kExtended[i].code;
                                 },
                                 font.glyphs));
        // The last glyph answers for the codes the font lacks: the box again.
        UiGlyphRecord last = box;
        last.code = 0xFFFF;
        font.glyphs.push_back(last);
    }
    UiFontFiles files;
    // Names and sizes must be in the font before WriteUiFont runs. The same names then become the
    // image file names, which keeps the ".bin" and its pages matched.
    for (std::size_t p = 0; p < pages.size(); ++p) {
        font.pages.push_back(name + "_p" + std::to_string(p));
        font.pageSizes.push_back(static_cast<std::uint16_t>(pages[p].width));
        font.pageSizes.push_back(static_cast<std::uint16_t>(pages[p].height));
    }
    files.files.push_back({name + ".bin", WriteUiFont(font)});
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::string& page = font.pages[p];
        const GlyphPage& drawn = pages[p];
        if (tga) {
            TgaDesc image;
            image.imageType = grey ? 3 : 2;
            image.depth = grey ? 8 : 32;
            image.width = static_cast<std::uint16_t>(drawn.width);
            image.height = static_cast<std::uint16_t>(drawn.height);
            image.pixels = drawn.pixels;
            files.files.push_back({page + ".tga", WriteTga(image)});
            continue;
        }
        rwwriter::TextureDesc t;
        t.name = page;
        t.width = static_cast<std::uint16_t>(drawn.width);
        t.height = static_cast<std::uint16_t>(drawn.height);
        // Unpacks 0xAARRGGBB into the byte order red, green, blue, alpha.
        for (std::uint32_t px : drawn.pixels) {
            t.pixels.push_back(static_cast<std::uint8_t>(px >> 16));
            t.pixels.push_back(static_cast<std::uint8_t>(px >> 8));
            t.pixels.push_back(static_cast<std::uint8_t>(px));
            t.pixels.push_back(static_cast<std::uint8_t>(px >> 24));
        }
        rwwriter::TexDictionaryDesc dict;
        dict.textures.push_back(t);
        files.files.push_back({page + ".txd", rwwriter::WriteTexDictionary(dict)});
    }
    return files;
}

UiFontFiles GameUiFonts() {
    UiFontFiles all;
    // The first pair spells out its type so that the list's element type can be deduced. Each font
    // adds a ".bin" and two ".txd" pages, nine files in all.
    for (const auto& [name, scale] : {std::pair<const char*, int>{"uifont", 2}, {"zebfontl", 2}, {"zebfontn", 1}}) {
        UiFontFiles one = DesignUiFont(name, scale, false, false, true);
        all.files.insert(all.files.end(), one.files.begin(), one.files.end());
    }
    return all;
}

}  // namespace fonttool
