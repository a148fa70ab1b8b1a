/*
 * Drives sound streams through the three stream channels, from the playing of an alias until the
 * channel is idle again, and checks the states passed on the way. The fixture puts a locate table
 * and one container of two short tones on the temporary disc, then has the layer read the table. A
 * test registers a stream alias, plays it by its id and steps AudioUpdate until the channel
 * reaches a wanted state. The channel's state, its gains, the engine's routing and the log text
 * then show what happened.
 */
#include "audio_fixture.h"

#include "audio/audio_fade_states.h"
#include "audio/audio_layer.h"
#include "audio/audio_stream.h"
#include "audio/play_sound_alias.h"
#include "audio/sound_layer.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "god/god_stream_sound_alias.h"
#include "platform/rwa/rwa_library.h"
#include "platform/rwa/rwa_mixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Container 1 (PS2_1m1.rws) holds streams 0001 (mono) and 0002 (stereo);
// streams 1, 2, 24 and 79 are located in it.
class AudioStreamTest : public AudioTest {
protected:
    void SetUp() override {
        // The base goes first: `disc` is an empty pointer until it has run, and the writes below
        // go through it.
        AudioTest::SetUp();
        // Indexed by stream number, each entry names a container, 0 meaning none. With 270 entries
        // the last stream is 269, which makes 270 the first number out of range.
        std::vector<std::int32_t> table(270, 0);
        for (int n : {1, 2, 24, 79}) table[static_cast<std::size_t>(n)] = 1;
        // No container 19 is written here, so stream 3 has an entry but nothing to play from.
        table[3] = 19;
        disc->Write("AUDIO/ENGLISH/ASLOCATE.AGD", WriteLocateTable(table));
        SoundWave mono = SoundTone(880.0, 48000, 4800);
        std::vector<std::int16_t> stereo;
        // Left and right samples alternate in the file. The right is the left negated, so the two
        // sides differ wherever the tone is not zero.
        for (std::int16_t s : mono.samples) {
            stereo.push_back(s);
            stereo.push_back(static_cast<std::int16_t>(-s));
        }
        disc->Write("AUDIO/ENGLISH/PS2_1M1.RWS",
                    WriteStreamContainer({{"0001", 48000, 1, mono.samples}, {"0002", 48000, 2, stereo}}));
        AudioReadLocateTable();
        AudioGlobalSoundSettings().diagnostics[2] = 1;  // the stream trace
    }
    // Registers the alias under {0x57, n}, the id that Play looks it up by, so a test gives each
    // of its aliases a different n.
    static GodStreamSoundAlias* Stream(std::uint32_t n, int number, int channel = 0, int volume = 100) {
        auto* a = static_cast<GodStreamSoundAlias*>(GodAssetCreate(GodID{0x57, n}, GodStreamSoundAlias::kType));
        a->streamNumber = number;
        a->streamSlot = static_cast<std::uint32_t>(channel);
        a->volume = static_cast<std::uint32_t>(volume);
        EXPECT_TRUE(GodAssetRegister(a));
        return a;
    }
    static SoundPlayResult Play(GodStreamSoundAlias* a) {
        return PlaySoundAlias(Global(), a->id, nullptr, 0, nullptr, 0, 0);
    }
    // Frames until the channel reaches the state (or 200 frames); the states seen.
    static std::vector<int> RunUntil(AudioStream* c, int state) {
        // The list opens with the state at the call and grows only when a frame ends in another
        // one, so a state entered and left within one frame does not show. A channel that never
        // arrives ends the loop after 200 frames without a failure; the caller has to check.
        std::vector<int> seen{c->state};
        for (int i = 0; i < 200 && c->state != state; ++i) {
            AudioUpdate(1, 1.0f);
            if (seen.back() != c->state) seen.push_back(c->state);
        }
        return seen;
    }
};

// Play has already put the channel in state 2 when RunUntil first looks, and RequestStop has put
// it in 16, which is why the expected lists open with those numbers.
TEST_F(AudioStreamTest, StartPlayStopOnTheEngineStatuses) {
    AudioStream* c = AudioStream::Get(0);
    EXPECT_TRUE(Play(Stream(1, 1)).IsStream());
    EXPECT_STREQ(c->path, "AUDIO\\ENGLISH\\PS2_1m1.rws");
    EXPECT_EQ(RunUntil(c, AudioStream::kStatePlaying), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_STREQ(c->streamName, "0001");
    EXPECT_EQ(c->sourceKinds[0], 1);
    AudioUpdate(1, 1.0f);  // the gains go out while it plays
    // Kind 1: the mono source on both sides at the sub-stream's gain.
    EXPECT_FLOAT_EQ(c->stream->route[0][0], 1.0f);
    EXPECT_FLOAT_EQ(c->stream->route[0][1], 1.0f);
    // Room for a left and a right sample each. A peak above 5000 of a possible 32767 rules out a
    // silent mix.
    std::int16_t frame[2 * kRwaFrameSamples];
    RwaMixFrame(frame, nullptr);
    EXPECT_GT(*std::max_element(frame, frame + 2 * kRwaFrameSamples), 5000) << "the stream sounds";
    c->RequestStop();
    EXPECT_EQ(RunUntil(c, AudioStream::kStateIdle), (std::vector<int>{16, 17, 18, 1}));
    EXPECT_TRUE(log.Contains("Audio stream 0 (#1)Actually Playing"));
    EXPECT_TRUE(log.Contains("Audio stream 0 (#1)SHUT DOWN SUCCESSFULLY"));
}

// Both numbers are located in container 1, so the play is accepted, and it is the channel that
// ends them afterwards. The list of seen states shows that playing was not reached on the way.
TEST_F(AudioStreamTest, StopAndBlockedStreamsEndIdleUnplayed) {
    for (int number : {79, 24}) {
        AudioStream* c = AudioStream::Get(1);
        EXPECT_TRUE(Play(Stream(static_cast<std::uint32_t>(number), number, 1)).IsStream());
        std::vector<int> seen = RunUntil(c, AudioStream::kStateIdle);
        EXPECT_EQ(c->state, AudioStream::kStateIdle) << number;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), AudioStream::kStatePlaying), 0) << number;
        EXPECT_NE(c->status, eRwaStreamPlaying);
    }
    EXPECT_TRUE(log.Contains("(#79)Is a STOP stream"));
    EXPECT_TRUE(log.Contains("(#24)Blacklisted"));
}

// Each request fails for one reason alone. The last names a good stream, but the channels run from
// 0 to 2.
TEST_F(AudioStreamTest, RefusedRequestsTouchNoChannel) {
    EXPECT_TRUE(Play(Stream(1, 3)).IsNone()) << "container 19";
    EXPECT_TRUE(Play(Stream(2, 270)).IsNone()) << "stream 270";
    EXPECT_TRUE(Play(Stream(3, -1)).IsNone());
    EXPECT_TRUE(Play(Stream(4, 0)).IsNone()) << "container 0: no stream";
    EXPECT_TRUE(Play(Stream(5, 1, 3)).IsNone()) << "channel 3";
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(AudioStream::Get(ch)->state, AudioStream::kStateIdle);
}

TEST_F(AudioStreamTest, PrimedStreamPlaysWhenStarted) {
    AudioStream* c = AudioStream::Get(2);
    GodStreamSoundAlias* a = Stream(1, 2, 2);
    // Set before Play because it decides the path: 13, 14, 15 in place of 2 to 7.
    c->prime = 1;
    Play(a);
    EXPECT_EQ(RunUntil(c, AudioStream::kStatePrimed), (std::vector<int>{13, 14, 15}));
    EXPECT_TRUE(log.Contains("Audio stream 2 (#2)Is PRIMED AND READY"));
    for (int i = 0; i < 5; ++i) AudioUpdate(1, 1.0f);
    EXPECT_EQ(c->state, AudioStream::kStatePrimed) << "it waits";
    EXPECT_TRUE(Play(a).IsStream()) << "playing it again plays the primed stream";
    // From 12 the channel joins the ordinary path at 6, so states 2 to 5 are not passed again.
    EXPECT_EQ(RunUntil(c, AudioStream::kStatePlaying), (std::vector<int>{12, 6, 7}));
    // Kind 2: left to left and right to right.
    EXPECT_EQ(c->sourceKinds[0], 2);
    AudioUpdate(1, 1.0f);
    EXPECT_FLOAT_EQ(c->stream->route[0][0], 1.0f);
    EXPECT_FLOAT_EQ(c->stream->route[1][1], 1.0f);
    EXPECT_FLOAT_EQ(c->stream->route[1][0], 0.0f);
}

TEST_F(AudioStreamTest, DucksOnceAndMasterStreamsOnlyByFades) {
    AudioStream* c = AudioStream::Get(0);
    GodStreamSoundAlias* a = Stream(1, 1);
    a->duckPercent = 50;
    Play(a);
    RunUntil(c, AudioStream::kStatePlaying);
    // A negative amount stands for the alias's own duckPercent: 50 takes the target from 1.0 to
    // 0.5.
    EXPECT_TRUE(c->Duck(-1.0f));
    EXPECT_FALSE(c->Duck(0.9f)) << "a second duck keeps the first";
    EXPECT_FLOAT_EQ(c->gains.target[0], 0.5f);
    c->Unduck(-1.0f);
    EXPECT_FLOAT_EQ(c->gains.target[0], 1.0f);
    AudioUpdate(1, 1.0f);  // unduck frames 0: at once
    EXPECT_FLOAT_EQ(c->gains.current[0], 1.0f);

    // The first stream is run down to idle so that the master stream can start on the same
    // channel.
    c->RequestStop();
    RunUntil(c, AudioStream::kStateIdle);
    GodStreamSoundAlias* master = Stream(2, 2);
    master->duck = 1;
    Play(master);
    EXPECT_EQ(DuckActive, 1) << "a master stream ducks the others";
    RunUntil(c, AudioStream::kStatePlaying);
    EXPECT_FALSE(c->Duck(-1.0f)) << "alias ducking leaves a master stream";
    // The pause passes 0.25 itself instead of a negative amount, so even a master stream is
    // lowered, to 1 - 0.25 = 0.75.
    AudioGlobalSoundSettings().pauseStreamDuck = 0.25f;
    AudioPauseBegin();
    AudioUpdate(1, 1.0f);
    EXPECT_EQ(c->ducked, 1) << "the fades pass an amount";
    EXPECT_FLOAT_EQ(c->gains.target[0], 0.75f);
}

TEST_F(AudioStreamTest, FadeOutStopAndSubstreamFades) {
    AudioStream* c = AudioStream::Get(0);
    Play(Stream(1, 1, 0, 80));
    RunUntil(c, AudioStream::kStatePlaying);
    struct Case {
        float target;
        int volume;
        float gain;
    };
    // The wanted gain is scaled by the request's volume and held to 0..1: 0.5 x 80 / 100 = 0.4,
    // 1.5 at volume 100 is cut to 1.0, and -5 becomes 0. The saved gain has to follow the target.
    for (const Case& k : {Case{0.5f, 80, 0.4f}, Case{1.5f, 100, 1.0f}, Case{-5.0f, 80, 0.0f}}) {
        c->request->volume = static_cast<std::uint32_t>(k.volume);
        c->FadeSubstream(1, k.target, 10);
        EXPECT_FLOAT_EQ(c->gains.target[1], k.gain);
        EXPECT_FLOAT_EQ(c->gains.saved[1], k.gain);
    }
    // The volume is still 80 from the last case, so 0.5 lands on 0.4 here too.
    c->FadeSubstream(0, 0.5f, 0);
    AudioUpdate(1, 1.0f);
    EXPECT_FLOAT_EQ(c->gains.current[0], 0.4f) << "a fade of 0 frames jumps at once";

    // A fade-out set up by hand. RequestStop is not called: stopRequest, with the gains heading
    // for zero, has to take the channel through kStateStop to idle.
    for (int i = 0; i < kStreamGains; ++i) {
        c->gains.target[i] = 0.0f;
        c->gains.step[i] = 0.25f;
    }
    c->gains.stopRequest = true;
    std::vector<int> seen = RunUntil(c, AudioStream::kStateIdle);
    EXPECT_EQ(c->state, AudioStream::kStateIdle);
    EXPECT_NE(std::find(seen.begin(), seen.end(), AudioStream::kStateStop), seen.end());
}

TEST_F(AudioStreamTest, AStuckChannelIsForcedIdle) {
    AudioStream* c = AudioStream::Get(0);
    Play(Stream(1, 1));
    RunUntil(c, AudioStream::kStatePlaying);
    // A stream the engine no longer answers for.
    c->stream->status = c->stream->readerStatus = c->stream->mediaStatus = eRwaStreamStarved;
    // With all three statuses stuck, the channel hangs in 17, the second step of the usual 16, 17,
    // 18, 1, until the wait gives up.
    c->StopAndWait();
    EXPECT_TRUE(c->IsIdle());
    EXPECT_TRUE(log.Contains("channel 0 stuck in state 17, forced idle"));
}

// The stop waits ten seconds for a driver that is slow to answer: one that
// answers after 9.5 s of the wait (a step of the wait is 32 ms, a service of
// the driver each) stops the stream itself, and one that would answer only
// after 10.5 s finds the channel forced idle.
TEST_F(AudioStreamTest, TheStopWaitsTenSecondsForASlowDriver) {
    struct Case {
        std::uint32_t alias;
        int answersAfterMs;
        bool forced;
    };
    // In whole services of 32 ms, 9500 ms is 296 and 10500 ms is 328, on either side of the 312
    // that fit into ten seconds. The unforced case goes first because both share one log, where
    // the forced one's message would still be found.
    for (const Case& k : {Case{11, 9500, false}, Case{12, 10500, true}}) {
        SCOPED_TRACE(k.answersAfterMs);
        AudioStream* c = AudioStream::Get(0);
        Play(Stream(k.alias, 1));
        RunUntil(c, AudioStream::kStatePlaying);
        ASSERT_EQ(c->state, AudioStream::kStatePlaying);
        // Kept apart from the channel so that the engine's status can be read after the stop.
        RwaStream* engine = c->stream;
        ASSERT_EQ(engine->status, eRwaStreamPlaying);
        RwaStreamStall(engine, k.answersAfterMs / 32);
        c->StopAndWait();
        EXPECT_TRUE(c->IsIdle());
        const bool forced = log.Contains("channel 0 stuck in state");
        EXPECT_EQ(forced, k.forced) << log.Text();
        if (!k.forced) {
            EXPECT_EQ(engine->status, eRwaStreamNoMedia) << "the driver stopped and let the stream go";
        }
        RwaStreamStall(engine, 0);
    }
}

}  // namespace
