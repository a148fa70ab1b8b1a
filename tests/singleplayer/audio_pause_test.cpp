/*
 * Begins and ends the campaign's pause on a running audio layer and checks what becomes of loose
 * voices and of stream slot 0. The fixture writes a locate table and one container to the disc
 * before the layer reads the table, so that an alias for stream 1 can be found and played. Each
 * test then calls AudioPauseBegin and looks at the states it leaves; two also call AudioPauseEnd
 * to see playback go on.
 */
#include "audio_fixture.h"

#include "singleplayer/pause/audio_pause.h"

#include "audio/audio_layer.h"
#include "audio/audio_stream.h"
#include "audio/play_sound_alias.h"
#include "audio/sound_layer.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_stream_sound_alias.h"
#include "platform/rwa/rwa_voice.h"

#include <vector>

namespace {

// A level with stream 1 in container 1, as the sound layer's stream tests have it.
class AudioPauseTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        std::vector<std::int32_t> table(270, 0);
        table[1] = 1;
        disc->Write("AUDIO/ENGLISH/ASLOCATE.AGD", WriteLocateTable(table));
        disc->Write("AUDIO/ENGLISH/PS2_1M1.RWS",
                    WriteStreamContainer({{"0001", 48000, 1, SoundTone(880.0, 48000, 48000).samples}}));
        AudioReadLocateTable();
    }
    void TearDown() override {
        // The settings are global and one test sets this flag; left set, the next test's pause
        // would not wait for its stream.
        AudioGlobalSoundSettings().streamBlocked[0] = 0;
        AudioTest::TearDown();
    }
    static AudioStream* PlayingStream() {
        auto* a = static_cast<GodStreamSoundAlias*>(GodAssetCreate(GodID{0x57, 1}, GodStreamSoundAlias::kType));
        a->streamNumber = 1;
        a->streamSlot = 0;
        a->volume = 100;
        EXPECT_TRUE(GodAssetRegister(a));
        PlaySoundAlias(Global(), a->id, nullptr, 0, nullptr, 0, 0);
        AudioStream* c = AudioStream::Get(0);
        // Starting may take many updates. The limit of 200 turns a stream that never starts into a
        // failed expectation instead of a hang.
        for (int i = 0; i < 200 && c->state != AudioStream::kStatePlaying; ++i) AudioUpdate(1, 1.0f);
        EXPECT_EQ(c->state, AudioStream::kStatePlaying);
        return c;
    }
    // A voice enters the master list whether it plays or not, which is how a test gets a listed
    // voice that is stopped.
    static RwaVirtualVoice* Voice(bool playing, float gain) {
        RwaVirtualVoice* v = RwaVirtualVoiceCreate();
        RwaVirtualVoiceSetGain(v, gain);
        if (playing) RwaVirtualVoicePlay(v);
        EXPECT_TRUE(AudioEnterVoice(v));
        return v;
    }
};

TEST_F(AudioPauseTest, PlayingVoicesPauseWithTheirVolumesAndAStoppedOneIsReleased) {
    RwaVirtualVoice* playing[4];
    for (int i = 0; i < 4; ++i) playing[i] = Voice(true, 0.2f * static_cast<float>(i + 1));
    RwaVirtualVoice* stopped = Voice(false, 1.0f);
    SinglePlayer::AudioPauseBegin();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(RwaVirtualVoiceIsPaused(playing[i])) << i;
        EXPECT_FALSE(RwaVirtualVoiceIsPlaying(playing[i])) << i;
        EXPECT_FLOAT_EQ(playing[i]->gain, 0.2f * static_cast<float>(i + 1)) << i;
    }
    bool listed = false;
    // The pause takes the stopped voice off the list but leaves the object itself, which the test
    // still destroys below.
    for (int s = 0; s < kMasterVoiceSlots; ++s) listed = listed || AudioMasterVoice(s) == stopped;
    EXPECT_FALSE(listed);
    SinglePlayer::AudioPauseEnd();
    for (RwaVirtualVoice* v : playing) EXPECT_TRUE(RwaVirtualVoiceIsPlaying(v));
    for (RwaVirtualVoice* v : playing) RwaVirtualVoiceDestroy(v);
    RwaVirtualVoiceDestroy(stopped);
}

// The pause's own stop states: 7, then 9, 10, 11 at rest; the resume
// restarts it through 12 and 6 to 7.
TEST_F(AudioPauseTest, APlayingStreamRestsAndPlaysOnAfterThePause) {
    AudioStream* c = PlayingStream();
    EXPECT_TRUE(SinglePlayer::AnyStreamActive());
    SinglePlayer::AudioPauseBegin();
    EXPECT_EQ(c->state, AudioStream::kStatePausedRest);
    EXPECT_EQ(c->status, eRwaStreamStopped);
    SinglePlayer::AudioPauseEnd();
    EXPECT_TRUE(SinglePlayer::NoStreamStopping());
    std::vector<int> seen{c->state};
    for (int i = 0; i < 50 && c->state != AudioStream::kStatePlaying; ++i) {
        AudioUpdate(1, 1.0f);
        if (seen.back() != c->state) seen.push_back(c->state);
    }
    EXPECT_EQ(seen.back(), AudioStream::kStatePlaying);
}

// They go on their own way (the wait services them) but are never stopped.
TEST_F(AudioPauseTest, RestingAndFinishingStreamsAreLeftAlone) {
    AudioStream* c = PlayingStream();
    for (int state : {1, 13, 14, 15, 16, 17, 18}) {
        c->state = state;
        SinglePlayer::AudioPauseBegin();
        // The wait may move a stream on from the state set above, so the check is for a range and
        // not for equality.
        EXPECT_TRUE(c->state < AudioStream::kStatePauseStop || c->state > AudioStream::kStatePausedRest)
            << state << " became " << c->state;
    }
}

TEST_F(AudioPauseTest, ALevelThatExemptsItsStreamsIsNotWaitedFor) {
    AudioStream* c = PlayingStream();
    // With the flag set the pause asks the stream to stop but returns before it rests, hence the
    // first stop state below.
    AudioGlobalSoundSettings().streamBlocked[0] = 1;
    SinglePlayer::AudioPauseBegin();
    EXPECT_EQ(c->state, AudioStream::kStatePauseStop);
}

// A driver that never answers does not hold the pause for ever.
TEST_F(AudioPauseTest, TheWaitIsBounded) {
    AudioStream* c = PlayingStream();
    // The stall outlasts the wait, so AudioPauseBegin has to give up by itself, with the stream
    // short of rest and a line in the log.
    RwaStreamStall(c->stream, 1000000);
    SinglePlayer::AudioPauseBegin();
    EXPECT_NE(c->state, AudioStream::kStatePausedRest);
    EXPECT_TRUE(log.Contains("after 10 s"));
}

}  // namespace
