#pragma once
// The menu engine as a screen loop finds it: an engine and a 512 by 448
// camera, the design fonts on a disc of their own, a settings record of the
// test's, the controller input reading the pad stand-in, and the database
// for the pages' texts. Everything the engine keeps is put back at the end.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/settings_record.h"
#include "shell/ingame_menus.h"
#include "shell/menus.h"
#include "support/rw_engine_fixture.h"
#include "support/temp_disc.h"

struct Font;

// The player the options page acts on, recording what it was asked.
class TestOptionsPlayer final : public MenuOptionsPlayer {
public:
    void SetControlSet(int set) override { controlSet = set; }
    void BindPadPort() override { ++binds; }
    void ApplyTurnSpeed(const SettingsRecord& settings) override {
        turnSpeedSeen = static_cast<int>(settings.turnSpeed);
        ++turnSpeedApplied;
    }
    void SetAimAssist(int value) override { aimAssist = value; }

    int controlSet = -1;
    int binds = 0;
    int turnSpeedSeen = -1;
    int turnSpeedApplied = 0;
    int aimAssist = -1;
};

class MenuTest : public RwEngineTest {
public:
    // One frame of a screen loop: read the pads, run the menus, move the pad on.
    void Frame();
    // These buttons (pad script names) held for the frames, then released
    // for one frame.
    void Hold(const std::string& buttons, int frames = 1);
    void Press(const std::string& buttons) { Hold(buttons, 1); }
    // Registers an in-game text asset "ZEB_InGameText+Event_<suffix>".
    void Text(const std::string& suffix, const std::string& text);
    // Every in-game text the pages use, as its own suffix.
    void AllTexts();

    MenuPage* Top() { return MenuStackPage(MenuDepth() - 1); }

protected:
    void SetUp() override;
    void TearDown() override;

    std::optional<TempDisc> disc;
    TestCamera cam;
    Font* font = nullptr;
    SettingsRecord record{};
    SettingsRecord* savedRecord = nullptr;
    TestOptionsPlayer player;
    std::vector<int> savedModes;
    int savedSpeaker = 1;
};
