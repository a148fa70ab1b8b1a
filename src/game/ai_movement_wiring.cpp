#include "game/ai_movement_wiring.h"

#include "actors/soldier_entity.h"
#include "ai/ai_actor_services.h"
#include "ai/ai_data.h"
#include "ai/ai_distance_checks.h"
#include "ai/ai_spline_services.h"
#include "ai/maneuver.h"
#include "ai/squad.h"
#include "levelobjects/spline_path.h"
#include "platform/rw/rp_spline.h"
#include "script/natives/ai_native_services.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_services.h"

namespace {

// Bit 51 of the AI state word asks for "TargetHit" notices.
constexpr int kHitNoticeBit = 51;

SoldierEntity* Soldier(GameEntity* e) { return e ? e->AsSoldierEntity() : nullptr; }

}  // namespace

void InstallAIMovementWiring() {
    EntityServices s = GetEntityServices();
    // A character that follows a path keeps its sweep settling, and counts
    // contacts from further off while its path direction guides its probes.
    s.aiSettleWord = [](const AIData* c) { return static_cast<std::uint32_t>(c->m_modeDistanceActive); };
    s.aiContactRangeWord = [](const AIData* c) { return static_cast<std::uint32_t>(c->m_keepPath); };
    s.aiWantsHitNotices = [](const AIData* c) { return c->StateBit(kHitNoticeBit); };
    SetEntityServices(s);

    AISplineServices splines = GetAISplineServices();
    splines.controlPoints = [](SplinePath* spline) {
        return spline && spline->Spline() ? static_cast<int>(RpSplineGetNumControlPoints(spline->Spline())) : 0;
    };
    splines.endMode = [](SplinePath* spline) { return spline ? static_cast<int>(spline->EndModeOf()) : 0; };
    SetAISplineServices(splines);

    AIActorServices actors = GetAIActorServices();
    actors.soldierRidden = [](GameEntity* e) -> GameEntity* {
        SoldierEntity* soldier = Soldier(e);
        return soldier ? EntityFromHandleValue(soldier->m_attachEntity) : nullptr;
    };
    actors.soldierMountedWeapon = [](GameEntity* e) -> GameEntity* {
        SoldierEntity* soldier = Soldier(e);
        return soldier ? EntityFromHandleValue(soldier->m_mountedWeapon) : nullptr;
    };
    actors.soldierOnMountedWeapon = [](GameEntity* e) {
        SoldierEntity* soldier = Soldier(e);
        return soldier && soldier->m_onMountedWeapon != 0;
    };
    // The second weapon of group 8 (with a definition) keeps a soldier in
    // its attacks whatever it sees.
    actors.soldierHoldsGroup8 = [](GameEntity* e) {
        SoldierEntity* soldier = Soldier(e);
        return soldier && soldier->m_grenade.defIndex != 0 && soldier->m_grenade.GetWeaponGroupType() == 8;
    };
    SetAIActorServices(actors);

    AINativeServices natives = GetAINativeServices();
    natives.setAIMode = [](AIData* c, int mode) { return c->SetAIMode(mode); };
    natives.setAIFlags = [](AIData* c, std::uint32_t bits) { c->SetAIFlags(bits); };
    natives.clearAIFlags = [](AIData* c, std::uint32_t bits) { c->ClearAIFlags(bits); };
    natives.recordDistance = [](AIData* c, GameEntity* other, float* distance) {
        const TargetRecord* r = c->GetTargetRecord(other);
        if (r) *distance = r->distance;
        return r != nullptr;
    };
    natives.squadLeader = [](AIData* c) { return c->GetSquadLeader(); };
    natives.setSquadLeader = [](AIData* c, GameEntity* leader) {
        if (c->m_squad) c->m_squad->SetLeader(leader);
    };
    natives.setManeuverType = [](AIData* c, GameEntity* owner, int type) {
        if (c->m_squad) c->m_squad->SetManeuverType(owner, type);
    };
    natives.maneuverType = [](AIData* c) {
        Maneuver* m = ResolveManeuverHandle(static_cast<std::uint32_t>(c->m_maneuverHandle));
        return m ? static_cast<int>(m->GetType()) : -1;
    };
    natives.nearestRememberedEnemy = [](AIData* c, int which, int deadOrAlive) {
        return c->FindNearestRememberedEnemy(which != 0, deadOrAlive != 0);
    };
    natives.localYawToPathPoint = [](AIData* c) { return c->GetLocalYawAngleToPathPoint(); };
    natives.turnToTurnPoint = [](AIData* c) { c->SetTurnLocation(&AIData::m_turnPoint); };
    natives.clearPursuePath = [](AIData* c) { c->ClearPursuePath(); };
    natives.splineFromName = [](GodID name) { return SplinePath::FromNamedObject(name); };
    natives.splineLength = [](SplinePath* spline) { return spline->Length(); };
    natives.splinePointAt = [](SplinePath* spline, float t, const RwMatrix* matrix, RwV3d* out) {
        spline->GetPointAt(out, matrix, t);
    };
    natives.splineClosestParameter = [](SplinePath* spline, const RwV3d* point) {
        return spline->FindClosestParameter(*point, 100.0f, 1.0f);
    };
    natives.registerDistanceCheck = [](ScriptObject* watcher, int type, int a, int b, ScriptObject* target,
                                       int messageA, int messageB, float rangeA, float rangeB) -> std::uint32_t {
        DistanceCheckEntry* e = AIDistanceChecks::Register(watcher, type, a, b, target, messageA, messageB, rangeA, rangeB);
        return e && e->params ? e->params->handle : 0u;
    };
    natives.unregisterDistanceChecks = [](ScriptObject* watcher) { AIDistanceChecks::Unregister(watcher); };
    natives.unregisterDistanceCheck = [](std::uint32_t handle) {
        if (DistanceCheckEntry* e = AIDistanceChecks::FromHandle(handle)) AIDistanceChecks::UnregisterEntry(e);
    };
    natives.withinRange = IsEntityWithinRange;
    SetAINativeServices(natives);
}
