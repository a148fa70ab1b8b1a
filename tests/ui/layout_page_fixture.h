#pragma once
// Pages written through layouttool's text form into a test disc with the
// demo atlas and the UI font, built step by step, and a widget that keeps a
// log of what reaches it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fonttool/ui_font_writer.h"
#include "layouttool/layout_page_text.h"
#include "layouttool/layout_tool.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"
#include "ui/top_layout_page.h"
#include "ui/ui_font.h"
#include "ui/ui_image_file.h"
#include "ui/ui_image_store.h"
#include "ui/ui_repeat_timer.h"
#include "ui/ui_sound_player.h"
#include "ui/widget_factory.h"

// The atlas, a 64 by 32 image in "wide", the six-state "face" component and
// the "plain" font set, ahead of a page's own lines.
inline const char kPagePrelude[] =
    "images uiatlas\n"
    "images wide\n"
    "component face\n"
    "    normal button_normal\n"
    "    highlight button_highlight\n"
    "    disabled button_disabled\n"
    "    dishighlight button_dishighlight\n"
    "    pressing button_pressing\n"
    "end\n"
    "component wide\n"
    "    normal wide\n"
    "end\n"
    "fontset plain\n"
    "    normal uifont 255 255 255 255\n"
    "end\n";

class LayoutPageTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        disc = std::make_unique<TempDisc>();
        for (const auto& [name, bytes] : fonttool::DesignUiFont("uifont", 2).files) disc->Write(name, bytes);
        const layouttool::AtlasFiles atlas = layouttool::DemoAtlas("uiatlas");
        disc->Write("uiatlas.txd", atlas.txd);
        disc->Write("uiatlas.index", atlas.index);
        disc->Write("wide.txd", atlas.txd);
        disc->Write("wide.index", layouttool::WriteIndex({{"wide", 0.0f, 0.0f, 0.5f, 0.25f}}));
        cUiRepeatTimer::get().reset();
        cUiSoundPlayer::setCurrent(&sounds);
    }
    void TearDown() override {
        cUiSoundPlayer::setCurrent(nullptr);
        cUiRepeatTimer::get().reset();
        EXPECT_EQ(cTopLayoutPage::livePages(), 0);
        EXPECT_FALSE(cWidgetFactory::exists()) << "the factory outlived the last page";
        EXPECT_FALSE(uiimages::ImageListSchemaExists()) << "the image-list schema outlived the last page";
        EXPECT_EQ(cUiFont::loadedCount(), 0);
        EXPECT_EQ(cUiImageFile::loadedCount(), 0);
        disc.reset();
        RwEngineTest::TearDown();
    }
    // Writes NAME from the text form (the prelude first unless bare).
    void Write(const std::string& name, const std::string& text, bool bare = false) const {
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(layouttool::CompilePageText(bare ? text : kPagePrelude + text, bytes, error)) << error;
        disc->Write(name, bytes);
    }
    // Steps the page to 5 or 6, one state a step.
    static void Step(cTopLayoutPage& page) {
        for (int i = 0; i < 8 && page.getLoadState() != kLoadBuilt && page.getLoadState() != kLoadFailed; ++i)
            page.loadStep();
    }
    std::unique_ptr<cTopLayoutPage> Build(const std::string& text, cUiSourceRegistry* sources = nullptr,
                                          const cUiWidgetMap* map = nullptr) {
        Write("t.layout", text);
        auto page = std::make_unique<cTopLayoutPage>();
        page->startLoad("t.layout", sources, map);
        Step(*page);
        return page;
    }
    static cWidget* Child(const cTopLayoutPage& page, int i) { return page.children()[static_cast<std::size_t>(i)]; }

    std::unique_ptr<TempDisc> disc;
    cUiSoundPlayer sounds;
};

// A widget that logs its events, focus and draws, and takes the focus when
// told to.
class LogWidget : public cWidget {
public:
    LogWidget(std::string widgetName, std::vector<std::string>* events, int accepting = 1)
        : cWidget(nullptr), name(std::move(widgetName)), log(events), accepts(accepting) {}
    int handleEvent(const sUiEvent& e) override {
        log->push_back(name + (e.released ? " up " : " down ") + std::to_string(e.button));
        return used ? 0 : 1;
    }
    int acceptsFocus() override { return accepts; }
    void update(float seconds) override {
        ++updates;
        lastSeconds = seconds;
    }
    void draw(cUiDrawContext*) override { log->push_back(name + " draw"); }
    void getRect(sUiRect* r) override { *r = rect; }
    void onFocus() override { log->push_back(name + " focus"); }
    void onUnfocus() override { log->push_back(name + " unfocus"); }

    std::string name;
    std::vector<std::string>* log;
    int accepts;
    int used = 0;
    int updates = 0;
    float lastSeconds = -1.0f;
    sUiRect rect{};
};
