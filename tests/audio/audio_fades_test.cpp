/*
 * Checks how slow motion, pause and cinematic fades change a playing voice, what a restart keeps,
 * and how timed alias sequences play. A fade test writes its numbers into the global sound
 * settings, starts or ends a fade, and runs frames until the voice's gain and frequency can be
 * compared. A fade call by itself is not enough: the voice is checked after the next Frame. The
 * sequence test drives its own service call instead and looks for the result among the master
 * voices.
 */
#include "audio_fixture.h"

#include "audio/alias_sequence.h"
#include "audio/audio_fade_states.h"
#include "audio/audio_layer.h"
#include "audio/play_sound_alias.h"
#include "audio/sound_layer.h"
#include "platform/rwa/rwa_voice.h"

#include <cmath>
#include <limits>

namespace {

const GodID kBank{0xBA, 1};

// Global voices playing one looping alias of volume 80.
class AudioFadesTest : public AudioTest {
protected:
    // The bank is written without an alias file, since the alias is made in code. It has to be
    // loaded before the alias plays, because the wave is looked up through it. Volume 80 gives the
    // gain of 0.8 that the tests start from.
    void SetUp() override {
        AudioTest::SetUp();
        std::vector<SoundWave> waves{SoundTone(440.0, 22050, 2205)};
        WriteBank(3, &waves, nullptr);
        AudioLoadSoundBank(Ref(kBank, 0, 3), 0);
        GlobalVoices({4});
        alias = Alias(GodID{0xF0, 1}, kBank);
        alias->volume = 80;
        alias->loop = 1;
        voice = PlaySoundAlias(Global(), alias->id, nullptr, 0, nullptr, 0, 0).GetVoice();
        ASSERT_NE(voice, nullptr);
    }
    static void Frame() { AudioUpdate(1, 1.0f); }
    GodBasicSoundAlias* alias = nullptr;
    AUDIO::Voice* voice = nullptr;
};

// Full slow motion gives 0.8 x (1 - 0.5) = 0.4 for the gain and 22050 x 0.5 = 11025 for the
// frequency. The count starts at 1 because one restoring frame has already run, so the restore
// takes 10 frames in all.
TEST_F(AudioFadesTest, SlowMotionRestoresOverItsFrames) {
    GlobalSoundSettings& g = AudioGlobalSoundSettings();
    g.slowVoiceAttenuation = 0.5f;
    g.slowVoicePitch = 0.5f;
    g.fadeBackFrames = 10.0f;
    AudioSlowMotion(true);
    Frame();
    EXPECT_EQ(AudioSlowMotionState, eAudioFadeRunning);
    EXPECT_FLOAT_EQ(voice->gain, 0.4f);
    EXPECT_FLOAT_EQ(voice->freq, 11025.0f);
    AudioSlowMotion(false);
    Frame();
    EXPECT_FLOAT_EQ(voice->gain, 0.44f) << "a = 1/10: 0.8 x (1 - 0.5 x 0.9)";
    int frames = 1;
    while (AudioSlowMotionState != eAudioFadeIdle && frames < 50) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    EXPECT_FLOAT_EQ(voice->gain, 0.8f);
    EXPECT_FLOAT_EQ(voice->freq, 22050.0f);
}

TEST_F(AudioFadesTest, RestoresOfNoFramesAreAtOnce) {
    GlobalSoundSettings& g = AudioGlobalSoundSettings();
    g.slowVoiceAttenuation = 0.5f;
    // Zero, negative and NaN lengths must all end in one frame. NaN fails every ordered
    // comparison, so it needs a case of its own.
    for (float frames : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        g.fadeBackFrames = frames;
        AudioSlowMotion(true);
        Frame();
        AudioSlowMotion(false);
        Frame();
        EXPECT_EQ(AudioSlowMotionState, eAudioFadeIdle) << frames;
        EXPECT_FLOAT_EQ(voice->gain, 0.8f) << frames;
    }
}

TEST_F(AudioFadesTest, PauseAndCinematicEndInOneFrame) {
    GlobalSoundSettings& g = AudioGlobalSoundSettings();
    g.fadeBackFrames = 10.0f;
    g.pauseVoiceAttenuation = 0.75f;
    AudioPauseBegin();
    Frame();
    EXPECT_FLOAT_EQ(voice->gain, 0.2f);
    // fadeBackFrames is 10, yet the pause is over after one frame: that setting does not stretch
    // its end.
    AudioPauseEnd();
    Frame();
    EXPECT_EQ(AudioPauseState, eAudioFadeIdle);
    EXPECT_FLOAT_EQ(voice->gain, 0.8f);

    // The cinematic targets pull one way only; its steps move toward them.
    g.cinematicTarget[0] = 0.5f;   // voice pitch down to 0.5
    g.cinematicTarget[1] = 0.25f;  // voice cut up to 0.25
    g.cinematicStep[0] = 0.3f;
    g.cinematicStep[1] = 1.0f;     // an attribute of 1 frame
    AudioCinematicState = eAudioFadeStart;
    Frame();
    EXPECT_EQ(AudioCinematicState, eAudioFadeRunning);
    // The frame before only started the fade; this one takes the first step. Pitch goes from 1.0
    // to 0.7, the cut stops at 0.25, and the gain is 0.8 x (1 - 0.25) = 0.6. The next pitch step
    // would reach 0.4 and stops at 0.5.
    Frame();
    EXPECT_FLOAT_EQ(CinematicVoicePitch, 0.7f);
    EXPECT_FLOAT_EQ(CinematicVoiceCut, 0.25f) << "a step past the target stops at it";
    EXPECT_FLOAT_EQ(voice->gain, 0.6f);
    Frame();
    EXPECT_FLOAT_EQ(CinematicVoicePitch, 0.5f);
    EXPECT_FLOAT_EQ(voice->freq, 11025.0f);
    g.cinematicTarget[0] = 1.5f;  // above the factor: left alone
    g.cinematicTarget[1] = -1.0f;
    Frame();
    EXPECT_FLOAT_EQ(CinematicVoicePitch, 0.5f);
    EXPECT_FLOAT_EQ(CinematicVoiceCut, 0.25f);
    AudioCinematicState = eAudioFadeEnding;
    Frame();
    EXPECT_EQ(AudioCinematicState, eAudioFadeIdle);
    EXPECT_FLOAT_EQ(voice->gain, 0.8f);
    EXPECT_FLOAT_EQ(voice->freq, 22050.0f);
}

TEST_F(AudioFadesTest, UnsetSettingsAndTheExcludedVoice) {
    // Before the level's global sounds set them, slow motion leaves the gain
    // and sets the frequency to 0 (which the mixer holds still).
    AudioSlowMotion(true);
    Frame();
    EXPECT_FLOAT_EQ(voice->gain, 0.8f);
    EXPECT_FLOAT_EQ(voice->freq, 0.0f);
    AudioSlowMotion(false);
    Frame();
    EXPECT_FLOAT_EQ(voice->freq, 22050.0f);

    AudioGlobalSoundSettings().pauseVoiceAttenuation = 0.5f;
    FadeExcludedVoice = voice;
    AudioPauseBegin();
    Frame();
    EXPECT_FLOAT_EQ(voice->gain, 0.8f) << "skipped by the fade";
    // The fade left the gain at 0.8, so it is moved by hand; otherwise the check after the restore
    // would pass without one.
    RwaVirtualVoiceSetGain(voice, 0.1f);
    AudioPauseEnd();
    Frame();
    EXPECT_FLOAT_EQ(voice->gain, 0.8f) << "but restored like every voice";
}

TEST_F(AudioFadesTest, RestartKeepsTheGlobalLoops) {
    AudioGlobalLoops()[1] = GodID{7, 8};
    AudioRestart();
    EXPECT_EQ(AudioGlobalLoops()[1], (GodID{7, 8}));
    AudioLevelEnd();
    AudioLevelInit();
    EXPECT_EQ(AudioGlobalLoops()[1], (GodID{}));
}

TEST_F(AudioFadesTest, SequencesPlayTheirNodesInTime) {
    GodBasicSoundAlias* a = Alias(GodID{0xF1, 1}, kBank);
    GodBasicSoundAlias* b = Alias(GodID{0xF1, 2}, kBank);
    AliasSequence* s = &AliasSequenceTable()[0];
    s->owner = Global();
    s->position = RwV3d{5, 6, 7};
    // Times count tenths of a second, so 5.0 is 0.5 s, or 30 service calls of 1/60 s. Both nodes
    // are due together, but one call plays just one of them.
    AliasSequenceInsert(s, a->id, 5.0f);  // half a second
    AliasSequenceInsert(s, b->id, 5.0f);
    int service = 0;
    while (s->head && s->head->alias == a->id && service < 100) {
        AliasSequencesService(1.0f);
        ++service;
    }
    EXPECT_EQ(service, 30) << "30 frames of 1/60 s make half a second in float sums";
    ASSERT_NE(s->head, nullptr);
    AliasSequencesService(1.0f);
    EXPECT_EQ(s->head, nullptr) << "the equal time plays on the next frame";
    int playing = 0;
    for (int i = 0; i < kMasterVoiceSlots; ++i) {
        if (AudioMasterAlias(i) == b && IsVoicePlaying(AudioMasterVoice(i))) {
            ++playing;
            // The voice takes the position stored in the sequence, not one from its owner.
            EXPECT_EQ(AudioMasterVoice(i)->position[2], 7.0f);
        }
    }
    EXPECT_EQ(playing, 1);

    // Without an owner a sequence is emptied without playing; an owner that
    // releases its voices empties its sequences at once.
    AliasSequenceInsert(s, a->id, 0.0f);
    s->owner = nullptr;
    AliasSequencesService(1.0f);
    EXPECT_EQ(s->head, nullptr);
    EXPECT_EQ(s->elapsed, 0.0f);
    // Due only after 5 s, so it is the release that empties the sequence, not its time running
    // out.
    AliasSequenceInsert(s, a->id, 50.0f);
    s->owner = Global();
    AudioReleaseGlobalVoices();
    EXPECT_EQ(s->head, nullptr);
    EXPECT_EQ(s->owner, nullptr);
}

}  // namespace
