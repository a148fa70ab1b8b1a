// The session's join loop against peers it cannot talk its way past: a
// session closed under the joiner (stage 8) and a host with no room left.
// The loop pumps only the session's network game, so the joiner's game here
// also steps its peer. The host, join and load-directive loops each wait
// one vertical blank a pass, so virtual time moves while they wait.

#include "session_fixture.h"

#include "platform/matchmaking/mm_kit.h"
#include "tnet/game_spy_net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_kit_memory.h"

#include <cstdlib>
#include <vector>

namespace {

using SessionJoin = SessionTest;
using SM = cNetGameSessionManagement;

// A joiner whose session management is closed under it on a given pass,
// with no error: what the join loop sees as stage 8. Every pass's clock is
// kept.
class ClosingJoiner final : public cPlaceholderNetGame {
public:
    int update(std::int32_t now) override {
        passClocks.push_back(ClockSourceNow());
        const int result = cPlaceholderNetGame::update(now);
        if (static_cast<int>(passClocks.size()) == closeOnPass && session()) session()->closeGame();
        if (session()) stages.push_back(session()->clientStage());
        return result;
    }
    int closeOnPass = 5;
    std::vector<std::uint64_t> passClocks;
    std::vector<int> stages;
};

// A joiner over loopback that steps the host of the same process with it.
class SteppingJoiner final : public cGameSpyNetGame {
public:
    int update(std::int32_t now) override {
        ++passes;
        if (peer) peer->update(now);
        return cGameSpyNetGame::update(now);
    }
    cGameSpyNetGame* peer = nullptr;
    int passes = 0;
};

// A network game that settles on a given pass: hosting, or the host's load
// directive arriving. Every pass's clock is kept.
class SettlingGame final : public cPlaceholderNetGame {
public:
    int update(std::int32_t now) override {
        passClocks.push_back(ClockSourceNow());
        const int result = cPlaceholderNetGame::update(now);
        if (static_cast<int>(passClocks.size()) == settleOnPass) {
            if (m_state == eNetStateHostRequested) m_state = eNetStateHosting;
            GetNetGameFlow().setWaitingForLoadDirective(false);
        }
        return result;
    }
    void joinAtOnce() {
        startAsClient();
    }
    int settleOnPass = 4;
    std::vector<std::uint64_t> passClocks;
};

// Each pass of a loop one vertical blank after the one before.
void ExpectOneBlankAPass(const std::vector<std::uint64_t>& clocks) {
    for (std::size_t i = 1; i < clocks.size(); ++i) {
        const std::uint64_t step = clocks[i] - clocks[i - 1];
        EXPECT_GE(step, kBusCyclesPerFrame) << "pass " << i << ": one vertical blank";
        EXPECT_LT(step, 2 * kBusCyclesPerFrame) << "pass " << i << ": no more than one";
    }
}

void* HeapAlloc(std::size_t bytes) { return std::malloc(bytes); }
void HeapFree(void* block) { std::free(block); }

void Identify(cGameSpyNetGame& game) {
    game.setGameName("testgame");
    game.setSecretKey("k3yT3st");
    game.setGameVersion("TNET_RC10");
    game.reset();
}

}  // namespace

TEST_F(SessionJoin, StageEightFailsTheJoinWithCodeTenAfterOneVerticalBlankAPass) {
    ClosingJoiner joiner;
    joiner.reset();
    session().useNetGame(&joiner, false);
    ServerRecord server;
    server.publicAddress[0] = 127;
    server.publicAddress[3] = 1;
    server.publicQueryPort = 2000;
    server.maxPlayers = 8;
    int failure = -1;
    EXPECT_EQ(session().joinGame(0, server, &failure), 0);
    EXPECT_EQ(failure, 10);
    EXPECT_EQ(joiner.error(), 0) << "a closed session, not a network error";
    ASSERT_EQ(joiner.passClocks.size(), 5u) << "the loop ends on the pass after the stage became 8";
    ASSERT_GE(joiner.stages.size(), 5u);
    EXPECT_EQ(joiner.stages[3], SM::eWaitingJoinBegin);
    EXPECT_EQ(joiner.stages[4], SM::eClosed);
    ExpectOneBlankAPass(joiner.passClocks);
    EXPECT_STREQ(session().joinStatusText(), "") << "stage 8 shows no text";
    EXPECT_TRUE(flow().isWaitingForLoadDirective()) << "set before the join began";
    EXPECT_EQ(session().sessionSizeOption(), 4) << "a failed join takes nothing of the record";
    session().useNetGame(nullptr);
}

TEST_F(SessionJoin, AFullHostRefusesTheJoinWithCodeOne) {
    // Two consoles in one process: their kits take the heap, not the one arena.
    MmSetMemoryHooks(HeapAlloc, HeapFree);
    {
        cGameSpyNetGame host;
        Identify(host);
        sNetGameSettings settings;
        settings.playerName = "Host";
        settings.sessionName = "Host";
        settings.address[0] = 127;
        settings.address[3] = 1;
        settings.maxPlayers = 1;  // the host alone fills it
        settings.gameType = 1;
        host.host(settings);
        for (int i = 0; i < 100 && host.state() == eNetStateHostRequested; ++i) {
            AdvanceMs(10);
            host.update(static_cast<std::int32_t>(GetNetTimeMs()));
        }
        ASSERT_EQ(host.state(), eNetStateHosting) << host.error() << " " << host.reason();

        SteppingJoiner joiner;
        Identify(joiner);
        joiner.peer = &host;
        session().useNetGame(&joiner, false);
        ServerRecord server;
        server.publicAddress[0] = 127;
        server.publicAddress[3] = 1;
        server.publicQueryPort = host.gameInfo().port;
        server.maxPlayers = 1;
        int failure = -1;
        EXPECT_EQ(session().joinGame(0, server, &failure), 0);
        EXPECT_EQ(failure, 1) << "refused as full";
        EXPECT_GT(joiner.passes, 0);
        EXPECT_EQ(joiner.error(), 0) << "the network game is closed and reset";
        EXPECT_EQ(host.session()->players(), 0b1) << "nobody was let in";
        session().useNetGame(nullptr);
        joiner.core().shutdown();
        host.core().shutdown();
        joiner.close();
        host.close();
    }
    NetKitHeapRelease();
    MmSetMemoryHooks(nullptr, nullptr);
}

TEST_F(SessionJoin, TheHostAndLoadDirectiveLoopsWaitOneVerticalBlankAPass) {
    {
        SettlingGame settling;
        settling.reset();
        session().useNetGame(&settling, false);
        session().hostGame(2, 8, "Session Name", 0);
        EXPECT_EQ(settling.state(), eNetStateHosting);
        EXPECT_EQ(settling.passClocks.size(), 4u) << "the loop ends when hosting begins";
        ExpectOneBlankAPass(settling.passClocks);
        EXPECT_TRUE(session().isHosting());
        EXPECT_EQ(flow().settings().mapIndex, 2);
        session().useNetGame(nullptr);
    }
    {
        SettlingGame settling;
        settling.joinAtOnce();
        session().useNetGame(&settling, false);
        flow().setWaitingForLoadDirective(true);
        cNetGameFlow::waitForLoadDirective();
        EXPECT_FALSE(flow().isWaitingForLoadDirective());
        EXPECT_EQ(settling.passClocks.size(), 4u) << "the loop ends when the directive came";
        ExpectOneBlankAPass(settling.passClocks);
        session().useNetGame(nullptr);
    }
}
