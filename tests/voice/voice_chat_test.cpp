// Voice chat on one console: silence suppression, chunking, talker
// selection and mixing, the jitter delay, the update's gate and start.

#include "voice/voice_chat.h"

#include "core/heap_layer.h"
#include "headset_test_fixture.h"
#include "speechsignal/speech_signal.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_stream_relay.h"
#include "tnet/net_test_game.h"
#include "tnet/net_warn.h"

#include <memory>
#include <vector>

namespace {

// One voice chat on a test game, with a headset in memory and a clock moved by hand. The chat is
// declared last, so it is destroyed before the relay and game it points to. Tests that run several
// cases stop and reset it themselves and call begin() again for each case.
class VoiceChatTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetWarnSetEnabled(false);
        game.reset();
        // Players 0 to 5 in the session, this console player 0.
        for (int p = 5; p >= 0; --p) game.session()->setLocalIndex(p);
        if (NowMs() < 1000) AdvanceMs(1000 - NowMs());
        game.step();
        LgAudSetSink(HeadsetSink::Memory());
    }
    void TearDown() override {
        // A test may have reset the chat already, or never have begun one.
        if (chat) chat->stop();
        chat.reset();
        NetWarnSetEnabled(true);
    }
    void begin(std::vector<std::int16_t> microphone = {}) {
        // The source has to be in place before start(), which opens the headset.
        LgAudSetSource(HeadsetSource::Memory(std::move(microphone)));
        chat = std::make_unique<cVoiceChat>(&game, &relay);
        // A failed assertion here leaves only this helper, not the calling test.
        ASSERT_TRUE(chat->start());
    }
    // The clock and the network game's time move on by ms.
    std::int32_t advance(std::int32_t ms) {
        // The clock moves first and the game steps after it, so the time returned already includes
        // ms.
        HeadsetStandIn::AdvanceMs(ms);
        game.step();
        return game.now();
    }
    // Hands voice straight to the chat, past the relay and scheduler. The bytes are all zero
    // because these tests look at amounts and flags, not at sound.
    void give(int talker, std::uint32_t bytes) {
        std::vector<std::uint8_t> data(bytes, 0);
        chat->receiveStream(talker, data.data(), static_cast<std::int32_t>(bytes));
    }

    HeadsetStandIn standIn;
    TestNetGame game;
    cNetStreamRelay relay{&game};
    std::unique_ptr<cVoiceChat> chat;
};

}  // namespace

TEST_F(VoiceChatTest, OnlyVoiceActiveFramesAreSent) {
    struct Case {
        const char* what;
        bool speech;
    } cases[] = {{"a silent microphone", false}, {"speech", true}};
    for (const Case& c : cases) {
        // Two seconds at 8000 samples a second, as long as the speech of the other case.
        std::vector<std::int16_t> microphone(16000, 0);
        if (c.speech) microphone = SpeechSignalReference(3, 2.0).samples;
        begin(microphone);
        // Bit p of the talk mask stands for player p, so 0x0002 is player 1.
        chat->setSendState(0x0002);
        // 100 steps of 20 ms bring in at most about 100 frames; the bound of 90 allows for the
        // start of capture.
        for (int ms = 0; ms < 2000; ms += 20) chat->pump(advance(20));
        EXPECT_GT(chat->counts().framesEncoded, 90u) << c.what << ": frames are encoded";
        if (c.speech) {
            EXPECT_GT(chat->counts().framesKept, 40u) << c.what;
            EXPECT_GT(chat->scheduler().counts().queued, 3u) << c.what;
        } else {
            // Encoding goes on during silence, but nothing the detector rejects reaches the ring,
            // so no packet is built.
            EXPECT_EQ(chat->counts().framesKept, 0u) << c.what;
            EXPECT_EQ(chat->scheduler().counts().queued, 0u) << c.what << ": no packets at all";
        }
        chat->stop();
        chat.reset();
    }
}

TEST_F(VoiceChatTest, FullChunksGoAtOnceAndATailOnceTheDispatchTimeIsOld) {
    begin();
    chat->setSendState(0x0002);
    const std::int32_t t = advance(10);
    std::uint8_t bytes[88] = {};
    // 88 bytes are one chunk of 80 and one frame of 8 left over.
    chat->pushEncoded(bytes, 88);
    chat->dispatch(t);
    EXPECT_EQ(chat->scheduler().counts().queued, 1u) << "80 bytes at once";
    EXPECT_EQ(chat->encodedPending(), 8u);
    // 80 bytes are ten frames, or 200 ms of voice, and the dispatch time moves on by as much. At t
    // + 400 it is exactly 200 ms old, which is not enough; one millisecond later the tail goes.
    chat->dispatch(t + 400);
    EXPECT_EQ(chat->encodedPending(), 8u) << "the chunk moved the dispatch time to t + 200";
    chat->dispatch(t + 401);
    EXPECT_EQ(chat->encodedPending(), 0u);
    EXPECT_EQ(chat->scheduler().counts().queued, 2u);
    // Voice that is already encoded must still leave the ring when nobody is addressed, or it
    // would go out late once the mask is set again.
    chat->setSendState(0);
    chat->pushEncoded(bytes, 80);
    chat->dispatch(t + 402);
    EXPECT_EQ(chat->encodedPending(), 0u) << "with an empty talk mask the chunk leaves the ring unsent";
    EXPECT_EQ(chat->counts().chunksUnsent, 1u);
}

TEST_F(VoiceChatTest, ATalkerBecomesActiveByWhatItHoldsAndHowLongItWasQuiet) {
    struct Case {
        // A frame is 8 bytes. 96 bytes suffice after 450 ms of quiet but not after 100 ms, 240
        // suffice at once, and 4 bytes are less than one frame however long the wait.
        std::uint32_t bytes;
        std::int32_t idle;
        bool active;
    } cases[] = {{96, 450, true}, {240, 0, true}, {96, 100, false}, {4, 450, false}};
    for (const Case& c : cases) {
        begin();
        chat->setSendState(0x0004);
        const std::int32_t t = advance(10);
        // The quiet time of the case runs from this arrival at t.
        give(2, c.bytes);
        chat->schedulePlayback(t + c.idle);
        EXPECT_EQ((chat->talkerFlags(2) & cVoiceChat::kTalkerActive) != 0, c.active)
            << c.bytes << " bytes, " << c.idle << " ms quiet";
        chat->schedulePlayback(t + c.idle + 100);
        EXPECT_EQ(chat->counts().framesMixed > 0, c.active) << c.bytes << " bytes: played";
        chat->stop();
        chat.reset();
    }
}

TEST_F(VoiceChatTest, FourTalkersAreHeardAndAFifthSkipsInStep) {
    begin();
    // Bits 1 to 5, the five players other than this console's.
    chat->setSendState(0x003E);
    const std::int32_t t = advance(10);
    for (int talker = 1; talker <= 5; ++talker) give(talker, 240);
    chat->schedulePlayback(t);
    chat->schedulePlayback(t + 100);
    EXPECT_EQ(chat->counts().framesMixed, 6u) << "100 ms / 20 + 1 frames";
    for (int talker = 1; talker <= 4; ++talker) {
        EXPECT_EQ(chat->talkerFlags(talker), cVoiceChat::kTalkerActive | cVoiceChat::kTalkerSelected) << talker;
        // Six frames of 8 bytes have left each ring, 48 of the 240 bytes.
        EXPECT_EQ(chat->bufferedBytes(talker), 240u - 48u) << talker;
    }
    EXPECT_EQ(chat->talkerFlags(5), cVoiceChat::kTalkerActive) << "the highest index is not heard";
    // The unheard talker gives up the same 48 bytes, so that it is not behind the others when a
    // place becomes free. Only its bytes count as skipped.
    EXPECT_EQ(chat->bufferedBytes(5), 240u - 48u) << "it skips in step";
    EXPECT_EQ(chat->counts().bytesSkipped, 48u);
    // Four voices are mixed into one stream: six frames of 160 samples at 2 bytes, not four times
    // that.
    EXPECT_EQ(chat->playbackWaiting(), 6u * 320u);
}

TEST_F(VoiceChatTest, VoiceFromOutsideTheTalkMaskIsIgnored) {
    begin();
    // Bits 1 and 2: player 2 is let in, player 3 is not. The mask governs what is accepted as well
    // as what is sent.
    chat->setSendState(0x0006);
    give(3, 80);
    give(2, 80);
    EXPECT_EQ(chat->bufferedBytes(3), 0u);
    EXPECT_EQ(chat->bufferedBytes(2), 80u);
    EXPECT_EQ(chat->counts().bytesIgnored, 80u);
}

TEST_F(VoiceChatTest, PlaybackWaitsOutTheJitterDelayUnlessMuchIsWaiting) {
    struct Case {
        std::uint32_t bytes;
        std::int32_t quiet;  // before mixing starts
        // Milliseconds from the first play() to the start of playback; 0 means that the amount
        // waiting starts it at once.
        std::int32_t startsAfter;
    } cases[] = {{96, 450, 610}, {240, 600, 0}};
    for (const Case& c : cases) {
        begin();
        chat->setSendState(0x0004);
        std::int32_t t = advance(10);
        give(2, c.bytes);
        chat->schedulePlayback(t);
        t = advance(c.quiet);
        chat->schedulePlayback(t);
        ASSERT_GT(chat->playbackWaiting(), 0u) << c.bytes;
        chat->play(t);
        if (c.startsAfter == 0) {
            EXPECT_TRUE(chat->playbackStarted()) << c.bytes << ": " << chat->playbackWaiting() << " bytes waiting";
        } else {
            EXPECT_FALSE(chat->playbackStarted()) << c.bytes;
            t = advance(600);
            chat->play(t);
            // The delay must be exceeded, not just reached, so the next step of 10 ms is the first
            // that starts playback.
            EXPECT_FALSE(chat->playbackStarted()) << c.bytes << ": 600 ms is not more than 600 ms";
            t = advance(c.startsAfter - 600);
            chat->play(t);
            EXPECT_TRUE(chat->playbackStarted()) << c.bytes;
        }
        EXPECT_GT(chat->counts().bytesPlayed, 0u) << c.bytes;
        chat->stop();
        chat.reset();
    }
}

TEST_F(VoiceChatTest, AFastTalkerNeverLapsThePlaybackRing) {
    begin();
    chat->setSendState(0x0004);
    std::int32_t t = advance(10);
    // Sets the time from which the next calls count their 100 ms.
    chat->schedulePlayback(t);
    // A peer whose clock runs fast: 80 bytes every 100 ms, nothing played.
    std::uint32_t most = 0;
    for (int i = 0; i < 200; ++i) {
        // 80 bytes are 200 ms of voice, twice the time that passes in a round, so the talker's
        // surplus keeps growing.
        give(2, 80);
        t = advance(100);
        chat->schedulePlayback(t);
        // The peak over all rounds is kept, since a ring that had been lapped could show a small
        // amount at the end.
        most = chat->playbackWaiting() > most ? chat->playbackWaiting() : most;
    }
    EXPECT_EQ(most, cVoiceChat::kPlaybackBytes - 320u) << "it stops one frame short of the read position";
    EXPECT_GT(chat->bufferedBytes(2), 0u) << "the talker waits in its own ring";
}

TEST_F(VoiceChatTest, TheUpdateRunsOnlyWhileHostingOrJoined) {
    struct Case {
        const char* what;
        int state;
        bool host;
        bool runs;
    } cases[] = {
        {"hosting", eNetStateHosting, true, true},
        {"joined state but the join not done", eNetStateJoined, false, false},
        {"idle", eNetStateIdle, true, false},
        {"closed", eNetStateClosed, true, false},
    };
    for (const Case& c : cases) {
        begin();
        sNetGameSettings settings{};
        // Hosting or joining prepares the game, and enterState() then forces the state of the
        // case. That is how the joined state is reached without a completed join.
        if (c.host) game.host(settings);
        else game.join(settings, ServerRecord{});
        game.enterState(c.state);
        chat->update();
        // A peer mask other than 0 is the sign that the update got past its gate.
        EXPECT_EQ(chat->peerMask() != 0, c.runs) << c.what;
        chat->stop();
        chat.reset();
        game.enterState(eNetStateIdle);
    }
}

TEST_F(VoiceChatTest, StartIsAllOrNothing) {
    std::vector<void*> held;
    // Takes every block it can get, from 64 MB down by halves to 16 bytes, moving to the next size
    // only when the current one fails. After that no request of 16 bytes or more can succeed.
    for (std::size_t size = std::size_t{1} << 26; size >= 16; size /= 2) {
        while (void* p = MemAlloc(size)) held.push_back(p);
    }
    LgAudSetSource(HeadsetSource::Memory({}));
    cVoiceChat voice(&game, &relay);
    EXPECT_FALSE(voice.start());
    EXPECT_FALSE(voice.running());
    // A failed start must not leave the relay pointing at the scheduler of a chat that does not
    // run.
    EXPECT_EQ(relay.receiver(), nullptr);
    EXPECT_EQ(voice.headset().state() & cVoiceHeadset::kDeviceOpen, 0) << "the headset was stopped again";
    for (void* p : held) MemFree(p);
    EXPECT_TRUE(voice.start()) << "with memory back it starts";
    EXPECT_EQ(relay.receiver(), &voice.scheduler());
    // This chat is a local object, which TearDown does not stop.
    voice.stop();
}
