// Image files and stores, TGA pages and fonts, read from files the data
// tools write into a test disc.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/host_log.h"
#include "core/parsed_file.h"
#include "core/parsed_file_node.h"
#include "fonttool/ui_font_writer.h"
#include "layouttool/layout_tool.h"
#include "parsedwriter/parsed_writer.h"
#include "platform/rw/rw_raster.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"
#include "ui/layout_vocabulary.h"
#include "ui/ui_font.h"
#include "ui/ui_font_set.h"
#include "ui/ui_image_file.h"
#include "ui/ui_image_store.h"
#include "ui/ui_tga_image.h"

namespace {

using fonttool::TgaDesc;
using fonttool::UiFontDesc;
using fonttool::UiGlyphRecord;
using layouttool::IndexImage;

// Gives each test a fresh disc and checks afterwards that nothing stayed loaded. The Write helpers
// put files on that disc under the names the loaders are then asked for, so a test has to write a
// file before it loads it.
class UiFilesTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        disc = std::make_unique<TempDisc>();
    }
    void TearDown() override {
        // A test's own stores and references are gone by the time this runs, so a count above zero
        // means that something still holds a file or a font. Both counts are read before the
        // engine is torn down.
        EXPECT_EQ(cUiImageFile::loadedCount(), 0) << "a file outlived its last reference";
        EXPECT_EQ(cUiFont::loadedCount(), 0) << "a font outlived its last reference";
        // The order is the reverse of SetUp: the disc goes first, then the engine it was set up
        // under.
        disc.reset();
        RwEngineTest::TearDown();
    }
    void WriteTexture(const std::string& name, int w, int h) const {
        rwwriter::TexDictionaryDesc d;
        d.textures.push_back(rwwriter::SolidTexture(name, static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h),
                                                    200, 100, 50));
        disc->Write(name + ".txd", rwwriter::WriteTexDictionary(d));
    }
    // An image file is a pair under one name: the texture in name.txd and the rectangles in
    // name.index. The texture is square, and the default side of 128 is what the pixel sizes
    // expected by the tests are worked out from.
    void WriteImageFile(const std::string& name, const std::vector<IndexImage>& images, int side = 128) const {
        WriteTexture(name, side, side);
        disc->Write(name + ".index", layouttool::WriteIndex(images));
    }
    void WriteTga(const std::string& name, const TgaDesc& image) const {
        disc->Write(name, fonttool::WriteTga(image));
    }
    // A white 128 by 64 page and glyphs 4 wide (advance 6), space 4.
    static UiFontDesc SmallFont(const std::string& page = "small_p0") {
        UiFontDesc f;
        f.lineGap = 2;
        f.spaceWidth = 4;
        f.charSpacing = 2;
        f.rowHeight = 7;
        // Codes 33 to 126 make 94 glyphs in ascending order, set 16 to a row in cells of 8 by 8.
        // The last one, i = 93, falls in column 13 of row 5: left 104, top 40, right 108, bottom
        // 46, still inside the 128 by 64 page.
        for (int c = 33; c < 127; ++c) {
            UiGlyphRecord g;
            g.code = static_cast<std::uint16_t>(c);
            const int i = c - 33;
            g.left = static_cast<std::uint16_t>((i % 16) * 8);
            g.top = static_cast<std::uint16_t>((i / 16) * 8);
            g.right = static_cast<std::uint16_t>(g.left + 4);
            g.bottom = static_cast<std::uint16_t>(g.top + 6);
            f.glyphs.push_back(g);
        }
        f.pages = {page};
        return f;
    }
    void WritePage(const std::string& page, int w = 128, int h = 64) const {
        TgaDesc image;
        image.width = static_cast<std::uint16_t>(w);
        image.height = static_cast<std::uint16_t>(h);
        // The width is widened before the multiplication, so the pixel count is worked out in
        // size_t and not in int.
        image.pixels.assign(static_cast<std::size_t>(w) * h, 0xFFFFFFFFu);
        WriteTga(page + ".tga", image);
    }
    void WriteFont(const std::string& name, const UiFontDesc& font) const {
        disc->Write(name + ".bin", fonttool::WriteUiFont(font));
    }

    std::unique_ptr<TempDisc> disc;
};

// ---- image files and stores ----

TEST_F(UiFilesTest, TwoStoresShareOneFileThatGoesWithTheSecond) {
    // The four numbers are left, top, right and bottom as fractions of the texture. On a side of
    // 128, "normal" is 0.5 * 128 = 64 wide and 0.25 * 128 = 32 high.
    WriteImageFile("faces", {{"normal", 0, 0, 0.5f, 0.25f}, {"icon", 0.5f, 0.5f, 1, 1}});
    // The stores are held by pointer so that the test can end each one at a chosen point and read
    // the count in between.
    auto first = std::make_unique<cUiImageStore>();
    auto second = std::make_unique<cUiImageStore>();
    ASSERT_EQ(first->addFile("faces"), 1);
    ASSERT_EQ(second->addFile("faces"), 1);
    EXPECT_EQ(cUiImageFile::loadedCount(), 1);
    const cUiImage* normal = first->findImage("normal");
    ASSERT_NE(normal, nullptr);
    // Equal pointers show that the second store hands out the image of the shared file and not one
    // of its own.
    EXPECT_EQ(normal, second->findImage("normal"));
    float w = 0, h = 0;
    normal->size(&w, &h);
    EXPECT_FLOAT_EQ(w, 64.0f);
    EXPECT_FLOAT_EQ(h, 32.0f);
    // Half a texel on a side of 128 is 0.5 / 128 = 0.00390625.
    EXPECT_FLOAT_EQ(normal->file->halfTexelU(), 0.00390625f);
    first.reset();
    EXPECT_EQ(cUiImageFile::loadedCount(), 1);
    second.reset();
    EXPECT_EQ(cUiImageFile::loadedCount(), 0);
}

TEST_F(UiFilesTest, FindImageGoesInStoreOrder) {
    // Both files have an "icon" but only the second has a "frame", so one lookup tests the order
    // and the other tests that the search goes on past the first file.
    WriteImageFile("one", {{"icon", 0, 0, 0.5f, 0.5f}});
    WriteImageFile("two", {{"icon", 0.5f, 0.5f, 1, 1}, {"frame", 0, 0, 1, 1}});
    cUiImageStore store;
    ASSERT_EQ(store.addFile("one"), 1);
    ASSERT_EQ(store.addFile("two"), 1);
    EXPECT_EQ(store.addFile("three"), 0) << "no such file";
    // The refused file adds nothing: the count stays at the two that loaded.
    EXPECT_EQ(store.fileCount(), 2);
    ASSERT_NE(store.findImage("icon"), nullptr);
    EXPECT_EQ(store.findImage("icon")->file->name(), "one");
    EXPECT_EQ(store.findImage("frame")->file->name(), "two");
    EXPECT_EQ(store.findImage("nothing"), nullptr);
}

// A component section written and read back through the layout vocabulary.
struct Section {
    // Owns the parsed tree that node points into, so node may be used only while this Section
    // lives.
    std::unique_ptr<cParsedFile> file;
    const cParsedFileNode* node = nullptr;
};

// Writes one component section named "face" and parses it again, so that defineComponent gets a
// node as the parser makes it. Each pair is a state and the image name for it. Every call writes
// the same section.layout again.
Section ReadSection(const TempDisc& disc, const std::vector<std::pair<int, std::string>>& lines, bool filter) {
    using C = ParsedWriterComponent;
    // Built on the first call, then shared by all later ones and never deleted. The child is added
    // before the hash is computed, and both the writer and the loader work from this one root.
    static cParsedFileSchema* root = [] {
        auto* s = new cParsedFileSchema();
        s->AddChild(&layout::ComponentSection());
        s->ComputeHash();
        return s;
    }();
    ParsedWriter w(root->GetHash());
    ParsedWriterNode& node = w.Root().AddChild("component", "face");
    // The lines keep the order of the vector. The test of the last state line depends on that.
    for (const auto& [state, image] : lines) node.AddValue(layout::kComponentState[state], {C::String(image)});
    if (filter) node.AddValue(layout::kFilter);
    disc.Write("section.layout", w.Build());
    Section s;
    cParsedFile* parsed = nullptr;
    cParsedFile::Load("section.layout", *root, parsed);
    // Load hands back a bare pointer through its last argument, and the Section takes ownership of
    // it here.
    s.file.reset(parsed);
    // The node stays null when parsing failed or the root does not have exactly one child, so
    // callers assert on it before they use it.
    if (parsed && parsed->GetRoot()->ChildCount() == 1) s.node = parsed->GetRoot()->GetChild(0);
    return s;
}

TEST_F(UiFilesTest, AComponentFailsOnlyWhenItsLastStateLineIsRefused) {
    WriteImageFile("faces", {{"normal", 0, 0, 0.5f, 0.5f}});
    cUiImageStore store;
    ASSERT_EQ(store.addFile("faces"), 1);
    // The first two cases hold the same lines in opposite order. With "missing" last the result is
    // 0, with "missing" first it is 1, so an early failure is forgotten once a later line
    // succeeds. No lines at all also gives 1.
    const struct {
        std::vector<std::pair<int, std::string>> lines;
        int result;
    } cases[] = {
        {{{kUiStateNormal, "normal"}, {kUiStateHighlight, "missing"}}, 0},
        {{{kUiStateHighlight, "missing"}, {kUiStateNormal, "normal"}}, 1},
        {{}, 1},
    };
    for (const auto& c : cases) {
        const Section s = ReadSection(*disc, c.lines, true);
        ASSERT_NE(s.node, nullptr);
        // A new table for each case, so that the "face" found below cannot come from the case
        // before.
        cUiComponentTable table;
        EXPECT_EQ(store.defineComponent(*s.node, table), c.result) << c.lines.size();
        const cUiImageList* list = table.find("face");
        // The list is in the table even when defineComponent returned 0: a failed component is
        // still defined.
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->filter, 1);
        if (!c.lines.empty()) {
            // Only "normal" was found: it shows in all six states.
            for (int state = 0; state < kUiStateCount; ++state)
                EXPECT_EQ(list->images[state], store.findImage("normal")) << state;
        }
    }
}

TEST_F(UiFilesTest, AnIndexWithoutImagesLoadsAndItsComponentsFail) {
    WriteImageFile("bare", {});
    cUiImageStore store;
    // An index with no images is a valid file and is added like any other; it is only the lookups
    // in it that find nothing.
    ASSERT_EQ(store.addFile("bare"), 1);
    EXPECT_EQ(store.findImage("normal"), nullptr);
    const Section s = ReadSection(*disc, {{kUiStateNormal, "normal"}}, false);
    ASSERT_NE(s.node, nullptr);
    cUiComponentTable table;
    // The only state line names an image that no file has, so the last line is a refused one and
    // the result is 0.
    EXPECT_EQ(store.defineComponent(*s.node, table), 0);
}

TEST_F(UiFilesTest, ABadIndexOrTextureRefusesTheFile) {
    const float inf = std::numeric_limits<float>::infinity();
    // One character over the longest name allowed, which is 43. The file "fortythree" sits exactly
    // on that limit and has to load.
    const std::string longName(44, 'n');
    WriteImageFile("long", {{longName, 0, 0, 1, 1}});
    WriteImageFile("fortythree", {{std::string(43, 'n'), 0, 0, 1, 1}});
    WriteImageFile("infinite", {{"a", 0, 0, inf, 1}});
    WriteImageFile("twice", {{"a", 0, 0, 1, 1}, {"a", 0, 0, 0.5f, 0.5f}});
    // From here on one half of the pair is at fault: no index, a texture of width 0, no texture,
    // and an index that is plain text. The three files before have a good texture and a bad image
    // entry.
    WriteTexture("noindex", 16, 16);
    WriteTexture("zero", 0, 16);
    disc->Write("zero.index", layouttool::WriteIndex({{"a", 0, 0, 1, 1}}));
    disc->Write("notexture.index", layouttool::WriteIndex({{"a", 0, 0, 1, 1}}));
    WriteTexture("badindex", 16, 16);
    disc->Write("badindex.index", std::string("not a parsed file"));
    for (const char* name : {"long", "infinite", "twice", "noindex", "notexture", "badindex", "zero"}) {
        EXPECT_TRUE(cUiImageFile::get(name).isNull()) << name;
        // The count is read after each name, so a file that was refused but left in the list is
        // reported under its own name and not only at the end of the test.
        EXPECT_EQ(cUiImageFile::loadedCount(), 0) << name << " stayed in the list";
    }
    // The reference is a temporary that ends with this statement, so the file is gone again before
    // TearDown counts.
    EXPECT_FALSE(cUiImageFile::get("fortythree").isNull()) << "43 characters are allowed";
}

TEST_F(UiFilesTest, NamesFromFilesAreLoggedAsTheyStand) {
    // Format directives in a page name and an image name are data.
    UiFontDesc f = SmallFont("%s%n%x");
    // No page of that name is written, so the load fails and the log line about it has to carry
    // the page name.
    WriteFont("formats", f);
    // The same name twice makes the index refused, which puts the image name in the log.
    WriteImageFile("named", {{"%n%s%d", 0, 0, 1, 1}, {"%n%s%d", 0, 0, 1, 1}});
    const std::string log = disc->HostPath("host.log");
    ASSERT_TRUE(HostLogOpen(log.c_str()));
    EXPECT_TRUE(cUiFont::load("formats").isNull());
    EXPECT_TRUE(cUiImageFile::get("named").isNull());
    HostLogOpen(nullptr);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Had either name been used as a format string, its directives would have been consumed and
    // not printed. Finding them letter for letter shows that the names were passed as arguments.
    EXPECT_NE(text.find("page %s%n%x"), std::string::npos) << text;
    EXPECT_NE(text.find("image \"%n%s%d\""), std::string::npos) << text;
}

// The parser takes text and needs neither the disc nor the engine, so this test runs without the
// fixture.
TEST(UiIndexText, CompilesImageLinesAndRefusesAnythingElse) {
    std::vector<IndexImage> images;
    std::string error;
    // The accepted text mixes a comment, an empty line, both kinds of line end and numbers without
    // a leading zero. Only the two image lines give entries.
    ASSERT_TRUE(layouttool::ParseIndexText("# faces\n\nimage normal 0 0 0.5 0.25\r\nimage icon .5 .5 1 1\n", images,
                                           error))
        << error;
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[1].name, "icon");
    EXPECT_FLOAT_EQ(images[0].v1, 0.25f);
    // The second string is a fragment that the error has to contain. Where it names a line, the
    // count starts at 1.
    const struct {
        const char* text;
        const char* says;
    } refused[] = {
        {"images normal 0 0 1 1\n", "line 1: the key \"images\" is not declared"},
        {"image normal 0 0 1\n", "line 1: an image is a name and four numbers"},
        {"image normal 0 0 1 1 2\n", "an image is a name and four numbers"},
        {"image a 0 0 1 1\nimage b 0 0 1 1x\n", "line 2: a rectangle's numbers"},
        {"image a 0 0 inf 1\n", "finite"},
        {"image a 0 0 1 1\nimage a 0 0 1 1\n", "is there already"},
        {"image nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn 0 0 1 1\n", "over 43 characters"},
    };
    for (const auto& r : refused) {
        images.clear();
        EXPECT_FALSE(layouttool::ParseIndexText(r.text, images, error)) << r.text;
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
        EXPECT_TRUE(images.empty());
    }
}

// ---- TGA ----

TEST_F(UiFilesTest, TgaPixelsBecomeColourWords) {
    // The file stores blue, green, red and then alpha, and the result is a word with alpha in the
    // top byte. So 1, 2, 3 becomes 0xFF030201, with full alpha filled in at 24 bits, and a fourth
    // byte of 4 gives 0x04030201. A grey byte becomes the alpha of a white pixel: 0x80 gives
    // 0x80FFFFFF.
    const struct {
        std::uint8_t type, depth;
        std::vector<std::uint8_t> bytes;
        std::uint32_t pixel;
    } cases[] = {
        {2, 24, {1, 2, 3}, 0xFF030201u},
        {2, 32, {1, 2, 3, 4}, 0x04030201u},
        {3, 8, {0x80}, 0x80FFFFFFu},
    };
    for (const auto& c : cases) {
        // The 18 byte header of a TGA file: the type is at offset 2, width and height are at 12
        // and 14 with the low byte first, the depth is at 16 and the descriptor at 17. There is no
        // identification field or palette, so the pixel follows at once.
        std::vector<std::uint8_t> file = {0, 0, c.type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, c.depth, 0x20};
        file.insert(file.end(), c.bytes.begin(), c.bytes.end());
        disc->Write("one.tga", file);
        sUiTgaImage image;
        ASSERT_TRUE(ReadTgaImage("one.tga", image)) << int(c.depth);
        EXPECT_EQ(image.pixels[0], c.pixel) << int(c.depth);
    }
}

TEST_F(UiFilesTest, TgaRowsComeTopFirstOnlyForDescriptorZero) {
    for (const std::uint8_t descriptor : {std::uint8_t{0}, std::uint8_t{0x20}}) {
        // Written in file order: row 0 of the file holds 0xFF000001.
        std::vector<std::uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 24, descriptor,
                                          1, 0, 0, 2, 0, 0};
        // The image is one pixel wide and two high. With descriptor 0 the rows are turned over, so
        // the first pixel read is the file's second row, 0xFF000002. With 0x20 the file's order is
        // kept and it is 0xFF000001.
        disc->Write("rows.tga", file);
        sUiTgaImage image;
        ASSERT_TRUE(ReadTgaImage("rows.tga", image));
        ASSERT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels[0], descriptor == 0 ? 0xFF000002u : 0xFF000001u) << int(descriptor);
    }
}

TEST_F(UiFilesTest, TgaOfOtherKindsOrWithAnIdOrPaletteIsRefused) {
    // A one pixel file that loads. Each case below changes one field of it, so that field alone is
    // the reason for the refusal.
    const std::vector<std::uint8_t> good = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0x20, 1, 2, 3};
    const struct {
        int offset;
        std::uint8_t value;
        const char* what;
    } cases[] = {
        {0, 1, "an identification field"}, {1, 1, "a colour map"},  {2, 1, "type 1"},
        {2, 10, "run-length type 10"},      {16, 16, "depth 16"},     {12, 0, "width 0"},
        {15, 0x10, "height 4096"},
    };
    disc->Write("good.tga", good);
    sUiTgaImage image;
    ASSERT_TRUE(ReadTgaImage("good.tga", image));
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bad = good;
        bad[c.offset] = c.value;
        // Offset 15 is the high byte of the height, and 0x10 there means 16 * 256 = 4096. The low
        // byte is 1 in the good file and has to be cleared, or the height would be 4097.
        if (c.offset == 15) bad[14] = 0;
        disc->Write("bad.tga", bad);
        sUiTgaImage out;
        EXPECT_FALSE(ReadTgaImage("bad.tga", out)) << c.what;
        // A refused read leaves the image without pixels, so the pointer tells the caller there is
        // nothing to use.
        EXPECT_EQ(out.pixels, nullptr) << c.what;
    }
    // The header promises three bytes of pixel data and only two are left.
    disc->Write("short.tga", std::vector<std::uint8_t>(good.begin(), good.end() - 1));
    EXPECT_FALSE(ReadTgaImage("short.tga", image)) << "a pixel cut short";
    // Only 10 of the 18 header bytes are there, so the width and height are missing altogether.
    disc->Write("header.tga", std::vector<std::uint8_t>(good.begin(), good.begin() + 10));
    EXPECT_FALSE(ReadTgaImage("header.tga", image)) << "a header cut short";
    EXPECT_FALSE(ReadTgaImage("missing.tga", image));
}

TEST_F(UiFilesTest, ATgaTextureKeepsItsPixelsAtThirtyTwoBits) {
    TgaDesc tga;
    tga.width = 2;
    tga.height = 1;
    // The words hold alpha, red, green and blue from the top byte down: alpha 0x11, red 0x22,
    // green 0x33, blue 0x44.
    tga.pixels = {0x11223344u, 0xFF000000u};
    WriteTga("two.tga", tga);
    sUiTgaImage image;
    ASSERT_TRUE(ReadTgaImage("two.tga", image));
    cUiTextureHolder holder;
    // The raster is made straight from the pixels in memory; no dictionary is read for it.
    ASSERT_TRUE(holder.loadImage(image));
    const RwRaster* r = holder.raster();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(RwRasterGetDepth(r), 32);
    EXPECT_EQ(RwRasterGetType(r), rwRASTERTYPETEXTURE);
    const RwUInt8* p = RwRasterGetPixels(r);
    // Red, green, blue, alpha bytes; no seed over the first pixel.
    EXPECT_EQ(p[0], 0x22);
    EXPECT_EQ(p[1], 0x33);
    EXPECT_EQ(p[2], 0x44);
    EXPECT_EQ(p[3], 0x11);
    // Bytes 4 to 7 are the second pixel, so this is its alpha. Its colour is black and only the
    // alpha tells it from zeroes.
    EXPECT_EQ(p[7], 0xFF);
}

// ---- fonts ----

TEST_F(UiFilesTest, AFontIsSharedByNameAndGoesWithItsLastReference) {
    WritePage("small_p0");
    WriteFont("small", SmallFont());
    cRefPtr<cUiFont> a = cUiFont::load("small");
    ASSERT_FALSE(a.isNull());
    // The second load finds the font by name and returns the same object with one more reference;
    // it does not make a second font.
    cRefPtr<cUiFont> b = cUiFont::load("small");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->references(), 2);
    EXPECT_EQ(cUiFont::loadedCount(), 1);
    b = a;  // the same object: nothing changes
    EXPECT_EQ(a->references(), 2);
    // One of the two references goes and the font stays loaded. Only the release of b below takes
    // it out of the list.
    a.release();
    EXPECT_EQ(cUiFont::loadedCount(), 1);
    b.release();
    EXPECT_EQ(cUiFont::loadedCount(), 0);
    EXPECT_TRUE(cUiFont::load("absent").isNull());
}

TEST_F(UiFilesTest, AGlyphsRectangleComesFromItsPagesSize) {
    UiFontDesc f;
    f.pages = {"rect_p0"};
    UiGlyphRecord g;
    g.code = 'A';
    g.left = 8;
    g.top = 16;
    g.right = 13;
    g.bottom = 23;
    g.offset = -3;
    // Differs from the first glyph in its code alone. It stands at the end of the table, which
    // makes it the answer for codes the table lacks.
    UiGlyphRecord last = g;
    last.code = 'Z';
    f.glyphs = {g, last};
    WritePage("rect_p0", 128, 64);
    WriteFont("rect", f);
    cRefPtr<cUiFont> font = cUiFont::load("rect");
    ASSERT_FALSE(font.isNull());
    const sUiGlyph& glyph = font->findGlyph('A');
    // Half a texel is added on the near side and one and a half on the far side, then divided by
    // the page size. So u0 = 8.5 / 128, v0 = 16.5 / 64, u1 = 14.5 / 128 and v1 = 24.5 / 64.
    EXPECT_FLOAT_EQ(glyph.u0, 0.06640625f);
    EXPECT_FLOAT_EQ(glyph.v0, 0.2578125f);
    EXPECT_FLOAT_EQ(glyph.u1, 0.11328125f);
    EXPECT_FLOAT_EQ(glyph.v1, 0.3828125f);
    // The sizes are plain differences without those half texels: 13 - 8 = 5 and 23 - 16 = 7. The
    // rise is the offset with its sign turned, so -3 gives 3.
    EXPECT_EQ(glyph.width, 5);
    EXPECT_EQ(glyph.height, 7);
    EXPECT_EQ(glyph.rise, 3);
    // Codes the table lacks, below and above it, get the last glyph.
    for (std::uint16_t code : {std::uint16_t{1}, std::uint16_t{'M'}, std::uint16_t{200}})
        EXPECT_EQ(&font->findGlyph(code), &font->findGlyph('Z')) << code;
    EXPECT_NE(font->getTexture(0), nullptr);
    // The font has one page, and an index past the last page gives null.
    EXPECT_EQ(font->getTexture(1), nullptr);
    EXPECT_EQ(font->getLineHeight(), f.lineGap + f.rowHeight);
}

TEST_F(UiFilesTest, ABrokenFontIsRefused) {
    WritePage("small_p0");
    // Wide enough to hold a glyph of 256, so that the case about the width is not refused for
    // leaving the page instead.
    WritePage("wide_p0", 512, 16);
    auto glyph = [](UiFontDesc& f, int i) -> UiGlyphRecord& { return f.glyphs[static_cast<std::size_t>(i)]; };
    // Each change turns a font that loads into one that must not. The two overrides set the count
    // on its own, without adding or removing entries.
    const struct {
        const char* what;
        void (*change)(UiFontDesc&);
    } cases[] = {
        {"no glyph", [](UiFontDesc& f) { f.glyphs.clear(); }},
        {"2049 glyphs", [](UiFontDesc& f) { f.glyphCountOverride = 2049; }},
        {"no page", [](UiFontDesc& f) { f.pageCountOverride = 0; }},
        {"five pages", [](UiFontDesc& f) { f.pages.assign(5, "small_p0"); }},
        {"codes out of order", [](UiFontDesc& f) { std::swap(f.glyphs[3].code, f.glyphs[4].code); }},
        {"a code twice", [](UiFontDesc& f) { f.glyphs[4].code = f.glyphs[3].code; }},
        {"a page past the count", [](UiFontDesc& f) { f.glyphs[2].page = 1; }},
        {"a page without texture", [](UiFontDesc& f) { f.pages = {"missing_p0"}; }},
        {"right below left", [](UiFontDesc& f) { f.glyphs[0].right = static_cast<std::uint16_t>(f.glyphs[0].left - 1); }},
        {"bottom below top", [](UiFontDesc& f) { f.glyphs[20].bottom = static_cast<std::uint16_t>(f.glyphs[20].top - 1); }},
        {"outside its page", [](UiFontDesc& f) { f.glyphs[0].bottom = 64; }},
        {"wider than 255",
         [](UiFontDesc& f) {
             f.pages = {"wide_p0"};
             f.glyphs[0].left = 0;
             // The width is 256 - 0 = 256, one more than allowed.
             f.glyphs[0].right = 256;
             // The wide page is only 16 high, while the rows of the small font reach down to 46.
             // All glyphs move to the top row so that the width is the only fault left.
             for (auto& g : f.glyphs) g.top = 0, g.bottom = 6;
         }},
        {"offset 129", [](UiFontDesc& f) { f.glyphs[5].offset = 129; }},
        {"offset -128", [](UiFontDesc& f) { f.glyphs[5].offset = -128; }},
        {"a page name without its end", [](UiFontDesc& f) { f.pages = {std::string(128, 'p')}; }},
    };
    (void)glyph;
    for (const auto& c : cases) {
        // Starts from a new, valid font each time, so the changes do not add up from case to case.
        UiFontDesc f = SmallFont();
        c.change(f);
        WriteFont("broken", f);
        EXPECT_TRUE(cUiFont::load("broken").isNull()) << c.what;
        EXPECT_EQ(cUiFont::loadedCount(), 0) << c.what;
    }
    // The edges that stay allowed.
    for (const std::int16_t offset : {std::int16_t{128}, std::int16_t{-127}}) {
        // The rise is the negated offset, so 128 gives -128 and -127 gives 127, the two ends of a
        // signed byte. The refused offsets 129 and -128 would each fall one past an end.
        UiFontDesc f = SmallFont();
        f.glyphs[5].offset = offset;
        WriteFont("edge", f);
        cRefPtr<cUiFont> font = cUiFont::load("edge");
        ASSERT_FALSE(font.isNull()) << offset;
        EXPECT_EQ(font->glyphs()[5].rise, -offset);
    }
    std::vector<std::uint8_t> bytes = fonttool::WriteUiFont(SmallFont());
    // The page this font names is on the disc, so the missing bytes are the only reason for the
    // refusal.
    bytes.resize(35);
    disc->Write("short.bin", bytes);
    EXPECT_TRUE(cUiFont::load("short").isNull()) << "shorter than its header";
}

TEST_F(UiFilesTest, TheToolsFontsLoadFromDictionaryAndTgaPages) {
    // The page comes once from a texture dictionary, once from a TGA and once from a grey TGA. The
    // checks are the same for all three, so the kind of page must make no difference to the font.
    for (const auto& [tga, grey] : {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
        for (const auto& [name, bytes] : fonttool::DesignUiFont("design", 2, tga, grey).files) disc->Write(name, bytes);
        cRefPtr<cUiFont> font = cUiFont::load("design");
        ASSERT_FALSE(font.isNull()) << tga << grey;
        EXPECT_EQ(font->glyphCount(), 96);
        EXPECT_EQ(font->findGlyph('A').width, 9);
        // The font has no glyph for 200, so its last one answers, which is the one for code 127.
        EXPECT_EQ(&font->findGlyph(200), &font->findGlyph(127)) << "the box answers";
        const RwRaster* page = font->getTexture(0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(RwRasterGetWidth(page), 256);
        // Fonts are shared by name. If this reference were kept, the next round would get this
        // font back and never read its own files.
        font.release();
        // Clears the round's files so that a page left by one round cannot serve the next. Not all
        // three exist in each round; removing a missing file just fails, and the result is not
        // looked at.
        for (const char* ext : {".bin", "_p0.txd", "_p0.tga"}) std::remove(disc->HostPath(std::string("design") + ext).c_str());
    }
}

TEST_F(UiFilesTest, AFontSetFillsItsMissingStates) {
    WritePage("small_p0");
    WriteFont("one", SmallFont());
    WriteFont("two", SmallFont());
    cUiFontSet set;
    set.fonts[kUiStateNormal] = cUiFont::load("one");
    set.colours[kUiStateNormal] = 0x11111111u;
    set.fonts[kUiStateHighlight] = cUiFont::load("two");
    set.colours[kUiStateHighlight] = 0x22222222u;
    // Only normal and highlight were set. The alternative highlight and pressing take font and
    // colour from highlight, and the two disabled states take theirs from normal.
    set.fillMissing();
    for (int s : {kUiStateHighlightAlt, kUiStatePressing}) {
        EXPECT_EQ(set.fonts[s].get(), set.fonts[kUiStateHighlight].get()) << s;
        EXPECT_EQ(set.colours[s], 0x22222222u) << s;
    }
    for (int s : {kUiStateDisabled, kUiStateDisHighlight}) {
        EXPECT_EQ(set.fonts[s].get(), set.fonts[kUiStateNormal].get()) << s;
        EXPECT_EQ(set.colours[s], 0x11111111u) << s;
    }
    const cUiFontSet copy = set;
    // Three states of the set share this font, and the copy holds references of its own for the
    // same three: 3 * 2 = 6.
    EXPECT_EQ(set.fonts[kUiStateNormal]->references(), 6) << "normal, disabled and dishighlight of the set and its copy";
    EXPECT_EQ(copy.fontOf(kUiStateNormal).get(), set.fonts[kUiStateNormal].get());
    // The state "none" has no font, and asking for it gives an empty reference.
    EXPECT_TRUE(copy.fontOf(kUiStateNone).isNull());
}

}  // namespace
