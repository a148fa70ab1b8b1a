/*
 * Builds fonts and a texture dictionary in memory with the writer libraries, then loads them
 * through the Rt2d calls and checks measuring, rejection of bad input and drawn pixels. The
 * fixture installs the glyph dictionary as global state before a test body runs, because reading a
 * font looks up its texture there. The drawing test also depends on order: device open, metric
 * set, camera update, then pixel reads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "fonttool/font_writer.h"
#include "platform/rw/rt2d_brush.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "support/rw_engine_fixture.h"

namespace {

class Rt2dFontTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        rwwriter::TexDictionaryDesc d;
        d.textures.push_back(fonttool::GlyphTexture());
        dict = ReadChunk(rwwriter::WriteTexDictionary(d), rwID_TEXDICTIONARY,
                         [](RwStream* s, RwUInt32) { return RwTexDictionaryStreamRead(s); });
        ASSERT_NE(dict, nullptr);
        Rt2dFontTexDictionarySet(dict);
    }
    void TearDown() override {
        // Clears the global pointer before the dictionary is destroyed, so it never refers to
        // freed memory. The base teardown comes last because these calls still need the engine.
        Rt2dFontTexDictionarySet(nullptr);
        RwTexDictionaryDestroy(dict);
        RwEngineTest::TearDown();
    }
    static Rt2dFont* Read(const std::vector<std::uint8_t>& bytes) {
        return Rt2dFontReadBytes(bytes.data(), static_cast<RwUInt32>(bytes.size()));
    }
    RwTexDictionary* dict = nullptr;
};

// Overwrites four bytes in host byte order. The caller must keep at + 4 within the vector, since
// nothing here checks it.
void PutF32(std::vector<std::uint8_t>& b, std::size_t at, float v) { std::memcpy(&b[at], &v, 4); }

TEST_F(Rt2dFontTest, ReadsGlyphMapsAndMeasures) {
    fonttool::FontDesc desc = fonttool::DesignFont(10.0f);
    desc.extendedFirst = 0x100;
    // Codes from extendedFirst index this table, so 0x100 takes entry 0 and 0x101 shares the glyph
    // of 'A'.
    desc.extended = {0, static_cast<std::uint16_t>(desc.map['A'])};
    Rt2dFont* font = Read(fonttool::WriteFont(desc));
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(Rt2dFontGetHeight(font), 10.0f);
    EXPECT_FALSE(Rt2dFontIsUnicode(font));
    float w = 0.0f;
    EXPECT_TRUE(Rt2dFontGetGlyphWidth(font, 'A', &w));
    // Glyph widths are per unit of height, so the font's own height of 10 does not enter into it.
    EXPECT_FLOAT_EQ(w, 5.0f / 7.0f);
    EXPECT_FALSE(Rt2dFontGetGlyphWidth(font, 0x100, &w));  // extended entry 0: none
    EXPECT_TRUE(Rt2dFontGetGlyphWidth(font, 0x101, &w));
    EXPECT_FALSE(Rt2dFontGetGlyphWidth(font, 0x102, &w));  // past the range
    EXPECT_FALSE(Rt2dFontGetGlyphWidth(font, 10, &w));     // no glyph for a newline
    // At height 7 each 'A' takes 5/7 * 7 = 5, which leaves 6 for the space and the gaps.
    EXPECT_NEAR(Rt2dFontGetStringWidth(font, "A A", 7.0f), 16.0f, 1e-4);
    EXPECT_TRUE(Rt2dFontDestroy(font));
}

TEST_F(Rt2dFontTest, RefusesMalformedFiles) {
    const std::vector<std::uint8_t> good = fonttool::WriteFont(fonttool::DesignFont(10.0f));
    // The unmodified bytes must load first, or the rejections below would prove nothing about the
    // individual faults.
    Rt2dFont* unchanged = Read(good);
    ASSERT_NE(unchanged, nullptr);
    Rt2dFontDestroy(unchanged);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Offsets follow the written layout: the character map starts at 56 with 2 bytes per entry,
    // and 128 entries end at 312, where 12-byte glyph records begin. A layout change in the writer
    // means updating these numbers.
    const std::function<void(std::vector<std::uint8_t>&)> faults[] = {
        [](auto& b) { b[0] = 'X'; },                        // magic
        [](auto& b) { b[4] = 2; },                          // version
        [](auto& b) { b[6] = 2; },                          // unknown flag
        [&](auto& b) { PutF32(b, 8, nan); },                // height
        [](auto& b) { PutF32(b, 8, 0.0f); },
        [](auto& b) { PutF32(b, 12, -1.0f); },              // gap
        [](auto& b) { b[16] = 'Q'; },                       // texture not in the dictionary
        [](auto& b) { b.pop_back(); },                      // short
        [](auto& b) { b.push_back(0); },                    // trailing bytes
        [](auto& b) { b[56 + 2 * 'A'] = 200; },             // map past the glyphs
        [](auto& b) { b[312 + 12 * 33 + 4] = 200; },        // glyph box past the texture
        [&](auto& b) { PutF32(b, 312 + 12 * 33 + 8, nan); },  // advance
        [](auto& b) { b.resize(100); },
    };
    int n = 0;
    for (const auto& fault : faults) {
        // A fresh copy for each fault keeps earlier damage from causing the rejection.
        std::vector<std::uint8_t> bytes = good;
        fault(bytes);
        EXPECT_EQ(Read(bytes), nullptr) << "fault " << n;
        ++n;
    }
    EXPECT_EQ(Rt2dFontReadBytes(nullptr, 0), nullptr);
    Rt2dFontTexDictionarySet(nullptr);
    EXPECT_EQ(Read(good), nullptr);  // no dictionary
}

TEST_F(Rt2dFontTest, ShowDrawsGlyphsAtTheAnchorAndMovesIt) {
    TestCamera cam = TestCamera::Create(64, 48, 1.0f, 100.0f);
    Rt2dOpen(cam.camera);
    float w = 0.0f, h = 0.0f;
    Rt2dDeviceGetMetric(nullptr, nullptr, &w, &h);
    EXPECT_FLOAT_EQ(w, 64.0f / 48.0f);  // one unit is the screen's height
    EXPECT_FLOAT_EQ(h, 1.0f);
    Rt2dDeviceSetMetric(0.0f, 0.0f, 64.0f, 48.0f);
    Rt2dFont* font = Read(fonttool::WriteFont(fonttool::DesignFont(7.0f)));
    ASSERT_NE(font, nullptr);
    Rt2dBrush* brush = Rt2dBrushCreate();
    // Green fills byte 1 of each 4-byte pixel, which is the byte that lit samples.
    const RwRGBA green{0, 255, 0, 255};
    Rt2dBrushSetRGBA(brush, &green, &green, &green, &green);
    RwV2d anchor{10.0f, 20.0f};
    RwCameraBeginUpdate(cam.camera);
    EXPECT_EQ(Rt2dFontShow(font, "|", 7.0f, &anchor, brush), font);
    RwCameraEndUpdate(cam.camera);
    EXPECT_FLOAT_EQ(anchor.x, 16.0f);
    // '|' lights column 2 of rows 0..6: pixels x 12, y 48-27 .. 48-21.
    auto lit = [&](int x, int y) { return cam.raster->pixels[y * cam.raster->stride + x * 4 + 1] > 128; };
    // Height 7 from y 20 spans pixel rows 21 to 27, so 22 and 27 fall inside, while row 20 and
    // column 11 lie just outside.
    EXPECT_TRUE(lit(12, 22));
    EXPECT_TRUE(lit(12, 27));
    EXPECT_FALSE(lit(11, 24));
    EXPECT_FALSE(lit(12, 20));
    // The transform stack moves what is drawn; pops below the base are refused.
    EXPECT_TRUE(Rt2dCTMPush());
    Rt2dCTMTranslate(5.0f, 0.0f);
    EXPECT_FLOAT_EQ(Rt2dDeviceToPixels(RwV2d{0.0f, 0.0f}).x, 5.0f);
    Rt2dCTMScale(0.5f, 0.5f);
    RwV2d xStep{}, yStep{};
    Rt2dDeviceGetStep(&xStep, &yStep, nullptr);
    EXPECT_FLOAT_EQ(xStep.x, 0.5f);
    // The scale applies before the earlier translation: 10 * 0.5 + 5 = 10. The opposite order
    // would give 7.5.
    EXPECT_FLOAT_EQ(Rt2dDeviceToPixels(RwV2d{10.0f, 0.0f}).x, 10.0f);
    EXPECT_TRUE(Rt2dCTMPop());
    EXPECT_FALSE(Rt2dCTMPop());
    // The pop restored the base transform, and y runs upward, so the origin lands on the bottom
    // edge at 48.
    EXPECT_FLOAT_EQ(Rt2dDeviceToPixels(RwV2d{0.0f, 0.0f}).y, 48.0f);
    Rt2dBrushDestroy(brush);
    Rt2dFontDestroy(font);
    Rt2dClose();
    cam.Destroy();
}

}  // namespace
