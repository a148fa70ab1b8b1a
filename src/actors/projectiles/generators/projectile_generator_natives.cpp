/*
 * Answers script calls by unpacking the arguments of a native record, finding a generator and
 * passing the request on to it. The manipulate, mounting and spline handlers take the generator's
 * handle from word 0, while the aiming and firing handlers use the one kept by the owner trigger.
 * A handler that finds no generator still returns to the script, so a call made too early or after
 * a destroy is not an error there. ProjectileGeneratorNatives collects the handlers into the table
 * that gets installed.
 */
#include "actors/projectiles/generators/projectile_generator_natives.h"

#include "actors/projectiles/generators/projectile_generator_trigger.h"
#include "actors/projectiles/generators/projectile_generators.h"
#include "script/image/named_asset.h"
#include "script/natives/services/native_owner.h"
#include "world/entity/game_entity.h"

namespace {

// The trigger type is compared before the static_cast, so an owner that is another sort of trigger
// counts as having no generator.
ProjectileGeneratorTrigger* OwnerGeneratorTrigger(ObjectHandle owner) {
    Trigger* t = NativeOwnerTrigger(owner);
    return t && t->GetTriggerType() == ProjectileGeneratorTrigger::kType ? static_cast<ProjectileGeneratorTrigger*>(t)
                                                                        : nullptr;
}

// The generator the owner trigger keeps for itself, or none.
ProjectileGenerator* OwnerGenerator(ObjectHandle owner) {
    ProjectileGeneratorTrigger* t = OwnerGeneratorTrigger(owner);
    return t ? t->m_generator : nullptr;
}

// The handle is looked up afresh on each call, so one whose generator was destroyed gives null
// instead of an old pointer.
ProjectileGenerator* Generator(const NativeCall& call, int k) {
    return ProjectileGenerator::FromHandle(call.Word(k));
}

bool Live(GameEntity* e) { return e && !e->HasState(eEntityDead); }

// Word 1 picks the operation: 0 creates, 1 switches off, 2 switches on, 3 destroys. The result is
// the handle passed in, except after a create (the new handle) or a destroy (0); an unknown
// operation just hands the handle back.
void Manipulate(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::uint32_t handle = call.Word(0);
    const std::int32_t operation = call.Int(1);
    ProjectileGenerator* g = ProjectileGenerator::FromHandle(handle);
    std::uint32_t result = handle;
    switch (operation) {
        case 0: {
            // Only a generator trigger makes one.
            ProjectileGeneratorTrigger* t = OwnerGeneratorTrigger(owner);
            // The script gets 0 if the owner is no generator trigger, its generator type is
            // unknown or the pool is full.
            result = t ? ProjectileGenerator::Create(t) : 0;
            break;
        }
        case 1:
            if (g) {
                g->Manipulate(0);
                g->StopLoopSound();
            }
            break;
        case 2:
            if (g) g->Manipulate(1);
            break;
        case 3:
            // g is null for a stale handle; the result is 0 either way, so a script that stores it
            // lets go of the old handle.
            ProjectileGenerator::Destroy(g);
            result = 0;
            break;
        default: break;
    }
    call.ReturnWord(result);
}

// The asset id fills words 1 and 2, which is why the attach point is read from word 3.
void SetParentAndAttachPoint(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    ProjectileGenerator* g = Generator(call, 0);
    const GodID name = call.God(1);
    const std::int32_t point = call.Int(3);
    call.Return();
    if (!g) return;
    GodAsset* asset = NamedAsset(name);
    if (!asset) {
        // A name that finds no asset at all detaches the generator.
        g->SetParent(nullptr, 0);
        return;
    }
    // A name of something other than a live entity leaves the parent.
    if (GameEntity* entity = NamedEntity(asset)) g->SetParent(entity, point);
}

void DetatchFromParent(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    ProjectileGenerator* g = Generator(call, 0);
    call.Return();
    if (g) g->SetParent(nullptr, 0);
}

void SetSplinePathFromName(ObjectHandle, const ScriptNativeRecord* record) {
    NativeCall call(record);
    ProjectileGenerator* g = Generator(call, 0);
    const GodID name = call.God(1);
    call.Return();
    // The name (-1, -1) selects the trigger's own spline, and the path restarts from its
    // beginning.
    if (g) g->SetSplinePath(name);
}

void TargetObjectByScript(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NativeEntityOfAIObject(call.Word(0));
    ProjectileGenerator* g = OwnerGenerator(owner);
    // The answer comes from TargetEntity, so here the return has to follow the action; no
    // generator, no entity or a dead one gives 0.
    call.ReturnInt(g && Live(entity) ? g->TargetEntity(entity) : 0);
}

void TargetNamedObjectByScript(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    GameEntity* entity = NamedEntity(NamedAsset(call.God(0)));
    ProjectileGenerator* g = OwnerGenerator(owner);
    call.ReturnInt(g && Live(entity) ? g->TargetEntity(entity) : 0);
}

void TargetPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const RwV3d point{call.Float(0), call.Float(1), call.Float(2)};
    const float radius = call.Float(3);
    if (ProjectileGenerator* g = OwnerGenerator(owner)) g->TargetPoint(point, radius);
    // Always 1, even when the owner has no generator to aim.
    call.ReturnInt(1);
}

void TargetNamedPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const GodID name = call.God(0);
    // The name takes words 0 and 1, so the radius is word 2.
    const float radius = call.Float(2);
    if (ProjectileGenerator* g = OwnerGenerator(owner)) g->TargetNamedPoint(name, radius);
    // The outcome of TargetNamedPoint is not passed on: the script gets 1 even for a name that is
    // not loaded.
    call.ReturnInt(1);
}

void EnableFiringStages(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t on = call.Int(0);
    call.Return();
    if (ProjectileGenerator* g = OwnerGenerator(owner)) g->EnableFiringStages(on);
}

void TargetDefault(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    if (ProjectileGenerator* g = OwnerGenerator(owner)) g->TargetDefault();
}

void EnableLOSCheck(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    const std::int32_t on = call.Int(0);
    call.Return();
    // Takes effect on direct-fire generators only; the arc-fire type inherits the empty base
    // method.
    if (ProjectileGenerator* g = OwnerGenerator(owner)) g->SetLineOfSightCheck(on);
}

void ForcedFire(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    call.Return();
    if (ProjectileGenerator* g = OwnerGenerator(owner)) g->ForcedFire();
}

}  // namespace

ProjectileGeneratorNativeServices ProjectileGeneratorNatives() {
    // A service added to the struct needs its own assignment below, or it keeps whatever default
    // the struct gives it.
    ProjectileGeneratorNativeServices s;
    s.manipulate = Manipulate;
    s.setParentAndAttachPoint = SetParentAndAttachPoint;
    s.detatchFromParent = DetatchFromParent;
    s.setSplinePathFromName = SetSplinePathFromName;
    s.targetObjectByScript = TargetObjectByScript;
    s.targetNamedObjectByScript = TargetNamedObjectByScript;
    s.targetPoint = TargetPoint;
    s.targetNamedPoint = TargetNamedPoint;
    s.enableFiringStages = EnableFiringStages;
    s.targetDefault = TargetDefault;
    s.enableLOSCheck = EnableLOSCheck;
    s.forcedFire = ForcedFire;
    return s;
}
