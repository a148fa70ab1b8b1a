// Packets as a connected peer's transport hands them to the packet engine.
// Byte 0: the receiving console (bit 4 set: the host) and the sending player
// (low 4 bits); then one datagram.

#include "core/bit_stream.h"
#include "input_balance.h"
#include "tnet/net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_receivers.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// One object plays the game and both of its receivers: the constructor registers it with the game,
// so messages and stream data handed to a receiver end in consume(). The other overrides answer
// with fixed values that agree to joins, peers and links, and sendPacket() drops what the game
// sends, so no network is needed.
class FuzzGame final : public cNetGame, public cNetMessageReceiver, public cNetStreamReceiver {
public:
    FuzzGame() {
        setMessageReceiver(this);
        setStreamReceiver(this);
    }
    const char* getLocalAddressText() override { return "7F0000010FA00000"; }
    bool canStartJoin(int) override { return true; }
    bool isPeerReady(int) override { return true; }
    int receiveOtherEndpointMessage(int, std::uint32_t, int, cBitStream& s, std::uint32_t bits) override {
        return consume(s, bits);
    }
    int onPacketBuilt(const std::uint8_t*, std::uint32_t) override { return 1; }
    int onPacketReceived(int, const std::uint8_t*, std::uint32_t) override { return 1; }
    int getPeerCheckState(int) override { return 0; }
    void setPeerCheckState(int, int) override {}
    void onPeerRemoved(int) override {}
    void onPeerDetails(int, const std::uint8_t*, std::uint32_t) override {}
    // The whole block is zeroed, so the caller gets defined bytes for any length.
    void fillPeerAddressBlock(int, std::uint8_t* block, std::uint32_t length) override { std::memset(block, 0, length); }
    bool usesCheckField(int, int) override { return true; }
    bool monitorsPackets(int) override { return true; }
    void sendPacket(int, const std::uint8_t*, std::uint32_t, int, int) override {}
    bool connectToNewPlayer(int, const sNetPlayerRecord&) override { return true; }
    void disconnectPlayers(std::uint16_t) override {}
    bool isLinkUp() const override { return true; }
    void pollNetworkLink(bool) override {}
    int receive(std::uint32_t, int, cBitStream& s, std::uint32_t bits, int, int) override { return consume(s, bits); }
    int receive(std::uint32_t, std::uint32_t, int, cBitStream& s, std::uint32_t bits) override { return consume(s, bits); }

    // Reads the whole message, as a receiver may.
    int consume(cBitStream& s, std::uint32_t bits) {
        // The bit count comes from the caller and may be larger than what the stream holds; the
        // overflow test ends the loop at the first read past the end instead of spinning through
        // the rest of the count.
        for (std::uint32_t i = 0; i < bits && !s.Overflowed(); ++i) s.ReadBool();
        return 1;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const InputBalance balance;
    NetWarnSetEnabled(false);
    // Built on the first input and kept for the later ones, so reset() has to come before anything
    // else in each run, or one input's outcome would depend on those before it.
    static FuzzGame game;
    game.reset();
    bool host = data[0] & 0x10;
    int sender = data[0] & 0x0F;
    if (host) {
        game.session()->becomeHost();
    } else {
        // The local player must differ from the sender: sender 1 makes this console player 2, any
        // other sender makes it player 1. Byte 0x01 is thus a client at index 2 hearing from
        // player 1, and 0x13 a host hearing from player 3.
        game.session()->setLocalIndex(sender == 1 ? 2 : 1);
    }
    game.packetEngine()->receivePacket(sender, data + 1, static_cast<std::uint32_t>(size - 1), 0, 0);
    // What the packet left behind goes out in the next update.
    game.update(game.now() + 1000);
    // The same datagram again, now as a repeat that meets the state left by its first delivery and
    // the update.
    game.packetEngine()->receivePacket(sender, data + 1, static_cast<std::uint32_t>(size - 1), 0, 0);
    return 0;
}
