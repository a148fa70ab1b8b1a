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
#include "ui/ui_demo_page.h"
#include "ui/ui_toolkit_card.h"

#include <cstring>

RwCamera* FrontEndCamera = nullptr;

namespace {

constexpr std::uint32_t kBrowseMs = 8000;
constexpr int kToolkitCardFrames = 60;
constexpr int kDemoPageFrames = 120;

int g_hosted = 0;
int g_toHost = 1;
void (*g_observer)(cOnlineFrontEnd&) = nullptr;
int g_live = 0;
std::uint8_t g_joinAddress[4] = {};
std::uint16_t g_joinPort = 0;
int g_sessionSize = 4;

// The log-on page's least part: the first configuration of the card, up.
void ConnectFirstConfiguration() {
    cNetConnection& connection = GetNetConnection();
    if (connection.getStatus() == cNetConnection::kStateUp) return;
    cNetConfigList& list = GetNetConfigList();
    list.load("mc0:");
    ezNetCnfProperties* first = list.getCount() > 0 ? list.getEntryName(1) : nullptr;
    if (!first) {
        HostLog("front end: no network configuration on the card\n");
        return;
    }
    connection.connect(*first);
    while (!connection.finished() && connection.getStatus() != cNetConnection::kStateUp) connection.pollConnect();
    connection.restoreThreadPriority();
    if (connection.getStatus() == cNetConnection::kStateUp)
        HostLog("front end: network configuration \"%s\" is up\n", first->name);
    else
        HostLog("front end: network configuration \"%s\" did not come up: %s\n", first->name,
                connection.statusText());
}

void Host(cNetGameSession& session) {
    const int maxPlayers = cNetGameSession::MaxPlayersOfOption(g_sessionSize);
    session.setSessionSizeOption(g_sessionSize);
    HostLog("front end: hosting a game of up to %d players\n", maxPlayers);
    session.hostGame(session.menuSettings().mapIndex, maxPlayers, "Session Name", 0);
    if (!session.isConnected()) {
        const cNetGame* game = session.netGame();
        HostLog("front end: hosting failed (error %d)\n", game ? game->error() : -1);
    }
}

// The port the browse (and then the game) socket binds on the card's
// address: it queries the hundred ports from it up, so one below the
// host's that is free here: the own port when it reaches the host's, else
// the nearest below (a second joiner on one machine takes the next one
// down). 0 when none is free.
std::uint16_t BrowsePort(const std::uint8_t address[4]) {
    constexpr unsigned kReach = 100;
    const unsigned own = NetHostPort();
    auto isFree = [&](unsigned port) {
        cUdpSocket probe;
        sUdpAddress at;
        std::memcpy(at.address, address, 4);
        at.port = static_cast<std::uint16_t>(port);
        return probe.open(at);
    };
    if (own != 0 && own < g_joinPort && g_joinPort <= own + kReach && isFree(own)) return static_cast<std::uint16_t>(own);
    for (unsigned below = 1; below <= kReach && below < g_joinPort; ++below) {
        if (isFree(g_joinPort - below)) return static_cast<std::uint16_t>(g_joinPort - below);
    }
    return 0;
}

// A LAN browse of the host's port; the record of that address.
bool FindHost(cNetGameSession& session, ServerRecord& out) {
    static ServerRecord records[64];
    cNetGame* game = session.netGame();
    if (!game) return false;
    sNetGameSettings browse;
    NetStackGetAddress(browse.address);
    browse.port = BrowsePort(browse.address);
    if (browse.port == 0) {
        HostLog("front end: no port below %u is free to look for the game from\n", g_joinPort);
        return false;
    }
    BrowseFilter filter;
    game->setServerAddress(browse, &filter, records, sizeof records);
    const std::uint32_t end = GetNetTimeMs() + kBrowseMs;
    bool found = false;
    while (!found && GetNetTimeMs() < end) {
        session.pumpNetwork(GetNetTimeMs(), true, false);
        int count = 0;
        ServerRecord* list = game->getServerList(&count);
        for (int i = 0; list && i < count && !found; ++i) {
            if (std::memcmp(list[i].publicAddress, g_joinAddress, 4) == 0) {
                out = list[i];
                found = true;
            }
        }
        if (!found && game->isBrowseComplete()) break;
        ClockSourceWaitVBlank();
    }
    game->onClose();
    return found;
}

void Join(cNetGameSession& session) {
    HostLog("front end: looking for the game at %u.%u.%u.%u:%u\n", g_joinAddress[0], g_joinAddress[1],
            g_joinAddress[2], g_joinAddress[3], g_joinPort);
    ServerRecord record;
    if (!FindHost(session, record)) {
        HostLog("front end: no game found there\n");
        return;
    }
    int failure = 0;
    if (session.joinGame(0, record, &failure))
        HostLog("front end: joined as player %d\n", session.getLocalPlayerIndex());
    else
        HostLog("front end: the join failed (code %d)\n", failure);
}

}  // namespace

cOnlineFrontEnd::cOnlineFrontEnd(RwCamera* camera) : m_camera(camera) { ++g_live; }
cOnlineFrontEnd::~cOnlineFrontEnd() { --g_live; }

void cOnlineFrontEnd::setRunObserver(void (*observer)(cOnlineFrontEnd&)) { g_observer = observer; }
int cOnlineFrontEnd::liveCount() { return g_live; }

void cOnlineFrontEnd::run() {
    if (g_observer) g_observer(*this);
    if (g_hosted < g_toHost) {
        ++g_hosted;
        // The toolkit's card first, on the front end's camera, then the
        // demo page until its "Play" is selected.
        UiToolkitCardRun(m_camera, kToolkitCardFrames);
        UiDemoPageRun(m_camera, kDemoPageFrames);
        cNetGameSession& session = GetNetGameSession();
        ConnectFirstConfiguration();
        if (g_joinPort)
            Join(session);
        else
            Host(session);
    } else {
        HostLog("front end: leaving for the boot program\n");
        ExitToBootProgram = 1;
    }
}

int FrontEndGamesHosted() { return g_hosted; }
void FrontEndSetGamesToHost(int games) { g_toHost = games < 0 ? 0 : games; }
void OnlineFrontEndReset() { g_hosted = 0; }

void FrontEndSetJoinTarget(const std::uint8_t address[4], std::uint16_t port) {
    std::memcpy(g_joinAddress, address, 4);
    g_joinPort = port;
}

void FrontEndSetSessionSize(int option) { g_sessionSize = option == 1 || option == 2 ? option : 4; }
