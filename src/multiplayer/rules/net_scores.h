#pragma once
// The round and game score tables: per player score, kills and deaths and
// the two sides' scores. Only the host scores; it sends a table whole
// whenever it changes, and a client's table is what it last received (its
// deaths therefore stay 0).

#include "multiplayer/net_game_messages.h"

#include <cstdint>

class cBitStream;

class cNetScores {
public:
    static constexpr int kPlayers = 16;
    // Each value goes out as a sign and a 7-bit magnitude.
    static constexpr int kWireMax = 127;
    static constexpr std::uint32_t kWireBits = 272;

    int getPlayerScore(int player) const { return IsIndex(player) ? m_score[player] : 0; }
    int getPlayerKills(int player) const { return IsIndex(player) ? m_kills[player] : 0; }
    int getPlayerDeaths(int player) const { return IsIndex(player) ? m_deaths[player] : 0; }
    // Team 2 or 4; any other team has 0.
    int getTeamScore(int team) const;
    void setPlayerScore(int player, int score);
    void addPlayer(int player, int score, int kills, int deaths);
    void addTeamScore(int team, int points);
    void setTeamScore(int team, int score);
    void clearPlayer(int player);
    void reset();
    // This table's values added into another.
    void addInto(cNetScores& total) const;

    // The 16 indexes in scoreboard order (higher score, then more kills;
    // equal ones keep the lower index first).
    void sortPlayers(int out[kPlayers]) const;

    // Sign and 7-bit magnitude of each value, saturated at 127.
    void packTable(cBitStream& s) const;
    // Reads a whole table into this one (deaths 0).
    void unpackTable(cBitStream& s);

    static bool IsIndex(int player) { return player >= 0 && player < kPlayers; }

protected:
    int m_score[kPlayers] = {};
    int m_kills[kPlayers] = {};
    int m_deaths[kPlayers] = {};
    int m_team2 = 0;
    int m_team4 = 0;
};

// Message 13: the round table.
class cNetRoundScores final : public cNetGameMessage<13>, public cNetScores {
public:
    void pack(cBitStream& s) override { packTable(s); }
    void unpack(cBitStream& s) override { unpackTable(s); }
};

// Message 27: the game table.
class cNetGameScores final : public cNetGameMessage<27>, public cNetScores {
public:
    void pack(cBitStream& s) override { packTable(s); }
    void unpack(cBitStream& s) override { unpackTable(s); }
};

// The host's scoring of the match over the session's two tables.
namespace NetScoring {
// A kill (grenade or bullet); nothing on a client or for a player -1.
void recordKill(int victim, int killer, bool grenade);
// The flag of this team was captured: the other side gains a point.
void addTeamPoint(int capturedTeam);
// A flag record changed from state previous (player, its flag, now state).
void scoreFlagEvent(int flag, int player, int previous, int state);
// A bomb site changed: actor and planter of the new record.
void scoreBombEvent(int actor, int planter, int previous, int state);
// Both tables' lines of the player cleared and sent.
void clearPlayer(int player);
void sendRoundScores();
void sendGameScores();
// The round added into the game, the round's winner credited.
void addRoundIntoGame(bool objectivesCompleted);
// Both tables in the log, the round's first: the teams' scores, then the
// score and kills of each player who has any (what the wire carries, so
// every console's lines agree).
void logTables();
// Team-mates of the player ranking ahead of him: a higher score, or an
// equal one at a higher index.
int rankInTeam(int player, int team);
}  // namespace NetScoring
