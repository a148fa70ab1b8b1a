// The menus' interface to the session: settings words, names, the map list,
// the text keys it builds, the profile options and the pending error.

#include "support/blank_ingame_pages.h"
#include "ui/ingame/ingame_page_services.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cmdstream/command_stream_writer.h"
#include "audio/sound_layer.h"
#include "core/settings_record.h"
#include "framework/attribute_packet.h"
#include "multiplayer/spawning/net_level_params.h"
#include "multiplayer/net_address_text.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "ui/ingame_page_stack.h"
#include "ui/online/front_end_sound_ids.h"
#include "ui/online/net_settings.h"
#include "ui/ui_sound_player.h"

namespace {

// Profile, settings and game flow are global, so they are reset on both sides of a test: SetUp
// guards against earlier tests, TearDown protects later ones.
class NetSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ProfileDefaults();
        ResetNetSettings();
    }
    void TearDown() override {
        ResetNetSettings();
        // A test that reports its level as loaded leaves the game started. Without this, an error
        // raised in a later test would show at once instead of waiting for the level.
        cNetGameFlow& flow = GetNetGameFlow();
        flow.clearGameStarted();
        flow.setState(NET_GAME_STATE_GUI);
        ProfileDefaults();
    }
};

}  // namespace

TEST_F(NetSettings, MaxPlayersChoiceAndNameLimits) {
    // Choices 0 and 3 both give 16 players, so the choice cannot be worked out from the player
    // count.
    const int hosts[] = {16, 4, 8, 16};
    for (int choice = 0; choice < 4; ++choice) EXPECT_EQ(MaxPlayersOfChoice(choice), hosts[choice]) << choice;
    EXPECT_STREQ(GetSessionName(), "Session Name");
    // Names that are too long are cut, not refused: 300 characters become 255 here, and the filter
    // below keeps 15 of 20.
    SetSessionName(std::string(300, 'n').c_str());
    EXPECT_EQ(std::string(GetSessionName()), std::string(255, 'n'));
    SetSessionNameFilter(std::string(20, 'f').c_str());
    EXPECT_EQ(std::string(GetSessionNameFilter()), std::string(15, 'f'));
    // Preparing the front end replaces the long session name set above with the player's name and
    // "_GAME".
    PrepareFrontEnd();
    EXPECT_STREQ(GetSessionName(), "Player_GAME");
    EXPECT_TRUE(FrontEndSoundsLoaded());
    SetPlayerNameAndSessionName("Ann");
    EXPECT_STREQ(GetPlayerName(), "Ann");
    EXPECT_STREQ(GetSessionName(), "Ann_GAME");
    // A name with a format's characters is data.
    SetPlayerNameAndSessionName("%s%n%1");
    EXPECT_STREQ(GetSessionName(), "%s%n%1_GAME");
}

TEST_F(NetSettings, TheMapListHoldsTheEightLevelsInTableOrder) {
    InitNetSettings();
    // The names skip MP_3 and MP_8, so an index is not the number in the name: index 2 is MP_4.
    const char* names[] = {"MP_1", "MP_2", "MP_4", "MP_5", "MP_6", "MP_7", "MP_9", "MP_10"};
    ASSERT_EQ(GetMapCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const cNetListEntry* e = GetMapEntry(i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getIndex(), i);
        EXPECT_EQ(e->getName(), names[i]);
        EXPECT_EQ(e->value, 31);
        EXPECT_EQ(GetMapName(i), names[i]);
    }
    // Outside the list an entry is null but a name is an empty string, so code that only wants the
    // name needs no null check.
    EXPECT_EQ(GetMapEntry(8), nullptr);
    EXPECT_EQ(GetMapName(8), "");
    EXPECT_EQ(GetMapName(-1), "");
    FreeNetSettings();
    EXPECT_EQ(GetMapCount(), 0);
}

TEST_F(NetSettings, HostingRefusesAMapOutsideTheList) {
    // The valid indices are 0 to 7, so 8 is the first one past the end. The -1 below tests the
    // other side.
    GetNetSettings().mapIndex = 8;
    EXPECT_FALSE(StartHostingFromSettings(0));
    GetNetSettings().mapIndex = -1;
    EXPECT_FALSE(StartHostingFromSettings(0));
    // The level to load stays as it was.
    SetCurrentLevel(5);
    SelectLevelFromSettings();
    EXPECT_EQ(GetCurrentLevel(), 5);
    GetNetSettings().mapIndex = 2;
    SelectLevelFromSettings();
    EXPECT_EQ(GetCurrentLevel(), 3) << "map 2 is level 3";
    GetNetSettings().mapIndex = 0;
}

// The order of these calls matters, because a value without a letter of its own keeps the one from
// the call before. After "u_m", -1 keeps the u and 2 gives s; then 3 gives g and 9 keeps that s.
// The last call has two known values and replaces both letters.
TEST_F(NetSettings, WeaponInfoKeysKeepAnEarlierCharacter) {
    EXPECT_STREQ(WeaponInfoKeyOf(1, 0), "winfo_u_m");
    EXPECT_STREQ(WeaponInfoKeyOf(-1, 2), "winfo_u_s");
    EXPECT_STREQ(WeaponInfoKeyOf(3, 9), "winfo_g_s");
    EXPECT_STREQ(WeaponInfoKeyOf(0, 3), "winfo_e_h");
}

// A team's nationality is the level parameters' (team 4 its own, any other
// the other side's), -1 without them; the weapon info key takes its letter.
TEST_F(NetSettings, TeamNationalitiesComeFromTheLevelParameters) {
    EXPECT_EQ(GetTeamNationality(2), -1);
    EXPECT_EQ(GetTeamNationality(4), -1);
    {
        // The parameters count only while this object lives. The enclosing block ends its life, so
        // the last check sees -1 again.
        cNetLevelParams params;
        // Attribute 0 carries team 4's own nationality, here 3, and attribute 1 the other side's,
        // here 1.
        const CmdBytes bytes = AttributePacketWriter()
                                   .Section(cNetLevelParams::kClassName)
                                   .InstanceId({0, 0, 0, 1})
                                   .U32(0, 3)
                                   .U32(1, 1)
                                   .Bytes();
        // The packet is built from a pointer and a length, so the bytes are kept in a named
        // variable that outlives the call.
        params.HandleAttributes(AttributePacket{bytes.data(), static_cast<std::uint32_t>(bytes.size())});
        EXPECT_EQ(GetTeamNationality(4), 3);
        EXPECT_EQ(GetTeamNationality(2), 1);
        EXPECT_EQ(GetTeamNationality(1), 1) << "any team but 4 is the other side";
        // Team 4 has nationality 3, which gives the g, and the 1 gives the r. Team 2 has
        // nationality 1, so its key below starts with u.
        EXPECT_EQ(GetWeaponInfoKey(4, 1), "winfo_g_r") << "the key itself: GLOBAL has no such text here";
        EXPECT_EQ(GetWeaponInfoKey(2, 0), "winfo_u_m");
    }
    EXPECT_EQ(GetTeamNationality(4), -1) << "the level's parameters are gone";
}

TEST_F(NetSettings, MapHintKeys) {
    EXPECT_EQ(MapHintKey(1, 0, 1, false), "HINT_DM");
    // A score other than zero selects the text with a place for the number. Zero gives the plain
    // key above.
    EXPECT_EQ(MapHintKey(1, 25, 1, false), "HINT_DM_SCORE%s");
    // In mode 8 the score of 25 has no effect; the team and the flag decide. Team 2 attacks while
    // the flag is false and defends when it is true, and team 4 attacks when it is true.
    EXPECT_EQ(MapHintKey(8, 25, 2, false), "HINT_SD_ATTACK");
    EXPECT_EQ(MapHintKey(8, 0, 2, true), "HINT_SD_DEFEND");
    EXPECT_EQ(MapHintKey(8, 0, 4, true), "HINT_SD_ATTACK");
    // A mode without a hint of its own leaves just the prefix.
    EXPECT_EQ(MapHintKey(3, 0, 1, false), "HINT_");
}

TEST_F(NetSettings, ProfileOptionsMapToStoredValues) {
    // The option is a position in the menu, not the stored value: options 0, 1 and 2 are stored as
    // 2, 1 and 4.
    const unsigned speakers[] = {2, 1, 4};
    for (int option = 0; option < 3; ++option) {
        SetSpeakerModeOption(option);
        EXPECT_EQ(GetSettingsRecord()->speakerMode, speakers[option]);
        EXPECT_EQ(GetSpeakerModeOption(), option);
    }
    // The loop left 4 in the record, so the 1 shows that an unknown option stores a fallback and
    // is not simply ignored.
    SetSpeakerModeOption(7);
    EXPECT_EQ(GetSettingsRecord()->speakerMode, 1u);
    // A stored 3 belongs to no option. It reads back as option 1, which matches the fallback used
    // when storing.
    GetSettingsRecord()->speakerMode = 3;
    EXPECT_EQ(GetSpeakerModeOption(), 1);
    const unsigned turns[] = {1, 0, 2};
    for (int option = 0; option < 3; ++option) {
        SetTurnSpeedOption(option);
        EXPECT_EQ(GetSettingsRecord()->turnSpeed, turns[option]);
        EXPECT_EQ(GetTurnSpeedOption(), option);
    }
    // An unknown stored turn speed reads as option 0, whose own stored value is 1, not 0.
    GetSettingsRecord()->turnSpeed = 9;
    EXPECT_EQ(GetTurnSpeedOption(), 0);
    SetVibrationOption(1);
    EXPECT_EQ(GetVibrationOption(), 1);
    SetInvertOption(5);
    EXPECT_EQ(GetInvertOption(), 0);
    // States 0 to 4 pass unchanged. Anything outside becomes 0 and not the nearest limit, so 5
    // does not turn into 4.
    for (int s : {0, 1, 2, 3, 4}) EXPECT_EQ(ClampAvailabilityState(s), s);
    EXPECT_EQ(ClampAvailabilityState(5), 0);
    EXPECT_EQ(ClampAvailabilityState(-1), 0);
    EXPECT_EQ(NetSleepUs(1000000), -1);
}

// The speaker mode reaches the sound output at once; the voice levels are
// 8-bit words (75 at first) and the control set is stored unchanged.
TEST_F(NetSettings, SpeakerModeVoiceLevelsAndControlSet) {
    // The output's mode is a global that the fixture does not reset, so the test saves it and puts
    // it back itself.
    const int before = AudioSpeakerConfig;
    for (const auto& [option, mode] : {std::pair{0, 2}, {2, 4}, {1, 1}, {9, 1}}) {
        SetSpeakerModeOption(option);
        EXPECT_EQ(AudioSpeakerConfig, mode) << option;
    }
    AudioSpeakerConfig = before;
    EXPECT_EQ(GetVoiceLevelA(), 75);
    EXPECT_EQ(GetVoiceLevelB(), 75);
    SetVoiceLevelA(200);
    // The level keeps only its low eight bits: 300 is stored as 44. The 200 above fits and stays
    // as it is.
    SetVoiceLevelB(300);
    EXPECT_EQ(GetVoiceLevelA(), 200);
    EXPECT_EQ(GetVoiceLevelB(), 300 & 0xFF);
    SetControlSchemeOption(3);
    EXPECT_EQ(GetControlSchemeOption(), 3);
    EXPECT_EQ(GetSettingsRecord()->controlSet, 3u);
}

// Entering the front end installs its menu sounds (back and a step share
// one alias) with two global voices a category; choosing the level releases
// them. Out of the front end a menu sound needs the local player: before he
// exists nothing plays.
TEST_F(NetSettings, TheFrontEndsMenuSoundsAreItsOwnUntilALevelIsChosen) {
    GlobalSoundSetup& sounds = AudioGlobalSoundSettings();
    // The line above binds a reference to the live settings, while this makes a copy. Assigning
    // the copy back at the end undoes the installed aliases.
    const GlobalSoundSetup saved = sounds;
    std::int32_t counts[8];
    // The eight voice counts lie outside the sound settings copied above, so they are saved and
    // restored separately.
    std::copy_n(AudioVoiceCounts(kFrontEndVoiceEntry), 8, counts);
    PrepareFrontEnd();
    EXPECT_TRUE(FrontEndSoundsLoaded());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sounds.aliases[kMenuSoundAttributes[i]], kFrontEndMenuSoundIds[i]) << i;
    EXPECT_EQ(sounds.aliases[27], sounds.aliases[29]);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(AudioVoiceCounts(kFrontEndVoiceEntry)[i], 2) << i;
    // Kinds 4 and -1 have no menu sound. They give -1, which must not be used as an index into the
    // aliases.
    struct Kind {
        std::int32_t kind;
        int attribute;
    } kinds[] = {{kUiSoundSelect, 26}, {kUiSoundBack, 27}, {kUiSoundFocus, 28}, {kUiSoundMove, 29}, {4, -1}, {-1, -1}};
    for (const Kind& k : kinds) EXPECT_EQ(cUiSoundPlayer::aliasAttributeOf(k.kind), k.attribute) << k.kind;
    SelectLevelFromSettings();
    EXPECT_FALSE(FrontEndSoundsLoaded());
    {
        cUiSoundPlayer player;
        player.play(kUiSoundSelect);
        // The request is counted even though no voice starts, so playCount alone does not show
        // that anything was heard.
        EXPECT_EQ(player.playCount(), 1);
        EXPECT_EQ(player.voicesStarted(), 0) << "no local player yet";
    }
    sounds = saved;
    std::copy_n(counts, 8, AudioVoiceCounts(kFrontEndVoiceEntry));
}

TEST_F(NetSettings, PlayerIndicesOutsideTheSessionGiveNone) {
    // One index below the range, the first one past sixteen players and one far outside.
    for (int i : {-1, 16, 1000}) {
        // The name is null for such an index while the numbers below are 0, so a caller has to
        // check the name before using it.
        EXPECT_EQ(GetPlayerNameByIndex(i), nullptr) << i;
        EXPECT_EQ(GetPlayerScore(i), 0);
        EXPECT_EQ(GetPlayerKills(i), 0);
        EXPECT_EQ(GetPlayerDeaths(i), 0);
        EXPECT_EQ(GetPlayerTeamSlot(i), 0);
        // This gives no result to compare; the call only has to return for an index outside the
        // session.
        RefreshPlayerName(i);
    }
}

TEST_F(NetSettings, AnErrorWhileLoadingShowsOnTheFirstFrameOfPlay) {
    // The multiplayer program's pages show it from their frame hook.
    cIngamePageStack::setFrameHook(ShowPendingNetError);
    BlankPageStack pages;
    cIngamePageStack& stack = pages.stack;
    const std::string longKey(400, 'k');
    ShowNetErrorMessage(longKey.c_str());
    EXPECT_EQ(std::string(PendingNetError()), std::string(255, 'k')) << "255 bytes and the terminator";
    // Only one error is kept waiting, so this key replaces the long one.
    ShowNetErrorMessage("NETWORK_ERROR_LOST");
    // The frame hook runs inside update. The error stays pending through this frame because the
    // game has not started.
    stack.update(1.0f / 60.0f);
    EXPECT_EQ(stack.selectedOverlay(), -1) << "the level still loads";
    GetNetGameFlow().onLevelLoaded();
    ASSERT_TRUE(GetNetGameFlow().isGameStarted());
    stack.update(1.0f / 60.0f);
    EXPECT_EQ(stack.selectedOverlay(), 8);
    EXPECT_STREQ(stack.errorText(), "NETWORK_ERROR_LOST");
    EXPECT_TRUE(stack.isOverlayOpen());
    // Showing the error also clears it, so later frames do not open the same error again.
    EXPECT_STREQ(PendingNetError(), "");
    // The hook is shared by all page stacks, so one left in place would also run in other tests.
    cIngamePageStack::setFrameHook(nullptr);
}

TEST_F(NetSettings, TheScoreboardWaitsForPauseAndOverlaysTheEndsDoNot) {
    BlankPageStack pages;
    cIngamePageStack& stack = pages.stack;
    stack.setPauseOpen(true);
    // Refused because the pause page is open. The second call below is refused for another reason:
    // the end-of-round overlay is already up, and it has closed the pause page.
    ShowNetOverlayScoreboard();
    EXPECT_EQ(stack.selectedOverlay(), -1);
    ShowNetOverlayEndRound();
    EXPECT_EQ(stack.selectedOverlay(), 1);
    EXPECT_EQ(stack.isPauseOpen(), 0) << "the game keeps running under it";
    ShowNetOverlayScoreboard();
    EXPECT_EQ(stack.selectedOverlay(), 1) << "an overlay is open";
    // With both the pause page and the overlay gone, nothing blocks the scoreboard any more, and
    // it opens as overlay 0.
    HideNetOverlay();
    ShowNetOverlayScoreboard();
    EXPECT_EQ(stack.selectedOverlay(), 0);
}

TEST_F(NetSettings, AnOverlayClearsThePauseRequestSoTheGameGoesOnUnderIt) {
    // Static because the hook below is a lambda without captures and could not reach a local
    // vector. It is cleared first, since it keeps its contents if the test is run again in the
    // same process.
    static std::vector<int> requests;
    requests.clear();
    // A copy of the whole service table, put back at the end so that later tests do not call this
    // test's hook.
    const IngamePageServices was = GetIngamePageServices();
    GetIngamePageServices().setPauseRequest = [](int value) { requests.push_back(value); };
    BlankPageStack pages;
    pages.stack.setPauseOpen(true);
    ShowNetOverlayEndRound();
    EXPECT_EQ(pages.stack.isPauseOpen(), 0);
    EXPECT_EQ(requests, std::vector<int>{0}) << "the pause is left, not only its page";
    HideNetOverlay();
    ShowNetOverlayKicked();
    // Hiding the first overlay and showing the next add one request between them, even though the
    // pause page was already closed.
    EXPECT_EQ(requests.size(), 2u);
    GetIngamePageServices() = was;
}

TEST(OwnAddressText, FourNumbersOrNothing) {
    const struct {
        const char* text;
        std::uint8_t want[4];
    } cases[] = {{"10.0.2.15", {10, 0, 2, 15}}, {"256.1.1.1", {0, 0, 0, 0}}, {"1.2.3", {0, 0, 0, 0}},
                 {"1.2.3.4x", {0, 0, 0, 0}},    {"-1.2.3.4", {0, 0, 0, 0}},  {nullptr, {0, 0, 0, 0}},
                 {"127.0.0.1", {127, 0, 0, 1}}};
    for (const auto& c : cases) {
        // Filled with nines so that the test can tell zeros written for a bad text from an output
        // left untouched.
        std::uint8_t out[4] = {9, 9, 9, 9};
        ParseAddressText(c.text, out);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.want[i]) << (c.text ? c.text : "null");
    }
}
