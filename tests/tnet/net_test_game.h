#pragma once
// A network game for the tests: its transport keeps every packet it is
// asked to send, and its receivers keep every message handed up, so two
// of them can be wired together by hand in one thread.

#include "core/bit_stream.h"
#include "tnet/net_game.h"
#include "tnet/net_receivers.h"

#include <cstdint>
#include <string>
#include <vector>

// The virtual clock, in whole milliseconds of the network clock.
void AdvanceMs(std::int32_t ms);
std::int32_t NowMs();

using Bytes = std::vector<std::uint8_t>;

// The bits of a message, from a stream at its first bit.
Bytes TakeBits(cBitStream stream, std::uint32_t bits);
// "0110..." for the first bits of a buffer.
std::string BitText(const std::uint8_t* data, std::uint32_t bits);
std::string Hex(const Bytes& bytes);
// Rewrites the check field of a packet after a test has changed its body.
void Reseal(Bytes& packet);

struct SentPacket {
    int player;
    std::int32_t time;
    Bytes bytes;
};

struct Delivery {
    char what;  // 'g' guaranteed game message, 'u' unguaranteed, 's' stream, 'e' endpoint kind 8 or 9
    std::uint32_t seq;
    std::uint32_t prev;
    int player;
    std::uint32_t bits;
    Bytes data;
};

class TestNetGame : public cNetGame, public cNetMessageReceiver, public cNetStreamReceiver {
public:
    TestNetGame();
    ~TestNetGame() override;

    const char* getLocalAddressText() override { return addressText.c_str(); }
    bool canStartJoin(int) override { return joinsAllowed; }
    bool isPeerReady(int) override { return peerReady; }
    int receiveOtherEndpointMessage(int kind, std::uint32_t seq, int player, cBitStream& stream,
                                    std::uint32_t bits) override;
    int onPacketBuilt(const std::uint8_t*, std::uint32_t length) override {
        builtLengths.push_back(length);
        return 1;
    }
    int onPacketReceived(int, const std::uint8_t*, std::uint32_t) override { return 1; }
    int getPeerCheckState(int) override { return checkState; }
    void setPeerCheckState(int, int state) override { checkState = state; }
    void onPeerRemoved(int) override {}
    void onPeerDetails(int, const std::uint8_t*, std::uint32_t) override {}
    void fillPeerAddressBlock(int, std::uint8_t* block, std::uint32_t length) override;
    bool usesCheckField(int, int) override { return checkField; }
    bool monitorsPackets(int) override { return true; }
    void sendPacket(int player, const std::uint8_t* bytes, std::uint32_t length, int, int) override;
    bool connectToNewPlayer(int, const sNetPlayerRecord&) override { return true; }
    void disconnectPlayers(std::uint16_t players) override { disconnected |= players; }
    bool isLinkUp() const override { return true; }
    void pollNetworkLink(bool) override {}
    std::int32_t setupTimeoutMs() const override { return setupTimeout ? setupTimeout : cNetGame::setupTimeoutMs(); }

    int receive(std::uint32_t seq, int player, cBitStream& stream, std::uint32_t bits, int guaranteed, int) override;
    int receive(std::uint32_t seq, std::uint32_t prev, int player, cBitStream& stream, std::uint32_t bits) override;

    // Runs the update at the network clock's time.
    int step();
    void enterState(int state) { m_state = state; }
    // Hands a packet to this game's engine as coming from player.
    int deliver(int player, const Bytes& packet);
    // Packets sent to player since the last take.
    std::vector<SentPacket> take(int player = -1);

    std::vector<SentPacket> sent;
    std::vector<Delivery> delivered;
    std::vector<std::uint32_t> builtLengths;
    std::string addressText = "0123456789AB0000";
    bool checkField = true;
    bool joinsAllowed = true;
    bool peerReady = true;
    std::int32_t setupTimeout = 0;  // 0: the base's
    int checkState = 0;
    std::uint16_t disconnected = 0;
    // Called from inside a delivery (tests of re-entry).
    void (*onDelivery)(TestNetGame& game, const Delivery& d) = nullptr;
};

// Moves every packet each game sent to the other: a is player `aIndexAtB`
// at b, b is `bIndexAtA` at a.
void Exchange(TestNetGame& a, int aIndexAtB, TestNetGame& b, int bIndexAtA);
