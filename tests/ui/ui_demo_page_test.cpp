// The demo disc's DEMO.layout, built as the demo page shows it, and the demo
// page's run through the page manager.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/loc_tables.h"
#include "disctool/demo_layout_page.h"
#include "disctool/demo_texts.h"
#include "layout_page_fixture.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "ui/border_widget.h"
#include "ui/button_widget.h"
#include "ui/named_layout_page.h"
#include "ui/static_image.h"
#include "ui/ui_demo_page.h"
#include "ui/ui_proxy_widget.h"
#include "ui/ui_text_source.h"

namespace {

// Fixture that puts the demo layout and its text tables on the test disc, then loads the global
// text group in English, so a page built in a test finds both its layout and its strings. TearDown
// undoes the text, camera and render state changes before the base class takes down the rest.
class UiDemoPageTest : public LayoutPageTest {
protected:
    void SetUp() override {
        LayoutPageTest::SetUp();
        std::vector<DemoLevelFile> files;
        AddDemoLayoutPage(files);
        for (const DemoLevelFile& f : files) disc->Write(f.path, f.bytes);
        std::string error;
        // The tables have to be on the disc before LocLoadGroup below, which is what makes the
        // title key resolve.
        ASSERT_TRUE(WriteDemoTexts(disc->Root(), error)) << error;
        m_language = LocCurrentLanguage();
        LocSetLanguage(eLocEnglish);
        LocLoadGroup(eLocGroupGlobal);
        cam = TestCamera::Create(512, 448, 1.0f, 100.0f);
    }
    void TearDown() override {
        LocUnloadGroup(eLocGroupGlobal);
        // If SetUp stopped at its assertion, m_language still holds eLocLanguageNone, so the
        // language is put back only when it has a folder.
        if (LocLanguageFolder(m_language)) LocSetLanguage(m_language);
        cam.Destroy();
        RwRenderStateReset();
        LayoutPageTest::TearDown();
    }
    // Runs the page for the given number of frames and returns how many times a raster was shown,
    // paired with a hash of the camera raster's final pixels. Only show-raster records are kept,
    // so the count is one per presented frame.
    std::pair<int, std::uint64_t> Run(int frames, int* result) {
        RwDrawRecordClear();
        RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWSHOWRASTER));
        RwDrawRecordEnable(true);
        *result = UiDemoPageRun(cam.camera, frames);
        RwDrawRecordEnable(false);
        RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
        const int shown = RwDrawRecordGetCount();
        RwDrawRecordClear();
        std::uint64_t hash = 1469598103934665603ull;
        const RwUInt8* p = RwRasterGetPixels(cam.raster);
        // The hash runs over stride times height bytes, so any padding at the end of a row counts
        // too, and the order of the bytes matters.
        for (int i = 0; i < cam.raster->stride * cam.raster->height; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
        return {shown, hash};
    }
    TestCamera cam;
    int m_language = eLocLanguageNone;
};

TEST_F(UiDemoPageTest, TheDemoPageBuildsItsTitledBorderButtonsImageAndText) {
    struct Handler : cUiHandler {
        int invoke() override { return ++n; }
        int n = 0;
    } play, options;
    cUiTextSource status;
    cNamedLayoutPage page("DEMO.layout", nullptr);
    // Names are bound before the build, which connects each bound object to the widget of that
    // name.
    page.bind("Play", &play);
    page.bind("Options", &options);
    page.bind("Status", &status);
    BuildPageNow(&page);
    ASSERT_EQ(page.getLoadState(), kLoadBuilt);
    ASSERT_EQ(page.children().size(), 7u);
    EXPECT_NE(dynamic_cast<cBorderWidget*>(Child(page, 0)), nullptr) << "the title bar's border first";
    EXPECT_EQ(Child(page, 1), page.titleWidget());
    EXPECT_NE(dynamic_cast<cBorderWidget*>(Child(page, 2)), nullptr);
    EXPECT_NE(dynamic_cast<cButtonWidget*>(Child(page, 3)), nullptr);
    EXPECT_NE(dynamic_cast<cButtonWidget*>(Child(page, 4)), nullptr);
    EXPECT_NE(dynamic_cast<cStaticImage*>(Child(page, 5)), nullptr);
    EXPECT_EQ(status.target(), dynamic_cast<cStaticText*>(Child(page, 6)));
    auto* title = dynamic_cast<cStaticText*>(page.titleWidget());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text().text(), kDemoTitleText) << "the title's key has its text in the demo's table";
    // Down moves to Options and back; select on Play clicks.
    cUiProxyWidget layer;
    cWidget::activate(&layer);
    layer.push(&page);
    EXPECT_EQ(page.getFocused(), Child(page, 3));
    // Two downs starting from Play end on Play again, so focus wraps past Options, the last
    // button.
    layer.handleEvent(sUiEvent{3, 0});
    layer.handleEvent(sUiEvent{3, 1});
    EXPECT_EQ(page.getFocused(), Child(page, 4));
    layer.handleEvent(sUiEvent{3, 0});
    layer.handleEvent(sUiEvent{3, 1});
    EXPECT_EQ(page.getFocused(), Child(page, 3));
    page.update(0.016f);
    layer.handleEvent(sUiEvent{4, 0});
    layer.handleEvent(sUiEvent{4, 1});
    EXPECT_EQ(play.n, 1);
    EXPECT_EQ(options.n, 0);
    // The layer is declared after the page and is destroyed first, so the page is taken out while
    // both still exist.
    layer.remove(&page);
    cWidget::deactivate(&layer);
}

TEST_F(UiDemoPageTest, RunsItsFramesAlikeOnEveryRun) {
    int result = 0;
    const auto first = Run(120, &result);
    EXPECT_EQ(result, kUiDemoPageTimedOut) << "no pad input selects nothing";
    EXPECT_EQ(first.first, 120);
    const auto second = Run(120, &result);
    // Compares the frame count and the pixel hash together, so state left over from the first run
    // would show up here.
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetUiProxyWidget(), nullptr) << "the layer it set is taken back";
}

TEST_F(UiDemoPageTest, WithoutItsPageNothingIsDrawn) {
    // Resetting first destroys the old disc before the new one is made; assignment alone would
    // have both alive for a moment. The new disc has no DEMO.layout, and the run fails before
    // showing a frame.
    disc.reset();
    disc = std::make_unique<TempDisc>();
    int result = 0;
    EXPECT_EQ(Run(10, &result).first, 0);
    EXPECT_EQ(result, kUiDemoPageFailed);
}

}  // namespace
