/*
 * Drives the ways out of a campaign level and checks what each leaves in the settings record, the
 * run state and the fade. A request for a next level writes the record and starts a fade out; the
 * callback stored with the fade then finishes the exit, and the tests call it by hand through
 * FadeOutEnds instead of running frames. Credits and movies are replaced by counters. The
 * end-level trigger's form and the death's help message and restart are tested at the end.
 */
#include "singleplayer/campaign/campaign_flow.h"

#include "core/profile_block.h"
#include "core/settings_record.h"
#include "framework/run_state.h"
#include "render/fade.h"

#include <gtest/gtest.h>

namespace {

// File scope: the flow's services are plain functions.
int g_creditsPlayed = 0;
int g_movieBPlayed = 0;
bool g_wantCredits = false;

// The record, run state, fade, difficulty and services are all global, so they are set to known
// values before each test and put back after it.
class CampaignFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProfileDefaults();
        RunState = eRunRunning;
        ResetFades();
        SetGameDifficulty(-1);
        g_creditsPlayed = g_movieBPlayed = 0;
        g_wantCredits = false;
        auto& s = SinglePlayer::GetCampaignServices();
        s.playCredits = [] { ++g_creditsPlayed; };
        s.playPendingMovieB = [] { ++g_movieBPlayed; };
        s.levelWantsCredits = [] { return g_wantCredits; };
    }
    void TearDown() override {
        SinglePlayer::GetCampaignServices() = {};
        SetFadeCallback(nullptr, 1);
        ResetFades();
        RunState = 0;
        SetGameDifficulty(-1);
        ProfileDefaults();
    }
    // Clears the progress word so that bits from an earlier case don't count. It leaves RunState
    // alone, so a loop has to set that back to eRunRunning itself, or the last round's request
    // would still be pending.
    static void Start(int level) {
        SetCurrentLevel(level);
        GetSettingsRecord()->reserved56 = 0;
    }
    // The fade out ends: its callback runs.
    static void FadeOutEnds() {
        FadeCallback done = GetFadeState().fadeOutDone;
        ASSERT_NE(done, nullptr);
        done();
    }
    static unsigned Progress() { return GetSettingsRecord()->reserved56; }
};

TEST_F(CampaignFlowTest, NextLevelWritesTheRecordAndQuitsTheRun) {
    Start(37);
    SinglePlayer::RequestQuitAndLoadNextLevel(38);
    EXPECT_TRUE(RunState & eRunNextLevelRequested);
    EXPECT_EQ(GetFadeState().kind, 1);
    // Two seconds counted in frames of 16.666666 ms: 2000 / 16.666666 is about 120.
    EXPECT_FLOAT_EQ(GetFadeState().duration, 2.0f * 1000.0f / 16.666666f);
    FadeOutEnds();
    const SettingsRecord& r = *GetSettingsRecord();
    EXPECT_EQ(r.levelIndex, 38);
    EXPECT_EQ(r.levelChosen, 1);
    EXPECT_EQ(r.progressLevel, 38);
    EXPECT_EQ(r.progressRecorded, 1);
    EXPECT_EQ(r.carriedState.recordedLevel, 0);  // no player: the default record
    EXPECT_EQ(GetPreviousLevel(), 37);
    EXPECT_TRUE(RunState & eRunQuit);
    EXPECT_FALSE(RunState & eRunLevelEnd);  // no system restart: the program hands back
    EXPECT_EQ(g_movieBPlayed, 1);
}

TEST_F(CampaignFlowTest, LevelsTwelveAndEighteenMarkTheirNextLevelOnly) {
    const struct {
        int level;
        bool next;
        unsigned bits;
    } cases[] = {{12, true, 0x1000}, {18, true, 0x2000}, {12, false, 0}, {18, false, 0}, {11, true, 0}};
    for (const auto& c : cases) {
        RunState = eRunRunning;
        Start(c.level);
        if (c.next) {
            // The mark is there as soon as the request is made, so this branch doesn't run the
            // fade's end. 12 goes to 14 and 18 to 20; 11 to 13 is the control that marks nothing.
            SinglePlayer::RequestQuitAndLoadNextLevel(c.level + 2);
        } else {
            // Destination 0 names no next level and so quits. The fade's end is run as well, so
            // that a bit written by its callback would also be caught.
            SinglePlayer::EndLevelAtTrigger(0);
            FadeOutEnds();
        }
        EXPECT_EQ(Progress(), c.bits) << c.level << (c.next ? " next" : " quit");
    }
}

TEST_F(CampaignFlowTest, QuittingTheLastLevelByDifficulty) {
    // Indexed by difficulty. All four carry 0x4000, and difficulties 0 to 2 add 0xF, 0x3F and
    // 0x7F, while 3 adds nothing.
    const unsigned expected[] = {0x400F, 0x403F, 0x407F, 0x4000};
    for (int d = 0; d < 4; ++d) {
        RunState = eRunRunning;
        Start(38);
        // Has to follow Start, which clears the word. The bit stands for earlier progress that the
        // quit must keep: at difficulty 3 the result is 0x4000 | 0x1 = 0x4001, while the other
        // three values contain the bit already.
        GetSettingsRecord()->reserved56 = 0x1;
        SetGameDifficulty(d);
        SinglePlayer::EndLevelAtTrigger(0);
        FadeOutEnds();
        EXPECT_EQ(Progress(), expected[d] | 0x1) << d;
        EXPECT_EQ(GetSettingsRecord()->levelChosen, 0);
        EXPECT_EQ(GetSettingsRecord()->levelIndex, 38);  // a quit keeps byte 16
        EXPECT_TRUE(RunState & eRunQuit);
    }
}

TEST_F(CampaignFlowTest, TwoRequestsInAFrameTakeTheFirst) {
    Start(12);
    SinglePlayer::RequestQuitAndLoadNextLevel(14);
    SinglePlayer::RequestQuitAndLoadNextLevel(20);
    // No fade has ended yet, so the record is written by the request itself, and the second
    // request finds the first one pending.
    EXPECT_EQ(GetSettingsRecord()->levelIndex, 14);
    EXPECT_EQ(Progress(), 0x1000u);
    // A pending end action does nothing now either.
    SinglePlayer::RunPendingEndAction();
    EXPECT_EQ(GetSettingsRecord()->levelIndex, 14);
}

TEST_F(CampaignFlowTest, ANextLevelOutsideTheCampaignIsRefused) {
    // 40 is the first number past 39, the value that finishing the last level leaves in the
    // record. A refused request must leave the 5 that Start put there.
    for (int bad : {-1, 40, 1000}) {
        RunState = eRunRunning;
        Start(5);
        SinglePlayer::RequestQuitAndLoadNextLevel(bad);
        EXPECT_FALSE(RunState & eRunNextLevelRequested) << bad;
        EXPECT_EQ(GetSettingsRecord()->levelIndex, 5) << bad;
    }
}

TEST_F(CampaignFlowTest, PendingEndActionAtTheLastLevelEndsTheCampaign) {
    Start(38);
    SinglePlayer::RunPendingEndAction();
    EXPECT_EQ(GetSettingsRecord()->levelIndex, 39);
    // The first action left its request pending, which would block the second for the wrong
    // reason.
    RunState = eRunRunning;
    Start(3);  // not in the order table
    SinglePlayer::RunPendingEndAction();
    EXPECT_FALSE(RunState & eRunNextLevelRequested);
}

TEST_F(CampaignFlowTest, TheEndTriggerGoesToItsDestination) {
    Start(37);
    // 22 is a destination number and not a level: from level 37 it leads to 38.
    SinglePlayer::EndLevelAtTrigger(22);
    EXPECT_EQ(GetSettingsRecord()->levelIndex, 38);
    EXPECT_TRUE(RunState & eRunNextLevelRequested);
}

TEST_F(CampaignFlowTest, CreditsPlayAtEitherEndOnlyWhenAsked) {
    for (bool want : {false, true}) {
        for (bool next : {false, true}) {
            RunState = eRunRunning;
            g_creditsPlayed = 0;
            g_wantCredits = want;
            Start(37);
            if (next)
                SinglePlayer::RequestQuitAndLoadNextLevel(38);
            else
                SinglePlayer::EndLevelAtTrigger(0);
            FadeOutEnds();
            // Counted after the fade's end, for both ways out. A failure prints the two flags side
            // by side, so 10 means credits wanted on a quit.
            EXPECT_EQ(g_creditsPlayed, want ? 1 : 0) << want << next;
        }
    }
}

}  // namespace

#include "levelobjects/mission/end_level_trigger.h"

namespace {

// File scope: the service is a plain function.
int g_destination = -1;

// The end-level trigger ends the level through the program's form, with its
// destination number; without a form it is no way out.
TEST(EndLevelTriggerExit, TheTriggerEndsTheLevelThroughTheProgramsForm) {
    EndLevelTrigger trigger;
    trigger.m_value = 22;
    trigger.m_enabled = 1;
    // The calls go through the base type, as a player's exit check would see the trigger. It
    // counts as enabled when its own flag and the program's form are both set, and each is taken
    // away once.
    PlayerLevelExit& exit = trigger;
    GetEndLevelServices().endLevelAtTrigger = nullptr;
    EXPECT_FALSE(exit.Enabled());
    GetEndLevelServices().endLevelAtTrigger = [](int destination) { g_destination = destination; };
    EXPECT_TRUE(exit.Enabled());
    exit.EndLevel();
    EXPECT_EQ(g_destination, 22);
    trigger.m_enabled = 0;
    EXPECT_FALSE(exit.Enabled());
    GetEndLevelServices().endLevelAtTrigger = nullptr;
}

}  // namespace

#include "god/god_id.h"
#include "levelobjects/mission/help_message_queue.h"
#include "singleplayer/campaign/death_fade.h"

namespace {

// The death's help message follows the settings record's option (byte 48):
// off, no message; on, the failed level's message once at the queue's
// back; either way the fade's end asks for a level restart (0x8).
TEST_F(CampaignFlowTest, TheDeathsHelpMessageFollowsTheOptionAndTheFadeRestartsTheLevel) {
    const GodID failed = GodNameToId(SinglePlayer::kLevelFailedHelpMessage);
    for (const std::uint32_t option : {0u, 1u}) {
        // Emptied in each round, so that a message from an earlier one can't pass for this one's.
        HelpMessageQueue::ClearQueue();
        RunState = eRunRunning;
        GetSettingsRecord()->hintMessages = option;
        SinglePlayer::DeathHelpMessage();
        if (option)
            EXPECT_EQ(HelpMessageQueue::CurrentHelpMessage(), failed);
        else
            EXPECT_TRUE(HelpMessageQueue::CurrentHelpMessage().IsNone());
        SinglePlayer::DeathFadeDone();
        // Compares the whole word: the restart is added to the running bit and no quit or
        // next-level bit comes with it.
        EXPECT_EQ(RunState, eRunRunning | eRunLevelRestart) << option;
    }
    // The fixture's TearDown doesn't empty the queue.
    HelpMessageQueue::ClearQueue();
}

}  // namespace
