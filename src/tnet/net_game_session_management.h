#pragma once
// The peer session: up to 16 consoles, every one connected to every other,
// the host always player 0 (losing it ends the game). Brings a joining
// console in through the join handshake, keeps the player set and records,
// kicks players, drops silent ones and tells the game's listener. Only the
// host drops a player for everyone: it passes on no client's kick.

#include "tnet/net_game_records.h"
#include "tnet/player_mask.h"

#include <cstdint>

class cBitStream;
class cNetGame;

// The game's answer to the host's leave order; installed by the game.
using NetHostEndedHandler = void (*)();
void SetNetHostEndedHandler(NetHostEndedHandler handler);

class cNetGameSessionManagement {
public:
    static constexpr int kNoPlayer = 666;
    static constexpr std::int32_t kStageTimeoutMs = 40000;
    static constexpr std::int32_t kPeerTimeoutMs = 33000;
    static constexpr std::int32_t kSilenceMs = 30000;
    static constexpr std::int32_t kHostGraceMs = 60000;
    static constexpr std::int32_t kPleaseWaitMs = 1000;

    // Client join stages.
    enum { eWaitingJoinBegin, eSendDetails, eWaitingDetailsAck, eWaitingPeerDetails, eWaitingPeerConnections,
           eWaitingPeerKicks, eWaitingJoinDone, eJoined, eClosed };

    cNetGameSessionManagement();

    void reset(cNetGame* owner);
    void clear();
    void update(std::int32_t now);
    int receiveEndpointMessage(int kind, std::uint32_t seq, int player, cBitStream& stream, std::uint32_t bits);

    void becomeHost();
    void addWaitingPlayer(int player, const std::uint8_t address[4], std::uint16_t port);
    void setLocalIndex(int player);
    // A player's name as his details would bring it (the placeholder session's players).
    void setPlayerName(int player, const char* name);
    int getLocalPlayerIndex() const { return m_localIndex < kNetMaxPlayers ? m_localIndex : 0; }
    bool hasLocalPlayerIndex() const { return m_localIndex < kNetMaxPlayers; }
    void peerConnectionCompleted(int player, bool success);
    void kickPlayer(int player);
    void closePlayer(int player);
    void removePlayer(int player);
    // A console still waiting to be brought in that the transport lost:
    // out of the queue, or dropped as the handshake drops it when it is
    // the one being brought in.
    void dropWaitingPlayer(int player);
    void sendPlayerKicks(int player);
    void closeGame();
    void handlePossibleDisconnections();

    std::uint16_t players() const { return m_players; }
    std::uint16_t waitingPlayers() const { return m_waitingPlayers; }
    int hostStage() const { return m_hostStage; }
    int clientStage() const { return mServerConnectionStage; }
    int joiner() const { return m_joiner; }
    std::uint16_t peersPending() const { return m_peersPending; }
    std::uint16_t peersSucceeded() const { return m_peersSucceeded; }
    std::uint16_t peersFailed() const { return m_peersFailed; }
    std::uint16_t kickMask() const { return m_kickMask; }
    std::int32_t timeInSession(int player) const { return IsPlayerIndex(player) ? m_timeInSession[player] : 0; }
    const sNetPlayerRecord& record(int player) const { return m_records[IsPlayerIndex(player) ? player : 0]; }

private:
    void hostHandshake(std::int32_t now);
    void clientHandshake(std::int32_t now);
    void clientFailure(int reason);
    void dropJoiner();
    void kickJoiner();
    // Waiting consoles not heard from within the transport's set-up
    // time-out (or overrun) lose their slot, the joiner too.
    void dropSilentWaiting(std::int32_t now);
    // The deadline of a stage that waits on the joiner's own answer.
    std::int32_t answerDeadline(std::int32_t now) const;
    void resetHandshake();
    void clearPeerMasks(std::uint16_t players);
    void receiveKick(int sender, cBitStream& stream, std::uint32_t bits);
    void receivePeerDetails(cBitStream& stream, std::uint32_t bits);
    void listenerJoined(int player);
    bool fromHost(int player) const;

    cNetGame* m_owner = nullptr;
    int m_localIndex = kNoPlayer;
    int m_hostIndex = 0;
    std::uint16_t m_players = 0;
    char m_joiningName[kNetNameBytes] = {};
    std::uint32_t m_joiningCookie = 0;
    int m_detailsReceived = 0;
    std::uint16_t m_waitingPlayers = 0;
    // When the handshake first saw each waiting player (its clock).
    std::int32_t m_waitingSince[kNetMaxPlayers] = {};
    std::uint16_t m_waitingSeen = 0;
    int m_hostStage = 0;
    int m_prevHostStage = 0;
    int m_joiner = kNoPlayer;
    std::uint32_t m_hostWaitSeq = 0;
    std::int32_t m_hostDeadline = 0;
    std::uint16_t m_peersPending = 0;
    std::uint16_t m_peersSucceeded = 0;
    std::uint16_t m_peersFailed = 0;
    std::uint32_t m_confirmationSeq[kNetMaxPlayers] = {};
    sNetPlayerRecord m_records[kNetMaxPlayers] = {};
    std::int32_t m_timeInSession[kNetMaxPlayers] = {};
    int mServerConnectionStage = 0;
    int m_prevClientStage = eClosed;
    std::uint32_t m_clientWaitSeq = 0;
    std::int32_t m_clientDeadline = 0;
    std::int32_t m_lastUpdate = 0;
    std::uint16_t m_kickMask = 0;
    std::uint32_t m_kickSeq[kNetMaxPlayers] = {};
    std::int32_t m_lastPleaseWait = 0;
};
