#pragma once
// The matchmaking core: the network game's adapter over the matchmaking
// kit. It owns the console's one game socket and its connections to the
// other players, reports a hosted session, browses for sessions, connects
// to a host and to peers (through NAT negotiation when the session is an
// internet one), accepts or refuses connections, hands each received
// packet to the packet engine and runs the availability check.

#include "platform/matchmaking/gt2.h"
#include "platform/matchmaking/natneg.h"
#include "platform/matchmaking/qr2.h"
#include "platform/matchmaking/server_browser.h"
#include "tnet/net_game_records.h"

#include <cstdint>

class cGameSpyNetGame;

// Addresses that may not join (a kicked console's): the last 16.
class cBlockedAddressList {
public:
    static constexpr int kCapacity = 16;
    void add(const std::uint8_t address[4]);
    bool contains(const std::uint8_t address[4]) const;
    void clear();
    int count() const { return m_count; }

private:
    std::uint8_t m_addresses[kCapacity][4] = {};
    std::int32_t m_count = 0;
    std::int32_t m_next = 0;
};

// Its callback: (success, peer address, peer port, player index, data).
using NatNegotiationCallback = void (*)(bool success, const std::uint8_t address[4], std::uint16_t port, int player,
                                        void* data);

struct NatNegotiation {
    std::int32_t cookie = 0;
    std::int32_t role = 0;  // 0 connects, 1 accepts
    std::uint8_t peerAddress[4] = {};
    std::uint16_t peerPort = 0;
    std::int32_t player = 0;
    NatNegotiationCallback callback = nullptr;
    void* data = nullptr;
};

class cGameSpyCore {
public:
    static constexpr int kNatQueueLength = 64;
    static constexpr int kStateChangeSpacingMs = 5500;
    static constexpr int kConnectTimeoutMs = 5000;
    // Accepted consoles the session has not brought in yet from one
    // address: more are refused as full, as the transport refuses more
    // unanswered connects (the session frees a silent one's slot).
    static constexpr int kMaxWaitingPerAddress = kGt2MaxPendingPerAddress;
    static constexpr int kSocketBufferBytes = 1024;
    // Reasons of connect state 3.
    static constexpr int kFailNoMessage = 0;
    static constexpr int kFailNegotiation = 2;
    // The one-byte refusals.
    static constexpr std::uint8_t kRejectFull = 0;
    static constexpr std::uint8_t kRejectBlocked = 1;

    enum eConnectState { eConnectIdle = 0, eConnecting = 1, eConnected = 2, eConnectFailed = 3 };
    enum eAvailability { eAvailIdle = 0, eAvailPending = 1, eAvailable = 2, eUnavailable = 3, eTemporarilyUnavailable = 4 };

    cGameSpyCore() = default;
    virtual ~cGameSpyCore();
    cGameSpyCore(const cGameSpyCore&) = delete;
    cGameSpyCore& operator=(const cGameSpyCore&) = delete;

    // Transport callbacks (the kit's registered functions call these).
    virtual void socketErrorCallback(GT2Socket socket);
    virtual void connectionAttempt(GT2Socket socket, GT2Connection connection, unsigned int ip, unsigned short port,
                                   int latency, const std::uint8_t* message, int length);
    virtual void closedCallback(GT2Connection connection);
    virtual void connectedCallback(GT2Connection connection, GT2Result result, const std::uint8_t* message, int length);
    virtual void receivedCallback(GT2Connection connection, const std::uint8_t* data, int length);
    virtual bool unrecognizedMessageCallback(GT2Socket socket, unsigned int ip, unsigned short port,
                                             const std::uint8_t* data, int length);
    virtual int browseServers(const BrowseFilter& filter, const char* localAddress, ServerRecord* records,
                              std::uint32_t bytes);
    virtual int isBrowseComplete() const { return m_browseComplete; }
    virtual ServerRecord* getServerList(int* count);
    virtual int stopBrowsing();

    void open(cGameSpyNetGame* owner);
    void shutdown();
    void update();

    int hostGame(const char* localAddress);
    int connectToServer(const char* localAddress, const char* hostAddress, int natClass);
    int connectToPlayer(int player, const sNetPlayerRecord& record);
    int startPeerNatNegotiation(int player, const sNetPlayerRecord& record);
    void disconnectPlayer(int player);
    void blockPlayerIp(const std::uint8_t address[4]) { m_blocked.add(address); }
    bool needsNatNegotiation() const;
    void sendTo(int player, const std::uint8_t* bytes, std::uint32_t length);

    int startReporting();
    void stopReporting();
    void requestStateChange();
    void updateReporting();

    int startAvailabilityCheck();
    int getAvailabilityState() const { return m_availability; }

    int queueNatNegotiation(std::int32_t cookie, std::int32_t role, int player, const std::uint8_t address[4],
                            std::uint16_t port, NatNegotiationCallback callback, void* data);
    void cancelNatNegotiations();
    int natQueueCount() const { return m_natCount; }

    // The filter text of a browse; false when it does not fit 255
    // characters (refused, never cut).
    static bool buildFilter(const BrowseFilter& filter, const char* version, char (&out)[256]);

    // The kit's callbacks (public: the kit calls them through plain functions).
    static void serverBrowserCallback(ServerBrowser sb, SBCallbackReason reason, SBServer server, void* instance);
    static void serverKeyValueCallback(const char* key, const char* value, void* instance);
    static void serverKeyCallback(int keyid, qr2_buffer_t buffer, void* userdata);
    static void keyListCallback(qr2_key_type type, qr2_keybuffer_t buffer, void* userdata);
    static void addErrorCallback(qr2_error_t error, char* message, void* userdata);
    static void natnegCallback(int cookie, void* userdata);
    static void natNegCompletedCallback(NegotiateResult result, SOCKET socket, const sUdpAddress* peer, void* userdata);

    int connectState() const { return m_connectState; }
    int connectFailReason() const { return m_connectFailReason; }
    std::uint16_t connectedMask() const { return m_connectedMask; }
    bool isReporting() const { return m_reporting != 0; }
    bool isSocketOpen() const { return m_socketOpen != 0; }
    bool isBrowsing() const { return m_browsing != 0; }
    GT2Socket socket() const { return m_socket; }
    GT2Connection connection(int player) const;
    const cBlockedAddressList& blocked() const { return m_blocked; }
    ServerBrowser browser() const { return m_browser; }
    std::int32_t serverCapacity() const { return m_serverCapacity; }
    int stateChangeCountdown() const { return m_stateChangeCountdown; }
    // State changes sent since open (tests).
    int stateChangesSent() const { return m_stateChangesSent; }

private:
    static void completeConnect2Server(bool success, const std::uint8_t address[4], std::uint16_t port, int player,
                                       void* data);
    static void peerCompleteConnectToNewPlayer(bool success, const std::uint8_t address[4], std::uint16_t port,
                                               int player, void* data);
    static void peerNatNegCompleted(bool success, const std::uint8_t address[4], std::uint16_t port, int player,
                                    void* data);
    static void serverNatNegCallback(bool, const std::uint8_t*, std::uint16_t, int, void*) {}

    bool createSocket(const char* localAddress);
    void closeSocket();
    void clearConnections();
    int findPlayerOfConnection(GT2Connection connection) const;
    // Consoles from the address that wait to be brought in.
    int waitingFrom(const std::uint8_t address[4]) const;
    void acceptAs(int player, GT2Connection connection);
    void acceptDeferred(int player, const sNetPlayerRecord& record);
    void natNegUpdate();
    void scrollNatQueue();
    void removeNatHead();
    void updateBrowsing();
    void updateAvailability();
    void registerCustomKeys();
    void freeBrowser();

    NatNegotiation m_natQueue[kNatQueueLength];
    std::int32_t m_natCount = 0;
    std::int32_t m_natRunning = 0;
    ServerBrowser m_browser = nullptr;
    ServerRecord* m_servers = nullptr;
    std::int32_t m_serverCount = 0;
    std::int32_t m_serverCapacity = 0;
    std::int32_t m_browseComplete = 0;
    std::int32_t m_connectState = eConnectIdle;
    std::int32_t m_connectFailReason = 0;
    std::int32_t m_reporting = 0;
    std::int32_t m_socketOpen = 0;
    GT2Socket m_socket = nullptr;
    GT2Connection m_connections[16] = {};
    std::uint16_t m_connectedMask = 0;
    cGameSpyNetGame* m_owner = nullptr;
    std::int32_t m_stateChangeCountdown = 0;
    std::int32_t m_nextStateChange = 0;
    std::int32_t m_browsing = 0;
    cBlockedAddressList m_blocked;
    std::int32_t m_availability = eAvailIdle;
    std::int32_t m_stateChangesSent = 0;
    // Peers' connections that came before the host told of the peer: they
    // wait (in the transport) until it does.
    GT2Connection m_deferred[16] = {};
    std::int32_t m_deferredAt[16] = {};
    static constexpr std::int32_t kDeferMs = 2000;
    void expireDeferred();
};
