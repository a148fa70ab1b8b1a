/*
 * Connects the entity, animation and script-native layers to the level triggers, the AI
 * controllers, the path graph and the settings by filling three service tables with small
 * functions. Each installer copies out the current table, sets its own entries and stores the
 * whole table back, so entries installed earlier by other wirings survive. The functions capture
 * nothing and work on the object handed to them at the time of the call.
 */
#include "game/entity_wiring.h"

#include "ai/controller/ai_controllers.h"
#include "ai/controller/ai_data.h"
#include "ai/paths/path_graph.h"
#include "core/settings_record.h"
#include "levelobjects/trigger/trigger.h"
#include "script/natives/services/native_services.h"
#include "world/animation/entity_anim_services.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_services.h"
#include "world/entity/game_entity.h"
#include "world/classes/mesh_swap_destructable_entity.h"

namespace {

static_assert(Trigger::eFlagBoundsOverride == kTriggerFlagCollisionSize,
              "the entity reads the flag the trigger sets with its bounds override");

// A character keeps the path nodes under it blocked for this long.
constexpr int kPathBlockFrames = 30;

// The entity layer gets the trigger's override as six plain floats: radius, half height, third
// extent, then the centre offset in x, y, z. When it returns false nothing has been written, so
// the caller must not read out.
bool TriggerCollisionSize(const Trigger* trigger, float out[6]) {
    const TriggerBoundsOverride* bounds = trigger->BoundsOverride();
    if (!bounds) return false;
    out[0] = bounds->radius;
    out[1] = bounds->halfHeight;
    out[2] = bounds->extent3;
    out[3] = bounds->centreOffset.x;
    out[4] = bounds->centreOffset.y;
    out[5] = bounds->centreOffset.z;
    return true;
}

void InstallEntityServices() {
    EntityServices s = GetEntityServices();
    s.triggerPlacement = [](const Trigger* t) -> const RwMatrix* { return &t->Matrix(); };
    s.triggerRenderSort = [](const Trigger* t) { return static_cast<int>(t->RenderPriority()); };
    s.triggerCollisionSize = TriggerCollisionSize;
    s.triggerRange = [](const Trigger* t) { return t->Range(); };

    s.aiCreateController = AIControllers::Create;
    s.aiDestroyController = AIControllers::Destroy;
    s.aiControllerStep = AIControllers::Step;
    s.aiTargetHandle = [](const AIData* c) -> std::uint32_t { return c->m_target; };
    // The script AI flags: their obstacle bits (0x840001) let the sweep use
    // the contact record.
    s.aiStateWord = [](const AIData* c) { return c->m_aiFlags; };
    // An alerted AI sees as far as its alert vision distance.
    s.aiVisionSelector = [](const AIData* c) { return static_cast<std::uint32_t>(c->m_hadTarget); };

    // The entity's own radius sets how far around its position nodes are blocked, so a larger body
    // closes off a wider patch of the graph.
    s.blockPathNodesNear = [](GameEntity* e) {
        PathGraph::BlockNodesNear(EntityWorldPosition(e), e->m_radius, kPathBlockFrames);
    };
    SetEntityServices(s);
}

void InstallAnimationServices() {
    EntityAnimServices s = GetEntityAnimServices();
    // A controller follows a spline while it drives one; its step is the increment.
    s.splineWord = [](AIData* c) -> std::uint32_t { return c->m_driveSpline ? 1u : 0u; };
    s.setSplineIncrement = [](AIData* c, float increment) { c->m_driveSplineStep = increment; };
    s.splineIncrement = [](AIData* c) { return c->m_driveSplineStep; };
    SetEntityAnimServices(s);
}

void InstallNativeServices() {
    ScriptNativeServices s = GetScriptNativeServices();
    s.swapToDestroyedMesh = [](MeshSwapDestructableEntity* e) { e->SwapToDestroyedVersion(); };
    // The point is copied into the controller, so the script's vector need not outlive the call,
    // but it must not be null. Goal and arrival radius are set together, so a new goal is not
    // tested with the old goal's radius.
    s.aiSetGoalPoint = [](AIData* c, const RwV3d* point, float radius) {
        c->m_goalPoint = *point;
        c->m_arriveRadius = radius;
    };
    s.aiSetMatchOrientation = [](AIData* c, const RwV3d* direction) { c->m_matchOrientation = *direction; };
    s.aiSetControl = [](AIData* c, int on) { c->m_enabled = on; };
    // The function itself is stored, not its result, so a script that asks gets the difficulty as
    // it stands then, not as it stood at start-up.
    s.gameDifficulty = GetSettingsDifficulty;
    SetScriptNativeServices(s);
}

}  // namespace

void InstallEntityWiring() {
    InstallEntityServices();
    InstallAnimationServices();
    InstallNativeServices();
}
