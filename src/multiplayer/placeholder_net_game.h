#pragma once
// The network game of the placeholder session: the library's real parts
// with no transport under them, so nothing leaves the console. Its link
// state is set by hand.

#include "tnet/net_game.h"

class cPlaceholderNetGame : public cNetGame {
public:
    const char* getLocalAddressText() override { return "000000000000"; }
    bool canStartJoin(int) override { return true; }
    bool isPeerReady(int) override { return true; }
    int receiveOtherEndpointMessage(int, std::uint32_t, int, cBitStream&, std::uint32_t) override { return 1; }
    int onPacketBuilt(const std::uint8_t*, std::uint32_t) override { return 1; }
    int onPacketReceived(int, const std::uint8_t*, std::uint32_t) override { return 1; }
    int getPeerCheckState(int) override { return 0; }
    void setPeerCheckState(int, int) override {}
    void onPeerRemoved(int) override {}
    void onPeerDetails(int, const std::uint8_t*, std::uint32_t) override {}
    void fillPeerAddressBlock(int, std::uint8_t* block, std::uint32_t length) override;
    bool usesCheckField(int, int) override { return true; }
    bool monitorsPackets(int) override { return true; }
    void sendPacket(int, const std::uint8_t*, std::uint32_t, int, int) override {}
    bool connectToNewPlayer(int, const sNetPlayerRecord&) override { return true; }
    void disconnectPlayers(std::uint16_t) override {}
    bool isLinkUp() const override { return m_linkUp != 0; }
    void pollNetworkLink(bool) override {}

    void setLinkUp(bool up) { m_linkUp = up ? 1 : 0; }
    // Hosting at once (state 2), with the link up; player 0 is this console.
    void startHosting(const char* playerName = "Player");
    // Connected as a client at once (state 5; the join stages are the
    // session's own, so a session that needs stage 7 does not see it).
    void startAsClient();
    // The session's players and this console's index among them.
    void setPlayers(std::uint16_t players, int localIndex);
};
