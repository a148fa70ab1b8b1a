/*
 * Joins two halves: the base class keeps the session state and calls the overrides, and the core
 * member does the socket, browse and negotiation work behind them. Requests go down through host,
 * join and setServerAddress; results come back when update polls the core or a caller asks for the
 * server list. The name, key and version sit here as plain text for whoever holds the game to
 * read. reset must run before the core is used.
 */
#pragma once
// The network game the multiplayer program runs: a cNetGame whose
// transport, matchmaking and link watching go through the matchmaking
// core. It holds the identity the matchmaking service knows the game by
// (online game name, secret key, version string), turns host and join
// requests into the core's hosting and connecting steps and forwards the
// transport operations to it.

#include "tnet/game_spy_core.h"
#include "tnet/net_game.h"

#include <cstdint>

class cGameSpyNetGame : public cNetGame {
public:
    // The three sizes include the terminator, so a key holds at most 12 characters.
    static constexpr int kGameNameBytes = 33;
    static constexpr int kSecretKeyBytes = 13;
    static constexpr int kVersionBytes = 16;
    static constexpr std::int32_t kLinkPollMs = 1000;
    // How long the link must stay down before it counts as lost; pollNetworkLink takes the long
    // one when its flag is set.
    static constexpr std::int32_t kLinkLossMs = 3000;
    static constexpr std::int32_t kLinkLossLongMs = 10000;

    cGameSpyNetGame();
    ~cGameSpyNetGame() override;

    void reset() override;
    void close() override;
    int update(std::int32_t now) override;
    const char* getLocalAddressText() override;
    // Hooks answered with constants: no join or peer is held back here, and no check state is
    // kept, so getPeerCheckState gives 0 whatever was set.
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
    // The answer after the grace time, which a short drop doesn't change; isNetworkUp asks for the
    // link state right away.
    bool isLinkUp() const override { return m_linkUp != 0; }
    void pollNetworkLink(bool longFlag) override;
    void host(const sNetGameSettings& settings) override;
    void join(const sNetGameSettings& settings, const ServerRecord& server) override;
    void kick(int player) override;
    int setServerAddress(const sNetGameSettings& settings, const BrowseFilter* filter, ServerRecord* records,
                          std::uint32_t bytes) override;
    int isBrowseComplete() override;
    ServerRecord* getServerList(int* count) override;
    int onClose() override;
    void reportGameInfo(int a, int b) override;
    int startPeerConnection(int player, const sNetPlayerRecord& record) override;
    // Tied to the core's own constant, so the session and the core give a connect the same 5000
    // ms.
    std::int32_t setupTimeoutMs() const override { return cGameSpyCore::kConnectTimeoutMs; }

    void setGameName(const char* text);
    void setSecretKey(const char* text);
    void setGameVersion(const char* text);
    bool isNetworkUp();

    // These point into the object's own buffers: a later set call changes the text under a kept
    // pointer.
    const char* gameName() const { return m_gameName; }
    const char* secretKey() const { return m_secretKey; }
    const char* gameVersion() const { return m_version; }
    const ServerRecord& chosenServer() const { return m_chosenServer; }
    cGameSpyCore& core() { return m_core; }
    const cGameSpyCore& core() const { return m_core; }
    // The session management's player record (the core's accept check).
    bool browseRequested() const { return m_browseRequested != 0; }

private:
    void startHosting();
    void startConnecting();

    // Holds a pointer back to this game once opened and can't be copied, so neither can the game.
    cGameSpyCore m_core;
    std::int32_t m_unused[2] = {};
    char m_gameName[kGameNameBytes] = "unknown";
    char m_secretKey[kSecretKeyBytes] = "000000";
    char m_version[kVersionBytes] = "UNKNOWN";
    std::int32_t m_browseRequested = 0;
    // Kept by value from join, because startConnecting reads its natClass on a later update.
    ServerRecord m_chosenServer{};
    char m_addressText[24] = {};
};
