// The session: avatars by player index, its log lines, the listener's
// steps, the pump's re-entry guard, voice targets, hosting and joining.

#include "session_fixture.h"

#include "core/host_log.h"
#include "input/controller_input.h"
#include "tnet/net_game_session_management.h"
#include "tnet/player_mask.h"
#include "voice/voice_chat.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Session = SessionTest;

// What HostLog wrote while the object lived.
class CapturedLog {
public:
    // The process id in the path keeps two test processes that run at once from writing to one
    // file; two objects alive in the same process would still share it.
    CapturedLog() : m_path("/tmp/session_log_" + std::to_string(::getpid()) + ".txt") { HostLogOpen(m_path.c_str()); }
    ~CapturedLog() {
        HostLogOpen(nullptr);
        std::remove(m_path.c_str());
    }
    std::string text() const {
        // The file is opened anew on each call, so a later text() also holds the lines written
        // since the last one. A file that can't be opened gives an empty string.
        std::ifstream in(m_path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string m_path;
};

}  // namespace

TEST_F(Session, AvatarsByPlayerIndex) {
    host(0b1111);
    // 16 and -1 are the first indices outside 0..15 on either side; both must give null and not
    // reach past the avatar slots.
    EXPECT_EQ(session().getPlayerAvatar(16, true), nullptr);
    EXPECT_EQ(session().getPlayerAvatar(-1, true), nullptr);
    StandingAvatar local;
    session().setLocalAvatar(&local);
    EXPECT_EQ(session().getPlayerAvatar(0, false), &local);
    EXPECT_EQ(session().getPlayerIndexOfAvatar(&local), 0);
    session().requestPuppet(2, 4);
    cNetAvatar* first = session().getPlayerAvatar(2, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(session().getPlayerIndexOfAvatar(first), 2);
    // Neither request may leave a trace: the count below stays at the 1 made for player 2.
    session().requestPuppet(16, 2);
    session().requestPuppet(-3, 2);
    EXPECT_EQ(NetCallsOf(eCallPuppetRequest), 1) << "no avatar outside 0..15";
    session().removePlayerAvatar(2);
    EXPECT_EQ(session().getPlayerAvatar(2, true), nullptr);
    // The session keeps the address of a local variable, so it has to let go of it before the test
    // returns.
    session().setLocalAvatar(nullptr);
}

TEST_F(Session, ListenerStepsSkipIndicesOutsideTheSession) {
    host(0b111);
    const std::uint32_t before = queued();
    // -1 and 16 lie just outside the valid range and 666 far outside it. Both steps must return
    // before they queue a message or make a recorded call.
    for (int bad : {-1, 16, 666}) {
        session().onPlayerJoined(bad);
        session().onPlayerRemoved(bad);
    }
    EXPECT_EQ(queued(), before);
    EXPECT_EQ(NetCallCount(), 0);
    session().onPlayerJoined(2);
    EXPECT_GT(queued(), before) << "the joiner is told the spectate state";
    // 0b100 is 1 << 2, so the message goes to the joiner alone and not to players 0 and 1, who
    // were there before.
    EXPECT_EQ(newestMask(), 0b100);
}

TEST_F(Session, LogLinesWithAndWithoutANetworkGame) {
    CapturedLog log;
    session().log("Player %d respawned\n", 3);
    EXPECT_NE(log.text().find("GAME EVENT: Time("), std::string::npos);
    // After stop() there is no network game to take a time from, so the next line carries "No
    // Time:" where the first had "Time(".
    session().stop();
    // The text is passed without a newline but is expected with one, so log() ends the line
    // itself.
    session().log("%s", "lost");
    EXPECT_NE(log.text().find("GAME EVENT: No Time: lost\n"), std::string::npos);
}

TEST_F(Session, ARePumpReturnsAtOnceAndDoesNothing) {
    host(0b11);
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    // A network game whose update blocks, so one pump stays inside.
    class Slow final : public cPlaceholderNetGame {
    public:
        // A local class can't use the test's own variables, so the flags come in as pointers. Both
        // must be set before the first update, which follows them without a null check.
        std::atomic<bool>* in = nullptr;
        std::atomic<bool>* go = nullptr;
        std::atomic<int> updates{0};
        int update(std::int32_t now) override {
            // Counted before the wait, so the test can read 1 while the first update is still
            // held.
            ++updates;
            *in = true;
            while (!*go) std::this_thread::yield();
            return cPlaceholderNetGame::update(now);
        }
    } slow;
    slow.in = &inside;
    slow.go = &release;
    slow.startHosting();
    session().useNetGame(&slow, true);
    // The wait after this line is needed. If the second pump went in first, it would spin inside
    // the blocking update on the test's own thread, and the release further down would never be
    // reached.
    std::thread keepAlive([&] { session().pumpNetwork(1, false, true); });
    while (!inside) std::this_thread::yield();
    // Read once the first pump is known to be inside, so the rise of one below comes from the
    // second pump alone.
    const int blocked = session().blockedPumps();
    EXPECT_NE(session().pumpNetwork(2, false, true), 0);
    EXPECT_EQ(slow.updates, 1) << "the second pump did nothing";
    EXPECT_EQ(session().blockedPumps(), blocked + 1);
    // The order counts: the release lets the update end, join() waits until the pump has left
    // slow, and only then is the game taken from the session. Joining first would wait forever.
    release = true;
    keepAlive.join();
    session().useNetGame(nullptr);
}

TEST_F(Session, AtMostFourVoiceTargetsNoneAt2000Units) {
    host(0xFFFF);
    flow().setState(NET_GAME_STATE_GAME);
    session().setLocalPlayerMode(0);
    session().applyLocalPlayerMode();
    StandingAvatar local;
    session().setLocalAvatar(&local);
    for (int i = 1; i < 16; ++i) session().requestPuppet(i, 2);
    // Players 1..6 within reach, 7 at exactly 2000 units, the rest far.
    for (int i = 1; i < 16; ++i) {
        auto* p = dynamic_cast<cNetRecordingPuppet*>(session().getPlayerAvatar(i, false));
        ASSERT_NE(p, nullptr);
        // Players 1 to 6 stand at 100 to 600 units in steps of 100, so a lower index is also a
        // nearer player, and 8 to 15 stand at 5000.
        p->position = {i <= 6 ? 100.0f * i : i == 7 ? 2000.0f : 5000.0f, 0, 0};
    }
    AdvanceMs(2500);
    session().update(1);
    ASSERT_NE(session().voiceChat(), nullptr);
    EXPECT_TRUE(session().voiceChat()->running()) << "started by the target selection";
    // Bits 1 to 4 are the players at 100 to 400 units. Players 5 and 6 are within reach too, but
    // the four places are taken.
    EXPECT_EQ(session().voiceChat()->talkMask(), 0b11110) << "the four nearest";
    // 0xFFE0 is bits 5 to 15. Together with the talk mask it makes 0xFFFE: each player but the
    // local one is in exactly one of the two masks.
    EXPECT_EQ(session().voiceChat()->candidateMask(), 0xFFE0) << "the rest stay candidates";
    // The distance is left squared: 2000 * 2000 = 4000000. A limit compared with it has to be
    // squared as well.
    EXPECT_FLOAT_EQ(session().voiceDistance(0, 7), 4000000.0f);
    session().setLocalAvatar(nullptr);
}

TEST_F(Session, VoiceGoesToTheNearAliveTargetsAndFarPlayersAreNotHeard) {
    host(0b1111);
    flow().setState(NET_GAME_STATE_GAME);
    session().setGameType(eGameDeathmatch);
    session().setLocalPlayerMode(0);
    session().applyLocalPlayerMode();
    StandingAvatar local;
    session().setLocalAvatar(&local);
    for (int i = 1; i <= 3; ++i) session().requestPuppet(i, 2);
    // Indexed by player; entry 0 only fills the local player's place.
    const float away[4] = {0, 500, 1500, 2500};
    for (int i = 1; i <= 3; ++i) {
        auto* p = dynamic_cast<cNetRecordingPuppet*>(session().getPlayerAvatar(i, false));
        ASSERT_NE(p, nullptr);
        p->position = {away[i], 0, 0};
    }
    AdvanceMs(2500);
    session().update(1);
    cVoiceChat* voice = session().voiceChat();
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(voice->running());
    EXPECT_EQ(voice->talkMask(), 0b0110) << "1 and 2 are near enough, 3 is 2500 units away";
    const std::uint8_t frames[16] = {};
    // The same 16 bytes come from a far and a near player. The far player's are dropped on arrival
    // and never buffered, so the range also holds for what is received, not just for what is sent.
    voice->receiveStream(3, frames, 16);
    voice->receiveStream(1, frames, 16);
    EXPECT_EQ(voice->bufferedBytes(3), 0u) << "player 3 is not heard";
    EXPECT_EQ(voice->bufferedBytes(1), 16u);
    session().setLocalAvatar(nullptr);
}

TEST_F(Session, TheScoreboardShowsOnlyWhileTheFirstPadHoldsItsKey) {
    host(0b11);
    flow().setState(NET_GAME_STATE_GAME);
    // A reference into the global pad state, so a write here is what the next update() reads. The
    // value would outlast the test, and the last write below puts it back to 0.
    float& key = g_controllerInput.Ports()[0].inputs[ePE_POPUP].value;
    const auto shown = [] { return NetCallsOf(eCallScoreboardShown); };
    const auto hidden = [] { return NetCallsOf(eCallOverlayHide); };
    session().update(1);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(hidden(), 0) << "nothing to hide before the key";
    key = 1.0f;
    session().update(1);
    session().update(1);
    EXPECT_EQ(shown(), 1) << "held over two frames, opened once";
    // Two updates with the key up give one hide call: the overlay is hidden on the change from
    // held to released, not on every frame without the key.
    key = 0.0f;
    session().update(1);
    session().update(1);
    EXPECT_EQ(hidden(), 1);
    EXPECT_EQ(shown(), 1);
}

TEST_F(Session, JoinStageTextsAndSessionSizes) {
    // Indexed by stage, 0 to 8. Stages 4 and 5 share one text.
    const char* texts[] = {"WAITING_JOIN_BEGIN",       "",
                           "WAITING_DETAILS_ACK",      "WAITING_PEER_DETAILS",
                           "WAITING_PEER_CONNECTIONS", "WAITING_PEER_CONNECTIONS",
                           "WAITING_JOIN_DONE",        "",
                           ""};
    for (int stage = 0; stage <= 8; ++stage) EXPECT_STREQ(cNetGameSession::JoinStageKey(stage), texts[stage]) << stage;
    struct Case {
        int maxPlayers;
        int option;
    } sizes[] = {{4, 1}, {8, 2}, {12, 4}, {16, 4}};
    // 12 and 16 players fall on the same option, so the player count can't be recovered from it.
    for (const Case& c : sizes) EXPECT_EQ(cNetGameSession::SessionSizeOption(c.maxPlayers), c.option) << c.maxPlayers;
    EXPECT_EQ(cNetGameSession::MaxPlayersOfOption(1), 4);
    EXPECT_EQ(cNetGameSession::MaxPlayersOfOption(2), 8);
    // This is not the reverse of SessionSizeOption(): option 3 gives 16 players here, while 16
    // players give option 4 above.
    EXPECT_EQ(cNetGameSession::MaxPlayersOfOption(3), 16);
}
