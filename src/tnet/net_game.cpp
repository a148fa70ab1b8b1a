/*
 * Runs a network game over three parts placed in network pool 0: the packet engine, the peer
 * session and the time keeper. The constructor allocates them, reset starts them and update drives
 * them on the caller's clock. host and join record the settings and set a requested state without
 * opening a connection themselves. Outgoing messages of the five delivery classes meet in send,
 * and incoming ones are handed on to the game's receivers, the time keeper or the session. An
 * error stops update until reset clears it.
 */
#include "tnet/net_game.h"

#include "core/allocator.h"
#include "core/bit_stream.h"
#include "tnet/message_mutator.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_pools.h"
#include "tnet/net_receivers.h"
#include "tnet/net_time.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"
#include "tnet/time_keeper.h"

#include <cstring>
#include <new>

namespace {

constexpr int kOutOfRamReason = 10;
// A cookie is never 0 (0 stands for "not made yet").
constexpr std::uint32_t kCookieInsteadOfZero = 666;

// Gives null when the pool has no block, which the constructor accepts and hasParts later reports.
template <typename T>
T* MakeInPool0() {
    void* block = GetNetPool0()->Alloc(sizeof(T));
    return block ? new (block) T() : nullptr;
}

// The memory came from the pool, so the destructor is called by hand and the block goes back
// there, not through delete. The pointer is taken by reference so that it can be nulled, which
// turns a second call into a no-op.
template <typename T>
void DestroyInPool0(T*& object) {
    if (!object) return;
    object->~T();
    GetNetPool0()->Free(object);
    object = nullptr;
}

// A null name counts as length 0; any other must end in a zero byte, because strlen measures it.
void CopyName(char (&to)[kNetNameBytes], const char* from) {
    CopyNetName(to, from, from ? static_cast<int>(std::strlen(from)) : 0);
}

}  // namespace

// Each allocation can fail on its own and the constructor still finishes. A game with one or two
// parts keeps them until the destructor, so code that needs all three asks hasParts first.
cNetGame::cNetGame()
    : m_packetEngine(MakeInPool0<cPacketEngine>()),
      m_session(MakeInPool0<cNetGameSessionManagement>()),
      m_timeKeeper(MakeInPool0<cTimeKeeper>()) {
    if (!hasParts()) NetWarn("network pool 0 cannot hold a network game's parts; the game stays in error 6");
}

cNetGame::~cNetGame() {
    DestroyInPool0(m_packetEngine);
    DestroyInPool0(m_session);
    DestroyInPool0(m_timeKeeper);
}

// Clears the last game's data before the parts start, because they are handed this object. The
// receivers, the listener and the browse filter stay as they were. Dropping the cookie makes the
// next getLocalCookie build a new one.
void cNetGame::reset() {
    m_localCookie = 0;
    m_gameInfo = sNetGameInfo{};
    m_localName[0] = '\0';
    m_state = eNetStateIdle;
    m_connectStage = 0;
    m_error = 0;
    m_reason = 0;
    // Comes after the clearing above, so a game without its parts is back in error 6 after each
    // reset.
    if (!hasParts()) {
        setError(eErrorRunOutOfRam, kOutOfRamReason);
        return;
    }
    m_session->reset(this);
    m_packetEngine->start(this);
    m_timeKeeper->reset(this);
}

void cNetGame::close() {
    if (m_state == eNetStateHostRequested || m_state == eNetStateHosting) {
        // Leaving the hosting state first makes the base update skip the session while the time
        // keeper and the packet engine run once more. If an error is already set, that update
        // returns at once. A client gets no such last pass.
        m_state = eNetStateClosed;
        // Packets already due still go out.
        update(static_cast<std::int32_t>(GetNetTimeMs()));
    }
    // Runs before the parts are reset, so an override can still use them.
    onClose();
    if (hasParts()) {
        m_packetEngine->reset();
        m_session->clear();
        m_timeKeeper->clear();
    }
    // Nothing of the session may run on the parts just reset.
    m_state = eNetStateClosed;
}

int cNetGame::update(std::int32_t now) {
    // Errors stick: until reset clears m_error, each call returns the same code and drives
    // nothing.
    if (m_error) return m_error;
    if (!hasParts()) return eErrorRunOutOfRam;
    m_now = now;
    // The session and the time keeper run ahead of the packet engine, so a message they queue can
    // leave in the same update.
    if (m_state == eNetStateHosting || m_state == eNetStateJoined) m_session->update(now);
    m_timeKeeper->update();
    m_packetEngine->update(now);
    // Taken at the end, so until the next update finishes a difference between m_state and
    // m_lastState shows a change since this one.
    m_lastState = m_state;
    // Read again because a part can raise an error during this call, as packetEngineHasRunOutOfRam
    // does.
    return m_error;
}

void cNetGame::host(const sNetGameSettings& settings) {
    m_gameInfo.size = kNetGameInfoSize;
    std::memcpy(m_gameInfo.address, settings.address, 4);
    m_gameInfo.port = settings.port;
    m_gameInfo.isPublic = settings.isPublic;
    CopyName(m_gameInfo.sessionName, settings.sessionName);
    m_gameInfo.mapIndex = settings.mapIndex;
    m_gameInfo.gameType = settings.gameType;
    m_gameInfo.gameVariant = settings.gameVariant;
    m_gameInfo.maxPlayers = settings.maxPlayers;
    m_gameInfo.teamBalancing = settings.teamBalancing;
    m_gameInfo.friendlyFire = settings.friendlyFire;
    CopyName(m_localName, settings.playerName);
    m_isHost = 1;
    m_connectStage = 0;
    m_state = eNetStateHostRequested;
}

// The game information describes the server, so this console's own address and port go to
// m_localAddress and m_localPort. isPublic is the exception: it comes from the local settings, and
// isLocalGame answers from it.
void cNetGame::join(const sNetGameSettings& settings, const ServerRecord& server) {
    std::memcpy(m_gameInfo.address, server.publicAddress, 4);
    m_gameInfo.port = server.publicQueryPort;
    // Passes the field's full width instead of a strlen, so the record's name needs no terminator.
    CopyNetName(m_gameInfo.sessionName, server.hostName, kNetNameBytes);
    m_gameInfo.mapIndex = server.mapIndex;
    m_gameInfo.gameType = server.gameType;
    m_gameInfo.gameVariant = server.gameVariant;
    m_gameInfo.maxPlayers = server.maxPlayers;
    m_gameInfo.teamBalancing = server.teamBalancing;
    m_gameInfo.friendlyFire = server.friendlyFire;
    m_gameInfo.isPublic = settings.isPublic;
    m_gameInfo.size = kNetGameInfoSize;
    std::memcpy(m_localAddress, settings.address, 4);
    m_localPort = settings.port;
    CopyName(m_localName, settings.playerName);
    m_isHost = 0;
    m_connectStage = 0;
    m_state = eNetStateJoinRequested;
}

void cNetGame::setGameParameters(std::uint8_t mapIndex, std::uint8_t gameType, std::uint8_t gameVariant,
                                 std::uint8_t teamBalancing, std::uint8_t friendlyFire) {
    m_gameInfo.mapIndex = mapIndex;
    m_gameInfo.gameType = gameType;
    m_gameInfo.gameVariant = gameVariant;
    m_gameInfo.teamBalancing = teamBalancing;
    m_gameInfo.friendlyFire = friendlyFire;
    reportGameInfo(0, 1);
}

void cNetGame::kick(int player) {
    if (m_session) m_session->kickPlayer(player);
}

bool cNetGame::isLocalGame() const { return m_gameInfo.isPublic == 0; }

// The base class has no search to run: it stores the filter and reports a start, isBrowseComplete
// is then true at once and getServerList is empty. A null filter puts back the default one instead
// of keeping the last.
int cNetGame::setServerAddress(const sNetGameSettings& settings, const BrowseFilter* filter, ServerRecord*,
                                std::uint32_t) {
    m_gameInfo.isPublic = settings.isPublic;
    m_gameInfo.port = settings.port;
    m_browseFilter = filter ? *filter : BrowseFilter{};
    return 1;
}

int cNetGame::isBrowseComplete() { return 1; }

ServerRecord* cNetGame::getServerList(int* count) {
    if (count) *count = 0;
    return nullptr;
}

int cNetGame::onClose() { return 0; }

void cNetGame::reportGameInfo(int, int) {}

int cNetGame::startPeerConnection(int, const sNetPlayerRecord&) { return 0; }

std::int32_t cNetGame::setupTimeoutMs() const { return cNetGameSessionManagement::kStageTimeoutMs; }

// An empty player mask queues nothing and gives 0, the same answer as a game without a packet
// engine.
std::uint32_t cNetGame::send(std::uint16_t players, const void* data, std::uint32_t bits, int deliveryClass) {
    if (!players || !m_packetEngine) return 0;
    // A hostile console's test aid may send a spoiled copy instead.
    std::uint8_t copy[cMessageMutator::kMaxBytes];
    cMessageMutator& mutator = NetMessageMutator();
    if (mutator.active()) data = mutator.mutate(data, bits, deliveryClass, copy);
    // Stamped with the time of the call, not with m_now, which dates from the last update.
    return m_packetEngine->addPacket(players, data, bits, static_cast<std::int32_t>(GetNetTimeMs()), deliveryClass);
}

std::uint32_t cNetGame::sendEndpointMessage(std::uint16_t players, const void* data, std::uint32_t bits) {
    return send(players, data, bits, eDeliveryEndpoint);
}

std::uint32_t cNetGame::sendGuaranteedInOrder(std::uint16_t players, const void* data, std::uint32_t bits) {
    return send(players, data, bits, eDeliveryInOrder);
}

std::uint32_t cNetGame::sendGuaranteedUnordered(std::uint16_t players, const void* data, std::uint32_t bits) {
    return send(players, data, bits, eDeliveryUnordered);
}

std::uint32_t cNetGame::sendUnguaranteed(std::uint16_t players, const void* data, std::uint32_t bits) {
    return send(players, data, bits, eDeliveryUnguaranteed);
}

std::uint32_t cNetGame::sendStream(std::uint16_t players, const void* data, std::uint32_t bits) {
    return send(players, data, bits, eDeliveryStream);
}

int cNetGame::passGameMessage(std::uint32_t seq, int player, cBitStream& stream, std::uint32_t bits) {
    // The two closing arguments are 1 here and 0 for unguaranteed messages; they are how one
    // receiver tells the two paths apart. Without a receiver the result is 0.
    return m_messageReceiver ? m_messageReceiver->receive(seq, player, stream, bits, 1, 1) : 0;
}

int cNetGame::passUnguaranteedGameMessage(std::uint32_t seq, int player, cBitStream& stream, std::uint32_t bits) {
    return m_messageReceiver ? m_messageReceiver->receive(seq, player, stream, bits, 0, 0) : 0;
}

int cNetGame::passStreamData(std::uint32_t seq, std::uint32_t prev, int player, cBitStream& stream,
                             std::uint32_t bits) {
    return m_streamReceiver ? m_streamReceiver->receive(seq, prev, player, stream, bits) : 0;
}

int cNetGame::receiveEndpointOrGameMessage(std::uint32_t seq, int player, cBitStream& stream, std::uint32_t bits) {
    if (!hasParts()) return 0;
    // The kind is read from a copy, so the real stream still stands at the message's first bit,
    // where the sNetGameEP readers expect it.
    cBitStream peek = stream;
    int kind = peek.ReadRanged(0, 15);
    if (peek.Overflowed()) return 0;
    // The time keeper is asked first, and 1 means it took the message as a ping. Any other answer
    // passes it to the session.
    if (m_timeKeeper->receivePing(kind, 0, player, stream, bits) == 1) return 1;
    return m_session->receiveEndpointMessage(kind, seq, player, stream, bits);
}

void cNetGame::packetEngineHasRunOutOfRam() {
    // The session is closed before the error is set, because update does nothing more once m_error
    // is non-zero.
    if (m_session) m_session->closeGame();
    setError(eErrorRunOutOfRam, kOutOfRamReason);
}

void cNetGame::setError(int error, int reason) {
    m_error = error;
    m_reason = reason;
}

const char* cNetGame::errorToString(int error) {
    switch (error) {
        case eErrorNone:
            return "eErrorNone- there is no error!";
        case eErrorCouldNotCreateSocket:
            return "eErrorCouldNotCreateSocket";
        case eErrorCouldNotConnectToSocket:
            return "eErrorCouldNotConnectToSocket";
        case eErrorCouldNotConnectToGame:
            return "eErrorCouldNotConnectToGame";
        case eErrorCouldNotRegisterGame:
            return "eErrorCouldNotRegisterGame";
        case eErrorFailureDuringGetGameList:
            return "eErrorFailureDuringGetGameList";
        case eErrorRunOutOfRam:
            return "eErrorRunOutOfRam";
        case eErrorUnexpectedTermination:
            return "eErrorUnexpectedTermination";
        default:
            return "Error condition missing from errorToString()";
    }
}

void cNetGame::closeAndReset() {
    close();
    reset();
}

void cNetGame::shutdown() {
    // Done while the packet engine is still running, since closeAndReset resets it.
    if (m_session) m_session->closeGame();
    closeAndReset();
}

// The cookie is made on first use and kept until reset. It adds the current time to a fold of the
// local address text, so it depends on both when and where it was made.
std::uint32_t cNetGame::getLocalCookie() {
    if (m_localCookie) return m_localCookie;
    std::uint8_t buffer[32] = {};
    const char* text = getLocalAddressText();
    if (text) {
        std::size_t n = std::strlen(text);
        // Text over 32 bytes is cut; shorter text leaves zeros behind it, which do not change the
        // fold.
        std::memcpy(buffer, text, n < sizeof buffer ? n : sizeof buffer);
    }
    std::uint32_t mixed = 0;
    for (int w = 0; w < 4; ++w) {
        // Joins four bytes, lowest first, and XORs the words of the first 16 bytes. The text
        // ABCDEFGH gives 0x44434241 ^ 0x48474645 = 0x0C040404.
        mixed ^= static_cast<std::uint32_t>(buffer[w * 4]) | static_cast<std::uint32_t>(buffer[w * 4 + 1]) << 8 |
                 static_cast<std::uint32_t>(buffer[w * 4 + 2]) << 16 | static_cast<std::uint32_t>(buffer[w * 4 + 3]) << 24;
    }
    m_localCookie = GetNetTimeMs() + mixed;
    if (m_localCookie == 0) m_localCookie = kCookieInsteadOfZero;
    return m_localCookie;
}

void cNetGame::setSessionName(const char* name) { CopyName(m_gameInfo.sessionName, name); }
