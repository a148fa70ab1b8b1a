/*
 * Lets scripts read and steer the AI of game entities: target, posture, firing, squad maneuvers,
 * dives, sight, following and the damage permissions of props. Each native wraps its record in a
 * NativeCall, takes its arguments by index and answers through a Return call. The owner handle is
 * narrowed to an entity, then to its soldier part or AI controller; where that part is missing, a
 * setter does nothing and a query answers a neutral value. Requests and results that must outlast
 * the call are kept in the controller or the soldier, as when a successful dive query stores the
 * point it found.
 */
#include "actors/soldiers/ai_perception_natives.h"

#include "actors/puppets/gimp_entity.h"
#include "actors/puppets/gimp_vehicle_entity.h"
#include "actors/projectiles/grenade_projectile.h"
#include "actors/projectiles/grenade_threats.h"
#include "actors/soldiers/soldier_entity.h"
#include "ai/controller/ai_data.h"
#include "ai/perception/ai_vision.h"
#include "ai/squads/squad.h"
#include "framework/game_clock.h"
#include "framework/level_sections.h"
#include "levelobjects/trigger/trigger.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "script/objects/ai_object.h"
#include "script/natives/services/native_owner.h"
#include "script/natives/core/script_natives.h"
#include "script/natives/entities/script_performance_natives.h"
#include "world/animation/anim_object.h"
#include "world/classes/animated_bg_entity.h"
#include "world/classes/mesh_swap_destructable_entity.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <cmath>
#include <type_traits>

namespace {

// Scales unit directions into dive offsets, so it is both the length of the sweep and the distance
// of the stored dive point. Turn45 keeps the length, so diagonal dives are as long as straight
// ones.
constexpr float kDiveLength = 450.0f;
// Below this horizontal speed a grenade's velocity is too small to give a direction, and the line
// from the soldier to its rest point is used instead.
constexpr float kStillGrenadeSpeed = 0.1f;
// Added to the height of the stored point for tank dives only; grenade and forward dives store the
// point at the soldier's own height.
constexpr float kTankDiveLift = 100.0f;
// Replaces the soldier's own query mask in the sweeps of the tank dive.
constexpr std::uint32_t kTankSweepMask = 0x0305A180;
// How far the target may stand above the owner before a change to posture index 2 is refused;
// exactly this height still passes.
constexpr float kProneHeightLimit = 250.0f;
// In the units of GameTime, and compared with a strict less-than.
constexpr float kGoGoGoRecent = 60.0f;
// The bits of the kind word that a script gets as its target's type; the rest are stripped before
// the answer.
constexpr std::uint32_t kTargetTypeMask = 0x600B0;
constexpr std::uint32_t kKindMask = 0x3FFFFF0;
// The sine and cosine of 45 degrees.
constexpr float kDiagonal = 0.70710678f;

RwV3d Add(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x + b.x, a.y + b.y, a.z + b.z}; }
RwV3d Sub(const RwV3d& a, const RwV3d& b) { return RwV3d{a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Scale(const RwV3d& a, float k) { return RwV3d{a.x * k, a.y * k, a.z * k}; }
float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RwV3d Cross(const RwV3d& a, const RwV3d& b) {
    return RwV3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const RwV3d& a) { return std::sqrt(Dot(a, a)); }

// Turned by 45 degrees about the vertical axis, positive or negative.
RwV3d Turn45(const RwV3d& v, float sign) {
    // With sign 1 the vector (0, 0, 450) becomes about (318, 0, 318), and with sign -1 about
    // (-318, 0, 318). The height component passes through unturned.
    const float s = kDiagonal * sign;
    return RwV3d{v.x * kDiagonal + v.z * s, v.y, -v.x * s + v.z * kDiagonal};
}

GameEntity* Owner(ObjectHandle owner) { return NativeOwnerEntity(owner); }
// Null goes in and null comes out, here and in Soldier, Target and AIObjectOf, so the natives can
// nest these lookups and test only the last result.
AIData* Controller(GameEntity* e) { return e ? e->GetAIController() : nullptr; }
SoldierEntity* Soldier(GameEntity* e) { return e ? e->AsSoldierEntity() : nullptr; }
// The part to pass to Call, Set and Query when the work is done on the entity itself.
GameEntity* Self(GameEntity* e) { return e; }

// The shapes most of these natives share, on a part of the owner (its
// entity, soldier part or AI controller; nothing without it): a call with
// no argument, a setter of its one int or float, and a query of one int.
template <typename Part, typename Apply>
void Call(ObjectHandle owner, const ScriptNativeRecord* record, Part part, Apply apply) {
    NativeCall call(record);
    // The call is completed before the part is looked up, so it ends the same way whether or not
    // the owner has that part.
    call.Return();
    if (auto* p = part(Owner(owner))) apply(p);
}

template <typename T, typename Part, typename Apply>
void Set(ObjectHandle owner, const ScriptNativeRecord* record, Part part, Apply apply) {
    NativeCall call(record);
    // Any type other than float is read as an int, so only int and float make sense for T.
    T value{};
    if constexpr (std::is_same_v<T, float>)
        value = call.Float(0);
    else
        value = call.Int(0);
    call.Return();
    if (auto* p = part(Owner(owner))) apply(p, value);
}

template <typename Part, typename Read>
void Query(ObjectHandle owner, const ScriptNativeRecord* record, Part part, Read read) {
    NativeCall call(record);
    auto* p = part(Owner(owner));
    // A missing part answers 0, which a script can't tell from a 0 that was really read.
    call.ReturnInt(p ? static_cast<std::int32_t>(read(p)) : 0);
}

// The target is stored as a handle value and resolved anew at each use, so a caller must be ready
// for null even when a controller exists.
GameEntity* Target(const AIData* ai) { return ai ? EntityFromHandleValue(ai->m_target) : nullptr; }
GameEntity* ObjectEntity(ObjectHandle handle) { return handle ? NativeEntityOfAIObject(handle) : nullptr; }
// Scripts know entities by the handle of their AI object; 0 stands for no entity as well as for an
// entity without such an object.
ObjectHandle AIObjectOf(GameEntity* e) {
    AIObject* ai = e ? e->GetAIObject() : nullptr;
    return ai ? ai->m_handle : 0;
}
// The masked kind must equal the soldier kind exactly, while for a vehicle below one matching bit
// is enough.
bool IsSoldier(GameEntity* e) { return e && (e->KindWord() & kKindMask) == eKindSoldier; }
bool IsVehicle(GameEntity* e) { return e && (e->KindWord() & kVehicleBits) != 0; }

float DistanceTo(GameEntity* e, const RwV3d& p) {
    const RwV3d* at = e ? e->GetPosition() : nullptr;
    // An entity that is missing or has no position gives 0, the same answer as standing on the
    // point.
    return at ? Length(Sub(*at, p)) : 0.0f;
}

// The dive test: a sweep from 100 above the soldier along the offset; a
// zero offset goes nowhere and fails.
bool CanDiveAlong(SoldierEntity* s, const RwV3d& offset, GameEntity* ignored, std::uint32_t mask) {
    const RwV3d* at = s->GetPosition();
    if (!at || Dot(offset, offset) == 0.0f) return false;
    const RwV3d from{at->x, at->y + 100.0f, at->z};
    // The offset is added to the raised start, so a level dive is swept at a constant 100 above
    // the soldier's position rather than along the ground.
    const RwV3d to = Add(from, offset);
    float fraction = 1.0f;
    // A mask of 0 selects the soldier's own query mask, and a sweep result of 0 is what counts as
    // a free way.
    return GameEntity::MovingSphereTest(s, &from, &to, ignored, &fraction, mask ? mask : s->m_queryMask) == 0;
}

// The point must be stored first, because SetTurnLocation is told which member of the controller
// to use and is not given the coordinates.
void TurnTo(AIData* ai, const RwV3d& point) {
    ai->m_turnPoint = point;
    ai->SetTurnLocation(&AIData::m_turnPoint);
}

// The direct sight test of a viewer that has no memory of the other, by
// vision's own tests: in range; from cover, the peek point's sight all
// round; else the view cone (unless only potential sight is asked) and a
// clear line of sight.
bool DirectSight(GameEntity* me, GameEntity* other, bool coneToo) {
    const float r = me->GetVisionDistance();
    // The range is squared to suit the squared-distance test; out of range ends the matter before
    // the cover and line-of-sight tests are run.
    if (!IsWithinDistanceSquared(me, other, nullptr, r * r)) return false;
    if (IsEntityInCover(me, other)) return CanSeeFromCoverPoint(me, other) != 0;
    return (!coneToo || IsInViewCone(me, other)) && HasLineOfSight(me, other);
}

// The damage-permission words of a scripted prop, in their order (allies,
// enemies, bullets, explosions), as its creating trigger gave them; none
// for an entity of another class. Simple mechanic entities join with
// their class.
enum { eDamageAllies, eDamageEnemies, eDamageBullets, eDamageExplosions };
template <typename Data>
std::int32_t* DamageWordOf(Data& data, int which) {
    // The order must match the enum above, which serves as the index. Callers pass enum values, as
    // the index is not checked. A template works here because the data types share these four
    // field names.
    std::int32_t* const words[4] = {&data.side1Hits, &data.side2Hits, &data.bulletDamage, &data.explosionDamage};
    return words[which];
}
// Returns a pointer into the live data, so writing through it changes the permission in place. For
// a GimpEntity the word belongs to its creating trigger, not to the entity, and without that
// trigger there is none.
std::int32_t* DamageWord(GameEntity* e, int which) {
    if (!e) return nullptr;
    if (AnimatedBGEntity* bg = e->AsAnimatedBGEntity()) return DamageWordOf(bg->m_data, which);
    if (GimpEntity* gimp = e->AsGimpEntity()) {
        GimpTrigger* t = gimp->CreatingTrigger();
        return t ? t->DamageWord(which) : nullptr;
    }
    if (MeshSwapDestructableEntity* m = e->AsMeshSwapDestructableEntity()) return DamageWordOf(m->m_data, which);
    return nullptr;
}

// The prop is the first script argument, not the owner. The second argument is stored as given,
// without being reduced to 0 or 1, and GetDamageWord hands the same number back.
void SetDamageWord(const ScriptNativeRecord* record, int which) {
    NativeCall call(record);
    std::int32_t* word = DamageWord(ObjectEntity(call.Word(0)), which);
    const std::int32_t allow = call.Int(1);
    call.Return();
    if (word) *word = allow;
}

void GetDamageWord(const ScriptNativeRecord* record, int which) {
    NativeCall call(record);
    const std::int32_t* word = DamageWord(ObjectEntity(call.Word(0)), which);
    // An entity without permission words answers 0, just like a stored 0.
    call.ReturnInt(word ? *word : 0);
}

// The owner soldier's controller and threatening grenade, both or neither.
GrenadeProjectile* Threat(ObjectHandle owner, AIData** ai) {
    SoldierEntity* s = Soldier(Owner(owner));
    *ai = Controller(s);
    // The controller is written out even if no grenade is found, so callers test the returned
    // grenade; when that is not null, the controller is not null either.
    return *ai ? ThreateningGrenade(s) : nullptr;
}

// CanSee and CanPotentiallySee: the owner's memory, else the other's memory
// of the owner (sight is mutual), else a direct test; the last known
// position when asked.
void Sight(ObjectHandle owner, const ScriptNativeRecord* record, std::uint32_t bit, bool coneToo) {
    NativeCall call(record);
    GameEntity* other = ObjectEntity(call.Word(0));
    const int useLastKnown = call.Int(1);
    GameEntity* me = Owner(owner);
    AIData* ai = Controller(me);
    if (!other || !ai) {
        call.ReturnInt(0);
        return;
    }
    // A record counts as memory only if this flag comes back true; a returned pointer alone is not
    // enough.
    bool existed = false;
    TargetRecord* rec = ai->GetTargetRecord(other, &existed);
    int seen = 0;
    bool decided = false;
    // Memory is consulted only if the other entity has a controller of its own. Without one, even
    // an existing record of it is passed over and the direct test decides.
    if (AIData* theirs = other->GetAIController()) {
        if (existed && rec) {
            seen = (rec->sightBits & bit) ? 1 : 0;
            decided = true;
        } else {
            bool theyKnew = false;
            // The roles are swapped here: the other's record of the owner is read, with the same
            // sight bit.
            TargetRecord* rec2 = theirs->GetTargetRecord(me, &theyKnew);
            if (theyKnew && rec2) {
                seen = (rec2->sightBits & bit) ? 1 : 0;
                decided = true;
            }
        }
    }
    // A remembered 0 is as final as a remembered 1. The direct test runs only when neither side
    // supplied an answer, not when memory says unseen.
    if (!decided) seen = DirectSight(me, other, coneToo) ? 1 : 0;
    // The fallback can only turn a 0 into a 1, and it needs the owner's own record. An answer
    // taken from the other's memory does not supply a last known position.
    if (useLastKnown && !seen && existed && rec) seen = AIData::IsNearLastKnownPosition(other, rec) ? 1 : 0;
    call.ReturnInt(seen);
}

}  // namespace

namespace AIPerception {

// Folds raw posture codes into three groups, answered as 18, 8 or 0; code 42 gives 18, code 64
// gives 8, and an unlisted code gives 0.
int TargetPosture(int code) {
    switch (code) {
    case 7: case 18: case 24: case 42: return 18;
    case 8: case 23: case 43: case 64: return 8;
    default: return 0;
    }
}

// Not interchangeable with TargetPosture: codes 24 and 23 have a group there but index 0 here,
// while 59 and 63 have index 1 here but no group there. A new code has to be considered for both
// tables.
int PostureIndex(int code) {
    switch (code) {
    case 7: case 18: case 42: case 59: case 63: return 1;
    case 8: case 43: case 64: return 2;
    default: return 0;
    }
}

// Codes without a group fall back to 4, so the result is 18, 8 or 4 and never 0.
int AttackStandPosture(int code) {
    const int p = TargetPosture(code);
    return p ? p : 4;
}

// Keeps the nearest record for each of three ranks in one pass, then returns the index from the
// strictest rank that found one. With flags 3 at distance 900 and flags 7 at distance 100 the
// first wins, because rank outweighs distance. An empty list gives -1.
int ChooseTankCover(const TankCoverRecord* records, int count, const RwV3d& from) {
    int best[3] = {-1, -1, -1};
    float bestD[3] = {1e37f, 1e37f, 1e37f};
    for (int i = 0; i < count; ++i) {
        const std::uint32_t f = records[i].flags;
        const RwV3d d = Sub(records[i].position, from);
        const float d2 = Dot(d, d);
        const bool usable = (f & 3u) == 3u;
        // From strict to loose: the two low flags set and the third clear, the two low flags set,
        // and at least one of the three set. A record may compete in several ranks at once; flags
        // 3 enters all three, flags 1 only the last.
        const bool kinds[3] = {usable && !(f & 4u), usable, (f & 7u) != 0};
        for (int k = 0; k < 3; ++k)
            if (kinds[k] && d2 < bestD[k]) {
                // The comparison is strict, so of two records equally far away the earlier one
                // stays.
                bestD[k] = d2;
                best[k] = i;
            }
    }
    for (int k : best)
        if (k >= 0) return k;
    return -1;
}

}  // namespace AIPerception

using namespace AIPerception;

// --- Target, follow, firing and posture ---

void AINativeGetMyTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // Gives 0 when there is no controller, no target, or a target without an AI object.
    call.ReturnWord(AIObjectOf(Target(Controller(Owner(owner)))));
}

void AINativeSetMyTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* target = ObjectEntity(call.Word(0));
    call.Return();
    GameEntity* me = Owner(owner);
    // A null target is ignored, not treated as a request to clear; clearing has its own native.
    // Below, the controller takes precedence, and a vehicle's own target is set only when it has
    // no controller.
    if (!me || !target) return;
    if (AIData* ai = Controller(me))
        ai->SetTarget(target);
    else if (GimpVehicleEntity* vehicle = me->AsGimpVehicleEntity())
        vehicle->SetMyTarget(target);
}

void AINativeClearMyTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Reaches the target held by a controller only; a vehicle that got its target without one is
    // left as it was.
    Call(owner, record, Controller, [](AIData* ai) { ai->SetTarget(nullptr); });
}

void AINativeGetEntityToFollow(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(Owner(owner));
    call.ReturnWord(AIObjectOf(ai ? EntityFromHandleValue(ai->m_faceEntity) : nullptr));
}

void AINativeSetEntityToFollow(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = ObjectEntity(call.Word(0));
    const float distance = call.Float(1);
    call.Return();
    if (AIData* ai = Controller(Owner(owner))) {
        // The followed entity lives in m_faceEntity, where the getter above reads it. A null
        // entity clears it, but the distance is still overwritten.
        ai->m_faceEntity = e ? e->GetHandle() : 0;
        ai->m_formationDistance = distance;
    }
}

void AINativeFireWeaponXTimes(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int weapon = call.Int(0);
    const int count = call.Int(1);
    call.Return();
    if (AIData* ai = Controller(Owner(owner))) {
        // Only leaves the request in the controller; no shot is fired within this call.
        ai->m_fireWeaponArg = weapon;
        ai->m_fireCount = count;
    }
}

void AINativeGetTargetPosture(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* t = Target(Controller(Owner(owner)));
    // The answer 0 means either no target or a target whose posture code belongs to no group.
    call.ReturnInt(t ? TargetPosture(t->GetPosture()) : 0);
}

void AINativeGetTargetType(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* t = Target(Controller(Owner(owner)));
    call.ReturnInt(t ? static_cast<std::int32_t>(t->KindWord() & kTargetTypeMask) : 0);
}

void AINativeCanSeeTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const bool allowLastKnown = call.Int(0) != 0;
    AIData* ai = Controller(Owner(owner));
    GameEntity* t = Target(ai);
    // Target returns null without a controller, so a target that is not null proves that ai may be
    // used.
    call.ReturnInt(t && ai->CanSeeTarget(t, allowLastKnown) ? 1 : 0);
}

void AINativeIsFacingTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* me = Owner(owner);
    GameEntity* t = Target(Controller(me));
    const RwV3d* a = me ? me->GetPosition() : nullptr;
    const RwV3d* f = me ? me->GetForward() : nullptr;
    const RwV3d* b = t ? t->GetPosition() : nullptr;
    // Facing means the half space in front of the owner, up to and including 90 degrees to the
    // side. With forward (0, 0, 1), a target offset of (5, 0, 0) gives 0 and counts, while (5, 0,
    // -1) gives -1 and does not.
    call.ReturnInt(a && b && f && Dot(Sub(*b, *a), *f) >= 0.0f ? 1 : 0);
}

// Slides the owner along the horizontal line from the target through its present place until it
// stands at the asked distance, keeping its height and orientation.
void AINativeSetMyDistanceFromTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float distance = call.Float(0);
    call.Return();
    GameEntity* me = Owner(owner);
    GameEntity* t = Target(Controller(me));
    AnimObject* anim = me ? me->m_anim : nullptr;
    RwFrame* frame = me ? me->GetRootFrame() : nullptr;
    const RwV3d* b = t ? t->GetPosition() : nullptr;
    if (!anim || !frame || !b) return;
    // The animation's two root matrices take the frame's matrix with every
    // new layer, so the frame holds the root as it stands now.
    RwMatrix m = *RwFrameGetMatrix(frame);
    // The target's point is taken at the owner's height, so the distance is purely horizontal. For
    // a target at (0, 0, 0), an owner at (30, 5, 40) and a distance of 100, the offset is (30, 0,
    // 40) with length 50, and the owner ends at (60, 5, 80).
    const RwV3d flat{b->x, m.pos.y, b->z};
    const RwV3d d = Sub(m.pos, flat);
    const float l = Length(d);
    // Straight above or below the target there is no way to step back.
    if (!(l > 1e-6f) || !std::isfinite(distance)) return;
    m.pos = Add(flat, Scale(d, distance / l));
    // The owner moves with its animation root: both root matrices and the
    // frame take the new matrix, and no root motion is left to apply.
    anim->m_reference[0] = m;
    // Both reference matrices must agree with the frame; one left at the old place would still
    // hold the former root position.
    anim->m_reference[1] = m;
    *RwFrameGetMatrix(frame) = m;
    // Displacement still pending from before the move would otherwise shift the owner off the
    // distance just set.
    me->m_move.m_extraDisplacement = RwV3d{0.0f, 0.0f, 0.0f};
    // RenderWare has to be told when a frame's matrix is written directly, so that the objects
    // attached to the frame follow. It must therefore come after the write.
    RwFrameUpdateObjects(frame);
}

void AINativeSetAllowTargetLOSLoss(ObjectHandle owner, const ScriptNativeRecord* record) {
    Set<int>(owner, record, Controller, [](AIData* ai, int allow) { ai->m_allowTargetLOSLoss = allow; });
}

void AINativeGetContactType(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* me = Owner(owner);
    AIData* ai = Controller(me);
    // The conditions run left to right, so TakeContactType is not called for entities that are not
    // soldiers or for soldiers of side 1; both get 0.
    call.ReturnInt(ai && IsSoldier(me) && me->Side() != 1 ? ai->TakeContactType() : 0);
}

void AINativeGetSuppressed(ObjectHandle owner, const ScriptNativeRecord* record) {
    Query(owner, record, Soldier, [](SoldierEntity* s) { return s->IsSuppressed() ? 1 : 0; });
}

// A puppet's attitude is its script word.
void AINativeGetAttitude(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = Owner(owner);
    if (SoldierEntity* s = Soldier(e))
        call.ReturnInt(s->m_attitude);
    else if (GimpEntity* gimp = e ? e->AsGimpEntity() : nullptr)
        call.ReturnInt(gimp->GetScriptWord());
    else
        call.ReturnInt(0);
}

// Writes the same word that AINativeGetAttitude reads, choosing between soldier and puppet in the
// same order; other classes are left alone.
void AINativeSetEngineAttitude(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int attitude = call.Int(0);
    call.Return();
    GameEntity* e = Owner(owner);
    if (SoldierEntity* s = Soldier(e))
        s->m_attitude = attitude;
    else if (GimpEntity* gimp = e ? e->AsGimpEntity() : nullptr)
        gimp->SetScriptWord(attitude);
}

void AINativeSetFiring(ObjectHandle owner, const ScriptNativeRecord* record) {
    Set<int>(owner, record, Self, [](GameEntity* e, int on) { e->SetFiring(on); });
}

void AINativeAllowFiring(ObjectHandle owner, const ScriptNativeRecord* record) {
    Set<int>(owner, record, Self, [](GameEntity* e, int allow) { e->AllowFiring(allow); });
}

void AINativeInfiniteAmmoClip(ObjectHandle owner, const ScriptNativeRecord* record) {
    Set<int>(owner, record, Soldier, [](SoldierEntity* s, int on) { s->SetInfiniteAmmo(on); });
}

void AINativeCheckAttackPostureTransition(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // The arguments are raw posture codes, the present one first and the wanted one second. Codes
    // that PostureIndex doesn't list become index 0, so two different codes may count as the same
    // posture.
    const int i = PostureIndex(call.Int(0));
    const int j = PostureIndex(call.Int(1));
    GameEntity* me = Owner(owner);
    GameEntity* t = Target(Controller(me));
    const RwV3d* a = me ? me->GetPosition() : nullptr;
    const RwV3d* b = t ? t->GetPosition() : nullptr;
    if (!me) {
        call.ReturnInt(0);
        return;
    }
    // Runs before the equality test, so even staying at index 2 is refused while the target is too
    // high. An owner at height 0 is refused for a target at 251 but not at 250. Without a target
    // the height is not judged.
    if (j == 2 && a && b && b->y - a->y > kProneHeightLimit) {
        call.ReturnInt(0);
        return;
    }
    // No change of posture needs neither a soldier nor a target, so this answers 1 for other
    // owners too.
    if (i == j) {
        call.ReturnInt(1);
        return;
    }
    SoldierEntity* s = Soldier(me);
    const RwV3d offset{0.0f, 0.0f, 0.0f};
    // A real change is judged from where the soldier stands, hence the zero offset, and needs a
    // target to judge against.
    call.ReturnInt(s && t ? s->CheckPostureTransition(&offset, t, 0, nullptr, nullptr, j) : 0);
}

void AINativeGetAIControl(ObjectHandle owner, const ScriptNativeRecord* record) {
    Query(owner, record, Controller, [](AIData* ai) { return ai->m_enabled; });
}

void AINativeSetAIControl(ObjectHandle owner, const ScriptNativeRecord* record) {
    Set<int>(owner, record, Controller, [](AIData* ai, int on) { ai->m_enabled = on; });
}

// --- Action requests, go-go-go, line of fire and squad maneuvers ---

void AINativeRequestAIActionRetreatFromTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Only raises a flag in the controller; the retreat itself is not started here, and the pursue
    // request below works the same way.
    Call(owner, record, Controller, [](AIData* ai) { ai->m_retreatOnce = 1; });
}

void AINativeRequestAIActionPursueTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Call(owner, record, Controller, [](AIData* ai) { ai->m_pursueRequest = 1; });
}

void AINativeRequestAIActionAttackFromCover(ObjectHandle owner, const ScriptNativeRecord* record) {
    Call(owner, record, Controller, [](AIData* ai) { ai->RequestAttackFromCover(); });
}

void AINativeEnableCanShootCheckMessages(ObjectHandle owner, const ScriptNativeRecord* record) {
    Set<int>(owner, record, Controller, [](AIData* ai, int enable) { ai->EnableCanShootChecks(enable); });
}

void AINativeEnableGrenadeHints(ObjectHandle owner, const ScriptNativeRecord* record) {
    Set<int>(owner, record, Controller, [](AIData* ai, int enable) {
        if (enable)
            ai->EnableGrenadeHints();
        else
            ai->DisableGrenadeHints();
    });
}

void AINativeDisableGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record) {
    Call(owner, record, Controller, [](AIData* ai) { ai->SetGoGoGoState(-1); });
}

void AINativeFoundPointPathForGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(Owner(owner));
    // Only state 1 may advance to 2. In other states the answer is 0 and the state is left
    // untouched.
    if (!ai || ai->m_goGoGoState != 1) {
        call.ReturnInt(0);
        return;
    }
    ai->SetGoGoGoState(2);
    call.ReturnInt(1);
}

void AINativeDidIJustGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(Owner(owner));
    // With the finish stamped at 100, a call at 159 answers 1 and a call at 160 answers 0.
    call.ReturnInt(ai && GameTime - ai->m_goGoGoDone < kGoGoGoRecent ? 1 : 0);
}

void AINativeFinishedGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Stamps the time that AINativeDidIJustGoGoGo measures from; the go-go-go state itself is not
    // changed here.
    Call(owner, record, Controller, [](AIData* ai) { ai->m_goGoGoDone = GameTime; });
}

void AINativeCanIShoot(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* me = Owner(owner);
    GameEntity* t = Target(Controller(me));
    SoldierEntity* s = Soldier(me);
    const RwV3d offset{0.0f, 0.0f, 0.0f};
    // Asks the same soldier check as the posture transition, again with no offset, but with 1 as
    // its third argument and -1 in place of a posture index.
    call.ReturnInt(s && t ? s->CheckPostureTransition(&offset, t, 1, nullptr, nullptr, -1) : 0);
}

void AINativeGetTargetsCanShootStatus(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Reads the status already kept in the controller; no line of fire is tested by this call.
    Query(owner, record, Controller, [](AIData* ai) { return ai->m_lineOfFire; });
}

void AINativeSuggestManeuver(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int type = call.Int(0);
    call.Return();
    AIData* ai = Controller(Owner(owner));
    // A suggestion goes to the owner's own squad and is dropped if the controller has none.
    if (ai && ai->m_squad) ai->m_squad->SuggestManeuver(type);
}

// The squad is found by the side in the third argument, so the calling object plays no part and
// need not belong to that squad.
void AINativeForceManeuver(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int type = call.Int(0);
    const int forced = call.Int(1);
    const int side = call.Int(2);
    call.Return();
    if (Squad* squad = Squad::FindBySide(side)) squad->ForceManeuver(type, forced);
}

void AINativeDisableFireAndMovement(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int disable = call.Int(0);
    const int side = call.Int(1);
    call.Return();
    // The maneuver number is fixed at 5; the script chooses only the side and whether to disable.
    if (Squad* squad = Squad::FindBySide(side)) squad->DisableManeuver(disable, 5);
}

// --- Evasion ---

void AINativeCanIDiveForward(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    SoldierEntity* s = Soldier(Owner(owner));
    const RwV3d* f = s ? s->GetForward() : nullptr;
    // A controller is required although the sweep doesn't use it, so a soldier without AI control
    // data gets 0.
    if (!s || !f || !Controller(s)) {
        call.ReturnInt(0);
        return;
    }
    const RwV3d v = Scale(*f, kDiveLength);
    const bool clear = CanDiveAlong(s, v, nullptr, 0);
    // Written only on success, so after a failed query the point from an earlier one remains. No
    // turn is requested here, unlike in the grenade and tank dives.
    if (clear) s->m_divePoint = Add(*s->GetPosition(), v);
    call.ReturnInt(clear ? 1 : 0);
}

void AINativeCanIDiveAwayFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    SoldierEntity* s = Soldier(Owner(owner));
    AIData* ai = Controller(s);
    GrenadeProjectile* g = s ? ThreateningGrenade(s) : nullptr;
    const RwV3d* at = s ? s->GetPosition() : nullptr;
    if (!ai || !g || !at) {
        call.ReturnInt(0);
        return;
    }
    // Points from the soldier to where the grenade will rest, flattened so that height has no say
    // in the choice of side.
    RwV3d d = Sub(*g->GetRestPoint(), *at);
    d.y = 0.0f;
    RwV3d v{g->velocity.x, 0.0f, g->velocity.z};
    if (Length(v) < kStillGrenadeSpeed) v = d;
    // A grenade straight above the soldier and still gives no direction: v
    // stays zero and every candidate is the zero offset, which never dives.
    const float l = Length(v);
    if (l > 0.0f) v = Scale(v, 1.0f / l);
    // The two level directions square to the grenade's path. For a path of (0, 0, 1) and a rest
    // point 100 along x from the soldier, p1 is (-450, 0, 0); its product with d is negative, so
    // p1 leads away and is tried first.
    const RwV3d p1 = Scale(RwV3d{-v.z, 0.0f, v.x}, kDiveLength);
    const RwV3d p2 = Scale(RwV3d{v.z, 0.0f, -v.x}, kDiveLength);
    const bool p1Away = Dot(p1, d) <= 0.0f;
    const RwV3d first = p1Away ? p1 : p2;
    // The order is away from the rest point, then that side turned back against the grenade's
    // path, then the opposite side as a last resort. The turn's sign depends on the side: in the
    // example above, sign -1 gives about (-318, 0, -318), and sign 1 does the same for p2.
    const RwV3d candidates[3] = {first, Turn45(first, p1Away ? -1.0f : 1.0f), p1Away ? p2 : p1};
    for (const RwV3d& c : candidates)
        if (CanDiveAlong(s, c, nullptr, 0)) {
            // The first free candidate wins. Both the dive point and the turn point are set, so
            // the soldier faces the way it will dive; if none is free, neither changes.
            s->m_divePoint = Add(*at, c);
            TurnTo(ai, s->m_divePoint);
            call.ReturnInt(1);
            return;
        }
    call.ReturnInt(0);
}

void AINativePlayDiveToPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    SoldierEntity* s = Soldier(Owner(owner));
    AIData* ai = Controller(s);
    // Without a soldier there is no controller here, so one test covers both.
    if (!ai) return;
    s->SelectPerformanceSet(0);
    // The performance is aimed at the controller's goal point, not the soldier's dive point. Of
    // the dive queries here, only the tank one writes both.
    PlayEntityPerformance(s, &ai->m_goalPoint, nullptr, 0, 0, 0);
}

void AINativeCanGetCoverFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = nullptr;
    GrenadeProjectile* g = Threat(owner, &ai);
    // Cover is sought against the grenade's present position, while the search for an open point
    // below works from where it will come to rest.
    call.ReturnInt(g && ai->FindCoverFromGrenade(g->position) ? 1 : 0);
}

void AINativeCanGetPointFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = nullptr;
    GrenadeProjectile* g = Threat(owner, &ai);
    call.ReturnInt(g && ai->FindPointAwayFromGrenade(*g->GetRestPoint()) ? 1 : 0);
}

void AINativeIsCoverSafeFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = nullptr;
    GrenadeProjectile* g = Threat(owner, &ai);
    // Judges the controller's current cover, not a newly found one, and answers 0 when no grenade
    // threatens.
    call.ReturnInt(g && IsCoverPointSafeFromGrenade(g->position, ai->m_currentCover) ? 1 : 0);
}

void AINativeSetMoveOutOfWayFattyPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* other = ObjectEntity(call.Word(0));
    AIData* ai = Controller(Owner(owner));
    call.ReturnInt(ai && other && ai->ComputeMoveOutOfWayPoint(other) ? 1 : 0);
}

void AINativeCanIDiveAwayFromTank(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    SoldierEntity* s = Soldier(Owner(owner));
    AIData* ai = Controller(s);
    GameEntity* tank = s ? EntityFromHandleValue(s->m_threateningTank) : nullptr;
    const RwV3d* at = s ? s->GetPosition() : nullptr;
    const RwV3d* tankAt = tank ? tank->GetPosition() : nullptr;
    const RwV3d* forward = tank ? tank->GetForward() : nullptr;
    const RwV3d* up = s ? s->GetUp() : nullptr;
    if (!ai || !at || !tankAt || !forward || !up) {
        call.ReturnInt(0);
        return;
    }
    const RwV3d d = Sub(*at, *tankAt);
    // The tank's forward crossed with the soldier's up gives a direction square to the tank's
    // heading. With forward (0, 0, 1) and up (0, 1, 0) it is (-450, 0, 0).
    RwV3d side = Scale(Cross(*forward, *up), kDiveLength);
    // Flips the direction to the side of the tank where the soldier already is, so the dive
    // doesn't lead across its path. In the example, a soldier 50 along positive x gives a negative
    // product, and the side becomes (450, 0, 0).
    if (Dot(side, d) < 0.0f) side = Scale(side, -1.0f);
    // The straight sideways dive comes first, then its two diagonals; the far side of the tank is
    // not tried at all.
    const RwV3d candidates[3] = {side, Turn45(side, -1.0f), Turn45(side, 1.0f)};
    // Stores the lifted point as dive, turn and goal point, and also answers the call, so the
    // caller has to return right after it.
    auto dive = [&](const RwV3d& point) {
        s->m_divePoint = RwV3d{point.x, point.y + kTankDiveLift, point.z};
        TurnTo(ai, s->m_divePoint);
        ai->m_goalPoint = s->m_divePoint;
        call.ReturnInt(1);
    };
    for (const RwV3d& c : candidates)
        if (CanDiveAlong(s, c, tank, kTankSweepMask)) {
            dive(Add(*at, c));
            return;
        }
    // Vehicle cover records come with the vehicles; until then a tank offers
    // none and the dive fails here.
    call.ReturnInt(0);
}

void AINativeGetDistanceFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* me = Owner(owner);
    GrenadeProjectile* g = Soldier(me) ? ThreateningGrenade(me) : nullptr;
    // Measured to where the grenade is now, not to its rest point. A 0 also means that no grenade
    // threatens, so a script shouldn't read it as a grenade at its feet.
    call.ReturnFloat(g ? DistanceTo(me, g->position) : 0.0f);
}

void AINativeGetDistanceFromTank(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* me = Owner(owner);
    SoldierEntity* s = Soldier(me);
    GameEntity* tank = s ? EntityFromHandleValue(s->m_threateningTank) : nullptr;
    const RwV3d* p = tank ? tank->GetPosition() : nullptr;
    // Answers 0 when the soldier has no threatening tank, the same as for no distance at all.
    call.ReturnFloat(p ? DistanceTo(me, *p) : 0.0f);
}

void AINativeGetDistanceFromPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    call.ReturnFloat(DistanceTo(Owner(owner), p));
}

void AINativeGetPlayerDistanceFromPoint(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    // No local player: 0.
    call.ReturnFloat(DistanceTo(LevelGlobalGet(LocalPlayerIndex), p));
}

void AINativeGetDodgeDirection(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // The index is the direction and the number is what the script wants back for it; -1 marks a
    // direction that must not be chosen.
    const int values[4] = {call.Int(0), call.Int(1), call.Int(2), call.Int(3)};
    const int posture = call.Int(4);
    const int option = call.Int(5);
    SoldierEntity* s = Soldier(Owner(owner));
    if (!s) {
        call.ReturnInt(-1);
        return;
    }
    int order[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        // The low two bits pick a slot from 0 to 3. Slots are only swapped, so the order still
        // holds each direction exactly once.
        const int j = static_cast<int>(RpRandom() & 3u);
        const int t = order[i];
        order[i] = order[j];
        order[j] = t;
    }
    // Takes the first permitted direction in shuffled order and returns the script's number for
    // it, not the direction. For values 10, -1, 30, -1 and order 1, 2, 0, 3, direction 1 is
    // skipped, and 30 is returned if direction 2 passes the soldier's test.
    for (int dir : order)
        if (values[dir] != -1 && s->GetDodgeDirection(dir, posture, option)) {
            call.ReturnInt(values[dir]);
            return;
        }
    call.ReturnInt(-1);
}

// --- Character state, sight and following ---

void AINativeSetPosture(ObjectHandle owner, const ScriptNativeRecord* record) {
    Set<int>(owner, record, Self, [](GameEntity* e, int posture) { e->SetPosture(posture); });
}

void AINativeGetPosture(ObjectHandle owner, const ScriptNativeRecord* record) {
    Query(owner, record, Self, [](GameEntity* e) { return e->GetPosture(); });
}

void AINativeGetAttackStandPosture(ObjectHandle owner, const ScriptNativeRecord* record) {
    Query(owner, record, Self, [](GameEntity* e) { return AttackStandPosture(e->GetPosture()); });
}

void AINativeSetAttackStandHoldCount(ObjectHandle owner, const ScriptNativeRecord* record) {
    // The argument is a float and is stored as a time, not as a whole count.
    Set<float>(owner, record, Controller, [](AIData* ai, float time) { ai->m_attackBlockTime = time; });
}

void AINativeSetFireAtNoTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int fire = call.Int(0);
    call.Return();
    SoldierEntity* s = Soldier(Owner(owner));
    if (!s) return;
    s->FireAtNoTarget(fire);
    // Aiming at the target is the opposite of firing at nothing, so an argument of 0 restores it.
    // The next line allows firing in both cases, even when the mode is being switched off.
    s->m_weapon.aimAtTarget = fire == 0;
    s->AllowFiring(1);
}

void AINativeSetThrobbing(ObjectHandle owner, const ScriptNativeRecord* record) {
    Set<int>(owner, record, Self, [](GameEntity* e, int on) { e->SetThrobbing(on); });
}

void AINativeSetActionItem(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Only the lowest bit gets through: 3 is passed on as 1, and 2 as 0.
    Set<int>(owner, record, Self, [](GameEntity* e, int item) { e->SetActionItem(item & 1); });
}

void AINativeSetAlerted(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Being alerted is the controller's m_hadTarget word, which AINativeIsAlerted reads back;
    // other code that writes that word changes the answer as well.
    Set<int>(owner, record, Controller, [](AIData* ai, int alerted) { ai->m_hadTarget = alerted; });
}

void AINativeIsAlerted(ObjectHandle owner, const ScriptNativeRecord* record) {
    Query(owner, record, Controller, [](AIData* ai) { return ai->m_hadTarget; });
}

void AINativeGetAIAction(ObjectHandle owner, const ScriptNativeRecord* record) {
    Query(owner, record, Controller, [](AIData* ai) { return ai->m_currentAction; });
}

void AINativeSetVisionMultiplier(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float multiplier = call.Float(0);
    const int allDirections = call.Int(1);
    call.Return();
    // Vehicles keep their own two settings once they come.
    if (SoldierEntity* s = Soldier(Owner(owner))) {
        s->SetVisionMultiplier(multiplier);
        s->SetAllRoundVision(allDirections);
    }
}

void AINativeCanSee(ObjectHandle owner, const ScriptNativeRecord* record) {
    // Checks the visible bit in memory, and the view cone too if a direct test is needed. The
    // potential form below checks its own bit and leaves the cone out.
    Sight(owner, record, eSightVisible, true);
}

void AINativeCanPotentiallySee(ObjectHandle owner, const ScriptNativeRecord* record) {
    Sight(owner, record, eSightPotential, false);
}

void AINativeSetVehicleToFollow(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = ObjectEntity(call.Word(0));
    call.Return();
    // An entity that is missing or not a vehicle stores 0, which clears an earlier choice.
    // IsVehicle is false for null, so the handle is read only from a real entity.
    if (AIData* ai = Controller(Owner(owner))) ai->m_vehicleToFollow = IsVehicle(e) ? e->GetHandle() : 0;
}

void AINativeSetCurrentEntityFollowed(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = ObjectEntity(call.Word(0));
    const int offset = call.Int(1);
    call.Return();
    // A null entity ends the following, and the script's offset is then replaced by -1.
    if (AIData* ai = Controller(Owner(owner))) ai->SetCurrentEntityFollowed(e, e ? offset : -1);
}

void AINativeSetCurrentEntityFollowedOnSpline(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = ObjectEntity(call.Word(0));
    const int a = call.Int(1);
    const int b = call.Int(2);
    const float c = call.Float(3);
    const float d = call.Float(4);
    // The script passes the spline last, but the controller takes it before the two floats, so the
    // order differs in the call below.
    const GodID spline = call.God(5);
    call.Return();
    AIData* ai = Controller(Owner(owner));
    if (!ai) return;
    if (e)
        ai->SetCurrentEntityFollowedOnSpline(e, a, b, spline, c, d);
    else
        ai->SetCurrentEntityFollowed(nullptr, -1);
}

void AINativeRegisterEntityFollowed(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = ObjectEntity(call.Word(0));
    call.Return();
    AIData* ai = Controller(Owner(owner));
    if (!ai) return;
    // A null entity unregisters, so a script can end the registration here as well as through the
    // separate native.
    if (e)
        ai->RegisterEntityFollowed(e);
    else
        ai->UnRegisterEntityFollowed();
}

void AINativeUnRegisterEntityFollowed(ObjectHandle owner, const ScriptNativeRecord* record) {
    Call(owner, record, Controller, [](AIData* ai) { ai->UnRegisterEntityFollowed(); });
}

// --- Damage permissions and living once ---

// A setter and a getter of each damage word.
#define DAMAGE_WORD_NATIVES(Word)                                                         \
    void AINativeSetCan##Word##Damage(ObjectHandle, const ScriptNativeRecord* record) { \
        SetDamageWord(record, eDamage##Word);                                             \
    }                                                                                     \
    void AINativeGetCan##Word##Damage(ObjectHandle, const ScriptNativeRecord* record) { \
        GetDamageWord(record, eDamage##Word);                                             \
    }
// The word is pasted into the function names and the enum name alike: Allies makes
// AINativeSetCanAlliesDamage and AINativeGetCanAlliesDamage, both using eDamageAllies. A new word
// therefore needs a matching enum entry and a slot in DamageWordOf.
DAMAGE_WORD_NATIVES(Allies)
DAMAGE_WORD_NATIVES(Enemies)
DAMAGE_WORD_NATIVES(Bullets)
DAMAGE_WORD_NATIVES(Explosions)
#undef DAMAGE_WORD_NATIVES

void AINativeIsOnlyLiveOnce(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = Owner(owner);
    // The setting belongs to the trigger the entity refers to; an entity without one answers 0.
    Trigger* t = e ? e->m_triggerRef.Get() : nullptr;
    call.ReturnInt(t && t->IsOnlyLiveOnce() ? 1 : 0);
}
