/*
 * Scripts start scenes and steer the animation that goes with them. A scene starts from a six-byte
 * key, which SceneMapLookup turns into an index in the current scene map, and that index is then
 * requested from a PObject. The two play natives take the key from the entity and share
 * PlayEntityScene, while NativeSetSceneMap takes it from a trigger and makes its own plain
 * request. The remaining natives turn the entity, exchange scene actions and values, switch blends
 * and head tracking, and measure the slope of the ground.
 */
#include "script/natives/entities/script_scene_natives.h"

#include "core/math_routines.h"
#include "platform/rw/rp_geometry.h"
#include "script/messaging/message_trigger_services.h"
#include "script/image/named_asset.h"
#include "script/natives/services/native_owner.h"
#include "script/natives/services/performance_native_services.h"
#include "script/natives/entities/script_performance_natives.h"
#include "script/natives/services/spawn_pool_native_services.h"
#include "script/objects/pobject.h"
#include "world/animation/anim_maps.h"
#include "world/animation/anim_object.h"
#include "world/animation/scene_map.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/game_entity.h"

#include <cmath>
#include <cstring>

namespace {

// Eight frames at 60 Hz, about 0.133 s.
constexpr float kFiveWayBlendSeconds = 8.0f / 60.0f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kTurnLeadFrames = 30.0f;

// Scene keys are {short, short, care byte, care byte}, as the entity's
// scene-map data and a trigger's key begin.
SceneMapQuery SceneQueryOf(const std::uint8_t* bytes) {
    // The bytes must hold at least six readable values. Copying the shorts with memcpy keeps the
    // reads valid when the key is not aligned for them.
    SceneMapQuery query;
    std::memcpy(&query.key0, bytes, 2);
    std::memcpy(&query.key1, bytes + 2, 2);
    query.care0 = bytes[4];
    query.care1 = bytes[5];
    return query;
}

}  // namespace

// The scene is placed only when both position and direction are given; with either one null it
// counts as unplaced.
void PlayEntityScene(GameEntity* entity, const RwV3d* position, const RwV3d* direction, int a) {
    const auto* data = entity ? static_cast<const std::uint8_t*>(entity->GetSceneMapData()) : nullptr;
    PObject* performer = entity ? entity->GetPObject() : nullptr;
    if (!data) return;
    // Starts at -1 so that a lookup which supplies no posture leaves the performance record
    // untouched.
    std::int16_t posture = -1;
    const int index = SceneMapLookup(CurrentSceneMap(), SceneQueryOf(data), &posture);
    if (index == -1) return;
    if (posture >= 0) {
        // The posture is written through the const pointer into byte 2 of the entity's own
        // performance data, so it outlasts this call.
        if (auto* record = static_cast<std::uint8_t*>(const_cast<void*>(entity->GetPerformanceData())))
            record[2] = static_cast<std::uint8_t>(posture);
    }
    if (AnimObject* anim = entity->m_anim) {
        const bool unplaced = !position || !direction;
        // Bit 0 marks an unplaced scene. It is rewritten each time, so a placed scene clears what
        // an earlier one left; the other flag bits are kept.
        anim->m_flags = static_cast<std::uint16_t>((anim->m_flags & ~1u) | (unplaced ? 1u : 0u));
    }
    // Tested only here, so an entity without a performer still gets its posture byte and animation
    // flag updated.
    if (!performer) return;
    performer->RequestPerformance(index, position, direction, a, 0, 0, 0, 0);
    // Set after the request, so 3 is the category that stands when this returns.
    performer->m_category = 3;
}

void NativeSetSceneMap(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int slot = call.Int(0);
    call.Return();
    Trigger* trigger = TriggerOfProximitySlot(slot);
    auto keyOf = GetPerformanceNativeServices().triggerPerformanceKey;
    // Null when the slot has no trigger, the service is not installed or the trigger has no key;
    // the lookup is then skipped and the index stays -1.
    const std::uint8_t* key = trigger && keyOf ? keyOf(trigger) : nullptr;
    PObject* player = NativeOwnerPerformer(owner);
    // No posture is asked for, so unlike PlayEntityScene this leaves the performance data alone.
    const int index = key ? SceneMapLookup(CurrentSceneMap(), SceneQueryOf(key), nullptr) : -1;
    if (player && index != -1) player->RequestPerformance(index, nullptr, nullptr, 0, 0, 0, 0, 0);
}

void NativePlayCurrentScene(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    PlayEntityScene(NativeOwnerEntity(owner), nullptr, nullptr, 0);
}

void NativePlayCurrentSceneAtNamedPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID point = call.God(0);
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    if (!entity) return;
    const NamedPlace place = PlaceOfName(point);
    if (place.position) {
        const RwV3d position = *place.position;
        const RwV3d* facing = place.direction ? place.direction : entity->GetForward();
        // The direction comes from the named place, else from the entity's own facing, else it is
        // +Z, so a found place always gives a placed scene.
        const RwV3d direction = facing ? *facing : RwV3d{0.0f, 0.0f, 1.0f};
        PlayEntityScene(entity, &position, &direction, 1);
    } else {
        // Without a position for the name the scene still plays, only unplaced.
        PlayEntityScene(entity, nullptr, nullptr, 1);
    }
}

// Flag 0x8000 takes precedence over the turn point. With neither, the result is false and the
// output is not written. Heights are ignored, so the direction is level.
bool TurnModeDirection(const PerformanceTurnState& state, const RwV3d& position, RwV3d* out) {
    RwV3d d;
    if (state.aiFlags & 0x8000u) {
        d = RwV3d{state.turnAux.x - position.x, 0.0f, state.turnAux.z - position.z};
    } else if (state.hasTurnPoint) {
        const RwV3d to{state.turnPoint.x - position.x, 0.0f, state.turnPoint.z - position.z};
        const float l2 = to.x * to.x + to.z * to.z;
        // Closer than 0.01 units counts as no distance, which also makes the lead 0.
        const float length = l2 > 0.0001f ? std::sqrt(l2) : 0.0f;
        // The lead grows with distance and stops at 30 frames from 1000 units on. At 500 units it
        // is 15 frames, so a velocity of 2 along x moves the aim 30 units along x.
        const float lead = std::fmin(length * 0.001f, 1.0f) * kTurnLeadFrames;
        d = RwV3d{state.turnPoint.x + state.turnVelocity.x * lead - position.x, 0.0f,
                  state.turnPoint.z + state.turnVelocity.z * lead - position.z};
    } else {
        return false;
    }
    Vec3Normalize(&d);
    *out = d;
    return true;
}

void NativeSetTurnMode(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    auto turnState = GetPerformanceNativeServices().turnState;
    PerformanceTurnState state;
    // The checks run left to right, so the state is filled only for an entity with an animation
    // and used only when the service reports success.
    if (!entity || !entity->m_anim || !turnState || !turnState(entity, &state)) return;
    RwV3d direction;
    if (TurnModeDirection(state, *entity->GetPosition(), &direction)) entity->m_anim->TurnToward(direction);
}

int TurnAmountOf(const float q[4]) {
    // Takes the turn about the Y axis from the y and w parts; x and z are not used. With y and w
    // both 0.7071 the angle is about 90 degrees; with y negative it is about -90, which the next
    // step turns into 270.
    float angle = 2.0f * std::atan2(q[1], q[3]) * kDegreesPerRadian;
    if (angle < 0.0f) angle += 360.0f;
    return static_cast<int>(angle);
}

void NativeGetTurnAmount(ObjectHandle owner, const ScriptNativeRecord* record) {
    GameEntity* entity = NativeOwnerEntity(owner);
    int amount = 0;
    if (entity && entity->m_anim) {
        const Quat& q = entity->m_anim->m_turnRotation;
        const float parts[4] = {q.x, q.y, q.z, q.w};
        amount = TurnAmountOf(parts);
    }
    NativeCall(record).ReturnInt(amount);
}

void NativeGetSceneActionMsg(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int index = call.Int(0);
    GameEntity* entity = NativeOwnerEntity(owner);
    // -1 stands for no entity, as it does in NativeGetSceneActionCount.
    call.ReturnInt(entity ? entity->GetSceneActionMessage(index) : -1);
}

void NativeGetSceneActionCount(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    call.ReturnInt(entity ? entity->GetSceneActionCount() : -1);
}

void NativeSetSceneValue(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int index = call.Int(0);
    const int value = call.Int(1);
    call.Return();
    if (GameEntity* entity = NativeOwnerEntity(owner)) entity->SetSceneValue(index, value);
}

void NativeSetFiveWayBlend(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    const int which = call.Int(1);
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    SoldierEntity* soldier = entity ? entity->AsSoldierEntity() : nullptr;
    const SoldierNativeServices& s = GetSoldierNativeServices();
    // Only blends 0 and 1 exist for this native; another number changes nothing, here or in the
    // performance below.
    if (soldier && (which == 0 || which == 1) && s.enableFiveWayBlend) s.enableFiveWayBlend(soldier, which, on != 0);
    // A performance that switches its blends on starts them blending in.
    ScriptObject* object = NativeOwnerObject(owner);
    // Only an owner that is itself a performance player qualifies; its entity's player is not
    // tried, and switching off leaves the blend fields as they are.
    PObject* player = object ? object->AsPObject() : nullptr;
    if (on && player && (which == 0 || which == 1)) {
        player->m_blendFlag = 1;
        player->m_blendTime = kFiveWayBlendSeconds;
    }
}

// The cross product of the ground normal and the right vector lies in the ground plane, and the
// angle is its rise or fall. Level ground gives 0. The normal may have any length, since the
// result is divided by its own.
int TerrainAngleOf(const RwV3d& n, const RwV3d& r) {
    RwV3d v{n.y * r.z - n.z * r.y, n.z * r.x - n.x * r.z, n.x * r.y - n.y * r.x};
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A right vector parallel to the normal leaves no direction to measure. Written as a negated
    // test, it catches NaN as well.
    if (!(l > 1e-12f)) return 0;
    // Rounding can push the ratio just past 1, where asin would give NaN.
    const float s = std::fmax(-1.0f, std::fmin(1.0f, v.y / l));
    const int angle = static_cast<int>(std::asin(s) * 57.29578f);
    // Slopes of -90 to 90 come out as 270 to 359 and 0 to 90; for example, -45 becomes 315.
    return (angle + 360) % 360;
}

void NativeGetTerrainAngle(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    const RwMatrix* m = entity ? entity->GetRootLTM() : nullptr;
    int result = 0;
    if (m) {
        const RwV3d probe{m->pos.x, m->pos.y + 50.0f, m->pos.z};
        GroundHeightResult ground;
        // A height alone is not enough: the triangle and its vertices are needed for the normal.
        // Without them the result stays 0, the same as level ground.
        if (FindGroundHeight(&probe, &ground, 100000.0f) > kNoGroundHeight && ground.triangle && ground.vertices) {
            const RwV3d& a = ground.vertices[ground.triangle->vertIndex[0]];
            const RwV3d& b = ground.vertices[ground.triangle->vertIndex[1]];
            const RwV3d& c = ground.vertices[ground.triangle->vertIndex[2]];
            const RwV3d e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
            // The cross product of two edges, left unnormalised because TerrainAngleOf does not
            // need unit length.
            RwV3d n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
            // Ground faces up, whichever way its triangle winds.
            if (n.y < 0.0f) n = RwV3d{-n.x, -n.y, -n.z};
            result = TerrainAngleOf(n, m->right);
        }
    }
    call.ReturnInt(result);
}

void NativeSetHeadTrack(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int on = call.Int(0);
    const float seconds = call.Float(1);
    call.Return();
    GameEntity* entity = NativeOwnerEntity(owner);
    SoldierEntity* soldier = entity ? entity->AsSoldierEntity() : nullptr;
    const SoldierNativeServices& s = GetSoldierNativeServices();
    // Only soldiers track with the head. The time is passed on in seconds, not frames.
    if (soldier && s.setHeadTrack) s.setHeadTrack(soldier, on != 0, seconds);
}
