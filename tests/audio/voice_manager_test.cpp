/*
 * Checks how voices are handed out, stolen, ducked and released when aliases are played through a
 * voice manager. The fixture loads a bank of three tones into slot 0; a test sets the number of
 * voices for each category, plays looping aliases against them and reads the voice it gets back.
 * The ducking test uses the sound layer's global manager, the others a static one that outlives
 * them and is emptied at the end of each. Random pitch and volume are made repeatable by seeding
 * the generator.
 */
#include "audio_fixture.h"

#include "ai/perception/ai_hearing.h"
#include "audio/audio_fade_states.h"
#include "audio/audio_layer.h"
#include "god/god_string_pool.h"
#include "audio/play_sound_alias.h"
#include "audio/sound_layer.h"
#include "platform/rw/rp_random.h"
#include "platform/rwa/rwa_voice.h"
#include "platform/rwa/rwa_wave_dict.h"

#include <cmath>

namespace {

const GodID kBank{0xBA, 1};

// A loaded bank in slot 0 with three looping waves.
class VoiceManagerTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        std::vector<SoundWave> waves{SoundTone(440.0, 22050, 2205), SoundTone(660.0, 22050, 2205),
                                     SoundTone(880.0, 22050, 2205)};
        WriteBank(3, &waves, nullptr);
        AudioLoadSoundBank(Ref(kBank, 0, 3), 0);
        // Without the waves a later Play could fail for the wrong reason, so set-up stops here.
        ASSERT_NE(AudioBankSlot(0)->waves, nullptr);
    }
    static GodBasicSoundAlias* Looping(std::uint32_t n, int category = 0) {
        // The number also picks the wave, n % 3. Looping keeps a voice busy until it is stopped or
        // stolen, and the tests of full categories rely on that.
        GodBasicSoundAlias* a = Alias(GodID{0xA1, n}, kBank, static_cast<int>(n % 3));
        a->loop = 1;
        a->category = static_cast<std::uint8_t>(category);
        return a;
    }
    static AUDIO::Voice* Play(AUDIO::VoiceManager* m, GodBasicSoundAlias* a, int steal = 0, int noFade = 0) {
        // A refused play gives a null voice, which is how the tests tell refusal from success.
        return PlaySoundAlias(m, a->id, nullptr, 0, nullptr, steal, noFade).GetVoice();
    }
    // Returns the same manager at every call, set up anew with the given counts; categories past
    // the end of the list get 0. The list must not be longer than kCategories.
    static AUDIO::VoiceManager* Manager(std::initializer_list<int> counts) {
        static AUDIO::VoiceManager manager;
        std::int32_t c[AUDIO::kCategories] = {};
        int i = 0;
        for (int n : counts) c[i++] = n;
        manager.SetupCounts(c);
        return &manager;
    }
    void TearDown() override {
        // The voices are taken away while the sound layer is still up, so none of them carries
        // over into the next test.
        Manager({});
        Manager({})->ReleaseVoices();
        AudioTest::TearDown();
    }
};

// Free voices are handed out in order: 0, 1, 2. Once all three are busy the steals go round,
// starting at 1: 1, 2, back to 0, then 1 again.
TEST_F(VoiceManagerTest, StealsTakeTheVoicesInTurn) {
    AUDIO::VoiceManager* m = Manager({3});
    AUDIO::Voice* first[3];
    for (int i = 0; i < 3; ++i) first[i] = Play(m, Looping(static_cast<std::uint32_t>(i)));
    EXPECT_EQ(first[0], m->VoiceAt(0, 0));
    EXPECT_EQ(first[2], m->VoiceAt(0, 2));
    const int expected[] = {1, 2, 0, 1};
    std::uint32_t next = 10;
    for (int steal : expected) {
        AUDIO::Voice* v = Play(m, Looping(next++));
        EXPECT_EQ(v, m->VoiceAt(0, steal));
        EXPECT_TRUE(IsVoicePlaying(v));
    }
    // One voice: every steal takes it.
    m = Manager({1});
    AUDIO::Voice* only = Play(m, Looping(20));
    EXPECT_EQ(Play(m, Looping(21)), only);
    EXPECT_EQ(Play(m, Looping(22)), only);
}

TEST_F(VoiceManagerTest, CategoriesThatStealOnRequestAndSwitches) {
    // Categories 0 and 3 have one voice each, 1 and 2 none. The first play fills the category, so
    // the second shows whether it steals without being asked.
    AUDIO::VoiceManager* m = Manager({1, 0, 0, 1});
    ASSERT_NE(Play(m, Looping(1, 8)), nullptr) << "category 8 uses array 0";
    EXPECT_EQ(Play(m, Looping(2, 8)), nullptr) << "8 steals only on request";
    EXPECT_NE(Play(m, Looping(3, 8), 1), nullptr);
    EXPECT_NE(Play(m, Looping(4, 0)), nullptr) << "0 always steals";
    ASSERT_NE(Play(m, Looping(5, 3)), nullptr);
    EXPECT_EQ(Play(m, Looping(6, 3)), nullptr);
    EXPECT_NE(Play(m, Looping(7, 3), 1), nullptr);
    EXPECT_EQ(Play(m, Looping(8, 1)), nullptr) << "no voices in category 1";
    EXPECT_EQ(Play(m, Looping(9, 9)), nullptr) << "no category 9";
    AudioGlobalSoundSettings().categoryOff[3] = 1;
    // Stopping the voice first leaves a free one, so only the switch can cause the refusal.
    StopVoice(m->VoiceAt(3, 0));
    EXPECT_EQ(Play(m, Looping(10, 3)), nullptr) << "switched off";
}

TEST_F(VoiceManagerTest, CountsAreCappedAndNegativeCountsAreNone) {
    // -4 counts as 0 and the first 600 fits. The second is cut to 1000 - 600 = 400, so the lower
    // categories are served first.
    AUDIO::VoiceManager* m = Manager({-4, 600, 600});
    EXPECT_EQ(m->Count(0), 0);
    EXPECT_EQ(m->Count(1), 600);
    EXPECT_EQ(m->Count(2), 400) << "1000 voices at most";
    EXPECT_EQ(m->Total(), 1000);
    EXPECT_EQ(RwaVirtualVoicesInUse(), 1000);
    m->ReleaseVoices();
    EXPECT_EQ(RwaVirtualVoicesInUse(), 0);
    EXPECT_EQ(AudioMasterVoice(0), nullptr) << "released voices leave the master list";
}

TEST_F(VoiceManagerTest, PlayChanceAndAFailedChanceThatStillDucks) {
    AUDIO::VoiceManager* m = Manager({4});
    GodBasicSoundAlias* never = Looping(1);
    never->playChance = 0;
    GodBasicSoundAlias* always = Looping(2);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Play(m, never), nullptr);
        AUDIO::Voice* v = Play(m, always);
        EXPECT_NE(v, nullptr);
        // Leaves voice 0 free for the next round and for the last check, which expects the ducking
        // alias to take it.
        StopVoice(v);
    }
    never->duck = 1;
    // The play returns null and yet starts a duck, so a null result does not mean that nothing has
    // changed.
    EXPECT_EQ(Play(m, never), nullptr);
    EXPECT_EQ(DuckActive, 1) << "the voice was taken before the roll";
    EXPECT_EQ(DuckingVoice, m->VoiceAt(0, 0));
}

TEST_F(VoiceManagerTest, SeededVariationsStayInTheirRanges) {
    AUDIO::VoiceManager* m = Manager({1});
    GodBasicSoundAlias* a = Looping(1);
    a->pitchVariation = 10;
    a->volume = 80;
    a->volumeVariation = 5;
    float lowF = 1e9f, highF = 0, lowG = 2, highG = 0;
    // With one voice, each play steals the one before, so its values are read at once. Ten percent
    // either way of 22050 is 19845 to 24255, and volume 80 give or take 5 is 0.75 to 0.85. The
    // inner limits, 20100 and 24000, catch a spread that is too narrow.
    for (std::uint32_t seed = 0; seed < 400; ++seed) {
        RpRandomSeed(seed);
        AUDIO::Voice* v = Play(m, a);
        ASSERT_NE(v, nullptr);
        lowF = std::min(lowF, v->freq), highF = std::max(highF, v->freq);
        lowG = std::min(lowG, v->gain), highG = std::max(highG, v->gain);
    }
    EXPECT_GE(lowF, 19845.0f);
    EXPECT_LE(highF, 24255.0f);
    EXPECT_LT(lowF, 20100.0f) << "the spread is used";
    EXPECT_GT(highF, 24000.0f);
    EXPECT_GE(lowG, 0.75f - 1e-6f);
    EXPECT_LE(highG, 0.85f + 1e-6f);

    // Ambient: pitch spread by a twelfth, volume 9/10 give or take 1/10.
    a->reducedVolume = 1;
    lowF = 1e9f, highF = 0, lowG = 2, highG = 0;
    // A twelfth of 100 in whole percent is 8: 22050 x 0.92 = 20286 and 22050 x 1.08 = 23814. The
    // gain runs from 0.8 x 0.8 = 0.64 to 0.8 x 1.0 = 0.80.
    for (std::uint32_t seed = 0; seed < 400; ++seed) {
        RpRandomSeed(seed);
        AUDIO::Voice* v = Play(m, a);
        lowF = std::min(lowF, v->freq), highF = std::max(highF, v->freq);
        lowG = std::min(lowG, v->gain), highG = std::max(highG, v->gain);
    }
    EXPECT_GE(lowF, 20286.0f);
    EXPECT_LE(highF, 23814.0f);
    EXPECT_NEAR(lowG, 0.64f, 0.005f);
    EXPECT_NEAR(highG, 0.80f, 0.005f);

    // 16-bit pitch and base frequency multiply in 64 bits.
    a->reducedVolume = 0;
    // 65535 x 65535 is 4294836225, past the signed 32-bit maximum of 2147483647. With the pitch
    // variation at 0, the result is one exact number.
    a->pitch = 65535;
    a->baseFrequency = 65535;
    a->pitchVariation = 0;
    AUDIO::Voice* v = Play(m, a);
    EXPECT_FLOAT_EQ(v->freq, 65535.0f * 65535.0f / 100.0f);
}

TEST_F(VoiceManagerTest, DuckingLowersTheOthersByTheirDuckPercent) {
    // Four voices for three sounds: nothing is stolen, so `other` still holds its own sound at the
    // end.
    GlobalVoices({4});
    GodBasicSoundAlias* music = Looping(1);
    music->volume = 80;
    music->duckPercent = 40;
    AUDIO::Voice* other = Play(Global(), music);
    GodBasicSoundAlias* speech = Looping(2);
    speech->duck = 1;
    AUDIO::Voice* ducking = Play(Global(), speech);
    ASSERT_NE(ducking, nullptr);
    EXPECT_EQ(DuckingVoice, ducking);
    EXPECT_FLOAT_EQ(other->gain, 0.48f) << "(100 - 40) / 100 x 80 / 100";
    // A sound started while the duck lasts is lowered the same way.
    RpRandomSeed(3);
    AUDIO::Voice* later = Play(Global(), music);
    EXPECT_FLOAT_EQ(later->gain, 0.8f * 0.48f);
    // Once the ducking voice stops, the frame's update restores every voice.
    StopVoice(ducking);
    AudioUpdate(1, 1.0f);
    EXPECT_EQ(DuckActive, 0);
    EXPECT_EQ(DuckingVoice, nullptr);
    EXPECT_FLOAT_EQ(other->gain, 0.8f);
}

TEST_F(VoiceManagerTest, ADestroyedVoiceLeavesEveryPlaceThatNamesIt) {
    AUDIO::VoiceManager* m = Manager({1, 1});
    GodBasicSoundAlias* a = Looping(1, 0);
    // The buffer is filled in place. One letter and a terminator give a subtitle that is not
    // empty, so the manager notes which voice it belongs to.
    a->subtitle = GodAssetStringAlloc();
    a->subtitle[0] = 'x';
    a->subtitle[1] = '\0';
    a->heardByAI = 1;
    a->duck = 1;
    AUDIO::Voice* zero = Play(m, a);
    ASSERT_NE(zero, nullptr);
    // Set by hand, as no fade runs here; playing the alias fills the other three places. The
    // release has to clear all four, or they would point at a voice that is gone.
    FadeExcludedVoice = zero;
    EXPECT_EQ(m->m_subtitleVoice, zero);
    EXPECT_EQ(AIHearing::LongSoundCount(), 1) << "the AI hears it while it plays";
    EXPECT_EQ(DuckingVoice, zero);
    m->ReleaseVoices();
    EXPECT_EQ(DuckingVoice, nullptr);
    EXPECT_EQ(FadeExcludedVoice, nullptr);
    EXPECT_EQ(m->m_subtitleVoice, nullptr);
    EXPECT_EQ(AIHearing::LongSoundCount(), 0) << "category 0 too";
}

TEST_F(VoiceManagerTest, SetPositionMovesThePlayingVoices) {
    // Two voices and one sound, so the second stays idle at position zero.
    AUDIO::VoiceManager* m = Manager({2});
    AUDIO::Voice* v = Play(m, Looping(1));
    AUDIO::Voice* idle = m->VoiceAt(0, 1);
    m->SetPosition(RwV3d{1, 2, 3});
    EXPECT_EQ(v->position[1], 2.0f);
    EXPECT_EQ(idle->position[1], 0.0f) << "a voice that does not play stays";
    GodBasicSoundAlias* a = Looping(2);
    // The voice counts distance in units a hundred times smaller than the alias: 3 becomes 300 and
    // 7 becomes 700.
    a->nearDistance = 3;
    a->farDistance = 7;
    AUDIO::Voice* w = Play(m, a);
    EXPECT_EQ(w->nearDistance, 300.0f);
    EXPECT_EQ(w->farDistance, 700.0f);
}

}  // namespace

namespace {

TEST_F(VoiceManagerTest, AFullMasterListLeavesNewVoicesOut) {
    AUDIO::VoiceManager* m = Manager({1000});
    EXPECT_EQ(AudioFindFreeVoiceSlot(), -1);
    // Its one voice comes on top of the 1000 that already fill the list. The alias lookup goes
    // through that list, so it finds nothing for this voice even while it plays.
    AUDIO::VoiceManager extra;
    const std::int32_t counts[AUDIO::kCategories] = {1};
    extra.SetupCounts(counts);
    AUDIO::Voice* outside = Play(&extra, Looping(1));
    ASSERT_NE(outside, nullptr) << "it still plays";
    EXPECT_EQ(AudioVoiceAlias(outside), nullptr) << "but the list does not hold it";
    extra.ReleaseVoices();
    StopVoice(m->VoiceAt(0, 0));
    m->ReleaseVoices();
    EXPECT_EQ(AudioFindFreeVoiceSlot(), 0);
}

}  // namespace
