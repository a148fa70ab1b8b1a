#pragma once
// The network game of a session, hosting or joined: owns the packet
// engine, the peer session and the round-trip timer, holds the game's
// receivers and listener, the error state and the game information. The
// transport (sockets, peer connections) is a derived class's.

#include "tnet/net_game_records.h"

#include <cstdint>

class cBitStream;
class cNetGameListener;
class cNetGameSessionManagement;
class cNetMessageReceiver;
class cNetStreamReceiver;
class cPacketEngine;
class cTimeKeeper;

enum eNetGameError : int {
    eErrorNone = 0,
    eErrorCouldNotCreateSocket = 1,
    eErrorCouldNotConnectToSocket = 2,
    eErrorCouldNotConnectToGame = 3,
    eErrorCouldNotRegisterGame = 4,
    eErrorFailureDuringGetGameList = 5,
    eErrorRunOutOfRam = 6,
    eErrorUnexpectedTermination = 7,
};

enum eNetGameState : int {
    eNetStateIdle = 0,
    eNetStateHostRequested = 1,
    eNetStateHosting = 2,
    eNetStateClosed = 3,
    eNetStateJoinRequested = 4,
    eNetStateJoined = 5,
};

class cNetGame {
public:
    cNetGame();
    virtual ~cNetGame();
    cNetGame(const cNetGame&) = delete;
    cNetGame& operator=(const cNetGame&) = delete;

    // The game calls reset after construction, before host or join.
    virtual void reset();
    virtual void close();
    // Returns the error code (0 = none).
    virtual int update(std::int32_t now);
    virtual const char* getLocalAddressText() = 0;
    virtual bool canStartJoin(int player) = 0;
    virtual bool isPeerReady(int player) = 0;
    virtual int receiveOtherEndpointMessage(int kind, std::uint32_t seq, int player, cBitStream& stream,
                                            std::uint32_t bits) = 0;
    virtual int onPacketBuilt(const std::uint8_t* body, std::uint32_t length) = 0;
    virtual int onPacketReceived(int player, const std::uint8_t* body, std::uint32_t length) = 0;
    virtual int getPeerCheckState(int player) = 0;
    virtual void setPeerCheckState(int player, int state) = 0;
    virtual void onPeerRemoved(int player) = 0;
    virtual void onPeerDetails(int player, const std::uint8_t* block, std::uint32_t length) = 0;
    virtual void fillPeerAddressBlock(int player, std::uint8_t* block, std::uint32_t length) = 0;
    virtual bool usesCheckField(int a, int b) = 0;
    virtual bool monitorsPackets(int player) = 0;
    virtual void sendPacket(int player, const std::uint8_t* bytes, std::uint32_t length, int a, int b) = 0;
    // A client told of a new player: true when the connection is under way.
    virtual bool connectToNewPlayer(int player, const sNetPlayerRecord& record) = 0;
    virtual void disconnectPlayers(std::uint16_t players) = 0;
    virtual bool isLinkUp() const = 0;
    virtual void pollNetworkLink(bool longFlag) = 0;
    virtual void host(const sNetGameSettings& settings);
    virtual void join(const sNetGameSettings& settings, const ServerRecord& server);
    virtual void setGameParameters(std::uint8_t mapIndex, std::uint8_t gameType, std::uint8_t gameVariant,
                                   std::uint8_t teamBalancing, std::uint8_t friendlyFire);
    virtual void kick(int player);
    virtual bool isLocalGame() const;
    // Starts a session search: 0 when it did not start.
    virtual int setServerAddress(const sNetGameSettings& settings, const BrowseFilter* filter, ServerRecord* records,
                                  std::uint32_t bytes);
    virtual int isBrowseComplete();
    virtual ServerRecord* getServerList(int* count);
    virtual int onClose();
    virtual void reportGameInfo(int a, int b);
    // A joining client told of a peer: start connecting to it and report
    // the outcome to the session later.
    virtual int startPeerConnection(int player, const sNetPlayerRecord& record);
    // How long the transport gives a connection's set-up. A console that
    // has a slot but is not yet in the session answers at once: the
    // session waits on it no longer than this (the handshake's own
    // deadline without a transport).
    virtual std::int32_t setupTimeoutMs() const;

    // Send entry points, one per delivery class: the sequence number, 0
    // when nothing was queued.
    std::uint32_t sendEndpointMessage(std::uint16_t players, const void* data, std::uint32_t bits);
    std::uint32_t sendGuaranteedInOrder(std::uint16_t players, const void* data, std::uint32_t bits);
    std::uint32_t sendGuaranteedUnordered(std::uint16_t players, const void* data, std::uint32_t bits);
    std::uint32_t sendUnguaranteed(std::uint16_t players, const void* data, std::uint32_t bits);
    std::uint32_t sendStream(std::uint16_t players, const void* data, std::uint32_t bits);

    // Upcalls of the packet engine.
    int passGameMessage(std::uint32_t seq, int player, cBitStream& stream, std::uint32_t bits);
    int passUnguaranteedGameMessage(std::uint32_t seq, int player, cBitStream& stream, std::uint32_t bits);
    int passStreamData(std::uint32_t seq, std::uint32_t prev, int player, cBitStream& stream, std::uint32_t bits);
    int receiveEndpointOrGameMessage(std::uint32_t seq, int player, cBitStream& stream, std::uint32_t bits);
    void packetEngineHasRunOutOfRam();

    void setError(int error, int reason);
    static const char* errorToString(int error);
    void closeAndReset();
    void shutdown();
    std::uint32_t getLocalCookie();

    void setMessageReceiver(cNetMessageReceiver* receiver) { m_messageReceiver = receiver; }
    void setStreamReceiver(cNetStreamReceiver* receiver) { m_streamReceiver = receiver; }
    void setListener(cNetGameListener* listener) { m_listener = listener; }
    cNetGameListener* listener() const { return m_listener; }

    int state() const { return m_state; }
    int lastState() const { return m_lastState; }
    int error() const { return m_error; }
    int reason() const { return m_reason; }
    std::int32_t now() const { return m_now; }
    bool isHost() const { return m_isHost != 0; }
    const char* localName() const { return m_localName; }
    const sNetGameInfo& gameInfo() const { return m_gameInfo; }
    const BrowseFilter& browseFilter() const { return m_browseFilter; }
    // The session name takes a received server name.
    void setSessionName(const char* name);
    cPacketEngine* packetEngine() const { return m_packetEngine; }
    cNetGameSessionManagement* session() const { return m_session; }
    cTimeKeeper* timeKeeper() const { return m_timeKeeper; }
    // False when pool 0 could not hold the three parts; such a game stays
    // in error 6 and does nothing.
    bool hasParts() const { return m_packetEngine && m_session && m_timeKeeper; }

protected:
    std::int32_t m_state = eNetStateIdle;
    std::int32_t m_lastState = eNetStateIdle;
    std::int32_t m_connectStage = 0;
    std::int32_t m_error = 0;
    std::int32_t m_reason = 0;
    sNetGameInfo m_gameInfo{};
    BrowseFilter m_browseFilter{};
    std::int32_t m_now = 0;
    char m_localName[kNetNameBytes] = {};
    std::uint8_t m_localAddress[4] = {};
    std::uint16_t m_localPort = 0;
    cNetMessageReceiver* m_messageReceiver = nullptr;
    cNetStreamReceiver* m_streamReceiver = nullptr;
    cNetGameListener* m_listener = nullptr;
    cPacketEngine* m_packetEngine = nullptr;
    cNetGameSessionManagement* m_session = nullptr;
    cTimeKeeper* m_timeKeeper = nullptr;
    std::int32_t m_isHost = 0;
    std::uint32_t m_localCookie = 0;
    std::int32_t m_linkDownSince = 0;
    std::int32_t m_lastLinkPoll = 0;
    std::int32_t m_linkWasUp = 1;
    std::int32_t m_linkUp = 1;

private:
    std::uint32_t send(std::uint16_t players, const void* data, std::uint32_t bits, int deliveryClass);
};
