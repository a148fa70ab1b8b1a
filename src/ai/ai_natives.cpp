/*
 * Implements the script functions for AI control, object queries, turning, clear paths and
 * splines. Directly or through a helper, a native wraps its record in a NativeCall, reads
 * arguments by index, resolves a handle or name to an entity and often goes on to its AI
 * controller. Natives without a result read their arguments, call Return and only then act; the
 * others answer a fallback value when something is missing. The X, Y and Z variants share one
 * helper that takes an axis number. Spline state lives in the controller when there is one,
 * otherwise with the entity, so the spline natives branch on that first.
 */
#include "ai/ai_natives.h"

#include "ai/ai_data.h"
#include "ai/ai_distance_checks.h"
#include "ai/ai_spline_services.h"
#include "ai/maneuver.h"
#include "ai/squad.h"
#include "core/math_routines.h"
#include "framework/rw_utilities.h"
#include "god/god_asset.h"
#include "platform/rw/rp_hanim.h"
#include "script/ai_object.h"
#include "script/named_asset.h"
#include "script/natives/gimp_native_services.h"
#include "script/natives/script_natives.h"
#include "script/natives/native_owner.h"
#include "script/script_object.h"
#include "script/tavimessman.h"
#include "world/animation/anim_object.h"
#include "world/classes/animated_bg_entity.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <cmath>

namespace {

// The answer of the yaw natives when no direction exists; it lies far beyond any angle in degrees,
// so scripts can tell it from a real result.
constexpr float kNever = 1e37f;
constexpr float kRadToDeg = 57.29578f;
constexpr std::uint32_t kKindSoldier = 0x20;
// Keeps bits 4 to 25 of the kind word for scripts and cuts off the rest.
constexpr std::uint32_t kKindMask = 0x3FFFFF0;
constexpr std::uint32_t kFlagDefaultSpline = 0x1000;
// A turn is worth it beyond about 30 degrees off the facing.
constexpr float kTurnCos = 0.866f;

// Function pointers in these two tables may be unset, so each one is tested before it is called.
const AISplineServices& Splines() { return GetAISplineServices(); }
const GimpNativeServices& Gimps() { return GetGimpNativeServices(); }

AIData* Controller(ObjectHandle owner) {
    GameEntity* e = NativeOwnerEntity(owner);
    return e ? e->GetAIController() : nullptr;
}

// The target is held as a handle value and resolved anew on each call. A non-null result proves
// that ai is not null, and callers rely on this when they check only the target before using the
// controller.
GameEntity* TargetOf(const AIData* ai) { return ai ? EntityFromHandleValue(ai->m_target) : nullptr; }

// The flat unit vector; none (false) below the squared length 1e-8.
bool FlatUnit(RwV3d v, RwV3d* out) {
    v.y = 0.0f;
    const float l2 = v.x * v.x + v.z * v.z;
    // Written as a negated >= so that a NaN length is refused too. For (3, 9, 4) the height is
    // dropped, the squared length is 25 and the result is (0.6, 0, 0.8).
    if (!(l2 >= 1e-8f)) return false;
    const float inv = 1.0f / std::sqrt(l2);
    *out = RwV3d{v.x * inv, 0.0f, v.z * inv};
    return true;
}

// Degrees measured from +x towards +z: a direction along +x gives 0 and one along +z gives 90.
float Yaw(const RwV3d& v) { return WrapAngle180(std::atan2(v.z, v.x) * kRadToDeg); }

// The point the controller turns to: one of its own points or a live
// entity's position.
const RwV3d* TurnPoint(const AIData* ai) {
    // The point is a pointer to a member of AIData, so it yields the member's present value, not
    // the one it had when the turn was set. It takes precedence over the entity.
    if (ai->m_turnTarget.point) return &(ai->*ai->m_turnTarget.point);
    GameEntity* e = EntityFromHandleValue(ai->m_turnTarget.entity);
    return e ? e->GetPosition() : nullptr;
}

// 1 when the point lies more than about 30 degrees off the facing; a point
// straight above or below, with no direction, is not worth a turn.
int TurnTest(GameEntity* e, const RwV3d* point) {
    const RwV3d* at = e ? e->GetPosition() : nullptr;
    const RwV3d* facing = e ? e->GetForward() : nullptr;
    RwV3d d;
    if (!at || !facing || !point || !FlatUnit(RwV3d{point->x - at->x, 0.0f, point->z - at->z}, &d)) return 0;
    // d is flat, so the facing's height adds nothing to the sum. With the facing along +z, a point
    // 45 degrees off gives 0.707 and answers 1, while one 20 degrees off gives 0.94 and answers 0.
    return d.x * facing->x + d.y * facing->y + d.z * facing->z <= kTurnCos ? 1 : 0;
}

GameEntity* ObjectEntity(ObjectHandle handle) { return handle ? NativeEntityOfAIObject(handle) : nullptr; }

float Distance(const RwV3d* a, const RwV3d* b) { return std::sqrt(DistanceSquared(a, b)); }

// Axis 0 is x, 1 is y and anything else z, as in the other axis helpers here. A missing object
// answers 0, the same as a real coordinate of 0; AINativeIsValidAIObj tells whether the handle
// leads to an entity.
void PositionOf(ObjectHandle owner, const ScriptNativeRecord* record, int axis) {
    (void)owner;
    NativeCall call(record);
    GameEntity* e = ObjectEntity(call.Word(0));
    const RwV3d* p = e ? e->GetPosition() : nullptr;
    call.ReturnFloat(p ? (axis == 0 ? p->x : axis == 1 ? p->y : p->z) : 0.0f);
}

void OffsetPositionOf(const ScriptNativeRecord* record, int axis) {
    NativeCall call(record);
    GameEntity* e = ObjectEntity(call.Word(0));
    const RwV3d o{call.Float(1), call.Float(2), call.Float(3)};
    if (!e) {
        call.ReturnFloat(0.0f);
        return;
    }
    RwV3d out{0.0f, 0.0f, 0.0f};
    // With a root matrix the offset is taken in the entity's own space and turns with it. Without
    // one it is added unrotated: a local position of (100, 0, 50) and an offset of (0, 10, 0) give
    // (100, 10, 50).
    if (const RwMatrix* m = e->GetRootLTM()) {
        TransformPoint(&out, &o, m);
    } else if (const RwV3d* p = e->GetLocalPosition()) {
        out = RwV3d{p->x + o.x, p->y + o.y, p->z + o.z};
    }
    call.ReturnFloat(axis == 0 ? out.x : axis == 1 ? out.y : out.z);
}

void EnemyDistance(ObjectHandle owner, const ScriptNativeRecord* record, int deadOrAlive) {
    NativeCall call(record);
    const int which = call.Int(0);
    GameEntity* me = NativeOwnerEntity(owner);
    AIData* ai = me ? me->GetAIController() : nullptr;
    GameEntity* enemy = ai ? ai->FindNearestRememberedEnemy(which != 0, deadOrAlive != 0) : nullptr;
    const RwV3d* a = me ? me->GetPosition() : nullptr;
    const RwV3d* b = enemy ? enemy->GetPosition() : nullptr;
    // -1 stands for no remembered enemy or no position, since 0 is a possible distance.
    call.ReturnFloat(a && b ? Distance(a, b) : -1.0f);
}

// Takes the caller's NativeCall because the two natives lay out their arguments differently. a is
// the one-shot switch and b the wish for in-range events. A target handle that is zero or does not
// resolve still registers a check, only without a target. The script receives the handle from the
// params record, or 0 when the owner has no script object or no entry could be made.
void RegisterCheck(ObjectHandle owner, NativeCall& call, int type, int messageA, int messageB, float rangeA,
                   float rangeB, int a, int b, ObjectHandle target) {
    ScriptObject* watcher = NativeOwnerObject(owner);
    ScriptObject* on = target ? ResolveScriptObject(target) : nullptr;
    DistanceCheckEntry* made =
        watcher ? AIDistanceChecks::Register(watcher, type, a, b, on, messageA, messageB, rangeA, rangeB) : nullptr;
    call.ReturnWord(made ? made->handle : 0u);
}

// The spline the owner follows: its controller's, else its own.
SplinePath* OwnerSpline(ObjectHandle owner, const RwMatrix** matrix) {
    GameEntity* e = NativeOwnerEntity(owner);
    AIData* ai = e ? e->GetAIController() : nullptr;
    // The matrix is set together with the choice of spline: an owner without a controller gets
    // null, and its spline is then evaluated without an offset matrix.
    if (matrix) *matrix = ai ? &ai->m_driveSplineMatrix : nullptr;
    // A controller's answer is final even when it is null; the entity's own path is not tried
    // after it.
    if (ai) return ai->m_driveSpline;
    return e ? e->GetSplinePath() : nullptr;
}

void SplinePosition(ObjectHandle owner, const ScriptNativeRecord* record, int axis) {
    NativeCall call(record);
    const float t = call.Float(0);
    const RwMatrix* matrix = nullptr;
    SplinePath* spline = OwnerSpline(owner, &matrix);
    RwV3d p{0.0f, 0.0f, 0.0f};
    // Without a spline, without the service or with a NaN parameter, p keeps its zeros and the
    // script reads 0.
    if (spline && Splines().getPointAt && !std::isnan(t)) Splines().getPointAt(spline, t, &p, matrix);
    call.ReturnFloat(axis == 0 ? p.x : axis == 1 ? p.y : p.z);
}

// The spline is the owner's in either case; from only decides whose world position is projected
// onto it, the owner's or the player's.
void ClosestOnSpline(ObjectHandle owner, const ScriptNativeRecord* record, GameEntity* from) {
    NativeCall call(record);
    SplinePath* spline = OwnerSpline(owner, nullptr);
    const RwV3d* at = from ? from->GetWorldPosition() : nullptr;
    call.ReturnFloat(spline && at && Splines().findClosestParameter ? Splines().findClosestParameter(spline, at, 100, 1) : 0.0f);
}

// The clear-path test: from the owner's place raised by its centre and a
// head height, to the point raised by 100, through the level's world and,
// with the sections switch, the loaded sections; the free distance is the
// part of the way swept before the first hit.
constexpr float kClearPathRise = 33.0f;
constexpr float kClearPointRise = 100.0f;
constexpr float kTurnFreeDistance = 150.0f;

// The free distance is zeroed before anything can fail, so a missing entity or point reports 0
// along with false. AINativeGetCollisionDistanceToPoint relies on this, as it ignores the result.
bool ClearPath(GameEntity* e, const RwV3d* to, int sections, float* freeDistance) {
    *freeDistance = 0.0f;
    const RwV3d* from = e ? e->GetPosition() : nullptr;
    if (!from || !to) return false;
    // An owner at height 0 with a centre offset of 50 starts the sweep at 83, and a point at
    // height 0 is aimed at 100 up. The free distance is measured along this raised, possibly
    // sloping line.
    const RwV3d a{from->x, from->y + e->m_centreOffset.y + kClearPathRise, from->z};
    const RwV3d b{to->x, to->y + kClearPointRise, to->z};
    // Starts at 1, the whole way, for a sweep that meets nothing. A hit halfway along a way of 400
    // gives 0.5 and a free distance of 200.
    float f = 1.0f;
    const int hit = GameEntity::MovingSphereTest(e, &a, &b, nullptr, &f, 0, sections);
    *freeDistance = f * std::sqrt(DistanceSquared(&a, &b));
    return hit == 0;
}

int CanTurn(GameEntity* e, const RwV3d* to, int sections) {
    float free = 0.0f;
    const bool clear = ClearPath(e, to, sections, &free);
    // A blocked way still allows the turn when more than 150 is free before the hit: 200 free
    // answers 1, 100 free answers 0.
    return clear || free > kTurnFreeDistance ? 1 : 0;
}

void HierarchyPositionOf(const ScriptNativeRecord* record, int axis) {
    NativeCall call(record);
    GameEntity* e = ObjectEntity(call.Word(0));
    const int bone = call.Int(1);
    RpHAnimHierarchy* h = e && e->m_anim ? e->m_anim->Hierarchy() : nullptr;
    // Scripts pass a bone ID, not a position in the array, and an ID the hierarchy lacks comes
    // back as -1. The index is checked against both ends before the matrix array is read.
    const RwInt32 index = h ? RpHAnimIDGetIndex(h, bone) : -1;
    RwMatrix* bones = h ? RpHAnimHierarchyGetMatrixArray(h) : nullptr;
    if (!bones || index < 0 || index >= h->numNodes) {
        call.ReturnFloat(0.0f);
        return;
    }
    const RwV3d& p = bones[index].pos;
    call.ReturnFloat(axis == 0 ? p.x : axis == 1 ? p.y : p.z);
}

// The entity a name's type-46 named object is bound to.
constexpr int kNamedEntityType = 46;

GameEntity* EntityOfName(GodID name) {
    GodAsset* asset = NamedAsset(name);
    // The type is checked first, so NamedEntity is asked only about assets of the entity type.
    return asset && asset->GetType() == kNamedEntityType ? NamedEntity(asset) : nullptr;
}

// An animated background entity that follows its spline without a
// controller.
AnimatedBGEntity* BackgroundFollower(GameEntity* e) {
    return e && !e->GetAIController() ? e->AsAnimatedBGEntity() : nullptr;
}

SplinePath* SplineOf(GameEntity* e) {
    if (!e) return nullptr;
    // The same choice as in OwnerSpline, but starting from an entity instead of an owner handle.
    if (AIData* ai = e->GetAIController()) return ai->m_driveSpline;
    return e->GetSplinePath();
}

void SplinePositionFromName(const ScriptNativeRecord* record, int axis) {
    NativeCall call(record);
    GameEntity* e = EntityOfName(call.God(0));
    const float t = call.Float(1);
    SplinePath* spline = SplineOf(e);
    AIData* ai = e ? e->GetAIController() : nullptr;
    RwV3d p{0.0f, 0.0f, 0.0f};
    if (spline && Splines().getPointAt && !std::isnan(t))
        Splines().getPointAt(spline, t, &p, ai ? &ai->m_driveSplineMatrix : nullptr);
    call.ReturnFloat(axis == 0 ? p.x : axis == 1 ? p.y : p.z);
}

// The follower's offset matrix, in the order the offset natives take them.
RwMatrix* OffsetMatrixOf(GameEntity* e) {
    // The offset natives write through the returned pointer, so for a controller or a background
    // entity the change lands directly in the matrix it follows with. Null means the entity has no
    // such matrix, and those natives then do nothing.
    if (!e) return nullptr;
    if (AIData* ai = e->GetAIController()) return &ai->m_driveSplineMatrix;
    if (GimpEntity* gimp = e->AsGimpEntity())
        return Gimps().splineOffset ? Gimps().splineOffset(gimp) : nullptr;
    if (AnimatedBGEntity* bg = e->AsAnimatedBGEntity()) return &bg->m_splineBase;
    return nullptr;
}

// Limits the end to the spline's 0 to 1 span: 1.5 becomes 1 and -0.2 becomes 0. fmax passes over a
// NaN and would yield 0, so the caller refuses NaN beforehand.
float ClampEnd(float end) { return std::fmin(std::fmax(end, 0.0f), 1.0f); }

}  // namespace

// --- AI control ---

void AINativeRegisterDistanceCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // -1 for both messages selects the default events. The Msg variant reads two message numbers
    // after the type, which moves the later arguments up by two: the ranges from 1 and 2 to 3 and
    // 4, the target from 5 to 7.
    RegisterCheck(owner, call, call.Int(0), -1, -1, call.Float(1), call.Float(2), call.Int(3), call.Int(4),
                  call.Word(5));
}

void AINativeRegisterDistanceCheckMsg(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    RegisterCheck(owner, call, call.Int(0), call.Int(1), call.Int(2), call.Float(3), call.Float(4), call.Int(5),
                  call.Int(6), call.Word(7));
}

void AINativeUnregisterDistanceCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    ScriptObject* watcher = NativeOwnerObject(owner);
    // Drops all checks the owner watches, in both lists.
    if (watcher) AIDistanceChecks::Unregister(watcher);
}

void AINativeUnregisterDistanceCheckPtr(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::uint32_t handle = call.Word(0);
    call.Return();
    // The handle alone names the check and the owner is not consulted. A stale or foreign handle
    // resolves to no entry, and the call has no effect.
    if (DistanceCheckEntry* e = handle ? AIDistanceChecks::FromHandle(handle) : nullptr) AIDistanceChecks::UnregisterEntry(e);
}

void AINativeDistanceToTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* me = NativeOwnerEntity(owner);
    AIData* ai = me ? me->GetAIController() : nullptr;
    GameEntity* target = TargetOf(ai);
    // 50 is the answer without a target, and also when no record exists and a position is missing.
    float d = 50.0f;
    if (target) {
        // The distance in the controller's target record is used as stored; the positions are
        // measured only when there is no record.
        if (const TargetRecord* r = ai->GetTargetRecord(target)) {
            d = r->distance;
        } else {
            const RwV3d* a = me->GetPosition();
            const RwV3d* b = target->GetPosition();
            d = a && b ? Distance(a, b) : 50.0f;
        }
    }
    call.ReturnFloat(d);
}

void AINativeIHaveATarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.ReturnInt(TargetOf(Controller(owner)) ? 1 : 0);
}

void AINativeSetAIMode(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int mode = call.Int(0);
    AIData* ai = Controller(owner);
    call.ReturnInt(ai ? ai->SetAIMode(mode) : 0);
}

void AINativeGetAIMode(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const AIData* ai = Controller(owner);
    // -1 marks an owner without a controller.
    call.ReturnInt(ai ? ai->m_aiMode : -1);
}

void AINativeSetAIFlag(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::uint32_t bits = call.Word(0);
    call.Return();
    if (AIData* ai = Controller(owner)) ai->SetAIFlags(bits);
}

void AINativeClearAIFlag(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::uint32_t bits = call.Word(0);
    call.Return();
    if (AIData* ai = Controller(owner)) ai->ClearAIFlags(bits);
}

void AINativeGetAIFlag(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::uint32_t mask = call.Word(0);
    const AIData* ai = Controller(owner);
    // Returns the matching bits themselves, not 0 or 1: flags 0x1004 with mask 0x1000 give 0x1000.
    call.ReturnWord(ai ? ai->m_aiFlags & mask : 0u);
}

void AINativeSetAIParam(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int index = call.Int(0);
    const float value = call.Float(1);
    call.Return();
    // Goes through the entity, so it does not depend on the owner having a controller here.
    if (GameEntity* e = NativeOwnerEntity(owner)) e->SetAIParam(index, value);
}

void AINativeGetSquadLeader(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    GameEntity* leader = ai ? ai->GetSquadLeader() : nullptr;
    // Scripts get the leader's AI-object handle, which the object queries below accept; 0 means no
    // controller or no leader.
    call.ReturnWord(leader ? leader->GetAIObjectHandle() : 0u);
}

void AINativeSetSquadLeader(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const bool me = call.Int(0) != 0;
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    AIData* ai = e ? e->GetAIController() : nullptr;
    // A zero argument hands the lead to level global 0, the entity the leading and closest-point
    // natives treat as the player. An owner without a squad is left as it is.
    if (ai && ai->m_squad) ai->m_squad->SetLeader(me ? e : LevelGlobalGet(0));
}

void AINativeSetManeuverType(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int type = call.Int(0);
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    AIData* ai = e ? e->GetAIController() : nullptr;
    if (ai && ai->m_squad) ai->m_squad->SetManeuverType(e, type);
}

void AINativeGetManeuverType(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    // The controller holds its maneuver by handle, so one that no longer resolves answers -1, just
    // like having none.
    Maneuver* m = ai ? ResolveManeuverHandle(static_cast<std::uint32_t>(ai->m_maneuverHandle)) : nullptr;
    call.ReturnInt(m ? static_cast<int>(m->GetType()) : -1);
}

void AINativeSetManeuverState(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int state = call.Int(0);
    call.Return();
    // The state goes into the controller's m_actionState; the maneuver itself is not touched.
    if (AIData* ai = Controller(owner)) ai->m_actionState = state;
}

// --- AI-object queries ---

void AINativeGetPositionXFromAIObj(ObjectHandle o, const ScriptNativeRecord* r) { PositionOf(o, r, 0); }
void AINativeGetPositionYFromAIObj(ObjectHandle o, const ScriptNativeRecord* r) { PositionOf(o, r, 1); }
void AINativeGetPositionZFromAIObj(ObjectHandle o, const ScriptNativeRecord* r) { PositionOf(o, r, 2); }
void AINativeGetOffsetPositionXFromAIObj(ObjectHandle, const ScriptNativeRecord* r) { OffsetPositionOf(r, 0); }
void AINativeGetOffsetPositionYFromAIObj(ObjectHandle, const ScriptNativeRecord* r) { OffsetPositionOf(r, 1); }
void AINativeGetOffsetPositionZFromAIObj(ObjectHandle, const ScriptNativeRecord* r) { OffsetPositionOf(r, 2); }

void AINativeGetTeam(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = ObjectEntity(call.Word(0));
    call.ReturnInt(e ? e->Side() : 0);
}

void AINativeGetEntityType(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = ObjectEntity(call.Word(0));
    call.ReturnWord(e ? e->KindWord() & kKindMask : 0u);
}

void AINativeIsValidAIObj(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.ReturnInt(ObjectEntity(call.Word(0)) ? 1 : 0);
}

void AINativeGetCollisionWidth(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = ObjectEntity(call.Word(0));
    call.ReturnFloat(e ? e->m_radius : 0.0f);
}

void AINativeGetDistanceFromObject(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* other = ObjectEntity(call.Word(0));
    GameEntity* me = NativeOwnerEntity(owner);
    const RwV3d* a = me ? me->GetPosition() : nullptr;
    const RwV3d* b = other ? other->GetPosition() : nullptr;
    // 0 stands for a missing object or position here, unlike the -1 of the enemy distances.
    call.ReturnFloat(a && b ? Distance(a, b) : 0.0f);
}

void AINativeIsWithinRangeOfObject(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* other = ObjectEntity(call.Word(0));
    const float minRange = call.Float(1), maxRange = call.Float(2);
    GameEntity* me = NativeOwnerEntity(owner);
    // The test wants squared bounds, so ranges 5 and 10 go in as 25 and 100. The owner comes first
    // because the height window applies to the first entity: it may stand up to 125 below the
    // object or 200 above it.
    call.ReturnInt(me && other && IsEntityWithinRange(me, other, minRange * minRange, maxRange * maxRange)
                       ? 1
                       : 0);
}

void AINativeDistanceToDestination(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* me = NativeOwnerEntity(owner);
    AIData* ai = me ? me->GetAIController() : nullptr;
    const RwV3d* at = me ? me->GetPosition() : nullptr;
    // An owner without a controller answers 0, which a script cannot tell from having arrived.
    call.ReturnFloat(ai && at ? Distance(at, &ai->m_moveGoal) : 0.0f);
}

void AINativeDistanceToEnemy(ObjectHandle o, const ScriptNativeRecord* r) { EnemyDistance(o, r, 0); }
void AINativeDistanceToEnemyDeadOrAlive(ObjectHandle o, const ScriptNativeRecord* r) { EnemyDistance(o, r, 1); }

void AINativeGetLocalYawAngleToPathPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    AIData* ai = Controller(owner);
    const float radians = ai ? ai->GetLocalYawAngleToPathPoint() : 0.0f;
    // The controller answers in radians: 4 becomes about 229.18 degrees and wraps to -130.82.
    call.ReturnFloat(WrapAngle180(radians * kRadToDeg));
}

void AINativeGetWorldYawAngleToTargetFrompPathPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* me = NativeOwnerEntity(owner);
    AIData* ai = me ? me->GetAIController() : nullptr;
    GameEntity* target = TargetOf(ai);
    const RwV3d* at = me ? me->GetPosition() : nullptr;
    const RwV3d* to = target ? target->GetPosition() : nullptr;
    RwV3d a, b;
    // ai needs no test of its own: a non-null target position means the target was found through a
    // controller. a points to the path point and b to the target, both flattened, and either one
    // being too short ends in kNever.
    if (!at || !to || !FlatUnit(RwV3d{ai->m_movePoint.x - at->x, 0.0f, ai->m_movePoint.z - at->z}, &a) ||
        !FlatUnit(RwV3d{to->x - at->x, 0.0f, to->z - at->z}, &b)) {
        call.ReturnFloat(kNever);
        return;
    }
    // With the path point along +x and the target along +z, this compares a yaw of 90 with one of
    // 0.
    call.ReturnFloat(AngleDifferenceDeg(Yaw(b), Yaw(a)));
}

void AINativeGetAngularYDiffToObj(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* other = ObjectEntity(call.Word(0));
    GameEntity* me = NativeOwnerEntity(owner);
    const RwV3d* at = me ? me->GetPosition() : nullptr;
    const RwV3d* to = other ? other->GetPosition() : nullptr;
    const RwV3d* facing = me ? me->GetForward() : nullptr;
    RwV3d d, f;
    // An object at the owner's own place has no direction.
    if (!at || !to || !facing || !FlatUnit(RwV3d{to->x - at->x, 0.0f, to->z - at->z}, &d) || !FlatUnit(*facing, &f)) {
        call.ReturnFloat(kNever);
        return;
    }
    // The bearing to the object comes first and the facing second; the order decides the sign a
    // script sees.
    call.ReturnFloat(AngleDifferenceDeg(Yaw(d), Yaw(f)));
}

void AINativeSetTurnLocationTo(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    call.Return();
    if (AIData* ai = Controller(owner)) {
        // The value is stored before the member is named as the turn location. Since TurnPoint
        // reads it through that member pointer, a later write to m_turnPoint moves the goal
        // without another SetTurnLocation.
        ai->m_turnPoint = p;
        ai->SetTurnLocation(&AIData::m_turnPoint);
    }
}

void AINativeSetTurnLocationOverrideTo(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    call.Return();
    // Writes only m_turnAux; which point or entity the controller turns to stays as it was.
    if (AIData* ai = Controller(owner)) ai->m_turnAux = p;
}

void AINativeShouldITurnToPos(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    call.ReturnInt(TurnTest(NativeOwnerEntity(owner), &p));
}

void AINativeShouldITurnToTurnLocation(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* me = NativeOwnerEntity(owner);
    AIData* ai = me ? me->GetAIController() : nullptr;
    // Owners without the soldier kind bit get 0 whatever the angle, a limit
    // AINativeShouldITurnToPos does not have.
    const bool soldier = me && (me->KindWord() & kKindSoldier);
    call.ReturnInt(soldier && ai ? TurnTest(me, TurnPoint(ai)) : 0);
}

void AINativeShouldITurnToTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* me = NativeOwnerEntity(owner);
    GameEntity* target = TargetOf(me ? me->GetAIController() : nullptr);
    const bool soldier = me && (me->KindWord() & kKindSoldier);
    // Tests the combat target's position directly, whatever turn location is set.
    call.ReturnInt(soldier && target ? TurnTest(me, target->GetPosition()) : 0);
}

void AINativeShouldIContinueLeadingToPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    GameEntity* me = NativeOwnerEntity(owner);
    GameEntity* player = LevelGlobalGet(0);
    const RwV3d* mine = me ? me->GetLocalPosition() : nullptr;
    const RwV3d* theirs = player ? player->GetLocalPosition() : nullptr;
    if (!mine || !theirs) {
        call.ReturnInt(0);
        return;
    }
    // a runs from the player to the point and b from the owner to the point, both flat, so height
    // plays no part.
    const RwV3d a{p.x - theirs->x, 0.0f, p.z - theirs->z};
    const RwV3d b{p.x - mine->x, 0.0f, p.z - mine->z};
    // A negative product means the point lies between the two. With the point at 10 on a line, the
    // owner at 0 and the player at 15, a is -5 and b is 10, so the answer is 1.
    const bool opposite = a.x * b.x + a.z * b.z < 0.0f;
    // On the same side, the owner leads on only while the player is nearer the point. With the
    // owner at 0 and the point at 10, a player at 4 gives 36 < 100 and answers 1; a player at -3
    // gives 169 and answers 0.
    call.ReturnInt(opposite || a.x * a.x + a.z * a.z < b.x * b.x + b.z * b.z ? 1 : 0);
}

// --- Splines ---

void AINativeHasDefaultSplinePath(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = NativeOwnerEntity(owner);
    AIData* ai = e ? e->GetAIController() : nullptr;
    // A controller needs both the default-spline flag and a spline to follow; without a
    // controller, having a path is enough.
    int has = 0;
    if (ai)
        has = (ai->m_aiFlags & kFlagDefaultSpline) && ai->m_driveSpline ? 1 : 0;
    else if (e)
        has = e->GetSplinePath() ? 1 : 0;
    call.ReturnInt(has);
}

void AINativeDivorceSplinePath(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    AIData* ai = e ? e->GetAIController() : nullptr;
    if (!ai) {
        if (AnimatedBGEntity* bg = e ? e->AsAnimatedBGEntity() : nullptr) {
            // Path, position and end go back to their starting values before the entity is told
            // its position.
            bg->m_splinePath = nullptr;
            bg->m_splinePosition = 0.0f;
            bg->m_splineEnd = 1.0f;
            bg->SetSplinePosition(0.0f);
        } else if (GimpEntity* gimp = e ? e->AsGimpEntity() : nullptr) {
            if (Gimps().setSplinePath) Gimps().setSplinePath(gimp, nullptr);
            e->SetSplinePosition(0.0f);
        }
        return;
    }
    // The controller loses its spline, its place on it and its pursue path, but m_driveSplineEnd
    // keeps its value.
    ai->m_driveSpline = nullptr;
    ai->m_driveSplineT = 0.0f;
    ai->ClearPursuePath();
    // e is known to exist here, since ai came from it. Letting go of the spline is announced as an
    // arrival, so scripts that handle that message must expect it after a divorce as well.
    if (AIObject* object = e->GetAIObject())
        tavimessman::PostMessage("SplinePath_ArrivedATDestination", object, nullptr, nullptr, nullptr, 0, true, false);
}

void AINativeSetSplinePathFromName(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    if (!e) return;
    // Only a spline's named object names a spline. (-1, -1) is the owner's
    // default: the spline its creating trigger named. A soldier trigger
    // names none, so a soldier keeps what it follows.
    SplinePath* spline = nullptr;
    if (name == GodID{0xFFFFFFFFu, 0xFFFFFFFFu}) {
        // A background entity finds its default in its creation data, a gimp through the service
        // table; other kinds have none and keep what they follow.
        if (AnimatedBGEntity* bg = e->AsAnimatedBGEntity())
            spline = bg->m_data.spline;
        else if (GimpEntity* gimp = e->AsGimpEntity())
            spline = Gimps().defaultSplinePath ? Gimps().defaultSplinePath(gimp) : nullptr;
    } else if (Splines().fromName) {
        spline = Splines().fromName(name);
    }
    // A name that leads to no spline leaves the present path in place; clearing it is the job of
    // AINativeDivorceSplinePath.
    if (!spline) return;
    // Either way the end returns to 1, the full spline. The controller keeps its m_driveSplineT,
    // while a background entity starts again from 0.
    if (AIData* ai = e->GetAIController()) {
        ai->m_driveSpline = spline;
        ai->m_driveSplineEnd = 1.0f;
    } else if (AnimatedBGEntity* bg = e->AsAnimatedBGEntity()) {
        bg->m_splinePosition = 0.0f;
        bg->m_splinePath = spline;
        bg->m_splineEnd = 1.0f;
    } else if (GimpEntity* gimp = e->AsGimpEntity()) {
        if (Gimps().setSplinePath) Gimps().setSplinePath(gimp, spline);
    } else if (GimpVehicleEntity* vehicle = e->AsGimpVehicleEntity()) {
        if (Splines().setGimpVehicleSpline) Splines().setGimpVehicleSpline(vehicle, spline);
    }
}

void AINativeSetSplineEndPosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float end = call.Float(0);
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    // NaN is refused here because ClampEnd would turn it into 0.
    if (!e || std::isnan(end)) return;
    if (AIData* ai = e->GetAIController())
        ai->m_driveSplineEnd = ClampEnd(end);
    else if (AnimatedBGEntity* bg = e->AsAnimatedBGEntity())
        bg->m_splineEnd = ClampEnd(end);
    else if (GimpEntity* gimp = e->AsGimpEntity(); gimp && Gimps().setSplineEnd)
        Gimps().setSplineEnd(gimp, ClampEnd(end));
}

void AINativeSetSplinePosition(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float t = call.Float(0);
    call.Return();
    if (std::isnan(t)) return;
    GameEntity* e = NativeOwnerEntity(owner);
    // Unlike the end, the position is passed on without clamping; only NaN is refused.
    if (AIData* ai = e ? e->GetAIController() : nullptr)
        ai->m_driveSplineT = t;
    else if (e)
        e->SetSplinePosition(t);
}

void AINativeSetSplineOffsetXYZ(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    call.Return();
    // Rebuilds the whole matrix, so a direction set earlier by the XYZIJK variant is lost.
    if (RwMatrix* m = OffsetMatrixOf(NativeOwnerEntity(owner))) MatrixIdentity(m, &p);
}

void AINativeSetSplineOffsetXYZIJK(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    RwV3d at{call.Float(3), call.Float(4), call.Float(5)};
    call.Return();
    RwMatrix* offset = OffsetMatrixOf(NativeOwnerEntity(owner));
    if (!offset) return;
    // A direction without length keeps the plain forward axis.
    const float l2 = at.x * at.x + at.y * at.y + at.z * at.z;
    // A NaN length fails the comparison, and an infinite one, from an infinite or overflowing
    // component, fails isfinite; both take the default axis. (0, 0, 5) has a squared length of 25
    // and becomes (0, 0, 1).
    at = l2 >= 1e-8f && std::isfinite(l2) ? RwV3d{at.x / std::sqrt(l2), at.y / std::sqrt(l2), at.z / std::sqrt(l2)}
                                          : RwV3d{0.0f, 0.0f, 1.0f};
    RwMatrix& m = *offset;
    // Identity and position go in first, then the three axes are overwritten around the given
    // direction.
    MatrixIdentity(&m, &p);
    m.at = at;
    // Up stays vertical even for a sloping direction. For at = (0, 0, 1) right becomes (1, 0, 0);
    // for at = (0, 0.6, 0.8) it is (0.8, 0, 0), shorter than 1.
    m.up = RwV3d{0.0f, 1.0f, 0.0f};
    // (0, 1, 0) x at, left as it is.
    m.right = RwV3d{at.z, 0.0f, -at.x};
}

void AINativeGetClosestPositionOnSpline(ObjectHandle owner, const ScriptNativeRecord* record) {
    ClosestOnSpline(owner, record, NativeOwnerEntity(owner));
}

void AINativeGetClosestPositionFromPlayerOnSpline(ObjectHandle owner, const ScriptNativeRecord* record) {
    ClosestOnSpline(owner, record, LevelGlobalGet(0));
}

void AINativeGetSplineLength(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    SplinePath* spline = OwnerSpline(owner, nullptr);
    call.ReturnFloat(spline && Splines().length ? Splines().length(spline) : 0.0f);
}

void AINativeGetSplinePositionX(ObjectHandle o, const ScriptNativeRecord* r) { SplinePosition(o, r, 0); }
void AINativeGetSplinePositionY(ObjectHandle o, const ScriptNativeRecord* r) { SplinePosition(o, r, 1); }
void AINativeGetSplinePositionZ(ObjectHandle o, const ScriptNativeRecord* r) { SplinePosition(o, r, 2); }

// --- Clear paths and bones ---

void AINativeGetHierarchyPositionXFromAIObj(ObjectHandle, const ScriptNativeRecord* r) { HierarchyPositionOf(r, 0); }
void AINativeGetHierarchyPositionYFromAIObj(ObjectHandle, const ScriptNativeRecord* r) { HierarchyPositionOf(r, 1); }
void AINativeGetHierarchyPositionZFromAIObj(ObjectHandle, const ScriptNativeRecord* r) { HierarchyPositionOf(r, 2); }

void AINativeCanTurnToTurnLocation(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* me = NativeOwnerEntity(owner);
    AIData* ai = me ? me->GetAIController() : nullptr;
    const RwV3d* point = ai ? TurnPoint(ai) : nullptr;
    // Passes 0 for the sections switch, so the loaded sections are left out of the sweep;
    // AINativeCanTurnTo lets the script choose.
    call.ReturnInt(point ? CanTurn(me, point, 0) : 0);
}

void AINativeCanTurnTo(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    const int sections = call.Int(3);
    GameEntity* me = NativeOwnerEntity(owner);
    call.ReturnInt(me ? CanTurn(me, &p, sections) : 0);
}

void AINativeGetCollisionDistanceToPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d p{call.Float(0), call.Float(1), call.Float(2)};
    float free = 0.0f;
    // Only the free distance matters here. A clear way yields its full length, measured between
    // the raised end points.
    ClearPath(NativeOwnerEntity(owner), &p, 0, &free);
    call.ReturnFloat(free);
}

// --- Splines of named entities, speeds and matrices ---

void AINativeGetSplinePositionXFromName(ObjectHandle, const ScriptNativeRecord* r) { SplinePositionFromName(r, 0); }
void AINativeGetSplinePositionYFromName(ObjectHandle, const ScriptNativeRecord* r) { SplinePositionFromName(r, 1); }
void AINativeGetSplinePositionZFromName(ObjectHandle, const ScriptNativeRecord* r) { SplinePositionFromName(r, 2); }

void AINativeGetSplinePositionFromName(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = EntityOfName(call.God(0));
    AIData* ai = e ? e->GetAIController() : nullptr;
    // Only a controller's position is read, so a named entity without one answers 0.
    call.ReturnFloat(ai ? ai->m_driveSplineT : 0.0f);
}

void AINativeSetSplineIncrement(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const float speed = call.Float(0);
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    // A NaN speed is dropped and the present speed stays.
    if (e && !std::isnan(speed)) e->SetSplineSpeed(speed);
}

void AINativeGetSplineIncrement(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = NativeOwnerEntity(owner);
    call.ReturnFloat(e ? e->GetSplineSpeed() : 0.0f);
}

void AINativeGetSplineIncrementFromName(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = EntityOfName(call.God(0));
    AnimatedBGEntity* bg = e ? e->AsAnimatedBGEntity() : nullptr;
    // By name, only animated background entities report a speed; other kinds answer 0, while
    // AINativeGetSplineIncrement asks whatever entity the owner is.
    call.ReturnFloat(bg ? bg->GetSplineSpeed() : 0.0f);
}

void AINativeSetSplineMovementByAnimation(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    call.Return();
    if (GameEntity* e = NativeOwnerEntity(owner)) e->SetSplineAnimMovement(on);
}

void AINativeSetSplineOffsetMatrix(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    // The argument is an entity handle as returned by the two matrix natives at the end, not the
    // address of a matrix.
    GameEntity* from = EntityFromHandleValue(call.Word(0));
    call.Return();
    AnimatedBGEntity* bg = BackgroundFollower(NativeOwnerEntity(owner));
    // The reference names an entity; its matrix is read as it is now.
    const RwMatrix* m = from ? from->GetRootLTM() : nullptr;
    // The matrix is copied, so later movement of the source entity does not carry the follower
    // along; the script has to call again for that. Owners with a controller were already filtered
    // out by BackgroundFollower.
    if (bg && m) bg->m_splineBase = *m;
}

void AINativeSetProceduralRollOnSpline(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    call.Return();
    GameEntity* e = NativeOwnerEntity(owner);
    // Any non-zero argument counts as on. A controller does not rule the entity out here, as it
    // does for the offset matrix.
    if (AnimatedBGEntity* bg = e ? e->AsAnimatedBGEntity() : nullptr) bg->SetBanking(on != 0 ? 1 : 0);
}

// A matrix reference is the entity's handle: no pointer enters a cell.
void AINativeGetMatrixFromAIObj(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = ObjectEntity(call.Word(0));
    EntityHandle h = 0;
    // The handle is given out only if the entity has a root matrix at this moment.
    // AINativeSetSplineOffsetMatrix fetches the matrix again when the handle is used, and so has
    // to test for it once more.
    call.ReturnWord(e && e->GetRootLTM() ? StoreEntityHandle(&h, e) : 0u);
}

void AINativeGetMatrixFromName(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* e = EntityOfName(call.God(0));
    EntityHandle h = 0;
    call.ReturnWord(e && e->GetRootLTM() ? StoreEntityHandle(&h, e) : 0u);
}
