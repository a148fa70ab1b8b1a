/*
 * Keeps one record per player slot and answers from it who is on which side and who is dead.
 * Spawns and deaths go through setDead, which for a living player calls setTeam first, so that a
 * change of team is announced on the console before it is stored. packAll and unpackAll carry the
 * whole table from one console to another. The two team counts look only at slots in the session's
 * player mask. A slot index out of range reads as team 1 and writes nothing.
 */
#include "multiplayer/net_player_status.h"

#include "core/bit_stream.h"
#include "core/loc_text.h"
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_game_session.h"
#include "tnet/player_mask.h"

namespace {

// The player's name as the session management has it; empty when none.
const char* PlayerName(int slot) { return GetNetGameSession().playerName(slot); }

}  // namespace

void cNetPlayerStatus::reset() {
    for (sRecord& r : m_records) r = sRecord{};
}

int cNetPlayerStatus::get(int slot) const { return IsPlayerIndex(slot) ? m_records[slot].team : 1; }

const cNetPlayerStatus::sRecord& cNetPlayerStatus::record(int slot) const {
    static const sRecord none;
    return IsPlayerIndex(slot) ? m_records[slot] : none;
}

int cNetPlayerStatus::autoTeam() const {
    const std::uint16_t players = GetNetGameSession().playerMask();
    int team2 = 0;
    int team4 = 0;
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (!(players & PlayerBit(i))) continue;
        if (m_records[i].team == 2) ++team2;
        if (m_records[i].team == 4) ++team4;
    }
    // A tie goes to team 2: three on team 2 against two on team 4 gives 4, two against two gives
    // 2. Players still on team 1 count for neither side.
    return team4 < team2 ? 4 : 2;
}

int cNetPlayerStatus::countTeam(int team) const {
    const std::uint16_t players = GetNetGameSession().playerMask();
    int n = 0;
    for (int i = 0; i < kNetMaxPlayers; ++i)
        if ((players & PlayerBit(i)) && m_records[i].known && m_records[i].team == team) ++n;
    return n;
}

void cNetPlayerStatus::setTeam(int slot, int team) {
    if (!IsPlayerIndex(slot)) return;
    sRecord& r = m_records[slot];
    // Compared before the new team is stored, so a respawn on the same side prints no text.
    if (r.team != team) {
        const char* key = GetNetGameSession().gameType() == eGameDeathmatch ? "MW_GEN_JOINDM"
                          : team == 4                                      ? "MW_GEN_JOINRED"
                                                                           : "MW_GEN_JOINBLUE";
        GetNetGameSession().consoleText(key, PlayerName(slot));
    }
    r.team = team;
    r.known = 1;
}

void cNetPlayerStatus::setDead(int slot, int team, int dead) {
    if (!IsPlayerIndex(slot)) return;
    // A death leaves the stored team alone; the team argument matters only for a living player.
    if (dead == 0) setTeam(slot, team);
    m_records[slot].dead = dead;
    m_records[slot].known = 1;
}

void cNetPlayerStatus::forget(int slot) {
    if (!IsPlayerIndex(slot)) return;
    // autoTeam does not look at known, so the team itself must go back to 1 for the slot to stop
    // counting there.
    m_records[slot].team = 1;
    m_records[slot].known = 0;
}

void cNetPlayerStatus::packAll(cBitStream& s) const {
    for (const sRecord& r : m_records) {
        s.WriteBits(static_cast<std::uint32_t>(r.team), 3);
        s.WriteBits(r.dead ? 1u : 0u, 1);
    }
}

bool cNetPlayerStatus::unpackAll(cBitStream& s) {
    // Everything is read into locals first, so a bad team or a message that ends early returns
    // before a record has changed.
    int teams[16];
    int dead[16];
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        teams[i] = static_cast<int>(s.ReadBits(3));
        dead[i] = static_cast<int>(s.ReadBits(1));
        if (!IsNetTeam(teams[i])) return false;
    }
    if (s.Overflowed()) return false;
    cNetGameSession& session = GetNetGameSession();
    const int self = session.getLocalPlayerIndex();
    for (int i = 0; i < kNetMaxPlayers; ++i) {
        if (i == self) continue;
        sRecord& r = m_records[i];
        // What this console already knows of a slot outranks the message, and a slot without a
        // team brings nothing to take.
        if (teams[i] != 1 && !r.known) {
            r.team = teams[i];
            r.dead = dead[i];
        }
        if (!r.dead) session.requestPuppet(i, r.team);
    }
    return true;
}
