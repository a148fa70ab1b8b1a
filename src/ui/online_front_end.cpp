/*
 * Decides what one run of the front end does: leave for the boot program when enough games were
 * played, show the toolkit card and demo page and host directly, or run the registry's pages in a
 * holder. The choice rests on the count of games against the number asked for and on the shared
 * FrontEndRoad. The FrontEndSet functions write that state, so they have to be called before the
 * run they are meant to steer.
 */
#include "ui/online_front_end.h"

#include "core/host_log.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "platform/kernel/clock_source.h"
#include "platform/netstack/net_stack.h"
#include "platform/netstack/udp_socket.h"
#include "tnet/net_config_list.h"
#include "tnet/net_connection.h"
#include "tnet/net_game.h"
#include "tnet/net_time.h"
#include "tnet/udp_net_game.h"
#include "ui/exit_flags.h"
#include "ui/online/front_end_road.h"
#include "ui/online/online_page_holder.h"
#include "ui/online/online_page_registry.h"
#include "ui/ui_demo_page.h"
#include "ui/ui_toolkit_card.h"

#include <climits>
#include <cstring>

// File scope: published by the front-end start for pages that have no camera at hand.
RwCamera* FrontEndCamera = nullptr;

namespace {

constexpr int kToolkitCardFrames = 60;
constexpr int kDemoPageFrames = 120;

// File scope: the host options' settings and the games played outlive each front end (one per run).
int g_hosted = 0;
int g_toHost = 1;
// File scope: a test seam, and the count of live front ends over all of them.
void (*g_observer)(cOnlineFrontEnd&) = nullptr;
int g_live = 0;
int g_sessionSize = 4;

// The log-on page's least part: the first configuration of the card, up.
void ConnectFirstConfiguration() {
    cNetConnection& connection = GetNetConnection();
    // A connection that is already up is kept, so a later run does not connect again.
    if (connection.getStatus() == cNetConnection::kStateUp) return;
    cNetConfigList& list = GetNetConfigList();
    list.load("mc0:");
    // An empty list is not asked for an entry; entry number 1 is the one treated as the first.
    ezNetCnfProperties* first = list.getCount() > 0 ? list.getEntryName(1) : nullptr;
    if (!first) {
        HostLog("front end: no network configuration on the card\n");
        return;
    }
    // This begins the attempt; the loop below polls it until it finishes or is up, and blocks the
    // caller meanwhile.
    connection.connect(*first);
    while (!connection.finished() && connection.getStatus() != cNetConnection::kStateUp) connection.pollConnect();
    // Reached on both outcomes, so a failed attempt restores the priority too.
    connection.restoreThreadPriority();
    if (connection.getStatus() == cNetConnection::kStateUp)
        HostLog("front end: network configuration \"%s\" is up\n", first->name);
    else
        HostLog("front end: network configuration \"%s\" did not come up: %s\n", first->name,
                connection.statusText());
}

void Host(cNetGameSession& session) {
    // g_sessionSize is an option code, not a number of players: the default 4 stands for 16. The
    // session takes the code, while hostGame takes the count.
    const int maxPlayers = cNetGameSession::MaxPlayersOfOption(g_sessionSize);
    session.setSessionSizeOption(g_sessionSize);
    HostLog("front end: hosting a game of up to %d players\n", maxPlayers);
    session.hostGame(session.menuSettings().mapIndex, maxPlayers, "Session Name", 0);
    // The outcome is read from the session's state; an error of -1 in the log means there was no
    // net game to ask.
    if (!session.isConnected()) {
        const cNetGame* game = session.netGame();
        HostLog("front end: hosting failed (error %d)\n", game ? game->error() : -1);
    }
}

}  // namespace

cOnlineFrontEnd::cOnlineFrontEnd(RwCamera* camera) : m_camera(camera) { ++g_live; }
cOnlineFrontEnd::~cOnlineFrontEnd() { --g_live; }

void cOnlineFrontEnd::setRunObserver(void (*observer)(cOnlineFrontEnd&)) { g_observer = observer; }
int cOnlineFrontEnd::liveCount() { return g_live; }

void cOnlineFrontEnd::run() {
    // Comes before the test of the games played, so the observer also sees a run that only leaves.
    if (g_observer) g_observer(*this);
    // With the default of 1, the first run compares 0 >= 1 and plays, the second compares 1 >= 1
    // and leaves. With 0 the first run leaves.
    if (g_hosted >= g_toHost) {
        HostLog("front end: leaving for the boot program\n");
        ExitToBootProgram = 1;
        return;
    }
    // Counted before the attempt, so a run whose hosting or page loading fails uses up a game as
    // well and repeated failures still reach the limit.
    ++g_hosted;
    if (FrontEndRoad().road == kRoadPad && !FrontEndRoad().pages) {
        // The toolkit's card first, on the front end's camera, then the
        // demo page until its "Play" is selected.
        UiToolkitCardRun(m_camera, kToolkitCardFrames);
        UiDemoPageRun(m_camera, kDemoPageFrames);
        ConnectFirstConfiguration();
        Host(GetNetGameSession());
        return;
    }
    runPages();
}

void cOnlineFrontEnd::runPages() {
    cOnlinePageHolder holder(nullptr);
    cOnlinePageRegistry::createPages();
    // Every layout is built before the first frame.
    if (!cOnlinePageRegistry::loadAll()) {
        cOnlinePageRegistry::destroyPages();
        ExitFrontEndFailed = 1;
        return;
    }
    holder.showPage(cOnlinePageRegistry::startPage());
    holder.runLoop(m_camera);
}

int FrontEndGamesHosted() { return g_hosted; }
// A negative number becomes 0, which makes the next run leave.
void FrontEndSetGamesToHost(int games) { g_toHost = games < 0 ? 0 : games; }
// The number of games to host, the session size and the road keep their values.
void OnlineFrontEndReset() {
    g_hosted = 0;
    OnlineLoggedOn = 0;
}

void FrontEndSetJoinTarget(const std::uint8_t address[4], std::uint16_t port) {
    sFrontEndRoad& road = FrontEndRoad();
    std::memcpy(road.joinAddress, address, 4);
    road.joinPort = port;
    // A nonzero port takes the join road over whatever was set. Port 0 gives up only a join road,
    // so a host road chosen in the meantime stays.
    if (port) road.road = kRoadJoin;
    else if (road.road == kRoadJoin) road.road = kRoadPad;
}

void FrontEndSetHostRoad(bool on) {
    sFrontEndRoad& road = FrontEndRoad();
    if (on) road.road = kRoadHost;
    else if (road.road == kRoadHost) road.road = kRoadPad;
}

void FrontEndSetLan(bool lan) { FrontEndRoad().lan = lan; }

void FrontEndSetPagesByPad(bool on) {
    sFrontEndRoad& road = FrontEndRoad();
    // The pad road alone would send run to the toolkit card and direct hosting; this flag is what
    // makes it run the pages instead.
    road.pages = on;
    if (on) road.road = kRoadPad;
}

void FrontEndSetFrameLimit(long frames) {
    // Values from 1 to INT_MAX - 1 pass and the others become 0, so the cast to int cannot
    // overflow.
    cOnlinePageHolder::setFrameLimit(frames > 0 && frames < INT_MAX ? static_cast<int>(frames) : 0);
}

long FrontEndFramesRun() { return cOnlinePageHolder::framesRun(); }

void FrontEndSetSessionSize(int option) {
    // Options other than 1 and 2 become 4, so 3 gives 4. Both copies have to be written: Host
    // reads g_sessionSize, the create-session page reads the road's.
    g_sessionSize = option == 1 || option == 2 ? option : 4;
    FrontEndRoad().sessionSize = g_sessionSize;
}
