// The in-game pages: the 42 texts they request, the options page's values
// and their apply, set defaults, and the confirmations' answers.

#include "menu_fixture.h"

#include <string>
#include <vector>

#include "audio/sound_layer.h"
#include "framework/level_load.h"
#include "framework/run_state.h"
#include "god/god_database.h"
#include "god/god_id.h"
#include "input/controller_input.h"
#include "pad_script/pad_script_writer.h"
#include "platform/pad/pad_device.h"
#include "support/pad_script_fixture.h"

namespace {

// Fixture for the page tests. It ties the options page to the fixture's player and puts the global
// RunState back after each test, because tests here set bits in it such as eRunPaused and
// eRunLevelRestart. The helpers work on whichever page is on top, so a page must be open before
// they are used.
class InGameMenusTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        AllTexts();
        MenuSetOptionsPlayer(&player);
        // Taken last, so whatever the base set-up does to RunState is part of the value put back.
        savedRunState = RunState;
    }
    void TearDown() override {
        RunState = savedRunState;
        MenuTest::TearDown();
    }
    // Looks the item up afresh on each call, so it also reads the right page after one was closed
    // and opened again. The index is not checked here.
    MenuItem& Item(int index) { return Top()->items[index]; }
    // Puts the cursor on an options item.
    void To(int index) {
        while (Top()->currentItem != index) Press("down");
    }
    std::uint32_t savedRunState = 0;
};

TEST_F(InGameMenusTest, TheFortyTwoTextsAreRequestedInOrder) {
    const std::vector<std::string> expected = {
        "MenuGenericText_Yes", "MenuGenericText_No", "MenuGenericText_On", "MenuGenericText_Off",
        "MenuGenericText_Back", "MenuAction", "MenuCancel", "MenuNavigate", "MenuUnPause", "MenuChangeOption",
        "PauseMenuHeading", "PauseMenuItemOptions", "PauseMenuItemQuit", "PauseMenuItemRestart", "QuitMenuHeading",
        "RestartMenuHeading", "OptionsMenuHeading", "OptMenuItemSound", "OptMenuItemSound_Mono",
        "OptMenuItemSound_Stereo", "OptMenuItemSound_Dolby", "OptMenuItemTurnSpeed", "OptMenuItemTurnSpd_Slow",
        "OptMenuItemTurnSpd_Norm", "OptMenuItemTurnSpd_Fast", "OptMenuItemControlConfig", "OptMenuItemCtlr_Set1",
        "OptMenuItemCtlr_Set2", "OptMenuItemCtlr_Set3", "OptMenuItemCtlr_Set4", "OptMenuItemCtlr_Set5",
        "OptMenuItemSubtitles", "OptMenuInvertYAxis", "OptMenuControllerShake", "OptMenuItemHintMsgs",
        "OptMenuAimAssist", "OptMenuFFireBlock", "OptMenuSetDefaults", "NoControllerLine1", "NoControllerLine2",
        "NoControllerLine3", "NoControllerLine4"};
    // Has to stop the test on a mismatch: the loop below indexes the list up to
    // kInGameMenuTextCount and would read past its end if the list were shorter.
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kInGameMenuTextCount));
    for (int i = 0; i < kInGameMenuTextCount; ++i) EXPECT_EQ(InGameMenuTextKey(i), expected[static_cast<std::size_t>(i)]);
    // With a fresh database every one of them waits for the level.
    GodAssetPoolsShutdown();
    GodAssetPoolsInit();
    // The binding makes the requests, so it must follow the re-initialised pools. Each request is
    // then looked up by the id of the prefix joined with the key.
    MenuBindTexts();
    for (const std::string& key : expected)
        EXPECT_NE(GodAssetFindPending(GodNameToId((std::string(kInGameTextPrefix) + key).c_str())), nullptr) << key;
    // A text that is still pending reads as this placeholder rather than as null or an empty
    // string.
    EXPECT_STREQ(InGameMenuText("PauseMenuHeading"), "NULL - REPLACE ME") << "not loaded yet";
}

// The choice index and the stored value differ: choice 0 is stored as 2, choice 1 as 1 and choice
// 2 as 4. Starting from 2, three presses of right walk the choices 1, 2, 0 and so store 1, 4, 2,
// the last press wrapping round.
TEST_F(InGameMenusTest, TheSoundItemStoresTheSpeakerConfigurationAtOnce) {
    AudioSpeakerConfig = 2;
    ASSERT_EQ(MenuOpenPage(kMenuKeyOptions, nullptr), 1);
    EXPECT_EQ(Item(0).currentChoice, 0) << "2 shows Mono";
    const struct {
        const char* button;
        int choice;
        std::uint32_t stored;
    } steps[] = {{"right", 1, 1}, {"right", 2, 4}, {"right", 0, 2}};
    // Checked after each press with the page still open, so the value must be stored on the change
    // itself and not on leaving the page.
    for (const auto& s : steps) {
        Press(s.button);
        EXPECT_EQ(Item(0).currentChoice, s.choice);
        EXPECT_EQ(record.speakerMode, s.stored);
        EXPECT_EQ(AudioSpeakerConfig, static_cast<int>(s.stored));
    }
    MenuCloseAll();
    // The page takes its choice from AudioSpeakerConfig: on the first pass the record still holds
    // 2 from the steps above, yet 1 shows choice 1. The value 7 matches no choice and falls back
    // to choice 0.
    for (int config : {1, 4, 7}) {
        AudioSpeakerConfig = config;
        ASSERT_EQ(MenuOpenPage(kMenuKeyOptions, nullptr), 1);
        EXPECT_EQ(Item(0).currentChoice, config == 1 ? 1 : config == 4 ? 2 : 0) << config;
        MenuCloseAll();
    }
}

TEST_F(InGameMenusTest, ATurnSpeedOutOfRangeShowsNoneAndAppliesNormal) {
    record.turnSpeed = 5;
    ASSERT_EQ(MenuOpenPage(kMenuKeyOptions, nullptr), 1);
    // An unknown speed is shown as no choice at all, -1, and is only replaced by 1 when the page
    // is applied.
    EXPECT_EQ(Item(1).currentChoice, -1);
    Press("triangle");  // back applies
    EXPECT_EQ(record.turnSpeed, 1u);
    EXPECT_EQ(player.turnSpeedSeen, 1);
}

TEST_F(InGameMenusTest, ShakeOnGivesOneSampleVibrationThoughTheRecordSaidOff) {
    // Starts at Off so that the press is a real change to On, and so that the sample has to come
    // even though the stored setting still forbids vibration at that moment.
    record.vibration = 0;
    ASSERT_EQ(MenuOpenPage(kMenuKeyOptions, nullptr), 1);
    To(5);
    Press("right");
    const VibrationRecord& v = g_controllerInput.Port(0).vibration;
    EXPECT_EQ(v.smallMotor, 1);
    EXPECT_EQ(v.level, 220);
    EXPECT_FLOAT_EQ(v.timeLeft, 4.0f);
    EXPECT_EQ(record.vibration, 1u) << "the apply then stores On";
}

TEST_F(InGameMenusTest, ApplyPushesEachSettingToItsUser) {
    // Both switches start at On, so that the single press of left further down changes each of
    // them.
    record.aimAssist = 1;
    record.friendlyFireBlock = 1;
    ASSERT_EQ(MenuOpenPage(kMenuKeyOptions, nullptr), 1);
    To(2);
    Press("right");
    Press("right");
    EXPECT_EQ(record.controlSet, 2u);
    EXPECT_EQ(player.controlSet, 2);
    // At least one bind for each of the two presses. The bound is open above because binds made at
    // other times count too.
    EXPECT_GE(player.binds, 2);
    To(8);
    Press("left");  // aim assist to Off
    EXPECT_EQ(record.aimAssist, 0u);
    EXPECT_EQ(player.aimAssist, 0);
    // The helper only presses down, so going from item 8 to item 7 runs past the end and round
    // again: 8, 9, 0 and on to 7.
    To(7);
    Press("left");  // friendly-fire block to Off
    EXPECT_EQ(record.friendlyFireBlock, 0u);
}

TEST_F(InGameMenusTest, SetDefaultsRebuildsThePageWithTheDefaultValues) {
    // Each setting gets a value other than its default, so an item the reset missed would show up
    // in the checks below.
    record.speakerMode = 2;
    // Set along with the record because the sound item is shown from this global.
    AudioSpeakerConfig = 2;
    record.turnSpeed = 2;
    record.controlSet = 3;
    record.subtitles = 0;
    record.invertLook = 1;
    record.vibration = 0;
    record.hintMessages = 0;
    record.friendlyFireBlock = 0;
    record.aimAssist = 0;
    ASSERT_EQ(MenuOpenPage(kMenuKeyOptions, nullptr), 1);
    To(9);
    EXPECT_EQ(Top()->hints[kMenuHintSelect], 1) << "on set defaults the hints are navigate and select";
    EXPECT_EQ(Top()->hints[kMenuHintChangeOption], 0);
    Press("cross");
    // Must hold before the items are read, since the page they belong to has been closed and built
    // anew by the press.
    ASSERT_EQ(MenuTopPageKey(), kMenuKeyOptions);
    // These are choice indexes, not stored values. The two happen to agree for the defaults, as
    // Stereo is choice 1 and is stored as 1, but Mono would be choice 0 and stored as 2.
    const int shown[] = {1, 1, 0, 1, 0, 1, 1, 1, 1};  // Stereo, Norm, Set1, On, No, On, On, On, On
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Item(i).currentChoice, shown[i]) << "item " << i;
    EXPECT_EQ(Top()->currentItem, 0) << "the cursor back on the first item";
    EXPECT_EQ(record.speakerMode, 1u);
    EXPECT_EQ(record.turnSpeed, 1u);
    EXPECT_EQ(record.controlSet, 0u);
    EXPECT_EQ(record.subtitles, 1u);
    EXPECT_EQ(record.invertLook, 0u);
    EXPECT_EQ(record.vibration, 1u);
    EXPECT_EQ(record.hintMessages, 1u);
    EXPECT_EQ(record.friendlyFireBlock, 1u);
    EXPECT_EQ(record.aimAssist, 1u);
    EXPECT_EQ(MenuSoundCount(kMenuSoundBack), 0) << "closed and opened again without sound";
}

TEST_F(InGameMenusTest, WithoutALocalPlayerTheOptionsPageIsEmptyAndApplyChangesNothing) {
    MenuSetOptionsPlayer(nullptr);
    ASSERT_EQ(MenuOpenPage(kMenuKeyOptions, nullptr), 1);
    EXPECT_EQ(Top()->itemCount, 0);
    // An out-of-range speed is what an apply with a player would turn into 1, so a 7 that survives
    // shows that the apply wrote nothing.
    record.turnSpeed = 7;
    MenuApplyOptions();
    EXPECT_EQ(record.turnSpeed, 7u);
}

TEST_F(InGameMenusTest, ThePausePageOpensItsThreePages) {
    ASSERT_EQ(MenuOpenPage(kMenuKeyPause, nullptr), 1);
    EXPECT_STREQ(Top()->title[0], "PauseMenuHeading");
    EXPECT_EQ(Top()->showHints, 1);
    const int opens[] = {kMenuKeyOptions, kMenuKeyRestart, kMenuKeyQuit};
    for (int i = 0; i < 3; ++i) {
        // Each page opens on top of the pause page. Closing it uncovers the pause page with its
        // cursor where it was, so one press of down reaches the next entry: options, restart,
        // quit.
        Press("cross");
        EXPECT_EQ(MenuTopPageKey(), opens[i]);
        MenuCloseTop();
        Press("down");
    }
}

TEST_F(InGameMenusTest, RestartYesRestartsTheLevelQuitYesLeavesIt) {
    // Any value but 0 would do; it makes the reset to 0 by the restart visible.
    SetCheckpointRegister(9);
    ASSERT_EQ(MenuOpenPage(kMenuKeyRestart, nullptr), 1);
    // No comes first, so confirming straight away declines and Yes takes a press of down.
    EXPECT_STREQ(Item(0).choices[0].text, "MenuGenericText_No");
    Press("down");
    Press("cross");
    EXPECT_TRUE(RunState & eRunLevelRestart);
    EXPECT_EQ(GetCheckpointRegister(), 0);
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyRestart) << "the page stays until the level restarts";
    // Clears the restart page that stayed open. The depth of 0 expected after the quit page's No
    // relies on this.
    MenuLevelStart();

    // Static, so the lambda can count without a capture. It keeps its value between runs in one
    // process, hence the separate reset.
    static int quits = 0;
    quits = 0;
    MenuServices services;
    services.requestLevelQuit = [] { ++quits; };
    SetMenuServices(services);
    ASSERT_EQ(MenuOpenPage(kMenuKeyQuit, nullptr), 1);
    Press("cross");  // No
    EXPECT_EQ(MenuDepth(), 0);
    EXPECT_EQ(quits, 0);
    ASSERT_EQ(MenuOpenPage(kMenuKeyQuit, nullptr), 1);
    Press("down");
    Press("cross");
    EXPECT_EQ(quits, 1);
}

// The campaign's forms: the open sound, and the controller check that
// swaps the paused game's page for the no-controller page and back.
class CampaignMenusTest : public InGameMenusTest {
protected:
    void SetUp() override {
        InGameMenusTest::SetUp();
        // Set after the base set-up, so the campaign forms apply to every page a test opens.
        MenuSetCampaignForms(true);
    }
    void TearDown() override {
        // The forms outlive a new start of the menus, so they have to be switched off by hand or
        // they would carry over into later tests.
        MenuSetCampaignForms(false);
        InGameMenusTest::TearDown();
    }
    // The pad pulled from now on (its frames the pad stand-in's).
    void Unplug(int frames) {
        // The script counts in absolute frames, so it starts from the current one. With now at 100
        // and 3 frames, the pad is out from 100 and back at 103. The loop runs just those 3
        // frames, so the caller gets control with the pad still out and must run more frames to
        // see it return.
        const std::uint32_t now = PadStandInFrame();
        InstallPadScript(PadScriptWriter().Unplug(now, 0).State(now + static_cast<std::uint32_t>(frames), 0, "-"));
        for (int i = 0; i < frames; ++i) Frame();
    }
};

TEST_F(CampaignMenusTest, OpeningAPagePlaysTheOpenSoundAndAKeyOutsideTheTableNone) {
    const int before = MenuSoundCount(kMenuSoundOpen);
    EXPECT_EQ(MenuOpenPage(24, nullptr), 0) << "key 24 opens nothing";
    EXPECT_EQ(MenuOpenPage(37, nullptr), 0);
    EXPECT_EQ(MenuCardKey(24), 25) << "the card pages from 24 on sit one higher";
    EXPECT_EQ(MenuCardKey(35), 36);
    EXPECT_EQ(MenuCardKey(23), 23);
    // The reverse mapping: 36 goes back to 35, while 24, the gap in the campaign's table, has no
    // match key and gives -1.
    EXPECT_EQ(MenuMatchCardKey(36), 35);
    EXPECT_EQ(MenuMatchCardKey(24), -1);
    EXPECT_EQ(MenuSoundCount(kMenuSoundOpen), before) << "and plays nothing";
    ASSERT_EQ(MenuOpenPage(kMenuKeyPause, nullptr), 1);
    EXPECT_EQ(MenuSoundCount(kMenuSoundOpen), before + 1);
    MenuCloseAll();
    // Every other key opens: the card pages (one of them on its own) and the notice.
    for (int key = 0; key <= 36; ++key) {
        if (key == 24) continue;
        EXPECT_EQ(MenuOpenPage(key, nullptr), 1) << key;
        MenuCloseAll();
    }
    // One open for the pause page, then the keys 0 to 36 without 24, which makes 36 more.
    EXPECT_EQ(MenuSoundCount(kMenuSoundOpen), before + 1 + 36);
    // The match's form opens without a sound; its key 24 is a card page.
    MenuSetCampaignForms(false);
    ASSERT_EQ(MenuOpenPage(kMenuKeyPause, nullptr), 1);
    EXPECT_EQ(MenuSoundCount(kMenuSoundOpen), before + 1 + 36);
    MenuCloseAll();
    EXPECT_EQ(MenuOpenPage(24, nullptr), 1);
    // Without the gap at 24 the match's table ends one key earlier, so 36 is outside it.
    EXPECT_EQ(MenuOpenPage(36, nullptr), 0);
    EXPECT_EQ(MenuCardKey(24), 24);
}

TEST_F(CampaignMenusTest, APulledPadSwapsThePauseMenuForTheNoControllerPageAndBack) {
    // The controller check acts only while this bit is set, as the last part of the test shows.
    RunState |= eRunPaused;
    ASSERT_EQ(MenuOpenPage(kMenuKeyPause, nullptr), 1);
    Frame();
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyPause);
    Unplug(3);
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyNoController);
    EXPECT_EQ(MenuDepth(), 1) << "every page closed first";
    // Read after the swap, so only the closing of the no-controller page is counted.
    const int backs = MenuSoundCount(kMenuSoundBack);
    Frame();
    Frame();
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyPause) << "the pad back: the pause menu again";
    EXPECT_EQ(MenuSoundCount(kMenuSoundBack), backs + 1) << "page 4 closes with its back sound";
    // Not paused, a pulled pad leaves the page be.
    RunState &= ~eRunPaused;
    Unplug(3);
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyPause);
}

// The program chooses its forms once, before the shell starts its menus:
// a new start of the menus keeps them (the running campaign had lost its
// controller check to the shell's start).
TEST_F(CampaignMenusTest, ANewStartOfTheMenusKeepsTheProgramsForms) {
    MenuInit();
    RunState |= eRunPaused;
    // Read after the new start, so the check does not depend on what the start does to the count.
    const int opens = MenuSoundCount(kMenuSoundOpen);
    ASSERT_EQ(MenuOpenPage(kMenuKeyPause, nullptr), 1);
    EXPECT_EQ(MenuSoundCount(kMenuSoundOpen), opens + 1) << "the campaign's open sound";
    Unplug(3);
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyNoController);
    Frame();
    Frame();
    EXPECT_EQ(MenuTopPageKey(), kMenuKeyPause);
}

TEST_F(CampaignMenusTest, AGivenTargetBecomesTheMenusCamera) {
    TestCamera other = TestCamera::Create(64, 64, 1.0f, 100.0f);
    ASSERT_EQ(MenuOpenPage(kMenuKeyQuit, nullptr, other.camera), 1);
    EXPECT_EQ(MenuCamera(), other.camera);
    MenuCloseAll();
    // Rendering with the fixture's camera makes it the menus' camera again, so they no longer
    // refer to the other one when it is destroyed below.
    MenuRender(cam.camera);
    EXPECT_EQ(MenuCamera(), cam.camera);
    other.Destroy();
}

}  // namespace
