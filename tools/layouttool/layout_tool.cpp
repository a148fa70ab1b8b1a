/*
 * Reads and writes image indexes and paints the demo atlas they describe. ParseIndexText turns
 * lines into IndexImage entries, and WriteIndex packs such entries under the index schema's hash.
 * DemoAtlas paints one pixel buffer, records a rectangle for each picture as it goes, then makes
 * the texture dictionary from the buffer and the index from the recorded rectangles, so the two
 * agree as long as each picture is painted and added with the same numbers.
 */
#include "layouttool/layout_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "parsedwriter/parsed_writer.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "ui/ui_image.h"
#include "ui/ui_image_file.h"
#include "core/parsed_file_schema.h"

namespace layouttool {

namespace {

// The whole word must be read and the result be finite: "0.5x", "nan" and "1e999" are refused. out
// may be changed even when the answer is false.
bool ReadFloat(const std::string& word, float& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return *end == '\0' && std::isfinite(out);
}

}  // namespace

// Stops at the first bad line. The entries gather in a local list, so out is untouched unless the
// whole text is good; a text without images gives an empty list and true.
bool ParseIndexText(const std::string& text, std::vector<IndexImage>& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::vector<IndexImage> images;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Words are split at white space with no quoting, so an image name cannot contain a space.
        std::istringstream words(line);
        std::string key;
        if (!(words >> key) || key[0] == '#') continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (key != "image") {
            error = where + "the key \"" + key + "\" is not declared (only \"image\" is)";
            return false;
        }
        IndexImage image;
        std::string u0, v0, u1, v1, extra;
        // Reading a further word has to fail: if it succeeds, the line has a sixth field and is
        // refused.
        if (!(words >> image.name >> u0 >> v0 >> u1 >> v1) || (words >> extra)) {
            error = where + "an image is a name and four numbers";
            return false;
        }
        // The limit is cUiImage::kMaxName, but the message spells the number out, so a change to
        // one needs a change to the other.
        if (image.name.size() > static_cast<std::size_t>(cUiImage::kMaxName)) {
            error = where + "the name \"" + image.name + "\" is over 43 characters";
            return false;
        }
        if (!ReadFloat(u0, image.u0) || !ReadFloat(v0, image.v0) || !ReadFloat(u1, image.u1) ||
            !ReadFloat(v1, image.v1)) {
            error = where + "a rectangle's numbers must be finite decimals";
            return false;
        }
        // Names must be unique within the text, compared exactly and with case. Each new name is
        // checked against all earlier ones, which is quadratic in the number of images.
        for (const IndexImage& before : images) {
            if (before.name == image.name) {
                error = where + "the image \"" + image.name + "\" is there already";
                return false;
            }
        }
        images.push_back(image);
    }
    out = std::move(images);
    return true;
}

// Makes no checks of its own. The components have to follow the order of the image type: the name,
// then left, top, right and bottom.
std::vector<std::uint8_t> WriteIndex(const std::vector<IndexImage>& images) {
    using C = ParsedWriterComponent;
    ParsedWriter writer(uiimages::IndexSchema().GetHash());
    for (const IndexImage& i : images)
        writer.Root().AddValue(uiimages::kImage,
                               {C::String(i.name), C::Float(i.u0), C::Float(i.v0), C::Float(i.u1), C::Float(i.v1)});
    return writer.Build();
}

AtlasFiles DemoAtlas(const std::string& name) {
    constexpr int kSide = 128;
    // Starts as zeros, alpha included, so texels nobody paints stay clear; the inside of the frame
    // and the gaps between pictures rely on this.
    std::vector<std::uint8_t> px(kSide * kSide * 4, 0);
    // Four bytes a texel, row by row: x 65, y 70 lands at (70 * 128 + 65) * 4 = 36100. There is no
    // bounds check, so callers must stay within 0 to 127.
    auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kSide + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    AtlasFiles files;
    // x1 and y1 are one past the last texel. The first button, 0 0 64 16, becomes 0 0 0.5 0.125;
    // dividing by 128 is exact in a float.
    auto add = [&](const char* image, int x0, int y0, int x1, int y1) {
        files.images.push_back({image, static_cast<float>(x0) / kSide, static_cast<float>(y0) / kSide,
                                static_cast<float>(x1) / kSide, static_cast<float>(y1) / kSide});
    };
    // Six 64 by 16 button faces, two columns: a face colour and a light rim.
    const struct {
        const char* name;
        std::uint8_t r, g, b;
    } faces[] = {{"button_normal", 60, 70, 90},     {"button_highlight", 200, 160, 40},
                 {"button_highlightalt", 160, 120, 40}, {"button_disabled", 70, 70, 70},
                 {"button_dishighlight", 110, 100, 70}, {"button_pressing", 230, 230, 230}};
    for (int f = 0; f < 6; ++f) {
        // Face 3 goes to column 1, row 1, so its corner is 64, 16. The six faces fill the rows
        // from 0 to 47.
        const int x0 = (f % 2) * 64, y0 = (f / 2) * 16;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool rim = x == 0 || y == 0 || x == 63 || y == 15;
                // Darkens red and green downwards. Inside the rim y reaches 14, so at most 42 / 2
                // = 21 is taken off, and the smallest red or green, 60, cannot wrap below zero.
                const auto shade = static_cast<std::uint8_t>(y * 3);
                if (rim)
                    put(x0 + x, y0 + y, 240, 240, 240, 255);
                else
                    put(x0 + x, y0 + y, static_cast<std::uint8_t>(faces[f].r - shade / 2),
                        static_cast<std::uint8_t>(faces[f].g - shade / 2), static_cast<std::uint8_t>(faces[f].b), 255);
            }
        add(faces[f].name, x0, y0, x0 + 64, y0 + 16);
    }
    // Images keep a texel apart below and right: a texture rectangle shifted
    // by half texels reaches one texel past those edges.
    // A 64 by 64 frame: a border 4 texels wide, clear inside.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (x < 4 || y < 4 || x >= 60 || y >= 60) put(x, 52 + y, 180, 150, 90, 255);
    add("frame", 0, 52, 64, 116);
    // A 16 by 16 icon: a checker of two colours, so the filtering shows.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Cells are 4 texels wide: x 5, y 0 gives 1 + 0, an odd sum, and so the dark colour.
            const bool light = ((x / 4) + (y / 4)) % 2 == 0;
            put(80 + x, 52 + y, light ? 240 : 40, light ? 60 : 40, light ? 60 : 160, 255);
        }
    add("icon", 80, 52, 96, 68);
    // The text-entry and choice faces, 30 by 8, in the free corner right of
    // the frame and below the icon, clear of the texels the older images
    // reach past their edges (so pages drawn with those look as before).
    // A combo box: a dark body between two bright end bars, its choices'
    // arrows. A key: a bevel, light above and left, dark below and right.
    const struct {
        const char* suffix;
        std::uint8_t r, g, b;
    } states[] = {{"normal", 40, 90, 100},   {"highlight", 200, 160, 40}, {"highlightalt", 160, 120, 40},
                  {"disabled", 70, 70, 70}, {"dishighlight", 110, 100, 70}, {"pressing", 230, 230, 230}};
    constexpr int kSmallW = 30, kSmallH = 8;
    for (int f = 0; f < 6; ++f) {
        // Columns are 32 apart for faces 30 wide, rows 9 apart for faces 8 high. Combo boxes start
        // at 70, 79 and 88, keys at 97, 106 and 115, so the last key ends at 127, 123, still
        // inside the texture. Starting at 65 leaves texel 64 free beside the frame.
        const int x0 = 65 + (f % 2) * 32, comboY = 70 + (f / 2) * 9, keyY = 97 + (f / 2) * 9;
        const auto& c = states[f];
        for (int y = 0; y < kSmallH; ++y)
            for (int x = 0; x < kSmallW; ++x) {
                const bool bar = x < 3 || x >= kSmallW - 3;
                if (bar)
                    put(x0 + x, comboY + y, 240, 240, 240, 255);
                else
                    put(x0 + x, comboY + y, static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2),
                        static_cast<std::uint8_t>(c.b / 2), 255);
                const bool light = x == 0 || y == 0, dark = x == kSmallW - 1 || y == kSmallH - 1;
                // Light is tested first, so the two corners where a light and a dark edge meet
                // come out light.
                const int lift = light ? 60 : dark ? -30 : 0;
                // The clamp matters for bright faces: red 200 plus 60 is 260, which would wrap to
                // 4 in a byte.
                auto shade = [lift](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v + lift, 0, 255)); };
                put(x0 + x, keyY + y, shade(c.r), shade(c.g), shade(c.b), 255);
            }
        // The suffixes must stay as they are spelled, since page texts name these images, such as
        // combo_normal. The temporary string lives until add has copied it into the image's name.
        add((std::string("combo_") + c.suffix).c_str(), x0, comboY, x0 + kSmallW, comboY + kSmallH);
        add((std::string("key_") + c.suffix).c_str(), x0, keyY, x0 + kSmallW, keyY + kSmallH);
    }
    // The edit line: a dark field over a light underline; the caret: solid.
    for (int y = 0; y < kSmallH; ++y)
        for (int x = 0; x < kSmallW; ++x) {
            if (y == kSmallH - 1)
                put(97 + x, 52 + y, 220, 220, 220, 255);
            else
                put(97 + x, 52 + y, 20, 24, 36, 255);
        }
    add("editline", 97, 52, 97 + kSmallW, 52 + kSmallH);
    for (int y = 0; y < kSmallH; ++y)
        for (int x = 0; x < 4; ++x) put(97 + x, 61 + y, 255, 220, 80, 255);
    // Ends at row 69, which leaves one free row above the combo faces that start at 70.
    add("caret", 97, 61, 101, 61 + kSmallH);
    rwwriter::TextureDesc t;
    t.name = name;
    t.width = kSide;
    t.height = kSide;
    t.pixels = px;
    rwwriter::TexDictionaryDesc dict;
    dict.textures.push_back(t);
    files.txd = rwwriter::WriteTexDictionary(dict);
    // Has to come after the last add, because it packs the list gathered so far.
    files.index = WriteIndex(files.images);
    return files;
}

}  // namespace layouttool
