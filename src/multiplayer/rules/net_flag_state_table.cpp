/*
 * Keeps the flags' records in step between host and clients, with state 0 at home, 1 carried and 2
 * dropped. A change starts in setFlagState: a client sends it to player 0 as a request, the host
 * carries it out in hostChange and broadcasts it with a new sequence, and onMessage applies it on
 * the clients. Both paths use applyFlagState for texts, hands and marks, and placeFlag for the
 * entity. Bases have to be declared before createFlags can spawn a flag, and m_swapped tells which
 * way round the homes lie. The bomb table shares the sequence and sign-magnitude helpers.
 */
#include "multiplayer/rules/net_flag_state_table.h"

#include "core/bit_stream.h"
#include "levelobjects/trigger/trigger.h"
#include "multiplayer/net_flow_messages.h"
#include "multiplayer/net_game_flow.h"
#include "world/classes/animated_bg_entity.h"
#include "world/entity/game_entity.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/rules/net_local_objectives.h"
#include "multiplayer/rules/net_objective_marks.h"
#include "multiplayer/rules/net_scores.h"
#include "tnet/net_messenger.h"
#include "tnet/player_mask.h"

#include <cmath>
#include <utility>

namespace {

// Valid players are 0 to 15, so 16 can say "nobody" in an unsigned field that has no room for -1.
constexpr int kNoPlayerOnWire = 16;

// A dropped flag falls and collides until it lands.
constexpr std::uint32_t kFallingFlag = eEntityMoving | eEntityWorldCollision;

// The avatar lets go of the flag it held in its hand.
void ReleaseFlag(GameEntity* holder, const GameEntity* flag) {
    // Both prop slots are searched; a null holder or flag ends the loop before it starts.
    for (int i = 0; holder && flag && i < 2; ++i) {
        if (holder->GetAttachedProp(i) != flag) continue;
        holder->SetAttachedProp(nullptr, i);
        holder->m_propValues[i] = -1;
    }
}

// Gives null for player -1 and for a player without an avatar or entity, so callers have to allow
// for it.
GameEntity* AvatarEntityOf(int player) {
    cNetAvatar* avatar = player >= 0 ? GetNetGameSession().getPlayerAvatar(player, true) : nullptr;
    return avatar ? avatar->avatarEntity() : nullptr;
}

}  // namespace

// Runs from 1 to 255 and back to 1. It skips 0, which marks a record no change has touched yet.
int NextObjectiveSequence(int sequence) { return sequence % 255 + 1; }

// Compares across the 8-bit wrap. With 250 held, 3 is (3 - 250) & 0xFF = 9 ahead and newer; with 3
// held, 250 is 247 ahead and counts as old. An equal number is 0 ahead, so a duplicate is refused.
// A held 0 accepts whatever comes.
bool IsNewerSequence(int incoming, int held) {
    if (held == 0) return true;
    const int ahead = (incoming - held) & 0xFF;
    return ahead >= 1 && ahead <= 127;
}

// Bit 7 is the sign and the low seven bits the size: -1 goes out as 0x81. Sizes above 127 are
// clamped, so 200 arrives as 127.
void WriteSignMagnitude8(cBitStream& s, int value) {
    const int magnitude = value < 0 ? -value : value;
    s.WriteBits((value < 0 ? 0x80u : 0u) | static_cast<std::uint32_t>(magnitude > 127 ? 127 : magnitude), 8);
}

int ReadSignMagnitude8(cBitStream& s) {
    const std::uint32_t bits = s.ReadBits(8);
    const int magnitude = static_cast<int>(bits & 0x7F);
    return (bits & 0x80) ? -magnitude : magnitude;
}

// Order and widths have to match unpack, since nothing in the stream describes the fields.
void sNetFlagState::pack(cBitStream& s) {
    WriteSignMagnitude8(s, flag);
    s.WriteBits(static_cast<std::uint32_t>(state), 8);
    s.WriteFloat(x);
    s.WriteFloat(y);
    s.WriteFloat(z);
    s.WriteBits(static_cast<std::uint32_t>(player < 0 ? kNoPlayerOnWire : player), 8);
    s.WriteBits(static_cast<std::uint32_t>(sequence), 8);
    s.WriteBool(capture);
}

void sNetFlagState::unpack(cBitStream& s) {
    flag = ReadSignMagnitude8(s);
    state = static_cast<int>(s.ReadBits(8));
    x = s.ReadFloat();
    y = s.ReadFloat();
    z = s.ReadFloat();
    player = static_cast<int>(s.ReadBits(8));
    sequence = static_cast<int>(s.ReadBits(8));
    capture = s.ReadBool();
    if (player == kNoPlayerOnWire) player = -1;
    // The 16 has become -1 by now, so a message without a player passes while 17 to 255 are
    // stopped. onMessage indexes the records with flag directly and relies on this range test.
    ok = flag >= 0 && flag < cNetFlagStateTable::kFlags && state <= 2 && player < kNoPlayerOnWire &&
         IsFinite3(x, y, z);
}

void cNetFlagStateTable::setHome(int flag, const RwV3d& home) {
    if (flag >= 0 && flag < kFlags) m_home[flag] = home;
}

// Only a dropped flag lies at its recorded place; otherwise the answer is its home. A dropped
// record within 0.001 of zero on all three axes counts as having no position, because setFlagState
// fills in zeros for a null one. The & 1 keeps the index inside the arrays.
RwV3d cNetFlagStateTable::flagPosition(int flag) const {
    const Record& r = m_records[flag & 1];
    const RwV3d& p = r.position;
    const bool atOrigin = std::fabs(p.x) < 0.001f && std::fabs(p.y) < 0.001f && std::fabs(p.z) < 0.001f;
    return r.state == 2 && !atOrigin ? p : m_home[flag & 1];
}

// The records return to sequence 0, so the next broadcast is accepted whatever its number.
// Declared bases and flag entities stay.
void cNetFlagStateTable::reset() {
    for (Record& r : m_records) r = Record{};
    m_lastText = "";
    // The homes go back to their own bases with the sides.
    if (m_swapped) std::swap(m_home[0], m_home[1]);
    m_swapped = false;
}

// The homes trade places only when the game flow disagrees with m_swapped, so repeated calls do
// nothing. It waits for both bases, since a swap with one missing would give a flag a home nobody
// declared.
void cNetFlagStateTable::followSides() {
    if (GetNetGameSession().gameType() != eGameCaptureTheFlag || !m_bases[0].Get() || !m_bases[1].Get()) return;
    if (GetNetGameFlow().sidesSwapped() != m_swapped) {
        std::swap(m_home[0], m_home[1]);
        m_swapped = !m_swapped;
    }
}

void cNetFlagStateTable::declareFlagBase(int flag, Trigger* base, int gameType) {
    if (flag < 0 || flag >= kFlags || !base || gameType != eGameCaptureTheFlag) return;
    m_bases[flag].Set(base);
    m_home[flag] = base->Position();
}

// Tells which flag lives at a base now: once swapped, base 0 is the home of flag 1 and base 1 that
// of flag 0.
int cNetFlagStateTable::flagIndexOfBase(const Trigger* base) const {
    for (int flag = 0; base && flag < kFlags; ++flag)
        if (m_bases[flag].Get() == base) return m_swapped ? flag ^ 1 : flag;
    return -1;
}

// Can be called again: a flag whose entity still resolves is only put back in place, and one whose
// entity is gone is spawned anew.
void cNetFlagStateTable::createFlags() {
    for (int flag = 0; flag < kFlags; ++flag) {
        Trigger* base = m_bases[flag].Get();
        GameEntity* existing = flagEntity(flag);
        if (!base || existing) {
            placeFlag(flag);
            continue;
        }
        netobjective::Add(base);
        GameEntity* entity = base->SpawnEntity();
        m_entities[flag] = entity ? entity->GetHandle() : 0;
        if (entity) entity->SetState(eEntityMoving);
        // The homes must be the right way round before placeFlag reads them. The mark then points
        // to where the flag lives: for flag 0 after a swap, base 1.
        followSides();
        placeFlag(flag);
        netobjective::TargetTrigger(base, m_bases[m_swapped ? flag ^ 1 : flag].Get());
        // The flag may have been dropped before its entity was made, for example in a snapshot,
        // and applyUnpacked sets no marks.
        if (m_records[flag].state == 2) {
            netobjective::Mark(base, netobjective::kActive);
            netobjective::TargetEntity(base, entity);
        }
    }
}

void cNetFlagStateTable::present() {
    cNetGameSession& session = GetNetGameSession();
    const int self = session.getLocalPlayerIndex();
    for (int flag = 0; flag < kFlags; ++flag) {
        GameEntity* entity = flagEntity(flag);
        if (!entity) continue;
        const Record& r = m_records[flag];
        // The test of self keeps a console without a player index from matching a carrier of -1.
        entity->SetSecondaryFlag21(r.state == 1 && r.carrier == self && self >= 0 ? 1 : 0);
        // A flag a remote player carries is turned by his puppet.
        AnimatedBGEntity* animated = entity->AsAnimatedBGEntity();
        // Off the carrier, the blend is set to angle 0 and length 1 on each call, so no pose from
        // the carry lasts.
        if (animated && r.state != 1) {
            animated->m_fiveWayTargetAngle = 0.0f;
            animated->m_fiveWayTargetLength = 1.0f;
            animated->UpdateFiveWayBlend();
        }
    }
    for (int flag = 0; flag < kFlags; ++flag) {
        GameEntity* entity = flagEntity(flag);
        // Ends the fall begun in markBase: on the ground the flag stops moving and colliding.
        if (entity && entity->HasState(eEntityOnGround)) entity->ClearState(kFallingFlag);
    }
}

// The handle is looked up anew on each call, and the result can be null.
GameEntity* cNetFlagStateTable::flagEntity(int flag) const {
    if (flag < 0 || flag >= kFlags || !m_entities[flag]) return nullptr;
    return EntityFromHandleValue(m_entities[flag]);
}

GameEntity* cNetFlagStateTable::flagEntityCarriedBy(int player) const {
    for (int flag = 0; flag < kFlags; ++flag)
        if (m_records[flag].state == 1 && m_records[flag].carrier == player && player >= 0) return flagEntity(flag);
    return nullptr;
}

// Only the hands are emptied; the records still name the carrier.
void cNetFlagStateTable::releaseFlagsHeldBy(GameEntity* holder) const {
    for (int flag = 0; flag < kFlags; ++flag) ReleaseFlag(holder, flagEntity(flag));
}

// Sends a dropped flag home. On a client this is only a request, which the host reads as a return
// by that console's player and grants only to the flag's own team.
void cNetFlagStateTable::flagRenderTimeOut(const GameEntity* entity) {
    for (int flag = 0; entity && flag < kFlags; ++flag)
        if (flagEntity(flag) == entity && m_records[flag].state == 2) setFlagState(flag, 0, -1, nullptr, false);
}

void cNetFlagStateTable::placeFlag(int flag) {
    GameEntity* entity = flagEntity(flag);
    // flagPosition gives the home for a carried flag, so without this test it would be pulled out
    // of the carrier's hands to its base.
    if (!entity || m_records[flag].state == 1) return;
    const RwV3d at = flagPosition(flag);
    static const float kUpright[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    entity->SetRotation(kUpright);
    entity->SetPosition(&at);
}

bool cNetFlagStateTable::isPlayerCarrying(int player) const {
    if (player < 0) return false;
    for (const Record& r : m_records)
        if (r.state == 1 && r.carrier == player) return true;
    return false;
}

// player counts on the host only: a client sends its own index, and the host goes by the sender. A
// null position becomes the origin.
void cNetFlagStateTable::setFlagState(int flag, int state, int player, const RwV3d* position, bool capture) {
    if (flag < 0 || flag >= kFlags) return;
    cNetGameSession& session = GetNetGameSession();
    const RwV3d at = position ? *position : RwV3d{};
    if (!session.isHosting()) {
        sNetFlagState m;
        m.flag = flag;
        m.state = state;
        m.x = at.x;
        m.y = at.y;
        m.z = at.z;
        m.player = session.getLocalPlayerIndex();
        m.sequence = 0;
        m.capture = capture;
        if (session.messenger()) session.messenger()->sendGuaranteedUnordered(&m, PlayerBit(0));
        return;
    }
    hostChange(flag, state, player, at, capture);
}

// Carries out a change the caller has already judged. Asking for the state the flag already has
// does nothing, so a repeat neither scores nor uses up a sequence.
void cNetFlagStateTable::hostChange(int flag, int state, int player, const RwV3d& position, bool capture) {
    Record& r = m_records[flag];
    if (r.state == state) return;
    const int previous = r.state;
    applyFlagState(flag, state, player);
    r.state = state;
    r.carrier = player;
    r.syncFlag = 0;
    r.position = position;
    // Wound up at each change, though update counts it down only while the flag lies dropped.
    r.returnTimer = kReturnSeconds;
    r.sequence = NextObjectiveSequence(r.sequence);
    // Reads state and position from the record, so both have to be stored first.
    placeFlag(flag);
    NetScoring::scoreFlagEvent(flag, player, previous, state);
    if (capture) NetScoring::addTeamPoint(ownerTeam(flag));
    cNetGameSession& session = GetNetGameSession();
    sNetFlagState m;
    m.flag = flag;
    m.state = state;
    m.x = position.x;
    m.y = position.y;
    m.z = position.z;
    m.player = player;
    m.sequence = r.sequence;
    m.capture = capture;
    if (session.messenger()) session.messenger()->sendGuaranteedUnordered(&m, session.otherPlayers());
}

// Judges a client's request against the host's record. A carried flag cannot be taken, and only
// its carrier can drop or capture it. A capture also needs the other flag at home: flag 1 is not
// captured while flag 0 is carried or dropped. A plain return needs a dropped flag and a player of
// its own team.
bool cNetFlagStateTable::isLegalMove(int flag, int state, int player, bool capture) const {
    const Record& r = m_records[flag];
    const int team = GetNetGameSession().status().get(player);
    switch (state) {
        case 1:
            return r.state != 1;
        case 2:
            return r.state == 1 && r.carrier == player && !capture;
        case 0:
            if (capture) return r.state == 1 && r.carrier == player && m_records[flag ^ 1].state == 0;
            return r.state == 2 && team == ownerTeam(flag);
        default:
            return false;
    }
}

void cNetFlagStateTable::onMessage(int sender, const sNetFlagState& m) {
    cNetGameSession& session = GetNetGameSession();
    Record& r = m_records[m.flag];
    const RwV3d at{m.x, m.y, m.z};
    if (session.isHosting()) {
        // The sender is the actor, whatever the message names.
        if (r.state == m.state || !isLegalMove(m.flag, m.state, sender, m.capture)) return;
        hostChange(m.flag, m.state, sender, at, m.capture);
        return;
    }
    // Messages may arrive out of order; without this a late drop would undo the return that
    // followed it.
    if (!IsNewerSequence(m.sequence, r.sequence)) return;
    const int previous = r.state;
    r.sequence = m.sequence;
    r.carrier = m.player;
    r.position = at;
    r.syncFlag = 0;
    // This console's own take, drop or return shows once the host has taken
    // it (the request itself changed nothing here); another player's take
    // ends a carry this console only thought it had.
    const bool own = m.player >= 0 && m.player == session.getLocalPlayerIndex();
    // If a capture numbered 8 overtakes the take numbered 7, the flag was at home and stays there:
    // the record takes the new number, with no text or marks.
    if (previous != m.state) applyFlagState(m.flag, m.state, m.player);
    if (!own && m.state == 1) GetNetLocalObjectives().onFlagTaken(m.flag, m.player);
    r.state = m.state;
    placeFlag(m.flag);
}

// Shows a change on this console and leaves the record to the caller, who passes the new state and
// the player who acted.
void cNetFlagStateTable::applyFlagState(int flag, int state, int player) {
    static const char* const kAuto[kFlags] = {"MW_CTF_RETURNBLUE_AUTO", "MW_CTF_RETURNRED_AUTO"};
    static const char* const kReturn[kFlags] = {"MW_CTF_RETURNBLUE", "MW_CTF_RETURNRED"};
    static const char* const kCapture[kFlags] = {"MW_CTF_CAPBLUE", "MW_CTF_CAPRED"};
    static const char* const kGot[kFlags] = {"MW_CTF_GOTBLUE", "MW_CTF_GOTRED"};
    static const char* const kDrop[kFlags] = {"MW_CTF_DROPBLUE", "MW_CTF_DROPRED"};
    cNetGameSession& session = GetNetGameSession();
    followSides();
    // On a drop or capture the acting player is the one who held the flag. For -1 there is no
    // avatar and nothing to release.
    if (state == 0 || state == 2) ReleaseFlag(AvatarEntityOf(player), flagEntity(flag));
    const char* key = nullptr;
    if (player < 0) {
        // Without a player only the automatic return has a text.
        if (state == 0) key = kAuto[flag];
    } else if (state == 0) {
        // State 0 covers two events, told apart by team: for flag 0, a player of its owner team
        // gives MW_CTF_RETURNBLUE, one of the other team MW_CTF_CAPBLUE.
        key = session.status().get(player) == ownerTeam(flag) ? kReturn[flag] : kCapture[flag];
    } else if (state == 1) {
        key = kGot[flag];
    } else if (state == 2) {
        key = kDrop[flag];
    }
    if (key) {
        m_lastText = key;
        session.consoleText(key, player < 0 ? "" : session.playerName(player));
        session.log("Flag %d: %s\n", flag, key);
    }
    markBase(flag, state, player);
}

// The marks hang on the trigger declared for the flag, which stays the same when the sides swap;
// only the target moves. Old marks are cleared first, so the target of the last state does not
// linger.
void cNetFlagStateTable::markBase(int flag, int state, int player) {
    Trigger* base = m_bases[flag].Get();
    if (!base) return;
    netobjective::ClearMarks(base);
    switch (state) {
        case 0:
            netobjective::TargetTrigger(base, m_bases[m_swapped ? flag ^ 1 : flag].Get());
            netobjective::Nag(base, false);
            break;
        case 1: {
            // The carrier is the mark; a carrier this console does not show,
            // the flag itself.
            GameEntity* carrier = AvatarEntityOf(player);
            netobjective::TargetEntity(base, carrier ? carrier : flagEntity(flag));
            netobjective::Nag(base, true);
            break;
        }
        case 2:
            netobjective::TargetEntity(base, flagEntity(flag));
            // Starts the fall, which present stops once the flag is on the ground.
            if (GameEntity* entity = flagEntity(flag)) entity->SetState(kFallingFlag);
            netobjective::Nag(base, true);
            break;
        default:
            break;
    }
}

// The host's countdown for dropped flags, where a frameTime of 1.0 takes off 1/60 s. At zero the
// flag goes home with no player, and leaving state 2 ends the count.
void cNetFlagStateTable::update(float frameTime) {
    if (!GetNetGameSession().isHosting()) return;
    for (int flag = 0; flag < kFlags; ++flag) {
        Record& r = m_records[flag];
        if (r.state != 2) continue;
        r.returnTimer -= frameTime / 60.0f;
        if (r.returnTimer <= 0.0f) setFlagState(flag, 0, -1, nullptr, false);
    }
}

// Clients do nothing and learn of the drop from the broadcast. The player stays named in the
// change, for the score and the text, and his hands are emptied on the way.
void cNetFlagStateTable::dropFlagsOf(int player, const RwV3d& position) {
    if (!GetNetGameSession().isHosting()) return;
    for (int flag = 0; flag < kFlags; ++flag)
        if (m_records[flag].state == 1 && m_records[flag].carrier == player) hostChange(flag, 2, player, position, false);
}

// A flag takes 121 bits: three bytes, three floats and one bool. returnTimer is not sent.
void cNetFlagStateTable::packAll(cBitStream& s) const {
    for (const Record& r : m_records) {
        s.WriteBits(static_cast<std::uint32_t>(r.sequence), 8);
        s.WriteBits(static_cast<std::uint32_t>(r.state), 8);
        s.WriteBits(static_cast<std::uint32_t>(r.carrier < 0 ? kNoPlayerOnWire : r.carrier), 8);
        s.WriteFloat(r.position.x);
        s.WriteFloat(r.position.y);
        s.WriteFloat(r.position.z);
        s.WriteBool(r.syncFlag != 0);
    }
}

// On false, out may be partly filled and has to be dropped whole.
bool cNetFlagStateTable::unpackAll(cBitStream& s, Record out[kFlags]) {
    for (int flag = 0; flag < kFlags; ++flag) {
        Record& r = out[flag];
        r.sequence = static_cast<int>(s.ReadBits(8));
        r.state = static_cast<int>(s.ReadBits(8));
        r.carrier = static_cast<int>(s.ReadBits(8));
        r.position.x = s.ReadFloat();
        r.position.y = s.ReadFloat();
        r.position.z = s.ReadFloat();
        r.syncFlag = s.ReadBool() ? 1 : 0;
        // Has to come before the range test, which would otherwise refuse each flag without a
        // carrier.
        if (r.carrier == kNoPlayerOnWire) r.carrier = -1;
        if (r.state > 2 || r.carrier >= kNoPlayerOnWire || !IsFinite3(r.position.x, r.position.y, r.position.z))
            return false;
    }
    return !s.Overflowed();
}

void cNetFlagStateTable::applyUnpacked(const Record in[kFlags]) {
    for (int flag = 0; flag < kFlags; ++flag) {
        if (!IsNewerSequence(in[flag].sequence, m_records[flag].sequence)) continue;
        // The copy replaces the whole record, and the stream brings no timer, so the local one is
        // saved across it. Texts, marks and the entity's place are not touched here.
        const float timer = m_records[flag].returnTimer;
        m_records[flag] = in[flag];
        m_records[flag].returnTimer = timer;
    }
}
