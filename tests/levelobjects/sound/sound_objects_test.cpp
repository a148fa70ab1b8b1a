// The sound objects: bank lists and their loading, the sound bank trigger's
// queue and ambient list, the play-sound and stream triggers' reactions, and
// the global settings, all seen through the recording sound layer.

#include "levelobjects/level_object_fixture.h"

#include "framework/flow_events.h"
#include "framework/framework_hooks.h"
#include "levelobjects/level/level_object_variants.h"
#include "levelobjects/sound/cglobal_sounds.h"
#include "levelobjects/sound/csound_bank_selector.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/sound/play_sound_trigger.h"
#include "levelobjects/sound/sound_bank_trigger.h"
#include "levelobjects/streaming/stop_sound_stream_trigger.h"
#include "levelobjects/streaming/stream_trigger.h"
#include "levelobjects/streaming/stream_volume.h"
#include "world/entity/level_globals.h"

#include <cfloat>

namespace {

// Runs the sound level objects against a recording sound layer and checks what they ask of it.
// Each test writes level data, creates the object from it, then drives it with a flow event or a
// direct reaction call. Results are read from two places: the recorder's log, which holds the
// calls in order, and its state, such as the ambient list and the stream channels. The recorder
// outlives a single test, so the fixture resets it before and after. This vector collects the
// loading steps reported through the framework hook.
std::vector<int> g_stepsSoundObjects;

// The base SetUp runs first and the base TearDown last, so the hooks and the sound layer are
// changed and put back while the level object environment is up.
class SoundObjectsTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        sound().Reset();
        g_stepsSoundObjects.clear();
        m_hooks = GetFrameworkHooks();
        // A copy of the current hooks is edited, so the loading step is replaced while the other
        // hooks keep working. The untouched set stays in m_hooks for TearDown.
        FrameworkHooks hooks = m_hooks;
        hooks.loadingStep = [](int kind) { g_stepsSoundObjects.push_back(kind); };
        SetFrameworkHooks(hooks);
    }
    void TearDown() override {
        SetFrameworkHooks(m_hooks);
        sound().Reset();
        ClearLevelGlobals();
        LevelObjectTest::TearDown();
    }
    static RecordingLevelSound& sound() { return RecordingSound(); }
    // Bank numbers tell where an entry came from: regular ones count up from 10 and ambient ones
    // from 50. Regular slots wrap at five, so Banks(6, 0) gives slots 0 to 4 and then bank 15 in
    // slot 0 again. Ambient entries carry slot 99.
    static std::vector<CmdSoundBankEntry> Banks(int regular, int ambient) {
        std::vector<CmdSoundBankEntry> out;
        for (int i = 0; i < regular; ++i) out.push_back({{1, static_cast<std::uint32_t>(i + 1)}, i % 5, static_cast<std::uint16_t>(10 + i)});
        for (int i = 0; i < ambient; ++i) out.push_back({{2, static_cast<std::uint32_t>(i + 1)}, 99, static_cast<std::uint16_t>(50 + i)});
        return out;
    }
    // Swapping with an empty vector also clears the recorder's log, so a comparison sees just the
    // calls made since the previous TakeLog.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> out;
        out.swap(sound().log);
        return out;
    }

private:
    FrameworkHooks m_hooks;
};

// Seven regular and eleven ambient entries go in, one more of each than the selector has room for.
// Banks 16 and 60 are the ones left out, and the kept entries stay in list order.
TEST_F(SoundObjectsTest, TheSelectorKeepsSixRegularAndTenAmbientBanksAndLoadsFive) {
    auto* selector = CreateAs<CSoundBankSelector>(LevelObjectWriter("CSoundBankSelector", Id(1))
                                                      .Own(0, SoundBankListPayload(Banks(7, 11), {{7, 1}, {7, 2}, {7, 3}})));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->m_regular[5].bank, 15);
    EXPECT_EQ(selector->m_ambient[9].bank, 59);
    // The level data said slot 99, so the 5 is written by the selector while it reads the list.
    EXPECT_EQ(selector->m_ambient[0].slot, 5) << "an ambient bank loads into the ambient slot";
    EXPECT_EQ(sound().Ambient().refs[9].bank, 59);
    EXPECT_EQ(sound().LevelLoops()[2], (GodID{7, 3}));
    SendFlow(eFlowStartSystem);
    const std::vector<std::string> log = TakeLog();
    // The log shows slot:bank. All six slots are unloaded before the first load. Bank 15 is kept
    // as the sixth regular entry but is not loaded; its slot 0 already went to bank 10.
    const std::vector<std::string> expected = {"unload 0", "unload 1", "unload 2", "unload 3", "unload 4", "unload 5",
                                               "load 0:10", "load 1:11", "load 2:12", "load 3:13", "load 4:14"};
    EXPECT_EQ(log, expected);
    // The round brackets matter: they build five elements of value 5, one step for each load.
    // Braces would build a list of two elements.
    EXPECT_EQ(g_stepsSoundObjects, (std::vector<int>(5, 5)));
    SendFlow(eFlowStartSystem);
    EXPECT_TRUE(TakeLog().empty()) << "the start loads once";
    // A restart puts the selector's ambient list back and loads again.
    sound().Ambient().refs[0].Clear();
    // The cleared entry can come back as bank 50 only from the selector's own copy, so that copy
    // has to outlive the start.
    SendFlow(eFlowRestartSystemEnd);
    EXPECT_EQ(sound().Ambient().refs[0].bank, 50);
    // Six unloads and five loads, the same work as at the start.
    EXPECT_EQ(TakeLog().size(), 11u);
}

// A program's ambient step runs after the level banks with the selector's
// ten ambient banks, at the start and after each restart.
std::vector<int> g_ambientBanks;

// The callback records two numbers a call: the count, and the bank at index 2, which is 50 + 2 =
// 52. The count is 10 although the level data holds four ambient banks, so a callback must expect
// empty entries at the end of the list.
TEST_F(SoundObjectsTest, TheProgramsAmbientStepFollowsTheLevelBanks) {
    g_ambientBanks.clear();
    GetLevelObjectVariants().loadAmbientBank = [](const SoundBankRef* ambient, int count) {
        g_ambientBanks.push_back(count);
        g_ambientBanks.push_back(ambient[2].bank);
    };
    auto* selector = CreateAs<CSoundBankSelector>(LevelObjectWriter("CSoundBankSelector", Id(1))
                                                      .Own(0, SoundBankListPayload(Banks(2, 4), {{7, 1}, {7, 2}, {7, 3}})));
    ASSERT_NE(selector, nullptr);
    SendFlow(eFlowStartSystem);
    SendFlow(eFlowRestartSystemEnd);
    // The variants are reached by reference and shared, and the fixture's TearDown above does not
    // name them, so the test puts the defaults back itself.
    GetLevelObjectVariants() = LevelObjectVariants{};
    EXPECT_EQ(g_ambientBanks, (std::vector<int>{10, 52, 10, 52}));
}

TEST_F(SoundObjectsTest, EmptyListsAndOddEntriesLoadNothing) {
    // A marker value that the payload's loops {7, 1} to {7, 3} would overwrite if the reader went
    // on past a count of 0.
    sound().LevelLoops()[0] = GodID{9, 9};
    // Count 0: the loops stay, every bank is empty and costs a loading step.
    auto* selector = CreateAs<CSoundBankSelector>(
        LevelObjectWriter("CSoundBankSelector", Id(1)).Own(0, SoundBankListPayload({}, {{7, 1}, {7, 2}, {7, 3}})));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(sound().LevelLoops()[0], (GodID{9, 9}));
    // Called directly, without a start event, so the five steps counted next come from this one
    // call.
    selector->LoadBanks();
    EXPECT_EQ(g_stepsSoundObjects.size(), 5u);
    // A slot that does not exist is dropped; the trigger's negative count reads nothing.
    auto* odd = CreateAs<CSoundBankSelector>(LevelObjectWriter("CSoundBankSelector", Id(2))
                                                 .Own(0, SoundBankListPayload({{{1, 1}, 7, 3}, {{1, 2}, 2, 4}})));
    ASSERT_NE(odd, nullptr);
    // The entry with slot 7 leaves no gap: the next valid entry moves up to index 0, and index 1
    // stays empty.
    EXPECT_EQ(odd->m_regular[0].slot, 2);
    EXPECT_TRUE(odd->m_regular[1].IsEmpty());
    // The payload still holds two good entries, so an empty result can come only from the count.
    CmdBytes negative = SoundBankListPayload(Banks(2, 0));
    negative[0] = 0xFF;
    negative[1] = 0xFF;  // count 0xFFFF: -1 in the trigger's 16 bits
    auto* trigger = CreateAs<SoundBankTrigger>(LevelObjectWriter("SoundBankTrigger", Id(3)).Own(0, negative));
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->m_regular[0].IsEmpty());
}

// Unlike the selector, which loads at system start, the trigger acts when something enters it, and
// it queues its banks instead of unloading and loading them.
TEST_F(SoundObjectsTest, TheSoundBankTriggerQueuesItsBanksAndInstallsItsAmbientList) {
    auto* plain = CreateAs<SoundBankTrigger>(LevelObjectWriter("SoundBankTrigger", Id(1)).Own(0, SoundBankListPayload(Banks(6, 0))));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetTriggerType(), 10);
    plain->OnClassEnter(nullptr);
    // All six entries are queued here, where the selector stops at five. The sixth wraps to slot 0
    // and follows bank 10 into it.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"queue 0:10", "queue 1:11", "queue 2:12", "queue 3:13", "queue 4:14",
                                                   "queue 0:15"}));
    sound().Reset();
    // The period and the cursor get values of their own first, so the checks below can tell that
    // installing the list sets the cursor from 4 back to 0 and starts the timer from the period.
    sound().Globals().ambientPeriod = 600.0f;
    sound().Ambient().cursor = 4;
    auto* ambient = CreateAs<SoundBankTrigger>(LevelObjectWriter("SoundBankTrigger", Id(2)).Own(0, SoundBankListPayload(Banks(2, 3))));
    ASSERT_NE(ambient, nullptr);
    ambient->OnClassEnter(nullptr);
    // There are six requests whatever the list holds. Two regular banks fill refs 0 and 1, refs 2
    // to 4 are empty and show as -1:-1, and the last request goes to the ambient slot 5 with bank
    // 50.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"queue 0:10", "queue 1:11", "refused -1:-1", "refused -1:-1",
                                                   "refused -1:-1", "queue 5:50"}))
        << "the sixth ref carries the first ambient bank";
    EXPECT_EQ(sound().Ambient().refs[2].bank, 52);
    EXPECT_EQ(sound().Ambient().cursor, 0);
    EXPECT_FLOAT_EQ(sound().Ambient().timer, 600.0f);
}

// Two entries in a row give one play, because the trigger remembers that it has played until
// eFlowRestartSystemBegin clears that.
TEST_F(SoundObjectsTest, PlaySoundTriggersPlayOncePerAttempt) {
    auto* t = CreateAs<PlaySoundTrigger>(LevelObjectWriter("PlaySoundTrigger", Id(1))
                                             .At(1, 2, 3)
                                             .OwnU32(1, 1)
                                             .OwnId(2, {0xA, 0xB})
                                             .OwnU32(4, 1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TypeWord(0), 0) << "the player only";
    t->OnEnterReaction(nullptr);
    t->OnEnterReaction(nullptr);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"play a,b at 1,2,3 fade 1"}));
    SendFlow(eFlowRestartSystemBegin);
    t->OnEnterReaction(nullptr);
    EXPECT_EQ(TakeLog().size(), 1u) << "a restart is a new attempt";
    // On the player: nothing without one.
    auto* onPlayer = CreateAs<PlaySoundTrigger>(LevelObjectWriter("PlaySoundTrigger", Id(2)).OwnId(2, {1, 1}).OwnU32(3, 1));
    ASSERT_NE(onPlayer, nullptr);
    onPlayer->OnEnterReaction(nullptr);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(SoundObjectsTest, StreamTriggersShapeTheGainsOfTheirChannel) {
    // An alias is registered with its channel and its own volume in percent. The third names
    // channel 7, which does not exist.
    sound().AddStreamAlias(GodID{3, 1}, 1, 80);
    sound().AddStreamAlias(GodID{3, 2}, 2, 100);
    sound().AddStreamAlias(GodID{3, 3}, 7, 100);
    auto* half = CreateAs<StreamTrigger>(LevelObjectWriter("StreamTrigger", Id(1))
                                             .OwnId(1, {3, 1})
                                             .OwnFloat(2, 50.9f)
                                             .OwnFloat(10, 4.0f)
                                             .OwnFloat(11, 0.0f));
    ASSERT_NE(half, nullptr);
    half->OnEnterReaction(nullptr);
    const StreamChannelState* one = sound().Stream(1);
    // The trigger's percentage loses its fraction before it is used: 50.9 becomes 50, and 0.5 *
    // 0.8 = 0.4. Keeping the fraction would give 0.4072, well outside the tolerance.
    EXPECT_NEAR(one->target[0], 0.4f, 1e-6f) << "50 percent of an 80 percent alias";
    // The step is one divided by the fade time, here 1 / 4.
    EXPECT_FLOAT_EQ(one->step[0], 0.25f);
    EXPECT_FLOAT_EQ(one->target[1], 0.0f);
    EXPECT_FLOAT_EQ(one->step[1], 1.0f) << "a fade time of 0 jumps, without dividing";
    EXPECT_TRUE(one->hasAlias);
    auto* loud = CreateAs<StreamTrigger>(LevelObjectWriter("StreamTrigger", Id(2)).OwnId(1, {3, 2}).OwnFloat(2, 300.0f));
    loud->OnEnterReaction(nullptr);
    // 300 percent of a 100 percent alias would be 3.0; gains stop at 1.0.
    EXPECT_FLOAT_EQ(sound().Stream(2)->target[0], 1.0f) << "clamped";
    // An alias on a channel that does not exist changes no channel.
    auto* nowhere = CreateAs<StreamTrigger>(LevelObjectWriter("StreamTrigger", Id(3)).OwnId(1, {3, 3}).OwnFloat(2, 50.0f));
    nowhere->OnEnterReaction(nullptr);
    EXPECT_FLOAT_EQ(sound().Stream(0)->target[0], 0.0f);
    // The volume trigger: the channel's alias scales it, or not without one.
    auto* volume = CreateAs<StreamVolume>(LevelObjectWriter("StreamVolume", Id(4)).OwnU32(0, 0).OwnFloat(1, 30.0f).OwnFloat(9, -2.0f));
    volume->OnEnterReaction(nullptr);
    // Channel 0 has been given no alias, so 30 percent is used as it stands.
    EXPECT_FLOAT_EQ(sound().Stream(0)->target[0], 0.3f);
    EXPECT_FLOAT_EQ(sound().Stream(0)->saved[0], 0.3f);
    EXPECT_FLOAT_EQ(sound().Stream(0)->current[0], 0.3f) << "a negative fade time jumps too";
    // This depends on the first trigger having run: it left its 80 percent alias on channel 1,
    // which scales 50 percent to 0.4.
    auto* scaled = CreateAs<StreamVolume>(LevelObjectWriter("StreamVolume", Id(5)).OwnU32(0, 1).OwnFloat(1, 50.0f));
    scaled->OnEnterReaction(nullptr);
    EXPECT_NEAR(sound().Stream(1)->target[0], 0.4f, 1e-6f);
    // Channel 3 is the first index past the channels 0 to 2 used above.
    auto* badChannel = CreateAs<StreamVolume>(LevelObjectWriter("StreamVolume", Id(6)).OwnU32(0, 3).OwnFloat(1, 50.0f));
    badChannel->OnEnterReaction(nullptr);  // nothing to change, nothing broken
}

// The channel and the fade time travel as two words in one attribute. The fade time of -5 is
// raised to 1 when the data is read, so the reaction can divide by it.
TEST_F(SoundObjectsTest, StopStreamsFadeOverAtLeastOneUpdate) {
    CmdBytes words;
    CmdPut32(words, 2);
    CmdPut32(words, static_cast<std::uint32_t>(-5));
    auto* stop = CreateAs<StopSoundStreamTrigger>(LevelObjectWriter("StopSoundStreamTrigger", Id(1)).Own(0, words));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->m_fadeTime, 1);
    // The gain starts above zero so that the stop is visible. The fade goes through the target and
    // step, with stopRequest marking that the stream is to end.
    sound().Stream(2)->target[3] = 0.8f;
    stop->OnEnterReaction(nullptr);
    EXPECT_FLOAT_EQ(sound().Stream(2)->target[3], 0.0f);
    EXPECT_FLOAT_EQ(sound().Stream(2)->step[3], 1.0f);
    EXPECT_TRUE(sound().Stream(2)->stopRequest);
}

TEST_F(SoundObjectsTest, GlobalSoundsFillTheSettingsByAttribute) {
    LevelObjectWriter w("CGlobalSounds", Id(1));
    // Attributes are matched to settings by number, and their order in the data is mixed on
    // purpose of coverage: 122 comes before 27, and 158 before 155.
    w.OwnU32(66, 3)
        .OwnU32(122, static_cast<std::uint32_t>(-4))
        .OwnId(27, {0x27, 1})
        .OwnU32(16, 0)
        .OwnU32(14, 4)
        .OwnFloat(158, 500.0f)
        .OwnFloat(161, 50.0f)
        .OwnFloat(164, 10.0f)
        .OwnId(155, {0, 5})
        .OwnU32(39, 1);
    ASSERT_NE(Create(w), nullptr);
    EXPECT_EQ(sound().VoiceCategoryEntry(0)[0], 3);
    EXPECT_EQ(sound().VoiceCategoryEntry(1)[0], 3) << "both soldier kinds";
    EXPECT_EQ(sound().VoiceCategoryEntry(8)[0], 0) << "a negative size is none";
    const GlobalSoundSetup& g = sound().Globals();
    EXPECT_EQ(g.aliases[27], (GodID{0x27, 1})) << "the menu-back alias stays readable";
    EXPECT_EQ(g.cinematicStep[0], FLT_MAX) << "a step time of 0 reaches the target at once";
    // As with the stream fades, a time is stored as its inverse: 4 becomes 1 / 4.
    EXPECT_FLOAT_EQ(g.cinematicStep[1], 0.25f);
    // Times are converted on reading: 500 is stored as 30, and the ambient period of 10 as 10 * 60
    // = 600. The volume is a percentage, so 50 becomes 0.5.
    EXPECT_FLOAT_EQ(g.footstepSpacing[0], 30.0f);
    EXPECT_FLOAT_EQ(g.footstepVolume[0], 0.5f);
    EXPECT_FLOAT_EQ(g.ambientPeriod, 600.0f);
    // The running timer is set along with the period, so the first ambient sound waits a full
    // period too.
    EXPECT_FLOAT_EQ(sound().Ambient().timer, 600.0f);
    EXPECT_TRUE(g.footstep[0].IsNone()) << "a footstep id whose first word is 0 is not stored";
    EXPECT_EQ(g.generatorEndOfFire, 1);
    SendFlow(eFlowStartSystem);
    SendFlow(eFlowRestartSystemEnd);
    // The voices are set up once for the start and once more for the restart.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"voices", "voices"}));
}

}  // namespace
