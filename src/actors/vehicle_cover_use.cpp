/*
 * Decides whether an AI character may use a cover point on a vehicle, and records who holds it. A
 * reference names the vehicle by handle, and each call resolves it again to reach the point's
 * record, so a vehicle that has gone makes the call fail quietly. The tests for a good and an
 * approachable point only read the record, while taking and releasing change its occupied flag and
 * user together. The short functions at the end apply these to the points stored in the
 * character's AI data.
 */
#include "actors/vehicle_cover_use.h"

#include "actors/vehicle_entity.h"
#include "ai/ai_data.h"
#include "ai/vehicle_cover_ref.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/entity_handle.h"

#include <cmath>

namespace VehicleCoverUse {

namespace {

constexpr int kRestrictedGroup = 3;
constexpr std::uint32_t kDefendAreaFlag = 0x2000;
constexpr std::uint32_t kOfferedAndUsable = VehicleCoverPoint::eEnabled | VehicleCoverPoint::eUsable;
// Ranges are kept squared, so they compare directly with dot products and need no square root.
constexpr float kEnemyScan2 = 10000.0f * 10000.0f;
constexpr float kFlankEnemy2 = 2000.0f * 2000.0f;
constexpr float kCloseBy2 = 250.0f * 250.0f;
constexpr float kAhead = 0.3f;
constexpr float kFacesTarget = 0.3f;
constexpr float kShortest2 = 0.001f;

float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Minus(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }

// Sides 0 and 4 are nobody's enemy, and neither is one's own side.
bool AreEnemies(GameEntity* a, GameEntity* b) {
    const int sa = a->Side(), sb = b->Side();
    return sa != sb && sa != 0 && sb != 0 && sa != 4 && sb != 4;
}

VehicleCoverPoint* RecordOf(const VehicleCoverRef* ref) {
    GameEntity* e = ref ? EntityFromHandleValue(ref->vehicle) : nullptr;
    VehicleEntity* v = e ? e->AsVehicleEntity() : nullptr;
    return v ? v->GetCoverPoint(e, ref) : nullptr;
}

}  // namespace

VehicleCoverPoint* IsVehicleCoverPointGood(AIData* ai, const VehicleCoverRef* ref, GameEntity* target,
                                           VehicleCoverPoint* record) {
    (void)target;
    GameEntity* owner = ai ? ai->GetOwner() : nullptr;
    if (!owner) return nullptr;
    if (owner->AsSoldierEntity() && owner->GetWeaponGroup() == kRestrictedGroup) return nullptr;
    if (!ref || !EntityFromHandleValue(ref->vehicle)) return nullptr;
    // A given record is tested in place of the looked-up one, but the reference must still name a
    // living vehicle.
    VehicleCoverPoint* c = record ? record : RecordOf(ref);
    if (!c || (c->flags & kOfferedAndUsable) != kOfferedAndUsable) return nullptr;
    if ((ai->m_aiFlags & kDefendAreaFlag) && !ai->IsWithinDefendArea(c->position, 0.0f)) return nullptr;
    const RwV3d* own = owner->GetPosition();
    const float ownDist2 = own ? Dot(Minus(*own, c->position), Minus(*own, c->position)) : 0.0f;
    for (TargetRecord& r : ai->m_targetMemory) {
        GameEntity* e = EntityFromHandle(&r.entity);
        if (!e || !AreEnemies(owner, e)) continue;
        const RwV3d* at = e->GetPosition();
        if (!at) continue;
        // Measured from the cover point, not from the owner. An enemy behind the point's direction
        // spoils it within 2000 units: at 1500 it does, at 2500 it does not.
        const RwV3d d = Minus(*at, c->position);
        const float d2 = Dot(d, d);
        if (d2 >= kEnemyScan2) continue;
        // An enemy round the back of the vehicle sees the point.
        if (Dot(c->direction, d) < 0.0f && d2 < kFlankEnemy2) return nullptr;
        if (d2 < ownDist2) break;
    }
    return c;
}

bool IsVehicleCoverApproachable(AIData* ai, GameEntity* target, const VehicleCoverRef* ref) {
    GameEntity* owner = ai ? ai->GetOwner() : nullptr;
    const VehicleCoverPoint* c = RecordOf(ref);
    RwFrame* frame = owner ? owner->GetRootFrame() : nullptr;
    const RwV3d* own = owner ? owner->GetPosition() : nullptr;
    const RwV3d* aim = target ? target->GetPosition() : nullptr;
    if (!c || !frame || !own || !aim) return false;
    RwV3d v = Minus(c->position, *own);
    const float v2 = Dot(v, v);
    // When the owner stands on the point there is no direction to normalise. The short vector
    // stays as it is, and the close-by test below accepts it.
    if (v2 > kShortest2) {
        const float l = std::sqrt(v2);
        v = RwV3d{v.x / l, v.y / l, v.z / l};
    }
    const RwMatrix* m = RwFrameGetLTM(frame);
    // The point must lie within about 72 degrees of the way the owner faces, unless it is nearer
    // than 250 units, where facing no longer matters.
    if (!(Dot(m->at, v) > kAhead) && !(v2 < kCloseBy2)) return false;
    RwV3d u = Minus(*aim, c->position);
    const float u2 = Dot(u, u);
    if (u2 > 0.0f) {
        const float l = std::sqrt(u2);
        u = RwV3d{u.x / l, u.y / l, u.z / l};
    }
    return Dot(c->direction, u) > kFacesTarget;
}

VehicleCoverPoint* OccupyVehicleCoverPoint(AIData* ai, const VehicleCoverRef* ref) {
    GameEntity* owner = ai ? ai->GetOwner() : nullptr;
    VehicleCoverPoint* c = RecordOf(ref);
    if (!owner || !c) return nullptr;
    GameEntity* holder = EntityFromHandleValue(c->user);
    // A point marked occupied whose user no longer exists counts as free and is taken over. Asking
    // again for a point one already holds succeeds.
    if ((c->flags & VehicleCoverPoint::eOccupied) && holder) {
        if (holder != owner) return nullptr;
        c->flags |= VehicleCoverPoint::eOccupied;
        return c;
    }
    c->flags |= VehicleCoverPoint::eOccupied;
    // The user is stored as a handle, so a holder that disappears can be noticed later.
    c->user = owner->GetHandle();
    return c;
}

VehicleCoverPoint* ReleaseVehicleCoverPoint(AIData* ai, const VehicleCoverRef* ref) {
    GameEntity* owner = ai ? ai->GetOwner() : nullptr;
    VehicleCoverPoint* c = RecordOf(ref);
    if (!c) return nullptr;
    GameEntity* holder = EntityFromHandleValue(c->user);
    // Only a living holder other than the caller blocks the release. A free point, or one whose
    // holder is gone, is simply cleared.
    if ((c->flags & VehicleCoverPoint::eOccupied) && holder && holder != owner) return nullptr;
    c->flags &= ~VehicleCoverPoint::eOccupied;
    c->user = 0;
    return c;
}

bool UsableSelected(AIData* ai, GameEntity* target) {
    return ai && IsVehicleCoverPointGood(ai, &ai->m_selectedVehicleCover, target, nullptr);
}

bool Occupy(AIData* ai, const VehicleCoverRef* ref) { return OccupyVehicleCoverPoint(ai, ref) != nullptr; }
bool Release(AIData* ai, const VehicleCoverRef* ref) { return ReleaseVehicleCoverPoint(ai, ref) != nullptr; }

bool CurrentGoodAgainst(AIData* ai, GameEntity* target) {
    return ai && IsVehicleCoverPointGood(ai, &ai->m_currentVehicleCover, target, nullptr);
}

bool Approachable(AIData* ai, GameEntity* target) {
    if (!ai) return false;
    // The current point counts only while its vehicle's handle still resolves; otherwise the
    // selected one is tested.
    const VehicleCoverRef* ref = EntityFromHandleValue(ai->m_currentVehicleCover.vehicle)
                                     ? &ai->m_currentVehicleCover
                                     : &ai->m_selectedVehicleCover;
    return IsVehicleCoverApproachable(ai, target, ref);
}

}  // namespace VehicleCoverUse
