/*
 * Builds the surroundings a menu page runs in and takes them down again. SetUp brings up the
 * engine, disc, camera and font, makes its own settings record current, and runs the pad until it
 * can be read; only then does it start the menus. Tests move time on with Frame, directly or
 * through Hold, which scripts a press together with its release. TearDown shuts the menus down
 * first, because the font and camera handed to them are released further down.
 */
#include "menu_fixture.h"

#include "audio/sound_layer.h"
#include "fonttool/font_writer.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_id.h"
#include "god/god_text.h"
#include "input/controller_input.h"
#include "input/input_remap.h"
#include "platform/pad/pad_device.h"
#include "platform/rw/rt2d_device.h"
#include "platform/rw/rt2d_font.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_render_state.h"
#include "shell/font.h"
#include "support/pad_script_fixture.h"

namespace {

// A DualShock 2 needs eight frames of set-up; its first read is frame 8.
constexpr std::uint32_t kFirstRead = 8;

}  // namespace

void MenuTest::SetUp() {
    RwEngineTest::SetUp();
    disc.emplace();
    ASSERT_TRUE(fonttool::WriteDesignFonts(disc->Root()));
    cam = TestCamera::Create(512, 448, 1.0f, 1000.0f);
    Rt2dOpen(cam.camera);
    Rt2dFontSetPath("SHELL\\FONTS\\");
    RwRenderStateReset();
    font = FontCreate("t12");
    ASSERT_NE(font, nullptr);

    savedRecord = GetSettingsRecord();
    ProfileDefaults();
    // The copy is taken after the defaults are set and then made current, so a test's changes land
    // in the fixture's own record.
    record = *GetSettingsRecord();
    SetSettingsRecord(&record);
    savedSpeaker = AudioSpeakerConfig;
    for (int i = 0; i < kGameInputCount; ++i) savedModes.push_back(GetInputMapping(i));

    PadStandInReset();
    g_controllerInput.Reset();
    while (PadStandInFrame() < kFirstRead) {
        g_controllerInput.Update();
        PadStandInNextFrame();
    }
    GodAssetPoolsInit();
    MenuInit();
    MenuSetFont(font);
    MenuRender(cam.camera);  // the engine learns the camera
}

void MenuTest::TearDown() {
    MenuShutdown();
    MenuSetFont(nullptr);
    MenuRender(nullptr);
    MenuSetOptionsPlayer(nullptr);
    SetMenuServices(MenuServices{});
    for (int i = 0; i < kGameInputCount; ++i) SetInputMapping(i, savedModes[static_cast<std::size_t>(i)]);
    GodAssetPoolsShutdown();
    g_controllerInput.Shutdown();
    PadStandInReset();
    g_controllerInput.Reset();  // every value back to 0
    g_controllerInput.Shutdown();
    PadStandInReset();
    AudioSpeakerConfig = savedSpeaker;
    SetSettingsRecord(savedRecord);
    if (font) FontDestroy(font, 1);
    Rt2dFontSetPath("");
    Rt2dClose();
    cam.Destroy();
    disc.reset();
    RwEngineTest::TearDown();
}

void MenuTest::Frame() {
    g_controllerInput.Update();
    MenuUpdate();
    PadStandInNextFrame();
}

void MenuTest::Hold(const std::string& buttons, int frames) {
    const std::uint32_t now = PadStandInFrame();
    // For one frame starting at pad frame 20, the buttons are down at 20 and up from 21. The loop
    // below runs frames + 1 times, so the menus also see the release and the next press counts as
    // a new one.
    InstallPadScript(PadScriptWriter().State(now, 0, buttons).State(now + static_cast<std::uint32_t>(frames), 0, "-"));
    for (int i = 0; i <= frames; ++i) Frame();
}

void MenuTest::Text(const std::string& suffix, const std::string& text) {
    const std::string key = std::string(kInGameTextPrefix) + suffix;
    GodAsset* asset = GodAssetCreate(GodNameToId(key.c_str()), GodText::kType);
    ASSERT_NE(asset, nullptr);
    static_cast<GodText*>(asset)->SetText(text.c_str());
    ASSERT_TRUE(GodAssetRegister(asset)) << key;
}

void MenuTest::AllTexts() {
    for (int i = 0; i < kInGameMenuTextCount; ++i) Text(InGameMenuTextKey(i), InGameMenuTextKey(i));
}
