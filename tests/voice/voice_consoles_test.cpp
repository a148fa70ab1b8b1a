// Voice chat between six consoles on loopback: UDP network games on the
// virtual clock, each console with a headset of its own in memory.

#include "voice/voice_chat.h"

#include "headset_test_fixture.h"
#include "speechsignal/speech_quality.h"
#include "speechsignal/speech_signal.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_stream_relay.h"
#include "tnet/net_warn.h"
#include "udp_console.h"

#include <memory>
#include <vector>

namespace {

constexpr int kConsoles = 6;

// Six consoles joined in one session, console 0 hosting, each with its own relay and chat. Members
// are destroyed in reverse order: first the chats, then the relays they point to, then the games
// underneath.
class VoiceConsoles : public ::testing::Test {
protected:
    void SetUp() override {
        NetWarnSetEnabled(false);
        for (int k = 0; k < kConsoles; ++k) net.add(k == 0 ? "Host" : "Player" + std::to_string(k));
        net.host(*net.all[0]);
        for (int k = 1; k < kConsoles; ++k) {
            net.join(*net.all[k], *net.all[0]);
            // Each join is finished before the next begins. This gives console k the player index
            // k, which the talk masks and the headset numbers in these tests rely on.
            ASSERT_TRUE(net.runUntil([&] { return net.all[k]->stage() == cNetGameSessionManagement::eJoined; }, 5000))
                << "console " << k << " stage " << net.all[k]->stage() << " state " << net.all[k]->game.state() << " error " << net.all[k]->game.error() << " host players " << net.all[0]->players();
        }
        // Six bits, one for each player, seen from the host.
        ASSERT_TRUE(net.runUntil([&] { return net.all[0]->players() == 0x3F; }, 3000));
        for (int k = 0; k < kConsoles; ++k) {
            ASSERT_EQ(net.all[k]->session().getLocalPlayerIndex(), k);
            relays.push_back(std::make_unique<cNetStreamRelay>(&net.all[k]->game));
            // The relay is registered with the game before a chat is built on it; it is the way by
            // which arriving streams reach that chat.
            net.all[k]->game.setStreamReceiver(relays.back().get());
            chats.push_back(std::make_unique<cVoiceChat>(&net.all[k]->game, relays.back().get()));
        }
    }
    void TearDown() override {
        // Counts the chats that exist: TearDown also runs when an assertion in SetUp has failed
        // and fewer were made.
        for (int k = 0; k < static_cast<int>(chats.size()); ++k) {
            // The headset calls act on the selected headset, so each console's own must be
            // selected before its chat is stopped.
            LgAudSelectHeadset(k);
            chats[static_cast<std::size_t>(k)]->stop();
        }
        // The selection outlives the test, so headset 0 is put back for those that follow.
        LgAudSelectHeadset(0);
        NetWarnSetEnabled(true);
    }
    // Console k's microphone hears `speech` (silence when empty).
    void start(int k, const std::vector<std::int16_t>& speech) {
        // Selected first, because source, sink and start() below all apply to the current headset.
        LgAudSelectHeadset(k);
        LgAudSetSource(HeadsetSource::Memory(speech.empty() ? std::vector<std::int16_t>(8000, 0) : speech));
        LgAudSetSink(HeadsetSink::Memory());
        ASSERT_TRUE(chat(k).start());
    }
    void run(std::int32_t ms, const std::function<void()>& each = {}) {
        for (std::int32_t t = 0; t < ms; t += 10) {
            // Packets move first, then every console updates with its own headset selected. The
            // callback comes last and so sees all six consoles at the same time step.
            net.step(10);
            for (int k = 0; k < kConsoles; ++k) {
                LgAudSelectHeadset(k);
                chat(k).update();
            }
            if (each) each();
        }
    }
    std::vector<std::int16_t> heard(int k) {
        LgAudSelectHeadset(k);
        // Closed before reading, so this belongs at the end of a test, once for a console.
        LgAudCloseSink();
        return LgAudSink().samples();
    }
    cVoiceChat& chat(int k) { return *chats[static_cast<std::size_t>(k)]; }

    HeadsetStandIn standIn;
    Consoles net;
    std::vector<std::unique_ptr<cNetStreamRelay>> relays;
    std::vector<std::unique_ptr<cVoiceChat>> chats;
};

}  // namespace

TEST_F(VoiceConsoles, ATalkerIsHeardWithItsPitchAndLevelAfterTheJitterDelay) {
    const SpeechSignal speech = SpeechSignalReference(1, 4.0);
    for (int k = 0; k < kConsoles; ++k) start(k, k == 1 ? speech.samples : std::vector<std::int16_t>{});
    // Console 0 admits players 1 to 5, and console 1 sends to player 0 only. Both are needed:
    // without its bit in the listener's mask a talker is ignored, and with an empty mask of its
    // own it sends nothing.
    chat(0).setSendState(0x003E);
    chat(1).setSendState(0x0001);
    run(8000);
    const std::vector<std::int16_t> out = heard(0);
    // 8 samples a millisecond for 7900 of the 8000 ms run: the output goes on through silence, not
    // only while someone talks.
    ASSERT_GE(out.size(), 8u * 7900u);
    const int delay = SpeechQualityDelay(speech.samples, out, 3 * 8000);
    const SpeechQuality q = SpeechQualityMeasure(speech, out, delay);
    // 600 ms at 8 samples a millisecond, 4800 samples.
    EXPECT_GT(delay, 600 * 8) << "heard over 600 ms after it was spoken";
    EXPECT_GT(q.voicedFrames, 80);
    EXPECT_GE(q.f0Within5, 0.98) << "delay " << delay;
    EXPECT_LE(q.f0MedianError, 0.005);
    EXPECT_LE(q.levelMedianDb, 2.0);
    EXPECT_EQ(chat(1).counts().chunksUnsent, 0u);
    EXPECT_EQ(chat(0).scheduler().counts().badTalker + chat(0).scheduler().counts().malformed, 0u);
}

TEST_F(VoiceConsoles, FourOfFiveTalkersAreMixedAndTheFifthSkipped) {
    for (int k = 0; k < kConsoles; ++k)
        start(k, k == 0 ? std::vector<std::int16_t>{} : SpeechSignalReference(static_cast<std::uint32_t>(k), 4.0).samples);
    chat(0).setSendState(0x003E);
    for (int k = 1; k < kConsoles; ++k) chat(k).setSendState(0x0001);
    bool fourHeardFifthNot = false;
    run(6000, [&] {
        bool four = true;
        // 3 is active and selected together.
        for (int t = 1; t <= 4; ++t) four = four && chat(0).talkerFlags(t) == 3;
        // The talkers pause at different times, so the state need not last; it is enough that one
        // step shows it.
        if (four && chat(0).talkerFlags(5) == cVoiceChat::kTalkerActive) fourHeardFifthNot = true;
    });
    EXPECT_TRUE(fourHeardFifthNot) << "talkers 1 to 4 selected while 5 was active and skipped";
    // 400 bytes are 50 frames, a full second of the fifth voice passed over.
    EXPECT_GT(chat(0).counts().bytesSkipped, 400u);
    EXPECT_GT(chat(0).counts().framesMixed, 100u);
}

TEST_F(VoiceConsoles, ATalkerOutsideTheTalkMaskReachesNoRing) {
    for (int k = 0; k < kConsoles; ++k)
        start(k, k >= 1 && k <= 3 ? SpeechSignalReference(static_cast<std::uint32_t>(k), 4.0).samples
                                  : std::vector<std::int16_t>{});
    // Bits 1 and 2 only. Console 3 still addresses this one, so its packets do arrive.
    chat(0).setSendState(0x0006);
    for (int k = 1; k <= 3; ++k) chat(k).setSendState(0x0001);
    std::uint32_t most3 = 0;
    // Taken at every step, because a ring that had filled and emptied again would look untouched
    // at the end.
    run(5000, [&] { most3 = chat(0).bufferedBytes(3) > most3 ? chat(0).bufferedBytes(3) : most3; });
    EXPECT_EQ(most3, 0u);
    EXPECT_GT(chat(0).counts().bytesIgnored, 0u) << "its packets arrived and were ignored";
    EXPECT_GT(chat(0).counts().framesMixed, 100u) << "1 and 2 are heard";
}
