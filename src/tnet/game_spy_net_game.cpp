/*
 * Start-up of a session runs from update: a host or join request found in m_state becomes address
 * text for the core, then moves to hosting, joined, or idle with an error. The link poll and the
 * core run on each tick, even when idle; the base game and then the pending request follow. A join
 * spans several ticks, with m_connectStage telling the first from the later ones. reset creates
 * the kit heap and opens the core, and close takes both down again.
 */
#include "tnet/game_spy_net_game.h"

#include "platform/netstack/net_secret.h"
#include "platform/netstack/net_stack.h"
#include "tnet/net_connection.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_kit_memory.h"
#include "tnet/net_time.h"
#include "tnet/player_mask.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kReasonKit = 10;
// Reasons of error 2 from the core's failure reason.
constexpr int kJoinReasonRefused = 1;
constexpr int kJoinReasonBlocked = 2;
constexpr int kJoinReasonOther = 4;

// Copies at most bytes - 1 characters and cuts the rest silently: a 40 character name leaves 32 in
// the 33-byte m_gameName. Null gives an empty string. The terminator is always written, so bytes
// must be at least 1.
void CopyLimited(char* to, std::size_t bytes, const char* from) {
    std::size_t i = 0;
    for (; from && from[i] && i + 1 < bytes; ++i) to[i] = from[i];
    to[i] = 0;
}

}  // namespace

cGameSpyNetGame::cGameSpyNetGame() { m_chosenServer.averagePing = 0; }

// The core was opened with a pointer to this object, so it is shut down while the object is still
// whole. After close this is a second shutdown, which the core has to allow.
cGameSpyNetGame::~cGameSpyNetGame() {
    m_core.shutdown();
    std::memset(m_secretKey, 0, sizeof m_secretKey);
}

// The heap comes before the core that opens the kit. Zero means no cookie drawn yet, so a drawn
// zero is drawn again, and a cookie still set after the base reset is kept.
void cGameSpyNetGame::reset() {
    NetKitHeapCreate();
    m_core.open(this);
    cNetGame::reset();
    m_browseRequested = 0;
    // The session cookie pairs negotiations and proves a console to its
    // peers: drawn, not made from the clock and an address (consoles of
    // one host share the adapter stand-in's address).
    while (m_localCookie == 0 && FillNetSecret(&m_localCookie, sizeof m_localCookie)) {
    }
}

// The core goes first, so the kit is shut down while its heap still exists.
void cGameSpyNetGame::close() {
    m_core.shutdown();
    NetKitHeapRelease();
    cNetGame::close();
}

int cGameSpyNetGame::update(std::int32_t now) {
    pollNetworkLink(false);
    m_core.update();
    // Browsing needs no session, so the core has already had its turn by this point.
    if (m_state == eNetStateIdle) return m_error;
    cNetGame::update(now);
    if (m_state == eNetStateHostRequested)
        startHosting();
    else if (m_state == eNetStateJoinRequested)
        startConnecting();
    return m_error;
}

void cGameSpyNetGame::startHosting() {
    // A stage already set means no new socket: only the state moves on.
    if (m_connectStage != 0) {
        m_state = eNetStateHosting;
        return;
    }
    m_error = 0;
    m_reason = 0;
    char local[24];
    std::snprintf(local, sizeof local, "%u.%u.%u.%u:%u", m_gameInfo.address[0], m_gameInfo.address[1],
                  m_gameInfo.address[2], m_gameInfo.address[3], m_gameInfo.port);
    if (!m_core.hostGame(local)) {
        setError(eErrorCouldNotCreateSocket, kReasonKit);
        m_state = eNetStateIdle;
        return;
    }
    // Port 0 lets the system choose one, so the real port is read back once the socket is bound.
    if (m_gameInfo.port == 0) m_gameInfo.port = gt2GetLocalPort(m_core.socket());
    m_state = eNetStateHosting;
}

void cGameSpyNetGame::startConnecting() {
    if (m_connectStage == 0) {
        m_error = 0;
        m_reason = 0;
        char bind[24];
        char hostText[24];
        const std::uint8_t loopback[4] = {127, 0, 0, 1};
        // A host on this same machine already holds its port, so the loopback bind text names
        // none; otherwise the console's own address and m_localPort are bound.
        if (std::memcmp(m_gameInfo.address, loopback, 4) == 0) {
            std::snprintf(bind, sizeof bind, "127.0.0.1");
            std::snprintf(hostText, sizeof hostText, "127.0.0.1:%u", m_gameInfo.port);
        } else {
            char own[16];
            std::snprintf(own, sizeof own, "%u.%u.%u.%u", m_localAddress[0], m_localAddress[1], m_localAddress[2],
                          m_localAddress[3]);
            std::snprintf(bind, sizeof bind, "%s:%u", own, m_localPort);
            std::snprintf(hostText, sizeof hostText, "%u.%u.%u.%u:%u", m_gameInfo.address[0], m_gameInfo.address[1],
                          m_gameInfo.address[2], m_gameInfo.address[3], m_gameInfo.port);
        }
        if (!m_core.connectToServer(bind, hostText, m_chosenServer.natClass)) {
            setError(eErrorCouldNotConnectToSocket, kReasonKit);
            m_state = eNetStateIdle;
            return;
        }
        // From here on each update skips the connect and only polls the core, until its state is
        // connected or failed.
        m_connectStage = 1;
    }
    if (m_connectStage != 1) return;
    switch (m_core.connectState()) {
        case cGameSpyCore::eConnected:
            m_state = eNetStateJoined;
            break;
        case cGameSpyCore::eConnectFailed: {
            m_state = eNetStateIdle;
            int why = m_core.connectFailReason();
            // Core reason 1 gives 2, 0 gives 1 and 2 (failed negotiation) gives 4. kFailNoMessage
            // is 0 like kRejectFull, so a failure without a message also reports as refused.
            int reason = why == cGameSpyCore::kRejectBlocked ? kJoinReasonBlocked
                         : why == cGameSpyCore::kRejectFull  ? kJoinReasonRefused
                                                             : kJoinReasonOther;
            setError(eErrorCouldNotConnectToSocket, reason);
            break;
        }
        default:
            break;
    }
}

// Twelve hex digits and four zeros: 02:00:00:00:00:01 gives "0200000000010000". The text lives in
// m_addressText and the next call overwrites it.
const char* cGameSpyNetGame::getLocalAddressText() {
    std::uint8_t mac[6];
    NetStackHardwareAddress(mac);
    std::snprintf(m_addressText, sizeof m_addressText, "%02X%02X%02X%02X%02X%02X0000", mac[0], mac[1], mac[2], mac[3],
                  mac[4], mac[5]);
    return m_addressText;
}

void cGameSpyNetGame::fillPeerAddressBlock(int, std::uint8_t* block, std::uint32_t length) {
    if (block) std::memset(block, 0, length);
}

void cGameSpyNetGame::sendPacket(int player, const std::uint8_t* bytes, std::uint32_t length, int, int) {
    m_core.sendTo(player, bytes, length);
}

bool cGameSpyNetGame::connectToNewPlayer(int player, const sNetPlayerRecord& record) {
    return m_core.connectToPlayer(player, record) != 0;
}

void cGameSpyNetGame::disconnectPlayers(std::uint16_t players) {
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (players & PlayerBit(i)) m_core.disconnectPlayer(i);
    }
}

// A loss counts only once it has lasted, while a link that is up counts at once. Down first seen
// at 5000 and polled at 6001, 7002 and 8003 clears m_linkUp at 8003, as 3003 exceeds 3000. An
// invalid reading changes nothing but the poll time.
void cGameSpyNetGame::pollNetworkLink(bool longFlag) {
    auto now = static_cast<std::int32_t>(GetNetTimeMs());
    if (now - m_lastLinkPoll <= kLinkPollMs) return;
    m_lastLinkPoll = now;
    int valid = 0;
    int up = NetConnectionGetLinkState(&valid);
    if (!valid) return;
    if (up) {
        m_linkUp = 1;
    } else if (m_linkWasUp) {
        m_linkDownSince = now;
    } else if (now - m_linkDownSince > (longFlag ? kLinkLossLongMs : kLinkLossMs)) {
        m_linkUp = 0;
    }
    m_linkWasUp = up ? 1 : 0;
}

// Skips the poll's spacing and grace time, so a valid down reading clears m_linkUp immediately; an
// invalid one keeps the last answer.
bool cGameSpyNetGame::isNetworkUp() {
    int valid = 0;
    int up = NetConnectionGetLinkState(&valid);
    if (valid) m_linkUp = up ? 1 : 0;
    return m_linkUp != 0;
}

void cGameSpyNetGame::host(const sNetGameSettings& settings) {
    cNetGame::host(settings);
    // All zero while hosting, the size field too.
    m_chosenServer = ServerRecord{};
    m_chosenServer.size = 0;
}

void cGameSpyNetGame::join(const sNetGameSettings& settings, const ServerRecord& server) {
    cNetGame::join(settings, server);
    m_chosenServer = server;
}

void cGameSpyNetGame::kick(int player) {
    // The address is read and blocked before the base kick, so it doesn't depend on what the kick
    // does to the record.
    if (IsPlayerIndex(player) && m_session) m_core.blockPlayerIp(m_session->record(player).address);
    cNetGame::kick(player);
}

int cGameSpyNetGame::setServerAddress(const sNetGameSettings& settings, const BrowseFilter* filter,
                                       ServerRecord* records, std::uint32_t bytes) {
    m_browseRequested = 1;
    // The filter argument goes only to the base; the core browses with m_browseFilter, so the base
    // call stays ahead of it.
    cNetGame::setServerAddress(settings, filter, records, bytes);
    char local[24];
    std::snprintf(local, sizeof local, "%u.%u.%u.%u:%u", settings.address[0], settings.address[1], settings.address[2],
                  settings.address[3], settings.port);
    return m_core.browseServers(m_browseFilter, local, records, bytes);
}

int cGameSpyNetGame::isBrowseComplete() { return m_core.isBrowseComplete(); }

ServerRecord* cGameSpyNetGame::getServerList(int* count) { return m_core.getServerList(count); }

int cGameSpyNetGame::onClose() {
    if (!m_browseRequested) return 0;
    // Cleared first, so a second call returns 0 without stopping anything again.
    m_browseRequested = 0;
    return m_core.stopBrowsing();
}

void cGameSpyNetGame::reportGameInfo(int a, int b) {
    if (m_isHost && (a || b)) m_core.requestStateChange();
}

int cGameSpyNetGame::startPeerConnection(int player, const sNetPlayerRecord& record) {
    return m_core.startPeerNatNegotiation(player, record);
}

void cGameSpyNetGame::setGameName(const char* text) { CopyLimited(m_gameName, sizeof m_gameName, text); }
void cGameSpyNetGame::setSecretKey(const char* text) { CopyLimited(m_secretKey, sizeof m_secretKey, text); }
void cGameSpyNetGame::setGameVersion(const char* text) { CopyLimited(m_version, sizeof m_version, text); }
