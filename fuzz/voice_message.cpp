// Voice messages from a peer, received by the voice packet scheduler of a
// console in a six-player session and delivered over the hold.
// Byte 0: the sending player (low 4 bits); byte 1: the receiving console's
// own player index (low 4 bits); byte 2: the bits unused in the last byte
// (low 3 bits); then the message.

#include "core/bit_stream.h"
#include "input_balance.h"
#include "tnet/net_game.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_stream_relay.h"
#include "tnet/net_warn.h"
#include "voice/voice_packet_scheduler.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class FuzzGame final : public cNetGame {
public:
    const char* getLocalAddressText() override { return "7F0000010FA00000"; }
    bool canStartJoin(int) override { return true; }
    bool isPeerReady(int) override { return true; }
    int receiveOtherEndpointMessage(int, std::uint32_t, int, cBitStream&, std::uint32_t) override { return 1; }
    int onPacketBuilt(const std::uint8_t*, std::uint32_t) override { return 1; }
    int onPacketReceived(int, const std::uint8_t*, std::uint32_t) override { return 1; }
    int getPeerCheckState(int) override { return 0; }
    void setPeerCheckState(int, int) override {}
    void onPeerRemoved(int) override {}
    void onPeerDetails(int, const std::uint8_t*, std::uint32_t) override {}
    void fillPeerAddressBlock(int, std::uint8_t* block, std::uint32_t length) override { std::memset(block, 0, length); }
    bool usesCheckField(int, int) override { return true; }
    bool monitorsPackets(int) override { return true; }
    void sendPacket(int, const std::uint8_t*, std::uint32_t, int, int) override {}
    bool connectToNewPlayer(int, const sNetPlayerRecord&) override { return true; }
    void disconnectPlayers(std::uint16_t) override {}
    bool isLinkUp() const override { return true; }
    void pollNetworkLink(bool) override {}
};

// What voice chat would be handed: whole frames of at most one packet.
struct CheckingSink final : cVoiceStreamSink {
    void receiveStream(int talker, const std::uint8_t* bytes, std::int32_t length) override {
        if (talker < 0 || talker >= 16 || !bytes || length < 0 || length > 256 || length % 8 != 0) std::abort();
        volatile std::uint8_t sum = 0;
        for (std::int32_t i = 0; i < length; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > 400) return 0;
    const InputBalance balance;
    NetWarnSetEnabled(false);
    static FuzzGame game;
    game.reset();
    for (int p = 5; p >= 0; --p) game.session()->setLocalIndex(p);
    game.session()->setLocalIndex(data[1] & 15);
    cNetStreamRelay relay(&game);
    cVoicePacketScheduler scheduler(&relay);
    CheckingSink sink;
    scheduler.setReceiver(&sink);
    scheduler.reset();
    std::vector<std::uint8_t> message(data + 3, data + size);
    const auto bits = static_cast<std::uint32_t>(message.size() * 8 - (data[2] & 7));
    // The same message over and over, as a flood would send it, with
    // deliveries between.
    for (int round = 0; round < 30; ++round) {
        cBitStream s(message.data(), static_cast<std::uint32_t>(message.size()));
        scheduler.receive(0, 0, data[0] & 15, s, bits);
        scheduler.update(round * 100);
    }
    scheduler.update(100000);
    return 0;
}
