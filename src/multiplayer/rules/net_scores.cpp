/*
 * Keeps the score tables and, on the host, turns kills, flag moves and bomb moves into points.
 * Each scoring function changes the round table and then sends it whole, so clients never add
 * points themselves. At the end of a round addRoundIntoGame adds the round table into the game
 * table and credits the winning side. The functions of NetScoring work on the session's two tables
 * and return early on a client, apart from the log and the ranking, which only read.
 */
#include "multiplayer/rules/net_scores.h"

#include "core/bit_stream.h"
#include "core/host_log.h"
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_game_calls.h"
#include "multiplayer/net_game_flow.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_player_state.h"
#include "multiplayer/rules/net_flag_state_table.h"
#include "tnet/net_messenger.h"
#include "tnet/player_mask.h"

namespace {

void WriteValue(cBitStream& s, int v) {
    // The value is clamped before its sign is turned, so even the lowest int is never negated. 200
    // goes out as 0x7F and reads back as 127; -3 goes out as 0x83 and reads back as -3.
    const int magnitude = v < 0 ? (v < -cNetScores::kWireMax ? cNetScores::kWireMax : -v)
                                : (v > cNetScores::kWireMax ? cNetScores::kWireMax : v);
    s.WriteBits((v < 0 ? 0x80u : 0u) | static_cast<std::uint32_t>(magnitude), 8);
}

int ReadValue(cBitStream& s) {
    const std::uint32_t bits = s.ReadBits(8);
    const int magnitude = static_cast<int>(bits & 0x7F);
    return (bits & 0x80) ? -magnitude : magnitude;
}

// Null for any team but 2 and 4, which makes adding or setting a score for another team do
// nothing.
int* TeamSlot(int team, int& two, int& four) { return team == 2 ? &two : team == 4 ? &four : nullptr; }

bool Hosting() { return GetNetGameSession().isHosting(); }

}  // namespace

int cNetScores::getTeamScore(int team) const { return team == 2 ? m_team2 : team == 4 ? m_team4 : 0; }

void cNetScores::setPlayerScore(int player, int score) {
    if (IsIndex(player)) m_score[player] = score;
}

void cNetScores::addPlayer(int player, int score, int kills, int deaths) {
    if (!IsIndex(player)) return;
    m_score[player] += score;
    m_kills[player] += kills;
    m_deaths[player] += deaths;
}

void cNetScores::addTeamScore(int team, int points) {
    if (int* slot = TeamSlot(team, m_team2, m_team4)) *slot += points;
}

void cNetScores::setTeamScore(int team, int score) {
    if (int* slot = TeamSlot(team, m_team2, m_team4)) *slot = score;
}

void cNetScores::clearPlayer(int player) {
    if (!IsIndex(player)) return;
    m_score[player] = m_kills[player] = m_deaths[player] = 0;
}

void cNetScores::reset() {
    for (int i = 0; i < kPlayers; ++i) clearPlayer(i);
    m_team2 = m_team4 = 0;
}

void cNetScores::addInto(cNetScores& total) const {
    for (int i = 0; i < kPlayers; ++i) total.addPlayer(i, m_score[i], m_kills[i], m_deaths[i]);
}

void cNetScores::sortPlayers(int out[kPlayers]) const {
    for (int i = 0; i < kPlayers; ++i) out[i] = i;
    for (int pass = 0; pass < kPlayers - 1; ++pass)
        for (int i = 0; i < kPlayers - 1; ++i) {
            const int a = out[i], b = out[i + 1];
            // A swap needs a strictly better right-hand neighbour, so equal players keep their
            // index order. Fifteen passes suffice to carry the last of 16 entries to the front.
            if (m_score[a] < m_score[b] || (m_score[a] == m_score[b] && m_kills[a] < m_kills[b])) {
                out[i] = b;
                out[i + 1] = a;
            }
        }
}

void cNetScores::packTable(cBitStream& s) const {
    // 16 players with two bytes each and two team bytes make 34 bytes, the 272 bits of kWireBits.
    // unpackTable must read in this same order.
    for (int i = 0; i < kPlayers; ++i) {
        WriteValue(s, m_score[i]);
        WriteValue(s, m_kills[i]);
    }
    WriteValue(s, m_team2);
    WriteValue(s, m_team4);
}

void cNetScores::unpackTable(cBitStream& s) {
    for (int i = 0; i < kPlayers; ++i) {
        m_score[i] = ReadValue(s);
        m_kills[i] = ReadValue(s);
        m_deaths[i] = 0;
    }
    m_team2 = ReadValue(s);
    m_team4 = ReadValue(s);
}

namespace NetScoring {

void sendRoundScores() {
    cNetGameSession& session = GetNetGameSession();
    // Recorded before the host check, so a call on a client counts too although nothing is sent
    // there.
    NetRecordCall(eCallScoresSent, 13);
    if (!Hosting() || !session.messenger()) return;
    session.messenger()->sendGuaranteedInOrder(&session.roundScores(), session.otherPlayers());
    session.log("(SERVER) Round score updated\n");
}

void sendGameScores() {
    cNetGameSession& session = GetNetGameSession();
    NetRecordCall(eCallScoresSent, 27);
    if (!Hosting() || !session.messenger()) return;
    session.messenger()->sendGuaranteedInOrder(&session.gameScores(), session.otherPlayers());
    session.log("(SERVER) Game score updated\n");
}

void recordKill(int victim, int killer, bool grenade) {
    if (!Hosting() || !cNetScores::IsIndex(victim) || !cNetScores::IsIndex(killer)) return;
    cNetGameSession& session = GetNetGameSession();
    cNetScores& round = session.roundScores();
    GetNetPlayerState(victim).outOfRound = 1;
    if (victim != killer && !(session.playerMask() & PlayerBit(killer))) {
        // The death message names a killer not in the session (a slot never
        // taken, or a thrower gone before his grenade killed): no row and
        // no side scores for him; the death counts.
        round.addPlayer(victim, 0, 0, 1);
    } else if (session.gameType() == eGameDeathmatch) {
        // A suicide costs a point and counts as a death, but gives nobody a kill; the death itself
        // is added below for both cases.
        if (victim == killer)
            round.addPlayer(victim, -1, 0, 0);
        else
            round.addPlayer(killer, 1, 1, 0);
        round.addPlayer(victim, 0, 0, 1);
    } else {
        const int killerTeam = session.status().get(killer);
        const int victimTeam = session.status().get(victim);
        // A suicide also lands here, as killer and victim share a team: one death and -1, with a
        // grenade or without.
        if (killerTeam == victimTeam) {
            round.addPlayer(victim, 0, 0, 1);
            // A team kill by grenade costs nothing, as the rules stand.
            if (victim == killer || !grenade) round.addPlayer(killer, -1, 0, 0);
        } else {
            round.addPlayer(killer, 1, 1, 0);
            round.addPlayer(victim, 0, 0, 1);
            // Killing the carrier brings 1 + 2 = 3 points but one kill. The bonus depends on the
            // flag table still naming the victim as carrier when this runs.
            if (session.flagTable().isPlayerCarrying(victim)) round.addPlayer(killer, 2, 0, 0);
            if (session.gameType() == eGameTeamDeathmatch) round.addTeamScore(killerTeam == 2 ? 2 : 4, 1);
        }
    }
    sendRoundScores();
}

void addTeamPoint(int capturedTeam) {
    if (!Hosting()) return;
    GetNetGameSession().roundScores().addTeamScore(capturedTeam == 2 ? 4 : 2, 1);
    sendRoundScores();
}

void scoreFlagEvent(int flag, int player, int previous, int state) {
    if (!Hosting() || player == -1) return;
    cNetGameSession& session = GetNetGameSession();
    cNetScores& round = session.roundScores();
    // Points depend on whose flag moved. For a player of the other side, taking it from its base
    // (0 to 1) gives 5, picking it up dropped (2 to 1) gives 3 and bringing it in (1 to 0) gives
    // 5, so a straight run earns 10. The side's own point comes from addTeamPoint.
    const int ownTeam = flag == 1 ? 4 : 2;
    if (session.status().get(player) == ownTeam) {
        // Returning the own flag scores nothing, as the rules stand.
        if (previous == 1 && state == 0) round.addPlayer(player, 3, 0, 0);
    } else if (previous == 0 && state == 1) {
        round.addPlayer(player, 5, 0, 0);
    } else if (previous == 2 && state == 1) {
        round.addPlayer(player, 3, 0, 0);
    } else if (previous == 1 && state == 0) {
        round.addPlayer(player, 5, 0, 0);
    }
    sendRoundScores();
}

void scoreBombEvent(int actor, int planter, int previous, int state) {
    if (!Hosting()) return;
    cNetScores& round = GetNetGameSession().roundScores();
    // The pair of states decides, so a plant given up (2 to 0) or a defuse broken off (4 to 3)
    // scores nothing. A planter whose bomb goes on from 3 to 5 has 10 points in all. An actor of
    // -1 is ignored by addPlayer.
    if (previous == 2 && state == 3) round.addPlayer(actor, 5, 0, 0);
    if (previous == 4 && state == 0) round.addPlayer(actor, 3, 0, 0);
    if (previous == 3 && state == 5) round.addPlayer(planter, 5, 0, 0);
    sendRoundScores();
}

void clearPlayer(int player) {
    cNetGameSession& session = GetNetGameSession();
    // Once the end of the game is pending the player's lines stay, so the final tables keep his
    // scores. The team scores are not touched in either case.
    if (!Hosting() || GetNetGameFlow().isGameOverPending()) return;
    session.roundScores().clearPlayer(player);
    session.gameScores().clearPlayer(player);
    sendRoundScores();
    sendGameScores();
}

void addRoundIntoGame(bool objectivesCompleted) {
    cNetGameSession& session = GetNetGameSession();
    if (!Hosting()) return;
    cNetScores& round = session.roundScores();
    cNetScores& game = session.gameScores();
    // The round table is left as it is, so a second call for the same round would count it twice.
    round.addInto(game);
    switch (session.gameType()) {
        case eGameDeathmatch:
            game.setTeamScore(2, 0);
            game.setTeamScore(4, 0);
            break;
        case eGameTeamDeathmatch:
        case eGameCaptureTheFlag:
            // A round is worth one game point whatever the margin: 12 to 9 gives team 2 one point,
            // and a draw gives neither side any.
            if (round.getTeamScore(2) > round.getTeamScore(4)) game.addTeamScore(2, 1);
            if (round.getTeamScore(4) > round.getTeamScore(2)) game.addTeamScore(4, 1);
            break;
        case eGameSearchAndDestroy: {
            const int attackers = GetNetGameFlow().sidesSwapped() ? 4 : 2;
            // There is no draw here: if the objectives were not completed, the defenders get the
            // point.
            game.addTeamScore(objectivesCompleted ? attackers : (attackers == 2 ? 4 : 2), 1);
            break;
        }
        default:
            break;
    }
    sendGameScores();
}

void logTables() {
    cNetGameSession& session = GetNetGameSession();
    const struct {
        const char* name;
        const cNetScores& table;
    } tables[2] = {{"round", session.roundScores()}, {"game", session.gameScores()}};
    for (const auto& t : tables) {
        HostLog("scores: %s table: team 2 %d, team 4 %d\n", t.name, t.table.getTeamScore(2), t.table.getTeamScore(4));
        for (int i = 0; i < cNetScores::kPlayers; ++i) {
            const int score = t.table.getPlayerScore(i), kills = t.table.getPlayerKills(i);
            if (score != 0 || kills != 0) HostLog("scores: %s table: player %d score %d kills %d\n", t.name, i, score, kills);
        }
    }
}

int rankInTeam(int player, int team) {
    if (!cNetScores::IsIndex(player)) return 0;
    cNetGameSession& session = GetNetGameSession();
    const cNetScores& round = session.roundScores();
    int ahead = 0;
    for (int i = 0; i < cNetScores::kPlayers; ++i) {
        if (i == player || !(session.playerMask() & PlayerBit(i)) || session.status().get(i) != team) continue;
        const int a = round.getPlayerScore(i), b = round.getPlayerScore(player);
        // With equal scores at indexes 3 and 7, player 3 has one ahead of him and player 7 none.
        // sortPlayers settles ties the other way, and by kills first.
        if (a > b || (a == b && i > player)) ++ahead;
    }
    return ahead;
}

}  // namespace NetScoring
