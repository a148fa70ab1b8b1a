// The front end's toolkit card over the demo disc's font and atlas.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fonttool/ui_font_writer.h"
#include "layouttool/layout_tool.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"
#include "ui/ui_font.h"
#include "ui/ui_image_file.h"
#include "ui/ui_toolkit_card.h"

namespace {

// Fixture with a 512 by 448 camera and an empty disc. The card's files are written only when a
// test asks for them, so the run without files can be tried first.
class UiToolkitCardTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        disc = std::make_unique<TempDisc>();
        cam = TestCamera::Create(512, 448, 1.0f, 100.0f);
    }
    void TearDown() override {
        cam.Destroy();
        RwRenderStateReset();
        // The card has to give back its font and image by itself; the fixture holds neither, so a
        // count above 0 means that a run kept one.
        EXPECT_EQ(cUiFont::loadedCount(), 0);
        EXPECT_EQ(cUiImageFile::loadedCount(), 0);
        disc.reset();
        RwEngineTest::TearDown();
    }
    void WriteCardFiles() const {
        for (const auto& [name, bytes] : fonttool::GameUiFonts().files) disc->Write(name, bytes);
        const layouttool::AtlasFiles atlas = layouttool::DemoAtlas("uiatlas");
        disc->Write("uiatlas.txd", atlas.txd);
        disc->Write("uiatlas.index", atlas.index);
    }
    // Shown frames and a hash of the last picture.
    std::pair<int, std::uint64_t> Run(int frames) {
        RwDrawRecordClear();
        // Only the showing of the raster is recorded, so the record's count is the number of
        // frames shown.
        RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWSHOWRASTER));
        RwDrawRecordEnable(true);
        const bool drawn = UiToolkitCardRun(cam.camera, frames);
        RwDrawRecordEnable(false);
        RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
        const int shown = RwDrawRecordGetCount();
        RwDrawRecordClear();
        // Each byte is mixed in by xor and then a multiplication, so the hash depends on the order
        // of the bytes as well as their values. Unsigned overflow wraps, which makes it
        // repeatable.
        std::uint64_t hash = 1469598103934665603ull;
        const RwUInt8* p = RwRasterGetPixels(cam.raster);
        for (int i = 0; i < cam.raster->stride * cam.raster->height; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
        // -1 marks a run that the card refused, apart from one that ran and showed 0 frames.
        return {drawn ? shown : -1, hash};
    }

    std::unique_ptr<TempDisc> disc;
    TestCamera cam;
};

TEST_F(UiToolkitCardTest, ShowsItsFramesAlikeOnEveryRunAndNothingWithoutItsFiles) {
    EXPECT_EQ(Run(5).first, -1) << "no font, no atlas: nothing drawn";
    WriteCardFiles();
    const auto first = Run(60);
    EXPECT_EQ(first.first, 60);
    const auto second = Run(60);
    EXPECT_EQ(second.second, first.second) << "the same picture after the same frames";
    const auto shorter = Run(5);
    EXPECT_NE(shorter.second, first.second) << "the card moves on: stepping state and pulse";
}

}  // namespace
