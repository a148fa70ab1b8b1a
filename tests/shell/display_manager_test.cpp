/*
 * Checks what the player sees while a level loads: the load screen picture, the progress bar, the
 * language banner and the dotted title. The fixture gives DisplayManager its own settings record
 * and a temporary disc, and the drawing tests read pixels back from a test camera's raster.
 * LevelRunning ties the tests together: progress counts only while it is 0, so each test that sets
 * it relies on it being put back afterwards.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/settings_record.h"
#include "framework/level_load.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_raster.h"
#include "rwwriter/tex_dictionary_writer.h"
#include "shell/display_manager.h"
#include "shell/screen_quad.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"

namespace {

// The display manager, settings record, current level and LevelRunning are global, so whatever a
// test changes here must be undone in TearDown. The camera is left empty until a test needs to
// draw.
class DisplayManagerTest : public RwEngineTest {
protected:
    // The global settings pointer is aimed at a member of this fixture, so the old pointer is
    // saved first and must return before the fixture is destroyed.
    void SetUp() override {
        RwEngineTest::SetUp();
        disc.emplace();
        savedRecord = GetSettingsRecord();
        savedLevel = GetCurrentLevel();
        record.levelIndex = 3;  // MP_4
        record.language = 4;
        SetSettingsRecord(&record);
    }
    // The manager is given a null camera before cam is destroyed, so that it does not keep a
    // pointer to a dead one. The camera check is needed because the bar arithmetic test never
    // creates one.
    void TearDown() override {
        DisplayManager::Get().LevelEnd();
        DisplayManager::Get().Init(0, nullptr);
        Rt2dFontSetPath("");
        Rt2dClose();
        if (cam.camera) cam.Destroy();
        SetCurrentLevel(savedLevel);
        SetSettingsRecord(savedRecord);
        LevelRunning = 0;
        disc.reset();
        RwEngineTest::TearDown();
    }
    const RwUInt8* Pixel(int x, int y) const { return cam.raster->pixels + y * cam.raster->stride + x * 4; }
    // The bar's colour is recognised by red 192 and green 128 alone; blue and alpha are not looked
    // at.
    bool Lit(int x, int y) const { return Pixel(x, y)[0] == 192 && Pixel(x, y)[1] == 128; }

    std::optional<TempDisc> disc;
    TestCamera cam;
    SettingsRecord record{};
    SettingsRecord* savedRecord = nullptr;
    int savedLevel = 0;
};

TEST_F(DisplayManagerTest, LoadScreenFileFollowsTheGameType) {
    char path[64];
    struct Case {
        int type;
        const char* file;
    };
    // The type is matched as a whole value, not bit by bit: 3 is 1 and 2 together, yet it gets the
    // plain file name, as 0 does.
    for (const Case& c : {Case{1, "SHELL\\LOAD\\MP_4_DM.txd"}, Case{2, "SHELL\\LOAD\\MP_4_TDM.txd"},
                          Case{4, "SHELL\\LOAD\\MP_4_CTF.txd"}, Case{8, "SHELL\\LOAD\\MP_4_SD.txd"},
                          Case{3, "SHELL\\LOAD\\MP_4.txd"}, Case{0, "SHELL\\LOAD\\MP_4.txd"}}) {
        DisplayManager::LoadScreenPath(path, sizeof path, "MP_4", c.type);
        EXPECT_STREQ(path, c.file) << "type " << c.type;
    }
    // With no session game the plain file is shown, over the whole raster.
    rwwriter::TexDictionaryDesc d;
    d.textures.push_back(rwwriter::SolidTexture("load", 4, 4, 0, 0, 250));
    disc->Write("SHELL/LOAD/MP_4.txd", rwwriter::WriteTexDictionary(d));
    cam = TestCamera::Create(64, 48, 1.0f, 100.0f);
    DisplayManager::Get().Init(4, cam.camera);
    EXPECT_STREQ(DisplayManager::Get().fontPath(), "SHELL\\FONTS\\");
    EXPECT_STREQ(Rt2dFontGetPath(), "SHELL\\FONTS\\");
    DisplayManager::Get().ShowLoadScreen();
    // Opposite corners are tested, so a picture drawn at its own 4 by 4 size would fail.
    EXPECT_GT(Pixel(0, 0)[2], 200);
    EXPECT_GT(Pixel(63, 47)[2], 200);
}

TEST_F(DisplayManagerTest, LoadingBarGrowsByTheStepTableOnlyDuringTheFirstLoad) {
    DisplayManager& dm = DisplayManager::Get();
    dm.Init(4, nullptr);
    // Step 6 adds 0.12, so eight calls give 0.96. The ninth would give 1.08 and is held at 1.
    for (int i = 0; i < 8; ++i) dm.LoadingStep(6);
    EXPECT_NEAR(dm.loadingBar(), 0.96f, 1e-5);
    dm.LoadingStep(6);
    EXPECT_FLOAT_EQ(dm.loadingBar(), 1.0f);
    dm.Init(4, nullptr);
    // Init has put the bar back to 0. Steps 0 and 21 add nothing, while 20 adds 0.02.
    dm.LoadingStep(0);
    dm.LoadingStep(21);
    EXPECT_EQ(dm.loadingBar(), 0.0f);
    dm.LoadingStep(20);
    EXPECT_NEAR(dm.loadingBar(), 0.02f, 1e-6);
    LevelRunning = 1;
    dm.LoadingStep(6);
    EXPECT_NEAR(dm.loadingBar(), 0.02f, 1e-6);
}

TEST_F(DisplayManagerTest, HalfTheBarCoversItsRectangle) {
    cam = TestCamera::Create(512, 448, 1.0f, 100.0f);
    DisplayManager& dm = DisplayManager::Get();
    dm.Init(4, cam.camera);
    for (int i = 0; i < 4; ++i) dm.LoadingStep(6);  // 0.48
    // Step 5 adds 0.01, so two of them bring 0.48 to one half.
    dm.LoadingStep(5);
    dm.LoadingStep(5);  // 0.50
    ASSERT_NEAR(dm.loadingBar(), 0.5f, 1e-5);
    // x 73 .. 257, y 392 .. 399.
    EXPECT_TRUE(Lit(74, 393));
    // The lit samples lie one pixel inside the rectangle's corners and the unlit ones one or two
    // pixels outside its edges, which leaves a little room for rounding.
    EXPECT_TRUE(Lit(256, 398));
    EXPECT_FALSE(Lit(71, 395));
    EXPECT_FALSE(Lit(259, 395));
    EXPECT_FALSE(Lit(100, 390));
    EXPECT_FALSE(Lit(100, 400));
}

TEST_F(DisplayManagerTest, BannerByLanguageCoversAWideRaster) {
    EXPECT_STREQ(LoadingBannerName(4), "ldbanner_fre");
    EXPECT_STREQ(LoadingBannerName(9), "ldbanner_eng");
    EXPECT_STREQ(LoadingBannerName(6), "ldbanner_spa");
    // Values without a banner of their own, here 15 and -1, fall back to English.
    EXPECT_STREQ(LoadingBannerName(15), "ldbanner_eng");
    EXPECT_STREQ(LoadingBannerName(-1), "ldbanner_eng");
    rwwriter::TexDictionaryDesc d;
    // The two banners differ in colour, so a high blue value proves that the French one was chosen
    // and not merely that something was drawn.
    d.textures.push_back(rwwriter::SolidTexture("ldbanner_eng", 4, 4, 0, 250, 0));
    d.textures.push_back(rwwriter::SolidTexture("ldbanner_fre", 4, 4, 0, 0, 250));
    disc->Write("SHELL/FEND/INSTANCE/SKY/LDBAN_MP.TXD", rwwriter::WriteTexDictionary(d));
    cam = TestCamera::Create(640, 448, 1.0f, 100.0f);
    DisplayManager::ShowLoadingBanner(cam.camera);  // language 4: French
    for (int x : {0, 320, 639}) {
        for (int y : {0, 447}) EXPECT_GT(Pixel(x, y)[2], 200) << x << "," << y;
    }
    // Without the file two frames are still shown and nothing is drawn.
    disc.reset();
    // The new disc is empty, so the banner file cannot be found. The call passes by returning.
    disc.emplace();
    DisplayManager::ShowLoadingBanner(cam.camera);
}

TEST(LoadingTitleTest, TheTitleTakesADotAStepUpToThirtyTwoAndScalesToTheRaster) {
    char line[64];
    const struct {
        int steps;
        int dots;
    } cases[] = {{0, 0}, {1, 1}, {31, 31}, {32, 32}, {40, 32}, {-3, 0}};
    // The dots are held to 0..32, so 40 steps give 32 and -3 give none. The longest line is 12
    // letters and spaces plus 32 dots, 44 in all, and fits the buffer with its terminator.
    for (const auto& c : cases) {
        DisplayManager::TitleTextLine(c.steps, line, sizeof line);
        EXPECT_EQ(std::string(line), "TALE OF IRON" + std::string(static_cast<std::size_t>(c.dots), '.')) << c.steps;
    }
    char small[8];
    // Eight bytes hold seven characters and the terminator.
    DisplayManager::TitleTextLine(40, small, sizeof small);
    EXPECT_STREQ(small, "TALE OF") << "cut to the buffer";
    const RwV2d at = DisplayManager::TitleTextPosition(640.0f, 480.0f);
    // 91.25 is 73 of 512 columns scaled to 640, the same left edge as the bar; 60 is an eighth of
    // the height.
    EXPECT_FLOAT_EQ(at.x, 91.25f);
    EXPECT_FLOAT_EQ(at.y, 60.0f);
}

TEST(LoadingTitleTest, StepsCountWhileTheFirstLoadRunsAndReachTheHook) {
    // This test does not use the fixture, so it saves and restores LevelRunning itself.
    const std::int32_t running = LevelRunning;
    // Static, so the lambda can write it without a capture. The -1 tells a hook that was never
    // called from one called with 0.
    static int shown = -1;
    SetLoadingTitleHook([](int steps) { shown = steps; });
    LevelRunning = 0;
    AdvanceLoadingProgress();
    AdvanceLoadingProgress();
    // This holds only if the step count is 0 when the test starts.
    EXPECT_EQ(shown, 2);
    LevelRunning = 1;
    AdvanceLoadingProgress();
    EXPECT_EQ(shown, 2) << "nothing drawn once the level runs";
    // An advance while the level runs sets the count back to 0 without calling the hook.
    EXPECT_EQ(LoadingProgressSteps(), 0);
    SetLoadingTitleHook(nullptr);
    LevelRunning = running;
}

}  // namespace
