/*
 * Checks text measuring, wrapping, justification and button icons of the shell font against a
 * generated font whose letter sizes are known. The fixture writes the font and a dictionary of red
 * button pictures to a temporary disc, then opens the 2D layer over a test camera with one unit to
 * a pixel. Most tests pass a print to Record, which counts the glyphs and icons drawn; others read
 * the raster to find where they landed. Font y runs upward while raster rows run downward, so
 * positions are flipped before comparing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fonttool/font_writer.h"
#include "input/control_set.h"
#include "input/controller_input.h"
#include "input/pad_port.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "shell/font.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"

namespace {

// The design font at height 7 makes a letter 6 units wide and a space 4.
constexpr float kH = 7.0f;
// White has high green and blue, so RedBox does not take letters for button pictures.
constexpr RwRGBA kWhite{255, 255, 255, 255};

// Keeps one font handle, t10, open for the whole test. A test that creates another must destroy
// it, or the live handle check in TearDown fails.
class FontTest : public RwEngineTest {
protected:
    // The order matters: fonts and pictures are on the disc before anything loads them, the dead
    // zone and control set are saved before the control sets are rebuilt, and the font path is set
    // before FontCreate looks up t10.
    void SetUp() override {
        RwEngineTest::SetUp();
        disc.emplace();
        ASSERT_TRUE(fonttool::WriteDesignFonts(disc->Root()));
        rwwriter::TexDictionaryDesc pad;
        for (int i = 0; i <= 19; ++i) {
            char name[16];
            // The precision pads with zeros, giving the names 0000 to 0019.
            std::snprintf(name, sizeof name, "%.4d", i);
            pad.textures.push_back(rwwriter::SolidTexture(name, 8, 8, 255, 0, 0));
        }
        disc->Write("SHELL/PAD/PAD.TXD", rwwriter::WriteTexDictionary(pad));
        savedDeadZone = g_controllerInput.DeadZone();
        savedSet = GetPadPort(0)->controlSet;
        BuildControlSets(g_controllerInput);
        GetPadPort(0)->controlSet = GetControlSet(0);
        cam = TestCamera::Create(512, 448, 1.0f, 1000.0f);
        Rt2dOpen(cam.camera);
        Rt2dDeviceSetMetric(0.0f, 0.0f, 512.0f, 448.0f);  // units are pixels
        Rt2dFontSetPath("SHELL\\FONTS\\");
        RwRenderStateReset();
        font = FontCreate("t10");
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        // The font is null if an assertion stopped SetUp early, since TearDown still runs then.
        if (font) FontDestroy(font, 1);
        EXPECT_EQ(FontLiveHandles(), 0);
        Rt2dFontSetPath("");
        Rt2dClose();
        cam.Destroy();
        GetPadPort(0)->controlSet = savedSet;
        g_controllerInput.SetDeadZone(savedDeadZone);
        RwDrawRecordEnable(false);
        RwDrawRecordClear();
        disc.reset();
        RwEngineTest::TearDown();
    }

    // Glyph quads drawn (6 vertices each) and icons (4-vertex strips) by a print.
    struct Drawn {
        int glyphs = 0;
        int icons = 0;
    };
    // Runs a print inside a camera update and sorts its immediate-mode draws by primitive type:
    // triangle strips are icons, triangle lists are text. Recording is on only during the print,
    // and the old records are cleared first, so the counts belong to this print alone. The print
    // also reaches the raster, so pixels can be checked afterwards.
    template <typename Print>
    Drawn Record(Print print) {
        RwDrawRecordClear();
        RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWIM2D));
        RwDrawRecordEnable(true);
        RwCameraBeginUpdate(cam.camera);
        print();
        RwCameraEndUpdate(cam.camera);
        RwDrawRecordEnable(false);
        Drawn d;
        for (int i = 0; i < RwDrawRecordGetCount(); ++i) {
            const RwDrawRecord* r = RwDrawRecordGet(i);
            if (r->primType == rwPRIMTYPETRISTRIP) ++d.icons;
            // One list can hold many glyphs, so vertices are counted, not draws.
            if (r->primType == rwPRIMTYPETRILIST) d.glyphs += r->count / 6;
        }
        RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
        return d;
    }
    // Bounding box of the pad pictures' pure red pixels.
    bool RedBox(int* x0, int* y0, int* x1, int* y1) const {
        *x0 = *y0 = 1 << 20;
        *x1 = *y1 = -1;
        // The box starts inside out, so the first red pixel sets all four edges.
        for (int y = 0; y < cam.raster->height; ++y) {
            for (int x = 0; x < cam.raster->width; ++x) {
                const RwUInt8* p = cam.raster->pixels + y * cam.raster->stride + x * 4;
                if (p[0] > 200 && p[1] < 50 && p[2] < 50) {
                    *x0 = std::min(*x0, x);
                    *y0 = std::min(*y0, y);
                    *x1 = std::max(*x1, x);
                    *y1 = std::max(*y1, y);
                }
            }
        }
        // With no red pixel x1 is still -1 and the result is false. The edges are inclusive, so a
        // width is x1 - x0 + 1.
        return *x1 >= 0;
    }

    std::optional<TempDisc> disc;
    TestCamera cam;
    Font* font = nullptr;
    float savedDeadZone = 0.0f;
    const ControlSet* savedSet = nullptr;
};

TEST_F(FontTest, ReadsTheDesignFontAndMeasuresIt) {
    EXPECT_FLOAT_EQ(FontGetHeight(font), 10.0f);
    EXPECT_NEAR(FontStringWidth(font, "AB", kH), 12.0f, 1e-4);
    // Two letters and a space: 6 + 4 + 6.
    EXPECT_NEAR(FontStringWidth(font, "A B", kH), 16.0f, 1e-4);
    // Height 0 stands for the font's own height of 10, so a letter is 6 * 10 / 7 wide.
    EXPECT_NEAR(FontStringWidth(font, "A", 0.0f), 60.0f / 7.0f, 1e-4);  // the font's own height
    EXPECT_EQ(FontCreate("nosuchfont"), nullptr);
    // The failed create above must not count as a live handle.
    EXPECT_EQ(FontLiveHandles(), 1);
    // A null name gives a valid handle with no font behind it. It prints nothing unless the print
    // call supplies a font.
    Font* blank = FontCreate(nullptr);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->font, nullptr);
    EXPECT_EQ(Record([&] { FontPrint(blank, "A", RwV2d{10, 10}, kWhite, nullptr, kH); }).glyphs, 0);
    // Another font for one print only.
    EXPECT_EQ(Record([&] { FontPrint(blank, "AB", RwV2d{10, 10}, kWhite, font, kH); }).glyphs, 2);
    FontDestroy(blank, 1);
}

TEST_F(FontTest, RunsOfSpacesBreakAtTheirFirstThirdAndFifthSpace) {
    // "AA" then n spaces then "BB"; the box ends inside the first B.
    struct Case {
        int spaces;
        int breakAt;
    };
    // In a run of spaces the break falls on the last odd-numbered one. With four spaces after "AA"
    // the third, at index 4, is chosen; with five it is the fifth, at index 6.
    for (const Case& c : {Case{1, 2}, Case{2, 2}, Case{3, 4}, Case{4, 4}, Case{5, 6}}) {
        const std::string text = "AA" + std::string(c.spaces, ' ') + "BB";
        // Two letters take 12 units and each space 4. The last 3 units reach halfway into the
        // first B, so it cannot fit.
        const float width = 12.0f + 4.0f * c.spaces + 3.0f;
        EXPECT_EQ(FontFitCount(font, text.c_str(), width, kH), c.breakAt) << c.spaces << " spaces";
    }
    EXPECT_EQ(FontFitCount(font, "    ", 100.0f, kH), 4);  // spaces only: all of them
    EXPECT_EQ(FontFitCount(font, "  AB", 100.0f, kH), 4);  // leading spaces count
}

TEST_F(FontTest, NewlinesBreakUnprintedAndEmptyTextFitsNothing) {
    const FontBox box{0.0f, 0.0f, 200.0f, 100.0f};
    EXPECT_FLOAT_EQ(FontFitString(font, "A\nB", box, kH), 2 * kH);
    EXPECT_FLOAT_EQ(FontFitString(font, "AB", box, kH), kH);
    EXPECT_FLOAT_EQ(FontFitString(font, "", box, kH), 0.0f);
    // Two glyphs, not three: the newline draws no quad, although a space does.
    EXPECT_EQ(Record([&] { FontPrintWrapped(font, "A\nB", box, 0, kWhite, 0.0f, kH); }).glyphs, 2);
    float result = 0.0f;
    EXPECT_EQ(Record([&] { result = FontPrintWrapped(font, "", box, 0, kWhite, 3.0f, kH); }).glyphs, 0);
    // The result is where the next line would go. With no text that is the first line's place, 100
    // - 7, plus the offset of 3.
    EXPECT_FLOAT_EQ(result, 100.0f - kH + 3.0f);
    // Two lines sit at 93 and 86, so the next place is 79.
    EXPECT_FLOAT_EQ(FontPrintWrapped(font, "A\nB", box, 0, kWhite, 0.0f, kH), 100.0f - 3 * kH);
}

TEST_F(FontTest, WrappedLinesStopBelowTheBoxAndSkipAboveIt) {
    // Three lines in a box two lines high; with yOffset the first lies above the top.
    const FontBox box{0.0f, 0.0f, 200.0f, 2 * kH};
    // The lines lie at 7, 0 and -7. The third is below the bottom of the box and is not drawn.
    EXPECT_EQ(Record([&] { FontPrintWrapped(font, "A\nB\nC", box, 0, kWhite, 0.0f, kH); }).glyphs, 2);
    // The offset of one line puts A at 14, the top edge of the box, so it is skipped; B lands at 7
    // and is drawn.
    EXPECT_EQ(Record([&] { FontPrintWrapped(font, "A\nB", box, 0, kWhite, kH, kH); }).glyphs, 1);
    // The first line fits a box whatever the rounding of its bottom plus its
    // height: HUD boxes are fractions of the screen.
    for (const float top : {0.1f, 0.08f, 0.3f, 0.7f}) {
        // Top minus height plus height may not give back exactly top in floats, and a strict test
        // would then drop the only line. The glyphs are smaller than a pixel here, but Record
        // counts quads, not pixels.
        for (const float height : {10.0f / 448.0f, 12.0f / 448.0f, 0.03f}) {
            const FontBox small{0.0f, 0.0f, 0.8f, top};
            EXPECT_EQ(Record([&] { FontPrintWrapped(font, "A", small, 0, kWhite, 0.0f, height); }).glyphs, 1)
                << top << " " << height;
        }
    }
}

TEST_F(FontTest, JustificationPlacesTheFreeSpace) {
    // One 6-unit glyph in a 106-unit box: 100 units free.
    struct Case {
        int justify;
        int left;
    };
    // The 100 free units go to the right for 0, to both sides for 1 and to the left for 2. An
    // unlisted value such as 7 acts like 0.
    for (const Case& c : {Case{0, 20}, Case{1, 70}, Case{2, 120}, Case{7, 20}}) {
        // Wipes the letter of the previous case, which the scan below would otherwise find first.
        std::memset(cam.raster->pixels, 0, static_cast<std::size_t>(cam.raster->stride) * cam.raster->height);
        Record([&] { FontPrintWrapped(font, "I", FontBox{20.0f, 100.0f, 106.0f, kH}, c.justify, kWhite, 0, kH); });
        int first = -1;
        // Columns are scanned from the left, and the first with a bright green value in any row is
        // the glyph's left edge.
        for (int x = 0; x < cam.raster->width && first < 0; ++x) {
            for (int y = 0; y < cam.raster->height; ++y) {
                if (cam.raster->pixels[y * cam.raster->stride + x * 4 + 1] > 128) {
                    first = x;
                    break;
                }
            }
        }
        // "I" lights columns 1..3 of its 5.
        EXPECT_NEAR(first, c.left + 1, 1) << "justify " << c.justify;
    }
}

TEST_F(FontTest, PadTokenBecomesTheBoundButtonOverFourSpaces) {
    EXPECT_EQ(FontPadTokenInput("$pu$"), 4);  // jump, not posture-up
    EXPECT_EQ(FontPadTokenInput("$ac$"), 15);
    // Token names are case-sensitive, and an unknown one gives -1.
    EXPECT_EQ(FontPadTokenInput("$AC$"), -1);
    // A writable array, so that a print which changed the text in place and did not restore it
    // would show in the comparison below.
    char text[] = "GO $ac$ NOW";
    const std::string before = text;
    const Drawn d = Record([&] { FontPrint(font, text, RwV2d{100.0f, 200.0f}, kWhite, nullptr, kH); });
    EXPECT_EQ(d.icons, 1);
    // Spaces are drawn as quads too, so all 11 characters count: the token's four become spaces
    // and the icon is laid over them.
    EXPECT_EQ(d.glyphs, static_cast<int>(before.size()));  // the token's 4 bytes as 4 spaces
    EXPECT_EQ(before, text);
    int x0, y0, x1, y1;
    ASSERT_TRUE(RedBox(&x0, &y0, &x1, &y1));
    // Centre: "GO" (12) plus half of "      " (24 / 2); a quarter height up.
    EXPECT_NEAR((x0 + x1 + 1) / 2.0f, 100.0f + 12.0f + 12.0f, 1.0f);
    // The icon's centre is at 200 + 1.75 in font units, which is row 246.25 from the top.
    EXPECT_NEAR((y0 + y1 + 1) / 2.0f, 448.0f - (200.0f + kH / 4), 1.0f);
    // The icon is as wide as the text is high.
    EXPECT_NEAR(x1 - x0 + 1, kH, 1.0f);
}

TEST_F(FontTest, APlainPrintShowsTokensAsWritten) {
    const std::string name = "$ac$Bob";
    const Drawn plain = Record([&] { FontPrintPlain(font, name.c_str(), RwV2d{10, 10}, kWhite, kH); });
    EXPECT_EQ(plain.icons, 0);
    // All seven characters, dollar signs included, are drawn as glyphs.
    EXPECT_EQ(plain.glyphs, static_cast<int>(name.size()));
    EXPECT_EQ(Record([&] { FontPrint(font, name.c_str(), RwV2d{10, 10}, kWhite, nullptr, kH); }).icons, 1)
        << "the game's own texts keep their buttons";
}

TEST_F(FontTest, UnknownUnterminatedLongAndThirdTokensPrintAsText) {
    struct Case {
        std::string text;
        int icons;
    };
    const std::string longToken = "$" + std::string(62, 'x') + "$";  // 64 bytes
    // An unknown token stays text, yet the valid one after it still works. After the 64-byte token
    // the valid one is not replaced either. Of three valid tokens in a row only the first two
    // become icons.
    const Case cases[] = {
        {"$", 0}, {"A $ac", 0}, {"$zz$ $ac$", 1}, {longToken + " $ac$", 0}, {"$ac$$jm$$re$", 2},
        {"$ud$", 0},  // fixed picture 1001 is not in this dictionary
    };
    for (const Case& c : cases) {
        const Drawn d = Record([&] { FontPrint(font, c.text.c_str(), RwV2d{10, 10}, kWhite, nullptr, kH); });
        EXPECT_EQ(d.icons, c.icons) << c.text;
    }
}

TEST_F(FontTest, WordWiderThanTheBoxBreaksWhereItStopsFitting) {
    // 10 letters of 6 units in a 20-unit box: 3 a line, nothing skipped.
    const FontBox box{0.0f, 0.0f, 20.0f, 100.0f};
    // Three letters take 18 units and a fourth would need 24.
    EXPECT_EQ(FontFitCount(font, "ABCDEFGHIJ", 20.0f, kH), 3);
    // Ten letters at three a line make lines of 3, 3, 3 and 1.
    EXPECT_FLOAT_EQ(FontFitString(font, "ABCDEFGHIJ", box, kH), 4 * kH);
    // No letter is lost at a break inside a word, unlike the newline at a line end.
    EXPECT_EQ(Record([&] { FontPrintWrapped(font, "ABCDEFGHIJ", box, 0, kWhite, 0.0f, kH); }).glyphs, 10);
    // A box narrower than one letter still takes a letter a line.
    EXPECT_EQ(FontFitCount(font, "AB", 1.0f, kH), 1);
    // At least one letter is taken however narrow the box, so each line uses up some of the text.
    EXPECT_FLOAT_EQ(FontFitString(font, "AB", FontBox{0, 0, 1.0f, 100.0f}, kH), 2 * kH);
}

TEST_F(FontTest, HighBytesReadUnsignedAndLongTextsAreCut) {
    // 0xE9 has no glyph in the design: it measures nothing and ends no line.
    EXPECT_EQ(FontFitCount(font, "A\xE9" "B", 100.0f, kH), 3);
    // The literal is split because B is a hex digit and would otherwise join the escape. The width
    // is that of A and B alone.
    EXPECT_NEAR(FontStringWidth(font, "A\xE9" "B", kH), 12.0f, 1e-4);
    const std::string huge(3000, 'A');
    // Only the first 1023 of the 3000 letters are measured, each 6/7 of a unit wide at height 1.
    EXPECT_NEAR(FontStringWidth(font, huge.c_str(), 1.0f), 1023 * 6.0f / 7.0f, 1e-2);
}

TEST_F(FontTest, SixteenBitFontsTakeWidenedText) {
    fonttool::FontDesc wide = fonttool::DesignFont(10.0f, true);
    // The extended table starts at 0xE9 and has one entry, the glyph of E. The same text that
    // measured 12 above therefore measures 18 in this font, three full letters.
    wide.extendedFirst = 0xE9;
    wide.extended = {static_cast<std::uint16_t>(wide.map['E'])};  // é drawn as E
    // The file must be on the disc before FontCreate asks for it by name.
    disc->Write("SHELL/FONTS/wide.fnt", fonttool::WriteFont(wide));
    Font* w = FontCreate("wide");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Rt2dFontIsUnicode(w->font));
    EXPECT_NEAR(FontStringWidth(w, "A\xE9" "B", kH), 18.0f, 1e-4);
    // Button tokens are still recognised when the text is widened to 16 bits.
    EXPECT_EQ(Record([&] { FontPrint(w, "A\xE9" "B $ac$", RwV2d{10, 10}, kWhite, nullptr, kH); }).icons, 1);
    FontDestroy(w, 1);
}

}  // namespace
