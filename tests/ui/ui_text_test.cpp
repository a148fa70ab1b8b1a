// Text measuring, line breaking and drawing with a font of glyphs 4 wide
// (advance 6) and a space of 4, and the widget text and its source.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fonttool/ui_font_writer.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_texture.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"
#include "ui/ui_draw_context.h"
#include "ui/ui_font.h"
#include "ui/ui_font_set.h"
#include "ui/ui_quad.h"
#include "ui/ui_source.h"
#include "ui/ui_sprite_batch.h"
#include "ui/ui_text.h"
#include "ui/ui_text_source.h"

namespace {

// Fixture that writes a generated font and its one page image to a temporary disc and loads it
// afresh for each test. The metrics are small so that expected sizes can be worked out by hand: n
// glyphs are 6n wide, and a line is 9 high, the row height 7 plus the gap 2.
class UiTextTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        disc = std::make_unique<TempDisc>();
        fonttool::UiFontDesc f;
        f.lineGap = 2;
        f.spaceWidth = 4;
        f.charSpacing = 2;
        f.rowHeight = 7;
        // Codes 9 to 126 get a glyph, except 10, the new line. The control codes among them are
        // needed too: a test below draws byte 20 and expects a quad for it.
        for (int c = 9; c < 127; ++c) {
            if (c > 9 && c < 11) continue;
            fonttool::UiGlyphRecord g;
            g.code = static_cast<std::uint16_t>(c);
            // Cells are 8 apart, 16 to a row, so a glyph's place follows from its code. For 'a',
            // 97, i is 88, which gives left 64 and top 40. The last code, 126, has i 117 and ends
            // at bottom 62, inside the 128 high page.
            const int i = c - 9;
            g.left = static_cast<std::uint16_t>((i % 16) * 8);
            g.top = static_cast<std::uint16_t>((i / 16) * 8);
            g.right = static_cast<std::uint16_t>(g.left + 4);
            g.bottom = static_cast<std::uint16_t>(g.top + 6);
            // Only 'g' sits lower than the line, so that a test can compare it with a glyph that
            // has no offset.
            g.offset = c == 'g' ? 2 : 0;
            f.glyphs.push_back(g);
        }
        f.pages = {"small_p0"};
        disc->Write("small.bin", fonttool::WriteUiFont(f));
        fonttool::TgaDesc page;
        page.width = 128;
        page.height = 128;
        page.pixels.assign(128 * 128, 0xFFFFFFFFu);
        disc->Write("small_p0.tga", fonttool::WriteTga(page));
        font = cUiFont::load("small");
        // The tests use the font without checking it, so a failed load has to stop here.
        ASSERT_FALSE(font.isNull());
    }
    void TearDown() override {
        // The release comes before the count: while this reference is held the font stays loaded
        // and the check would fail.
        font.release();
        EXPECT_EQ(cUiFont::loadedCount(), 0);
        disc.reset();
        RwEngineTest::TearDown();
    }
    // Returns the line with the spaces, tabs or new line that ended it, and its width. breakLine
    // gives the start of the next line through its last argument, so the line is all that lies
    // between text and next.
    std::pair<std::string, int> Break(const char* text, int width) const {
        int w = 0;
        const char* next = nullptr;
        font->breakLine(text, width, &w, &next);
        return {std::string(text, next), w};
    }

    std::unique_ptr<TempDisc> disc;
    cRefPtr<cUiFont> font;
};

// "ab cd" in 17: two letters take 12, the space makes 16 and 'c' would reach 22, so the break is
// at the space. "abcdef" in 20 has no space to break at: three letters take 18, the fourth passes
// the box and still stays on the line, which gives 24.
TEST_F(UiTextTest, LinesBreakAtSpacesOrAfterTheOverflowingCharacter) {
    const struct {
        const char* text;
        int width;
        const char* line;
        int lineWidth;
    } cases[] = {
        {"ab cd", 17, "ab ", 16},      // the space's width is the first line's
        {"abcdef", 20, "abcd", 24},    // a word wider than the box is cut
        {"ab   cd", 17, "ab   ", 16},  // the next line starts after the spaces
        {"ab \t cd", 20, "ab \t ", 16},  // and tabs
        {"ab\ncd", 100, "ab\n", 12},
        {"abc", 100, "abc", 18},
        {"a\2b", 100, "a\2b", 12},  // colour bytes have no width
    };
    for (const auto& c : cases) {
        const auto [line, width] = Break(c.text, c.width);
        EXPECT_EQ(line, c.line) << c.text;
        EXPECT_EQ(width, c.lineWidth) << c.text;
    }
}

TEST_F(UiTextTest, MeasuringAndFitting) {
    EXPECT_EQ(font->measureText("ab\ncd"), 12);
    // The second argument limits the characters measured: three letters at 6 each.
    EXPECT_EQ(font->measureText("abc def", 3), 18);
    int w = 0, h = 0;
    font->measureHeight("ab cd", 17, -1, &w, &h);
    EXPECT_EQ(h, 2 * font->getLineHeight());
    EXPECT_EQ(w, 12);
    font->measureHeight("", 17, -1, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // Past the old 255-byte buffer: the whole length is measured.
    const std::string longText(400, 'a');
    EXPECT_EQ(font->measureText(longText.c_str(), 300), 1800);
    EXPECT_EQ(font->measureText("ab", 300), 12) << "the length never passes the text's end";
    // Two letters take 12 of the 13; a third would need 18.
    EXPECT_EQ(font->fitChars("abc", 13), 2);
    EXPECT_EQ(font->fitChars("ab", 100), 3) << "the ending 0 counts";
    // 'a' and the tab come to 70, over the 64. A tab alone is exactly 64 and fits, so the limit
    // itself is allowed.
    EXPECT_EQ(font->fitChars("a\tb", 64), 1) << "a tab counts 64";
    EXPECT_EQ(font->fitChars("\tb", 64), 1);
    // 'a' fills the 6 exactly; the new line is still counted, but nothing after it.
    EXPECT_EQ(font->fitChars("a\nbcd", 6), 2) << "a new line ends the text";
}

TEST_F(UiTextTest, DrawingLaysOneQuadPerGlyphWithColourBytes) {
    cUiSpriteBatch batches[cUiFont::kBatches];
    int height = -1;
    font->drawText("ab cd", 0xFFFFFFFFu, 17, 0, batches, &height);
    EXPECT_EQ(height, 2 * font->getLineHeight());
    // Four glyphs of six vertices each; the space moves the position on but makes no quad. The
    // first vertex of glyph n, counted from 0, is therefore 6n, and 'c' starts at 12.
    ASSERT_EQ(batches[0].count(), 4 * 6);
    const RwIm2DVertex* v = batches[0].vertices();
    // "c" starts the second line at x 0, one line height down, half the gap in.
    EXPECT_FLOAT_EQ(UiVertexX(v[12]), 0.0f);
    EXPECT_FLOAT_EQ(UiVertexY(v[12]), 1.0f + font->getLineHeight());
    EXPECT_FLOAT_EQ(UiVertexX(v[6 + 4]), 6.0f + 5.0f) << "a glyph is width + 1 wide";

    // Colours hold red in the lowest byte and alpha in the highest, as word() packs them below. A
    // colour byte's own colour is combined with the text's by a bitwise and: 0xFF6060FF with
    // 0x80FFFFFF gives 0x806060FF, so a faded text stays faded where its colour changes.
    const struct {
        std::uint32_t colour;
        std::uint32_t red;
    } colours[] = {{0xFFFFFFFFu, 0xFF6060FFu}, {0x80FFFFFFu, 0x806060FFu}};
    for (const auto& c : colours) {
        // The escapes are octal on purpose of the letters after them: "\2b" is byte 2 and a 'b',
        // while "\x2b" would be the single character '+'. The colour bytes make no quads, so three
        // glyphs give 18 vertices, and the 24 of the drawing before are replaced, not added to.
        font->drawText("a\2b\3c", c.colour, 100, 0, batches, nullptr);
        ASSERT_EQ(batches[0].count(), 18);
        const RwIm2DVertex* q = batches[0].vertices();
        auto word = [](const RwIm2DVertex& x) {
            return static_cast<std::uint32_t>(x.r) | static_cast<std::uint32_t>(x.g) << 8 |
                   static_cast<std::uint32_t>(x.b) << 16 | static_cast<std::uint32_t>(x.a) << 24;
        };
        EXPECT_EQ(word(q[0]), c.colour);
        EXPECT_EQ(word(q[6]), c.red);
        EXPECT_EQ(word(q[12]), (0xFF60FF60u & c.colour)) << "green";
    }
    // Bytes 11..31 are white with the text's alpha.
    font->drawText("\x14", 0x80204060u, 100, 0, batches, nullptr);
    ASSERT_EQ(batches[0].count(), 6);
    // The text's own red is 0x60 here, so 255 shows that the colour was replaced while the alpha
    // 0x80 was kept.
    EXPECT_EQ(batches[0].vertices()[0].r, 255);
    EXPECT_EQ(batches[0].vertices()[0].a, 0x80);
    // A glyph's offset moves it down from the line.
    font->drawText("ag", 0xFFFFFFFFu, 100, 0, batches, nullptr);
    EXPECT_FLOAT_EQ(UiVertexY(batches[0].vertices()[6]) - UiVertexY(batches[0].vertices()[0]), 2.0f);
}

// In a box of 20 the first line is "abcd", 24 wide. Alignment 1 centres it at (20 - 24) / 2 = -2
// and 2 sets it to the right at 20 - 24 = -4. Clamping these to 0 would make a line that is too
// wide look left aligned.
TEST_F(UiTextTest, AlignmentKeepsNegativeOffsetsAndEmptyTextsDrawNothing) {
    cUiSpriteBatch batches[cUiFont::kBatches];
    const struct {
        int alignment;
        float x;
    } cases[] = {{0, 0.0f}, {1, -2.0f}, {2, -4.0f}};
    for (const auto& c : cases) {
        font->drawText("abcdef", 0xFFFFFFFFu, 20, c.alignment, batches, nullptr);
        EXPECT_FLOAT_EQ(UiVertexX(batches[0].vertices()[0]), c.x) << c.alignment;
    }
    // The -1 shows that an empty text or a width of 0 leaves the height unwritten, so a caller has
    // to give it a value first. The batches are still emptied: the quads of the loop above are
    // gone.
    int height = -1;
    font->drawText("", 0xFFFFFFFFu, 20, 0, batches, &height);
    font->drawText("abc", 0xFFFFFFFFu, 0, 0, batches, &height);
    EXPECT_EQ(height, -1);
    EXPECT_EQ(batches[0].count(), 0);
}

// A text drawn every frame (the HUD's) reuses its batches' arrays: the same
// text again, or an empty one, allocates nothing and leaves the origin at 0.
TEST_F(UiTextTest, DrawingAgainKeepsTheBatchesArrays) {
    cUiSpriteBatch batches[cUiFont::kBatches];
    font->drawText("abcdef", 0xFFFFFFFFu, 100, 0, batches, nullptr);
    // Moves the origin away from 0, so that the next drawing has something to put back.
    batches[0].moveTo(30.0f, 4.0f);
    const RwIm2DVertex* array = batches[0].vertices();
    const int capacity = batches[0].capacity();
    ASSERT_GE(capacity, 6 * 6);
    font->drawText("abcdef", 0xFFFFFFFFu, 100, 0, batches, nullptr);
    EXPECT_EQ(batches[0].vertices(), array);
    EXPECT_EQ(batches[0].count(), 6 * 6);
    EXPECT_EQ(batches[0].originX(), 0.0f);
    EXPECT_FLOAT_EQ(UiVertexX(batches[0].vertices()[0]), 0.0f) << "laid out from the origin again";
    font->drawText("", 0xFFFFFFFFu, 100, 0, batches, nullptr);
    EXPECT_EQ(batches[0].count(), 0);
    EXPECT_EQ(batches[0].capacity(), capacity);
}

// ---- cUiText ----

class UiWidgetTextTest : public UiTextTest {
protected:
    void SetUp() override {
        // The base goes first because it loads the font the set is given. The normal and highlight
        // colours differ in every byte, which lets the pulse test check the blend of each channel.
        UiTextTest::SetUp();
        set.fonts[kUiStateNormal] = font;
        set.colours[kUiStateNormal] = 0x80000000u;
        set.fonts[kUiStateHighlight] = font;
        set.colours[kUiStateHighlight] = 0xFFFFFFFFu;
        set.fillMissing();
    }
    void TearDown() override {
        // The set is emptied first, so that nothing in it refers to the font when the base fixture
        // releases it and counts the loaded ones.
        set = cUiFontSet();
        UiTextTest::TearDown();
    }
    cUiFontSet set;
};

// Neither showing the widget nor setting an empty text counts as a rebuild.
TEST_F(UiWidgetTextTest, AnEmptyTextBuildsNothing) {
    cUiText text(&set, sUiRect{10, 10, 100, 30}, 0, 0);
    text.show();
    text.setText("");
    EXPECT_EQ(text.rebuilds(), 0);
    EXPECT_EQ(text.batch(0).count(), 0);
}

TEST_F(UiWidgetTextTest, AOneLineTextOverItsWidthEndsInTheEllipsisInsideIt) {
    cUiText text(&set, sUiRect{0, 0, 40, 20}, 0, 0);
    text.setWrap(0);
    text.setText("abcdefghij");
    // 40 wide: "..." is 18, so three letters (18) and the dots.
    EXPECT_EQ(text.batch(0).count(), 6 * 6);
    // Finds the rightmost vertex of all the quads. With six glyphs the last starts at 30 and its
    // quad is 5 wide, so the text should end at 35.
    float right = 0;
    for (int i = 0; i < text.batch(0).count(); ++i) right = std::max(right, UiVertexX(text.batch(0).vertices()[i]));
    EXPECT_LE(right, 40.0f);
    // The change of wrapping rebuilds at once: ten letters need 60, more than one line of 40, and
    // all of them are drawn.
    text.setWrap(1);
    EXPECT_EQ(text.batch(0).count(), 10 * 6) << "wrapped, the whole text";
}

TEST_F(UiWidgetTextTest, TheHighlightPulsesAndComesBackAfterFiftyFrames) {
    cUiText text(&set, sUiRect{0, 0, 100, 20}, 0, 0);
    text.setText("abc");
    text.setState(kUiStateHighlight);
    // Each byte lies halfway between the normal colour 0x80000000 and the highlight 0xFFFFFFFF,
    // rounded down: (0x80 + 0xFF) / 2 is 0xBF for the alpha and 0xFF / 2 is 0x7F for the others.
    EXPECT_EQ(text.builtColour(), 0xBF7F7F7Fu) << "pulse 0: halfway";
    cUiDrawContext context;
    std::vector<std::uint32_t> seen;
    TestCamera cam = TestCamera::Create(64, 64, 1.0f, 100.0f);
    RwCameraBeginUpdate(cam.camera);
    for (int frame = 0; frame < 50; ++frame) {
        text.draw(&context);
        // The colour is read after the draw, and the first one is still that of pulse 0: a draw
        // shows the present step before the pulse moves on. After 50 draws the pulse is back at 0.
        seen.push_back(text.builtColour());
    }
    RwCameraEndUpdate(cam.camera);
    cam.Destroy();
    RwRenderStateReset();
    EXPECT_EQ(text.pulse(), 0u);
    EXPECT_EQ(seen.front(), 0xBF7F7F7Fu);
    EXPECT_NE(seen[12], seen.front());
    text.setState(kUiStateNormal);
    EXPECT_EQ(text.builtColour(), 0x80000000u);
}

// The letters of each "ab " take 12 of the 14 and the space passes it, so each pair gets its own
// line. (10 - 27) * 0.5 is -8.5, which the cast cuts towards zero to -8; a negative offset starts
// the text above its rectangle. The second text reaches the same three lines through new lines.
TEST_F(UiWidgetTextTest, CentredVerticallyATallTextSitsOverItsRectangle) {
    // Three lines of 9, wrapped at 14: 27 high, in a rectangle 10 high.
    cUiText text(&set, sUiRect{0, 0, 14, 10}, 0, 1);
    text.setText("ab ab ab");
    EXPECT_EQ(text.verticalOffset(), static_cast<int>((10 - 27) * 0.5f));
    cUiText two(&set, sUiRect{0, 0, 100, 10}, 0, 1);
    two.setText("ab\ncd\nef");
    EXPECT_EQ(two.verticalOffset(), -8);
}

TEST_F(UiWidgetTextTest, AMoveWithoutResizingMovesTheQuadsOnly) {
    cUiText text(&set, sUiRect{10, 20, 110, 40}, 0, 0);
    text.setText("abc");
    const int built = text.rebuilds();
    EXPECT_FLOAT_EQ(UiVertexX(text.batch(0).vertices()[0]), 10.0f);
    // The size stays 100 by 20, so the line breaks can't change and the quads only need a new
    // origin. The y of 61 is the new top plus half the line gap. Widening to 110 below can change
    // the layout and costs one rebuild.
    text.setRect(sUiRect{50, 60, 150, 80});
    EXPECT_EQ(text.rebuilds(), built);
    EXPECT_FLOAT_EQ(UiVertexX(text.batch(0).vertices()[0]), 50.0f);
    EXPECT_FLOAT_EQ(UiVertexY(text.batch(0).vertices()[0]), 61.0f);
    text.setRect(sUiRect{50, 60, 160, 80});
    EXPECT_EQ(text.rebuilds(), built + 1);
    // A new text and alignment stay in the rectangle.
    text.setText("xyz");
    text.setAlignment(2);
    // The right edge is 50 + 110 = 160, less 18 for three letters: 142. A rebuild that forgot the
    // rectangle's corner would give 92.
    EXPECT_FLOAT_EQ(UiVertexX(text.batch(0).vertices()[0]), 50.0f + 110 - 18);
    text.hide();
    EXPECT_EQ(text.batch(0).count(), 0);
}

// An infinite or NaN side can't be laid out. Comparisons with NaN are false, so a plain test for a
// size of 0 or less would let it through. The last rectangle shows that the widget recovers once
// its size is finite.
TEST_F(UiWidgetTextTest, ARectangleOfNoFiniteSizeBuildsNoQuads) {
    const float inf = std::numeric_limits<float>::infinity();
    cUiText text(&set, sUiRect{0, 0, inf, 20}, 0, 1);
    text.setText("abc");
    EXPECT_EQ(text.batch(0).count(), 0);
    text.setRect(sUiRect{0, 0, 100, std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(text.batch(0).count(), 0);
    text.setRect(sUiRect{0, 0, 100, 20});
    EXPECT_EQ(text.batch(0).count(), 18);
}

// The text widgets' part a source drives.
class RecordingTarget : public cUiTextTarget {
public:
    void setState(std::int32_t newState) override { state = newState; }
    // Keeps the texts in order of arrival, so one that comes too early or twice shows up.
    void setText(const std::string& text) override { texts.push_back(text); }
    std::int32_t state = 0;
    std::vector<std::string> texts;
};

// Sources of the other kinds, as the pages of later work register them.
template <std::int32_t Kind>
class FakeSource : public cUiSource {
public:
    // The kind comes from the template argument, which is all that the lookup by name and kind
    // needs.
    std::int32_t kind() const override { return Kind; }
};

// A text set without a target is held, and a notify without one does not lose it. Setting the
// target delivers nothing by itself; the next notify hands the text over. From then on setText
// reaches the target directly, which is why "then" arrives without another notify.
TEST(UiTextSource, KeepsItsTextUntilATargetTakesIt) {
    cUiTextSource source;
    EXPECT_EQ(source.kind(), kUiSourceText);
    source.setText("waiting");
    source.notify();  // no target: nothing
    RecordingTarget target;
    source.setTarget(&target);
    EXPECT_TRUE(target.texts.empty());
    source.notify();
    source.setText("then");
    EXPECT_EQ(target.texts, (std::vector<std::string>{"waiting", "then"}));

    FakeSource<kUiSourceOption> options;
    FakeSource<kUiSourceList> list;
    FakeSource<kUiSourcePosition> position;
    cUiSourceRegistry registry;
    registry.insert("name", &source);
    registry.insert("options", &options);
    registry.insert("list", &list);
    registry.insert("where", &position);
    EXPECT_EQ(findSource(registry, "name", kUiSourceText), &source);
    EXPECT_EQ(findSource(registry, "options", kUiSourceOption), &options);
    EXPECT_EQ(findSource(registry, "list", kUiSourceList), &list);
    EXPECT_EQ(findSource(registry, "where", kUiSourcePosition), &position);
    EXPECT_EQ(findSource(registry, "list", kUiSourceText), nullptr) << "a kind mismatch finds none";
    EXPECT_EQ(findSource(registry, "where", kUiSourceOption), nullptr);
}

// ---- the software renderer's filter and the per-frame counts ----

TEST_F(UiTextTest, TheFilterStateDecidesHowATextureIsSampledAndSetsAreCounted) {
    TestCamera cam = TestCamera::Create(64, 64, 1.0f, 100.0f);
    RwRaster* texture = RwRasterCreate(2, 1, 32, rwRASTERTYPETEXTURE);
    RwUInt8* p = RwRasterGetPixels(texture);
    // One black and one white texel: a value between 0 and 255 can only come from blending the
    // two.
    const RwUInt8 pixels[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    std::memcpy(p, pixels, sizeof pixels);
    // Draws one frame with the given filter and returns one byte of one pixel. The states are
    // reset and the picture cleared first, so that no run depends on the one before.
    auto middle = [&](int filter) {
        RwRenderStateReset();
        RwCameraBeginUpdate(cam.camera);
        std::memset(RwRasterGetPixels(cam.raster), 0, static_cast<std::size_t>(cam.raster->stride) * 64);
        cUiDrawContext context;
        context.begin();
        context.setFilter(filter);
        context.setRaster(texture);
        cUiQuad quad;
        quad.build(sUiRect{0, 0, 80, 64}, sUiRect{0, 0, 1, 1}, 0xFFFFFFFFu, 0.0f, kUiRecipZ);
        quad.draw();
        const int filterSets = RwRenderStateSetsThisFrame(rwRENDERSTATETEXTUREFILTER);
        RwCameraEndUpdate(cam.camera);
        // Showing the raster ends the frame: the counts of this frame become those of the last one
        // and start again at 0. That is why filterSets is read before it.
        RwCameraShowRaster(cam.camera, nullptr, 0);
        EXPECT_EQ(RwRenderStateSetsLastFrame(rwRENDERSTATETEXTUREFILTER), filterSets);
        EXPECT_EQ(RwRenderStateSetsThisFrame(rwRENDERSTATETEXTUREFILTER), 0);
        EXPECT_EQ(RwRenderStateSetsLastFrame(rwRENDERSTATETEXTURERASTER), 1);
        // A pixel a quarter of the way across: between the two texels.
        return RwRasterGetPixels(cam.raster)[(32 * 64 + 24) * 4];
    };
    const RwUInt8 nearest = middle(0);
    const RwUInt8 linear = middle(1);
    const RwUInt8 none = middle(2);
    EXPECT_TRUE(nearest == 0 || nearest == 255) << int(nearest);
    EXPECT_GT(linear, 0);
    EXPECT_LT(linear, 255);
    EXPECT_EQ(none, nearest) << "no filtering samples the nearest texel";
    RwRasterDestroy(texture);
    cam.Destroy();
    RwRenderStateReset();
}

}  // namespace
