// Endpoint messages read by every reader, and handled by the session of a
// host and of a joining client.
// Byte 0: the sending player (low 4 bits; bit 4 set: the receiver hosts);
// byte 1: the bits unused in the last byte (low 3 bits); then the message.

#include "core/bit_stream.h"
#include "input_balance.h"
#include "tnet/net_game.h"
#include "tnet/net_game_ep.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_warn.h"
#include "tnet/packet_engine.h"
#include "tnet/time_keeper.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Decodes one message as a series of endpoint types, then plays it to a live session, hosting or
// joined as the first byte says. This class stands in for the network: its overrides agree to
// joins and connections, swallow outgoing packets and report a peer's connection on the spot or
// not at all. One game object serves all inputs, so it is reset before the settings, role and
// state are applied, in that order. Deliveries and time steps then alternate.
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
    // For an odd player, such as 3, completion is reported inside this call, before the caller
    // sees the 1; for an even one, such as 2, the 1 is all the caller gets.
    int startPeerConnection(int player, const sNetPlayerRecord&) override {
        // Half the peers answer at once, half never.
        if (player & 1) session()->peerConnectionCompleted(player, true);
        return 1;
    }
    // Sets the state directly, so an input need not first play through the exchange that would
    // lead to it.
    void enter(int state) { m_state = state; }
};

template <typename M>
void ReadAs(const std::vector<std::uint8_t>& bytes, std::uint32_t bits) {
    // A fresh object and stream for each type, so no reader sees fields or a position left by the
    // one before; what the reader answers is ignored.
    M m;
    cBitStream s(const_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
    sNetGameEP::read(m, s, bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > 1100) return 0;
    const InputBalance balance;
    NetWarnSetEnabled(false);
    std::vector<std::uint8_t> message(data + 2, data + size);
    // With 5 input bytes the message is 3 bytes, or 24 bits; a second byte of 5 leaves 19. The
    // size check above guarantees one message byte, so the smallest count is 8 - 7 = 1 and the
    // subtraction cannot wrap.
    auto bits = static_cast<std::uint32_t>(message.size() * 8 - (data[1] & 7));
    ReadAs<sNetGameEP::JoinBegin>(message, bits);
    ReadAs<sNetGameEP::JoinBeginPleaseWait>(message, bits);
    ReadAs<sNetGameEP::JoinPlayerDetails>(message, bits);
    ReadAs<sNetGameEP::PeerConnectionCompleted>(message, bits);
    ReadAs<sNetGameEP::JoinPeerDetails>(message, bits);
    ReadAs<sNetGameEP::JoinDone>(message, bits);
    ReadAs<sNetGameEP::AddPlayer>(message, bits);
    ReadAs<sNetGameEP::PlayerKickNotification>(message, bits);
    ReadAs<sNetGameEP::Ping>(message, bits);
    ReadAs<sNetGameEP::PlayerName>(message, bits);
    ReadAs<sNetGameEP::ServerName>(message, bits);
    ReadAs<sNetGameEP::LeaveGame>(message, bits);

    static FuzzGame game;
    game.reset();
    int sender = data[0] & 0x0F;
    sNetGameSettings settings;
    settings.playerName = "Fuzz";
    if (data[0] & 0x10) {
        game.host(settings);
        game.enter(eNetStateHosting);
        game.session()->becomeHost();
        std::uint8_t address[4] = {127, 0, 0, 1};
        // Sender 0 is registered as waiting player 1, yet its message is still delivered as coming
        // from 0.
        game.session()->addWaitingPlayer(sender ? sender : 1, address, 2000);
    } else {
        game.join(settings, ServerRecord{});
        game.enter(eNetStateJoined);
    }
    // Each message twice, with updates between, so stages move on.
    for (int round = 0; round < 3; ++round) {
        cBitStream s(message.data(), static_cast<std::uint32_t>(message.size()));
        game.receiveEndpointOrGameMessage(2, sender, s, bits);
        game.update(game.now() + 20000);
    }
    return 0;
}
