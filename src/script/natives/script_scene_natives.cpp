/*
 * Lets a script read and set a character's scene state, switch a soldier's blends and head
 * tracking, and measure the slope under a character. The natives read their arguments through
 * NativeCall, turn the owner handle into an entity and complete the call even when there is no
 * entity. Scene values go straight to the entity, while the soldier switches go through the
 * soldier service table and do nothing for other entities.
 */
#include "script/natives/script_scene_natives.h"

#include "platform/rw/rp_geometry.h"
#include "script/natives/native_owner.h"
#include "script/natives/spawn_pool_native_services.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/game_entity.h"

#include <cmath>

void NativeGetSceneActionMsg(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const int index = call.Int(0);
    GameEntity* entity = NativeOwnerEntity(owner);
    // The index is passed on as it came, so its range is for the entity to judge; -1 is the answer
    // without an entity.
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
    // With on 5 and which 1 the second blend is switched on, since nonzero counts as on; which 2
    // is dropped.
    if (soldier && (which == 0 || which == 1) && s.enableFiveWayBlend) s.enableFiveWayBlend(soldier, which, on != 0);
}

// Crosses the normal with the right row to get a vector lying in the ground along the facing, then
// takes the arcsine of its vertical share. Dividing by the length means neither input has to be
// normalized, and parallel or zero inputs give 0. The clamp keeps rounding from pushing asin out
// of its domain. Degrees are cut toward zero and wrapped: a share of 0.2 is 11.5 degrees and gives
// 11, while -0.2 gives -11 and so 349.
int TerrainAngleOf(const RwV3d& n, const RwV3d& r) {
    RwV3d v{n.y * r.z - n.z * r.y, n.z * r.x - n.x * r.z, n.x * r.y - n.y * r.x};
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(l > 1e-12f)) return 0;
    const float s = std::fmax(-1.0f, std::fmin(1.0f, v.y / l));
    const int angle = static_cast<int>(std::asin(s) * 57.29578f);
    return (angle + 360) % 360;
}

void NativeGetTerrainAngle(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeOwnerEntity(owner);
    const RwMatrix* m = entity ? entity->GetRootLTM() : nullptr;
    // Stays 0 if the entity, its matrix, the ground or the ground's triangle is missing, so a
    // script cannot tell these from level ground.
    int result = 0;
    if (m) {
        const RwV3d probe{m->pos.x, m->pos.y + 50.0f, m->pos.z};
        GroundHeightResult ground;
        if (FindGroundHeight(&probe, &ground, 100000.0f) > kNoGroundHeight && ground.triangle && ground.vertices) {
            const RwV3d& a = ground.vertices[ground.triangle->vertIndex[0]];
            const RwV3d& b = ground.vertices[ground.triangle->vertIndex[1]];
            const RwV3d& c = ground.vertices[ground.triangle->vertIndex[2]];
            const RwV3d e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
            RwV3d n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
            // Ground faces up, whichever way its triangle winds.
            if (n.y < 0.0f) n = RwV3d{-n.x, -n.y, -n.z};
            // The normal must point up by now, because a flipped one reverses the sign of the
            // slope: 11 would come out as 349.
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
    if (soldier && s.setHeadTrack) s.setHeadTrack(soldier, on != 0, seconds);
}
