/*
 * Keeps the bomb-site records in step between the host and its clients. A client's request travels
 * to player 0 as message 20; the host checks it, changes its record, stamps a new sequence and
 * broadcasts the result, and the clients apply that broadcast. The host alone runs the fuses and
 * the timeouts of stalled plants and defuses, so update has to be called every frame. Texts,
 * script effects and the blast are played on each console as the change reaches it.
 */
#include "multiplayer/rules/net_bomb_state_table.h"

#include "core/bit_stream.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/rules/net_bomb_objectives.h"
#include "multiplayer/rules/net_local_objectives.h"
#include "multiplayer/rules/net_flag_state_table.h"
#include "multiplayer/rules/net_scores.h"
#include "platform/rw/rw_matrix.h"
#include "world/collision/explosion_record.h"
#include "world/collision/world_collision_query.h"
#include "tnet/net_messenger.h"
#include "tnet/player_mask.h"

#include <cmath>
#include <cstdio>

namespace {

// State 1 is refused: among the shown numbers it turns up only as a display value in
// getSiteDisplayState.
bool IsSiteState(int state) { return state == 0 || (state >= 2 && state <= 5); }

}  // namespace

void sNetBombState::pack(cBitStream& s) {
    WriteSignMagnitude8(s, slot);
    s.WriteBits(static_cast<std::uint32_t>(state), 8);
    s.WriteFloat(x);
    s.WriteFloat(y);
    s.WriteFloat(z);
    s.WriteBits(static_cast<std::uint32_t>(player), 8);
    s.WriteBits(static_cast<std::uint32_t>(sequence), 8);
}

void sNetBombState::unpack(cBitStream& s) {
    slot = ReadSignMagnitude8(s);
    state = static_cast<int>(s.ReadBits(8));
    x = s.ReadFloat();
    y = s.ReadFloat();
    z = s.ReadFloat();
    player = static_cast<int>(s.ReadBits(8));
    sequence = static_cast<int>(s.ReadBits(8));
    // onMessage indexes m_records with slot unchecked, so a message may be applied only when ok is
    // true. A slot of -1 survives the sign-magnitude coding and fails the slot >= 0 test.
    ok = slot >= 0 && slot < cNetBombStateTable::kSites && IsSiteState(state) && player < 16 && IsFinite3(x, y, z);
}

void cNetBombStateTable::reset() {
    for (Record& r : m_records) r = Record{};
    m_clock = 0;
    m_explosions = 0;
    m_lastText[0] = '\0';
}

// The moves a client may ask for. A plant runs 0 to 2 to 3, or back to 0; a defuse runs 3 to 4 to
// 0, or back to 3. Nothing here leads into 5 or out of it, so a client can neither set off a bomb
// nor revive an exploded site.
bool cNetBombStateTable::IsLegalMove(int from, int to) {
    switch (from) {
        case 0: return to == 2;
        case 2: return to == 0 || to == 3;
        case 3: return to == 4;
        case 4: return to == 3 || to == 0;
        default: return false;
    }
}

// On a client the record stays as it is until the host's broadcast comes back. A null position
// goes out as zeros, while the host tells hostChange that none was given, so that the old place
// can be kept.
void cNetBombStateTable::requestSiteState(int slot, int state, const RwV3d* position) {
    if (slot < 0 || slot >= kSites) return;
    cNetGameSession& session = GetNetGameSession();
    const RwV3d at = position ? *position : RwV3d{};
    if (!session.isHosting()) {
        sNetBombState m;
        m.slot = slot;
        m.state = state;
        m.x = at.x;
        m.y = at.y;
        m.z = at.z;
        m.player = session.getLocalPlayerIndex();
        m.sequence = 0;
        if (session.messenger()) session.messenger()->sendGuaranteedUnordered(&m, PlayerBit(0));
        return;
    }
    hostChange(slot, state, session.getLocalPlayerIndex(), at, position != nullptr);
}

void cNetBombStateTable::hostChange(int slot, int state, int actor, const RwV3d& position, bool hasPosition) {
    Record& r = m_records[slot];
    if (r.state == state) return;
    // The planter test, the scoring and applySiteState need the state from before the change,
    // after r.state is overwritten.
    const Record old = r;
    r.state = state;
    // A change with no player (an abandoned action) stands in the record as the host's.
    const int local = GetNetGameSession().getLocalPlayerIndex();
    r.actor = state == 5 ? r.planter : (actor < 0 ? local : actor);
    // Restarts the abandon timeout, which update measures from this time.
    r.changeTime = m_clock;
    // A planted bomb stays where it lies while it is defused or left: a
    // defuse names no place, and zeroing it lost the bomb for the defuser.
    if (hasPosition)
        r.position = position;
    else if (state != 3 && state != 4 && state != 5)
        r.position = RwV3d{};
    // Only a fresh plant names a planter and winds up the fuse. When a defuse falls back from 4 to
    // 3 both stay: a fuse at 12 s when the defuse began is not counted in state 4 and goes on from
    // 12.
    if (state == 3 && old.state != 4 && old.state != 5) {
        r.planter = r.actor;
        r.fuse = kFuseSeconds;
    }
    r.sequence = NextObjectiveSequence(r.sequence);
    NetScoring::scoreBombEvent(r.actor, r.planter, old.state, state);
    cNetGameSession& session = GetNetGameSession();
    sNetBombState m;
    m.slot = slot;
    m.state = state;
    m.x = r.position.x;
    m.y = r.position.y;
    m.z = r.position.z;
    m.player = r.actor;
    m.sequence = r.sequence;
    if (session.messenger()) session.messenger()->sendGuaranteedUnordered(&m, session.otherPlayers());
    applySiteState(slot, state, state == 5 ? -1 : actor, old.state);
}

void cNetBombStateTable::onMessage(int sender, const sNetBombState& m) {
    cNetGameSession& session = GetNetGameSession();
    Record& r = m_records[m.slot];
    const RwV3d at{m.x, m.y, m.z};
    if (session.isHosting()) {
        // Only the moves of the rules, with the sender as actor; an
        // explosion comes only from the host's own fuse.
        if (r.state == m.state || !IsLegalMove(r.state, m.state)) return;
        // Only the finished plant tells where the bomb lies.
        hostChange(m.slot, m.state, sender, at, r.state == 2 && m.state == 3);
        return;
    }
    // Delivery is unordered, so a plant can arrive after the defuse that followed it; late and
    // repeated messages stop here.
    if (!IsNewerSequence(m.sequence, r.sequence)) return;
    const int previous = r.state;
    r.sequence = m.sequence;
    r.actor = m.player;
    r.position = at;
    if (m.state == 3 && previous != 4 && previous != 5) r.planter = m.player;
    if (m.state == 5) {
        // explode acts only on a record still in state 3, so it must run before the state becomes
        // 5. The host's position is already stored, so the blast is centred there.
        explode(m.slot);
        r.state = 5;
        return;
    }
    applySiteState(m.slot, m.state, m.player, previous);
    // The answer to this console's own request shows like any other, and
    // its plant or defuse goes on.
    if (m.player != session.getLocalPlayerIndex()) GetNetLocalObjectives().onSiteChanged(m.slot, m.state);
}

// previous is passed in because on the host the record already holds the new state. Only a
// finished plant or defuse with a player has a text: slot 2 going from 2 to 3 gives
// MW_OBJ_BOMBPLANT_C, while an action given up leaves key empty and stays silent.
void cNetBombStateTable::applySiteState(int slot, int state, int player, int previous) {
    cNetGameSession& session = GetNetGameSession();
    Record& r = m_records[slot];
    GetNetBombObjectives().onStateChange(slot, previous, state, &r.position);
    const char letter = static_cast<char>('A' + slot);
    char key[32] = {};
    if (player >= 0 && state == 0 && previous == 4) std::snprintf(key, sizeof key, "MW_OBJ_BOMBDIFF_%c", letter);
    if (player >= 0 && state == 3 && previous == 2) std::snprintf(key, sizeof key, "MW_OBJ_BOMBPLANT_%c", letter);
    r.state = state;
    if (key[0]) {
        std::snprintf(m_lastText, sizeof m_lastText, "%s", key);
        session.consoleText(key, session.playerName(player));
        session.log("Bomb site %d: %s\n", slot, key);
    }
}

// Leaves the record in state 3; the caller moves it to 5 afterwards. A bomb being defused or
// already exploded does not go off.
void cNetBombStateTable::explode(int slot) {
    if (m_records[slot].state != 3) return;
    ++m_explosions;
    GetNetBombObjectives().onExplode(slot);
    // The bomb hits everything of the kinds 0x804 within 1550 units.
    RwMatrix at{};
    RwMatrixSetIdentity(&at);
    at.pos = m_records[slot].position;
    ExplosionRecord blast;
    blast.flags = 0x804;
    blast.matrix = &at;
    blast.radiusX = blast.radiusY = blast.radiusZ = 1550.0f;
    blast.damage = 240.0f;
    SphereQuerySections(&blast);
    std::snprintf(m_lastText, sizeof m_lastText, "MW_OBJ_COMPLETE_%c", static_cast<char>('A' + slot));
    cNetGameSession& session = GetNetGameSession();
    session.consoleText(m_lastText, "");
    session.log("Bomb site %d: %s\n", slot, m_lastText);
}

void cNetBombStateTable::declareBombPlanted(int slot) {
    if (slot < 0 || slot >= kSites) return;
    // A countdown already under way is not wound back to 30 s.
    if (m_records[slot].fuse <= 0.0f) m_records[slot].fuse = kFuseSeconds;
}

// frameTime counts sixtieths of a second: 1.0 adds 1/60 s, so a 30 s fuse lasts 1800 such frames.
// The clock runs on clients too; everything after it is the host's.
void cNetBombStateTable::update(float frameTime) {
    m_clock += frameTime / 60.0f;
    if (!GetNetGameSession().isHosting()) return;
    for (int slot = 0; slot < kSites; ++slot) {
        Record& r = m_records[slot];
        if (r.state == 3 && r.fuse > 0.0f) {
            r.fuse -= frameTime / 60.0f;
            if (r.fuse <= 0.0f) {
                // The blast comes first because it needs state 3; hostChange then sets 5, which
                // keeps this branch from firing again.
                explode(slot);
                hostChange(slot, 5, -1, RwV3d{}, false);
            }
        }
        // After more than 30 s without a result a plant goes back to idle and a defuse to planted,
        // with the place handed on unchanged.
        if ((r.state == 2 || r.state == 4) && m_clock - r.changeTime > kAbandonSeconds)
            hostChange(slot, r.state == 2 ? 0 : 3, -1, r.position, true);
    }
}

bool cNetBombStateTable::isPlayerPlanting(int player) const {
    for (const Record& r : m_records)
        if (r.state == 2 && r.actor == player) return true;
    return false;
}

bool cNetBombStateTable::isPlayerDefusing(int player) const {
    for (const Record& r : m_records)
        if (r.state == 4 && r.actor == player) return true;
    return false;
}

// The attackers are team 2, or team 4 once the sides are swapped. Unswapped, an idle site reads 0
// to team 2 and 1 to team 4; states 2, 3 and 4 read the same to both.
int cNetBombStateTable::getSiteDisplayState(int slot, int team, bool sidesSwapped) const {
    const int state = record(slot).state;
    const int attackers = sidesSwapped ? 4 : 2;
    if (team != attackers) {
        if (state == 0) return 1;
        if (state == 5) return 6;
    }
    return state;
}

// The lowest matching slot wins, not the nearest. Distances are compared squared: dx 60 and dz 80
// give 10000, still inside. Without anyState only state 3 counts, so a site being defused is
// passed over.
int cNetBombStateTable::findSiteNear(const RwV3d& p, bool anyState) const {
    for (int slot = 0; slot < kSites; ++slot) {
        const Record& r = m_records[slot];
        if (!anyState && r.state != 3) continue;
        const float dx = r.position.x - p.x, dz = r.position.z - p.z, dy = r.position.y - p.y;
        if (dx * dx + dz * dz <= 100.0f * 100.0f && std::fabs(dy) <= 100.0f) return slot;
    }
    return -1;
}

// A record takes 120 bits, five take 600, as kSyncBits says; a change here has to be made there
// and in unpackAll too. An actor of -1 goes out as 16. Fuse, planter and changeTime are not sent.
void cNetBombStateTable::packAll(cBitStream& s) const {
    for (const Record& r : m_records) {
        s.WriteBits(static_cast<std::uint32_t>(r.sequence), 8);
        s.WriteBits(static_cast<std::uint32_t>(r.state), 8);
        s.WriteBits(static_cast<std::uint32_t>(r.actor < 0 ? 16 : r.actor), 8);
        s.WriteFloat(r.position.x);
        s.WriteFloat(r.position.y);
        s.WriteFloat(r.position.z);
    }
}

// On false, out may already hold some of the records, so the caller has to drop it whole.
bool cNetBombStateTable::unpackAll(cBitStream& s, Record out[kSites]) {
    for (int slot = 0; slot < kSites; ++slot) {
        Record& r = out[slot];
        r.sequence = static_cast<int>(s.ReadBits(8));
        r.state = static_cast<int>(s.ReadBits(8));
        r.actor = static_cast<int>(s.ReadBits(8));
        r.position.x = s.ReadFloat();
        r.position.y = s.ReadFloat();
        r.position.z = s.ReadFloat();
        if (!IsSiteState(r.state) || r.actor > 16 || !IsFinite3(r.position.x, r.position.y, r.position.z)) return false;
        if (r.actor == 16) r.actor = -1;
    }
    return !s.Overflowed();
}

// A snapshot overtaken by a newer broadcast does not roll a site back. Fuse, planter and
// changeTime keep their local values, and no text or script effect is played.
void cNetBombStateTable::applyUnpacked(const Record in[kSites]) {
    for (int slot = 0; slot < kSites; ++slot) {
        if (!IsNewerSequence(in[slot].sequence, m_records[slot].sequence)) continue;
        Record& r = m_records[slot];
        r.sequence = in[slot].sequence;
        r.state = in[slot].state;
        r.actor = in[slot].actor;
        r.position = in[slot].position;
    }
}
