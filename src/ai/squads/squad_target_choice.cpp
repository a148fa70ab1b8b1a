/*
 * Scores the enemies a squad remembers and gives one member the best of them as its target.
 * ChooseTargetFor walks the 32 remembered slots, drops entries that IsTargetCandidate refuses, and
 * lets TargetScore pick the scoring rule from the chooser's own kind. Most sums start at 100000
 * and lose one point per unit of distance, so a bonus reads as the extra distance a candidate may
 * stand off and still win. The vehicle maneuver's ChooseTarget uses no scores: it goes through the
 * member's own target memory and compares distances.
 */
#include "ai/squads/squad_target_choice.h"

#include "ai/services/ai_actor_services.h"
#include "ai/cover/ai_cover_services.h"
#include "ai/controller/ai_data.h"
#include "ai/controller/ai_entity_table.h"
#include "ai/squads/maneuver_types.h"
#include "ai/squads/squad.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr std::uint32_t kKindPlayer = 0x10;
constexpr std::uint32_t kKindSoldier = 0x20;
constexpr std::uint32_t kKindVehicle = 0x80;
constexpr std::uint32_t kKindDog = 0x20000;
constexpr std::uint32_t kKindTank = 0x40000;
constexpr std::uint32_t kKindMask = 0x3fffff0;

// Side 0 is hostile to nobody, not even to another side 0.
bool Hostile(GameEntity* a, GameEntity* b) {
    const int sa = a->Side(), sb = b->Side();
    return sa != 0 && sb != 0 && sa != sb;
}
bool Kind(GameEntity* e, std::uint32_t bits) { return (e->KindWord() & bits) != 0; }
bool IsPlayer(GameEntity* e) { return e->AsPlayerEntity() != nullptr || Kind(e, kKindPlayer); }

// The sums are kept in 64 bits so that taking off a distance of 0x7fffffff cannot overflow. The
// floor of 0 still beats the -1 that ChooseTargetFor starts from, so a heavily penalised candidate
// can be taken when nothing better exists.
int Clamp(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, 0x7fffffff));
}

// A candidate without a record counts as the farthest possible, which pushes 100000 minus the
// distance down to 0 after Clamp.
std::int64_t RecordDistance(const TargetRecord* r) { return r ? SaturatedDistance(r->distance) : 0x7fffffff; }

}  // namespace

int SaturatedDistance(float d) {
    // Casting a float outside the int range is undefined in C++, so NaN and both ends are caught
    // before the cast.
    if (!(d == d) || d >= 2147483647.0f) return 0x7fffffff;
    if (d <= -2147483648.0f) return static_cast<int>(-2147483647 - 1);
    return static_cast<int>(d);
}

bool IsTargetCandidate(GameEntity* member, GameEntity* cand) {
    if (!cand || !member || !Hostile(cand, member)) return false;
    if (cand->StateFlags() & 0x201u) return false;
    // One kind bit has to be present in all three words: what the member may target, the allowed
    // range of kinds, and the candidate's own kinds.
    if (!(AIActors::TargetKindMask(member) & kKindMask & cand->KindWord())) return false;
    AIData* ai = cand->GetAIController();
    if (!ai || !(ai->m_aiFlags & 0x40u)) return false;
    if (IsPlayer(cand) && cand->GetVehicle() && !AIActors::TargetableInVehicle(cand)) return false;
    return true;
}

int TargetScore(AIData* chooser, GameEntity* cand) {
    GameEntity* owner = chooser ? chooser->GetOwner() : nullptr;
    if (!owner || !cand) return -2;
    // The order decides for an owner with several kind bits: soldier is tested before tank, tank
    // before vehicle. An owner of none of these kinds gets -2 for every candidate and so takes no
    // new target by score.
    if (Kind(owner, kKindSoldier))
        return AIActors::OnMountedWeapon(owner) ? TargetScoreMountedGunner(chooser, cand) : TargetScoreSoldier(chooser, cand);
    if (Kind(owner, kKindTank)) return TargetScoreTank(chooser, cand);
    if (Kind(owner, kKindVehicle)) return TargetScoreVehicle(chooser, cand);
    return -2;
}

int TargetScoreSoldier(AIData* chooser, GameEntity* cand) {
    GameEntity* owner = chooser->GetOwner();
    const int g = owner->GetWeaponGroup();
    if (IsPlayer(cand) && cand->GetWeaponGroup() == 7) return -2;
    TargetRecord* rec = chooser->GetTargetRecord(cand);
    const std::int64_t d = RecordDistance(rec);
    GameEntity* current = chooser->GetTarget();
    // For the first 60 of m_targetTime the current target holds with 100000 against 0 for the
    // rest. The exception is a candidate within 500 while the current target is recorded beyond
    // 500: it goes on to the full scoring, where nearness can lift it above 100000.
    if (current && chooser->m_targetTime < 60.0f) {
        TargetRecord* cr = chooser->GetTargetRecord(current);
        const bool closeReplacesFar = cr && cr->distance > 500.0f && d <= 500;
        if (!closeReplacesFar) return cand == current ? 100000 : 0;
    }
    // The other members on the candidate, and their three largest distances.
    int count = 0;
    std::int64_t D[3] = {0, 0, 0};
    Squad* squad = chooser->m_squad;
    for (GameEntity* m = squad ? squad->m_firstMember : nullptr; m; m = m->GetNextAIEntity()) {
        AIData* other = m->GetAIController();
        if (m == owner || !other || other->GetTarget() != cand) continue;
        ++count;
        TargetRecord* orec = other->GetTargetRecord(cand);
        // A member with no record of the candidate still adds to the count, but at distance 0, so
        // it ranks as the nearest.
        std::int64_t od = orec ? SaturatedDistance(orec->distance) : 0;
        // Each swap hands the smaller value on to the next slot, which keeps D in descending
        // order: 300, 900, 500 end as 900, 500, 300.
        for (std::int64_t& slot : D)
            if (od > slot) std::swap(od, slot);
    }
    const bool inCover = AICover::IsInCover(chooser) && chooser->m_currentCover;
    const bool attacker = inCover && !(chooser->m_aiFlags & 0x200u) &&
                          !AICover::IsGoodAgainst(chooser, chooser->m_currentCover, cand, 0) &&
                          EntityFromHandleValue(chooser->m_lastAttacker) == cand;
    AIData* cai = cand->GetAIController();
    const bool calm = !cai || ((cai->m_aiFlags & 0x8u) && !(cai->m_aiFlags & 0x4000u));
    const bool visible = rec && (rec->sightBits & eSightVisible);
    const bool potential = rec && (rec->sightBits & eSightPotential);
    // D[2] is the third largest distance and D[1] the second. With others at 900, 500 and 300, a
    // chooser at 400 is crowded out and one at 250 is not; against a candidate that is not calm,
    // two others are enough.
    const bool crowded = (count >= 3 && d > D[2]) || (!calm && count >= 2 && d > D[1]);
    if (crowded && (d > 700 || !calm)) {
        if (Kind(cand, kKindTank)) {
            if (g != 3) return -1;
        } else if (cand == current) {
            // A crowded current target keeps 1500, above the 0 of other crowded candidates but
            // well below an ordinary score.
            return 1500;
        } else if (!attacker && (!IsPlayer(cand) || !visible)) {
            return 0;
        }
    }
    std::int64_t s = 100000;
    // Replaces the base instead of adding to it: the current target leads by 1500 while
    // potentially visible or unseen for less than 240.
    if (cand == current && (potential || (rec && rec->timeUnseen < 240.0f))) s = 101500;
    if (EntityFromHandleValue(chooser->m_lastAttacker) == cand) s += 760;
    // The attacker test includes the last-attacker test, so this comes on top of the 760 above,
    // 5760 together.
    if (attacker) s += 5000;
    if (visible)
        s += inCover ? 3000 : 1000;
    else if (potential)
        s += 750;
    if (Kind(cand, kKindTank)) {
        if (g == 3) {
            s += 20000;
        } else if (GameEntity* local = LevelGlobalGet(0)) {
            if (local->GetVehicle() == cand && AIActors::TargetableInVehicle(local)) s -= 20000;
        }
    }
    if (IsPlayer(cand) || Kind(cand, kKindSoldier)) {
        // A soldier on a mounted weapon is rated as group 6, whatever weapon group it reports.
        const int h = Kind(cand, kKindSoldier) && AIActors::OnMountedWeapon(cand) ? 6 : cand->GetWeaponGroup();
        if (h == 3)
            s += potential ? 3500 : 1250;
        else if (h == 6)
            s += 4000;
        else if (h == 0 && d >= 0 && d <= 2500)
            s += 750;
        else if (h == 2 && d >= 4000 && d <= 8000)
            s += 1250;
        else if (h == 4 && d >= 4000 && d <= 8000)
            s += 3000;
    }
    const bool vehicleOrTank = Kind(cand, kKindVehicle | kKindTank);
    // Under 900 the distance is not taken off and a large bonus is added instead. A potentially
    // visible soldier at 400 gains (500 - 400 + 1) * 1000 = 101000, plus 25000 when the chooser's
    // group is not 3. Vehicles stay on the plain distance rule even when close, as do tanks unless
    // the chooser's group is 3.
    if (d < 900 && (!vehicleOrTank || (Kind(cand, kKindTank) && g == 3))) {
        if (d <= 500 && potential) s += (500 - d + 1) * 1000;
        if (IsPlayer(cand))
            s += 33000;
        else if (g != 3)
            s += 25000;
    } else {
        s -= d;
    }
    return Clamp(s);
}

// The score works in tiers: holding the current target or answering a recent attacker, then seen
// in the arc, unseen in the arc, and out of the arc. The first two exclude each other, since one
// needs m_targetTime below 60 and the other at least 60.
int TargetScoreMountedGunner(AIData* chooser, GameEntity* cand) {
    GameEntity* owner = chooser->GetOwner();
    GameEntity* weapon = AIActors::MountedWeapon(owner);
    if (!weapon) return 0;
    const RwV3d* at = cand->GetPosition();
    const bool inArc = at && AIActors::InArc(weapon, at);
    if ((chooser->m_aiFlags & 0x200u) && !inArc) return 0;
    TargetRecord* rec = chooser->GetTargetRecord(cand);
    const bool canSee = rec && chooser->RecordCanSee(rec, true);
    const bool longUnseen = rec && rec->timeUnseen > 300.0f;
    GameEntity* current = chooser->GetTarget();
    // The current target is counted 100 nearer, so a rival at almost the same distance does not
    // take over.
    const std::int64_t d = rec ? SaturatedDistance(rec->distance - (cand == current ? 100.0f : 0.0f)) : 0x7fffffff;
    std::int64_t s = 0;
    if (chooser->m_targetTime < 60.0f && cand == current) {
        if (!inArc) return 1;
        s = canSee ? 1000000 : 0;
    } else if (chooser->m_targetTime >= 60.0f && EntityFromHandleValue(chooser->m_lastAttacker) == cand &&
               chooser->m_timeSinceAttacked < 120.0f) {
        if (!inArc) return 800001;
        s = canSee ? 900000 : 0;
    }
    if (!inArc) {
        s += 1;
    } else if (canSee) {
        s += 50000 - d - (longUnseen ? 10000 : 0);
    } else {
        s += 10000 - d;
        // An unseen candidate in the arc stays at 2 or more, above the 1 given for being out of
        // the arc.
        if (s <= 1) s = 2;
    }
    if (d < 800 && !inArc) {
        AIData* cai = cand->GetAIController();
        const bool seen = !cai || (rec && chooser->RecordCanPotentiallySee(rec, true));
        bool bonus = IsPlayer(cand);
        if (cai) {
            const int slot = chooser->m_aiSlot;
            // The candidate's memory is indexed by the chooser's slot, so this asks whether the
            // candidate sees the chooser. The slot is checked against the 32 entries first.
            if (slot >= 0 && slot < 32 && (cai->m_targetMemory[slot].sightBits & eSightVisible)) bonus = true;
        }
        // Outweighs every other sum here, so a close enemy outside the arc beats anything inside
        // it.
        if (seen && bonus) s += 20000000;
    }
    // Negative sums survive, unlike with Clamp, and below -1 they lose to the starting score in
    // ChooseTargetFor.
    return static_cast<int>(std::clamp<std::int64_t>(s, -0x7fffffffLL - 1, 0x7fffffff));
}

int TargetScoreTank(AIData* chooser, GameEntity* cand) {
    if (Kind(cand, kKindDog)) return -1;
    GameEntity* owner = chooser->GetOwner();
    if (!AIActors::CanTarget(owner, cand)) return -2;
    std::int64_t s = 100000;
    GameEntity* current = chooser->GetTarget();
    // In the first 60 of m_targetTime the current target starts at 105000, and a rival that four
    // or more members already target starts at 0. Otherwise the base is 100000.
    if (current && chooser->m_targetTime < 60.0f) {
        if (cand == current) {
            s = 105000;
        } else {
            int count = 0;
            Squad* squad = chooser->m_squad;
            for (GameEntity* m = squad ? squad->m_firstMember : nullptr; m; m = m->GetNextAIEntity()) {
                AIData* other = m->GetAIController();
                if (other && other->GetTarget() == cand) ++count;
            }
            if (count >= 4) s = 0;
        }
    }
    TargetRecord* rec = chooser->GetTargetRecord(cand);
    if (rec && (rec->sightBits & eSightVisible)) s += 3000;
    // Worth 20000 units of distance: with both out of sight, a tank at 22000 scores at least
    // 98000, a soldier outside group 3 at 3000 scores 97000.
    if (Kind(cand, kKindTank) || (IsPlayer(cand) && cand->GetWeaponGroup() == 7)) s += 20000;
    if ((IsPlayer(cand) || Kind(cand, kKindSoldier)) && cand->GetWeaponGroup() == 3) s += 7500;
    if (Kind(cand, kKindVehicle)) s += 3000;
    s -= RecordDistance(rec);
    return Clamp(s);
}

int TargetScoreVehicle(AIData* chooser, GameEntity* cand) {
    if (Kind(cand, kKindDog)) return -1;
    TargetRecord* rec = chooser->GetTargetRecord(cand);
    std::int64_t s = 100000;
    // A rival of equal visibility has to be about 3000 nearer to replace the current target.
    if (cand == chooser->GetTarget()) s += 3000;
    if (rec && (rec->sightBits & eSightVisible)) s += 1000;
    s -= RecordDistance(rec);
    return Clamp(s);
}

void SquadKnowledge::ChooseTargetFor(GameEntity* member) {
    AIData* ai = member ? member->GetAIController() : nullptr;
    if (!ai) return;
    GameEntity* best = nullptr;
    int bestScore = -1;
    for (int slot = 0; slot < 32; ++slot) {
        if (!AIEntityTable::Get(slot)) continue;
        // Must come before the entry is read, or the slot could still offer an entity that no
        // longer occupies it.
        ResyncRemembered(slot);
        GameEntity* cand = EntityFromHandle(&m_remembered[slot].entity);
        if (!IsTargetCandidate(member, cand)) continue;
        const int score = TargetScore(ai, cand);
        // Kept as it stands: a later candidate wins ties, and -1 can win.
        if (score >= bestScore) {
            best = cand;
            bestScore = score;
        }
    }
    if (best) {
        ai->SetTarget(best);
        return;
    }
    // With no candidate left, the old target is held to a looser test than IsTargetCandidate: side
    // and kind are not checked again.
    GameEntity* current = ai->GetTarget();
    const bool keep = current && !(current->StateFlags() & 0x201u) &&
                      (!current->GetAIController() || (current->GetAIController()->m_aiFlags & 0x40u));
    if (!keep) ai->SetTarget(nullptr);
}

void ManeuverVehicle::ChooseTarget(GameEntity* member) {
    AIData* ai = member ? member->GetAIController() : nullptr;
    if (!ai) return;
    GameEntity* nearAny = nullptr;
    GameEntity* nearSeen = nullptr;
    float anyD = 0.0f, seenD = 0.0f;
    for (TargetRecord& r : ai->m_targetMemory) {
        GameEntity* e = EntityFromHandle(&r.entity);
        if (!e) continue;
        // The first hostile player in memory is taken at once, without a look at distance, sight
        // or IsTargetCandidate.
        if (IsPlayer(e) && Hostile(e, member)) {
            ai->SetTarget(e);
            return;
        }
        if (!IsTargetCandidate(member, e)) continue;
        if (!nearAny || r.distance < anyD) nearAny = e, anyD = r.distance;
        if (ai->RecordCanSee(&r, true) && (!nearSeen || r.distance < seenD)) nearSeen = e, seenD = r.distance;
    }
    GameEntity* taken = nullptr;
    if (nearSeen)
        taken = nearAny && anyD < 150.0f && anyD < seenD ? nearAny : nearSeen;
    else if (nearAny && anyD <= 1000.0f)
        taken = nearAny;
    // When nothing qualifies the present target stays, whereas ChooseTargetFor may clear it.
    if (taken) ai->SetTarget(taken);
}
