#pragma once
// A network game over one UDP socket of ours. The host binds its port and
// takes connections; a client reaches the host, and then every peer the
// host announces. The connections are made by the set-up exchange (see
// udp_setup.h); packets go only to and from made connections, a datagram
// from any other address is dropped and counted. Outgoing datagrams pass a
// lossy shim, off unless configured.
//
// Nobody can make the host keep state for, or send much to, an address it
// has not heard back from: an unverified connect draws one challenge, no
// larger, carrying a token only the host can make (a keyed hash of the
// address, port and a coarse time), and only a connect that echoes it
// takes a slot. Every later datagram of a connection carries the secret
// chosen when it was made: the set-up ones in their bytes, packets as a
// keyed tag at their end (udp_packet_tag.h); one without it changes
// nothing. Set-ups under way are limited per address and in all.

#include "platform/netstack/lossy_shim.h"
#include "tnet/net_game.h"
#include "tnet/packet_engine.h"
#include "tnet/udp_packet_tag.h"
#include "tnet/udp_setup.h"
#include "tnet/udp_socket.h"

#include <cstdint>

// The port a hosting console binds unless the game asks for another (the
// host option --net-port; 0: the system chooses).
constexpr std::uint16_t kDefaultNetHostPort = 2000;
void SetNetHostPort(std::uint16_t port);
std::uint16_t NetHostPort();

class cUdpNetGame : public cNetGame {
public:
    static constexpr std::int32_t kSetupRetryMs = 250;
    static constexpr std::int32_t kConnectTimeoutMs = 5000;
    // A packet and its tag.
    static constexpr std::uint32_t kMaxDatagramBytes = kMaxPacketBytes + kUdpPacketTagBytes;
    // A token is made for the current period of the clock and taken during
    // it and the next: it lives 8 to 16 s.
    static constexpr std::int32_t kTokenPeriodMs = 8000;
    // Consoles given a slot that the session has not brought in yet: at
    // most this many from one address, and in all. One of them silent for
    // the connect time-out loses its slot (the session's set-up time-out).
    static constexpr int kMaxPendingPerAddress = 2;
    static constexpr int kMaxPending = 4;
    // An address and port whose console lost its slot before it was
    // brought in is refused this long, so it cannot take a lower index
    // again and go before those already waiting; other consoles behind the
    // same address (one router) are not. The last 16 are kept.
    static constexpr std::int32_t kFailedSetupHoldOffMs = 30000;
    static constexpr int kFailedSetupsKept = 16;

    struct Counters {
        std::uint32_t datagrams = 0;
        std::uint32_t strangers = 0;     // not from a made connection
        std::uint32_t badSetup = 0;      // set-up datagrams that do not read or do not fit
        std::uint32_t unproven = 0;      // set-up datagrams without their connection's secret or cookie
        std::uint32_t badTags = 0;       // packets from a connection's address whose tag is wrong
        std::uint32_t challenges = 0;    // tokens sent to unverified connects
        std::uint32_t badTokens = 0;     // connects with a token that is not ours or has expired
        std::uint32_t refused = 0;       // verified connects refused: full, or too many set-ups under way
        std::uint32_t heldOff = 0;       // verified connects refused after a failed set-up from the address and port
        std::uint32_t oversize = 0;      // over kMaxDatagramBytes (or empty)
        std::uint32_t unsent = 0;        // packets for a player without a connection
        std::uint32_t whileInError = 0;  // drained while an error stops the game
    };

    cUdpNetGame();
    ~cUdpNetGame() override;

    void reset() override;
    void close() override;
    int update(std::int32_t now) override;
    const char* getLocalAddressText() override { return m_addressText; }
    bool canStartJoin(int) override { return true; }
    bool isPeerReady(int) override { return true; }
    int receiveOtherEndpointMessage(int, std::uint32_t, int, cBitStream&, std::uint32_t) override { return 1; }
    int onPacketBuilt(const std::uint8_t*, std::uint32_t) override { return 1; }
    int onPacketReceived(int, const std::uint8_t*, std::uint32_t) override { return 1; }
    int getPeerCheckState(int) override { return 0; }
    void setPeerCheckState(int, int) override {}
    void onPeerRemoved(int) override {}
    void onPeerDetails(int, const std::uint8_t*, std::uint32_t) override {}
    void fillPeerAddressBlock(int player, std::uint8_t* block, std::uint32_t length) override;
    bool usesCheckField(int, int) override { return true; }
    bool monitorsPackets(int) override { return true; }
    void sendPacket(int player, const std::uint8_t* bytes, std::uint32_t length, int, int) override;
    bool connectToNewPlayer(int player, const sNetPlayerRecord& record) override;
    void disconnectPlayers(std::uint16_t players) override;
    bool isLinkUp() const override { return m_linkUp != 0; }
    void pollNetworkLink(bool) override {}
    int startPeerConnection(int player, const sNetPlayerRecord& record) override;
    std::int32_t setupTimeoutMs() const override { return kConnectTimeoutMs; }

    // One datagram from an address, as the socket delivers it.
    void receiveDatagram(const sUdpAddress& from, const std::uint8_t* bytes, std::uint32_t length);

    void configureShim(const sLossySettings& settings) { m_shim.configure(settings); }
    const cLossyShim& shim() const { return m_shim; }
    // The port bound (0 while no socket is open).
    std::uint16_t boundPort() const { return m_socket.local().port; }
    std::uint16_t connectedMask() const { return m_connectedMask; }
    bool isConnectedTo(int player) const;
    const Counters& counters() const { return m_counters; }

private:
    enum class Link : std::uint8_t { None, ToHost, Made, Announced, ToPeer };
    struct Connection {
        Link link = Link::None;
        sUdpAddress address;
        std::uint64_t secret = 0;  // proves a set-up datagram is of this connection
        std::uint64_t token = 0;   // to the host: the token its challenge gave
        std::uint32_t cookie = 0;  // a peer's session cookie, as the host announced it
        bool initiated = false;    // this console opened it (to its host, or to a peer)
        std::int32_t started = 0;
        std::int32_t lastTry = 0;
        std::int32_t lastHeard = 0;
    };

    void pump();
    void receiveSetup(const sUdpAddress& from, const std::uint8_t* bytes, std::uint32_t length);
    void receiveConnect(const sUdpAddress& from, const sUdpSetup& m);
    void receiveFromHost(const sUdpSetup& m);
    void receiveBye(int at, const sUdpSetup& m);
    bool isPending(int player) const;
    int pendingFrom(const std::uint8_t address[4]) const;
    bool failedRecently(const sUdpAddress& from) const;
    bool ensureCookie();
    int connectionAt(const sUdpAddress& from) const;
    void startHosting();
    void startConnecting(std::int32_t now);
    void runConnections(std::int32_t now);
    void sendSetup(const sUdpAddress& to, const sUdpSetup& message);
    void drop(int player);
    void closeTransport();
    bool openSocket(const std::uint8_t address[4], std::uint16_t port);

    cUdpSocket m_socket;
    cLossyShim m_shim;
    Connection m_connections[16];
    std::uint16_t m_connectedMask = 0;
    std::int32_t m_clock = 0;  // the time of the current update
    struct FailedSetup {
        sUdpAddress address;
        std::int32_t at = 0;
        bool used = false;
    };
    FailedSetup m_failedSetups[kFailedSetupsKept];
    int m_nextFailedSetup = 0;
    char m_addressText[24] = "0000000000000000";
    Counters m_counters;
};
