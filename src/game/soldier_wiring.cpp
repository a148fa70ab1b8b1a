/*
 * Connects soldiers, the CCESS pools and the dropped grenades to the triggers, script natives,
 * animation events and performances that use them. Tables shared with other wiring are fetched,
 * amended and set back so their other entries survive; the trigger, pool and soldier-native tables
 * are built here and set whole. Hooks that take a SoldierEntity use it directly, so the caller
 * must already hold a valid one, while the performance hooks narrow a GameEntity through AsSoldier
 * and accept null or another kind of character.
 */
#include "game/soldier_wiring.h"

#include "actors/character_faces.h"
#include "actors/dropped_grenades.h"
#include "actors/npc_weapon_defs.h"
#include "actors/soldier_entity.h"
#include "ai/ai_data.h"
#include "levelobjects/ccess_pool_manager.h"
#include "levelobjects/soldier_trigger.h"
#include "script/natives/native_services.h"
#include "script/natives/spawn_pool_native_services.h"
#include "script/performance_services.h"
#include "world/animation/entity_anim_services.h"
#include "world/entity/entity_services.h"

namespace {

// Gives null both for a null entity and for one that is not a soldier, so callers need a single
// test.
SoldierEntity* AsSoldier(GameEntity* entity) { return entity ? entity->AsSoldierEntity() : nullptr; }

}  // namespace

void InstallSoldierWiring() {
    SoldierTriggerServices triggers;
    triggers.createSoldier = [](SoldierTrigger* t) -> GameEntity* { return SoldierEntity::CreateFromTrigger(t); };
    triggers.weaponDefIndex = FindNPCWeaponDefById;
    triggers.requestWeaponAssets = [](int index) {
        // An index that has no definition requests nothing.
        if (const NPCWeaponDef* def = GetNPCWeaponDef(index)) def->RequestAssets();
    };
    SetSoldierTriggerServices(triggers);

    EntityServices entity = GetEntityServices();
    entity.entityReleased = CCESSPoolManager::OnEntityReleased;
    SetEntityServices(entity);

    // "CreateSoldier" skips the trigger's free-controller check.
    ScriptNativeServices natives = GetScriptNativeServices();
    // The dynamic cast makes a trigger of another kind arrive as null instead of as a wrongly
    // typed pointer.
    natives.createSoldier = [](Trigger* t) -> GameEntity* {
        return SoldierEntity::CreateFromTrigger(dynamic_cast<SoldierTrigger*>(t));
    };
    // The script's vector is the origin the soldier is blown away from.
    natives.soldierSendFlying = [](SoldierEntity* soldier, const RwV3d* origin, float force) {
        soldier->SendFlying(origin, force);
    };
    // The definition is tested before the class is read. No weapon gives 0 here but -1 in
    // weaponAnimClass below, so the two results need different tests.
    natives.firstWeaponAnimClass = [](SoldierEntity* soldier) {
        return soldier->m_weapon.Def() ? soldier->m_weapon.GetAnimClass() : 0;
    };
    SetScriptNativeServices(natives);

    SpawnPoolNativeServices pools;
    pools.toggle = [](Trigger* t, int on) {
        // A zero does not go through Toggle: it removes the trigger's tracker.
        if (on)
            CCESSPoolManager::Toggle(t);
        else
            CCESSPoolManager::RemoveTracker(t);
    };
    pools.setManager = CCESSPoolManager::SetManager;
    pools.setManagerState = CCESSPoolManager::SetEnabled;
    pools.changePoolSize = CCESSPoolManager::ChangePoolSize;
    pools.clearTriggers = CCESSPoolManager::ClearPools;
    pools.specialCreation = CCESSPoolManager::SpecialCreation;
    pools.setNumSpawnable = [](Trigger* t, int add, int count) { t->SetNumSpawnableEntities(add, count); };
    SetSpawnPoolNativeServices(pools);

    SoldierNativeServices soldiers;
    soldiers.setPickup = [](SoldierEntity* s, int type, int count) { s->SetPickup(type, count); };
    soldiers.startState = [](SoldierEntity* s) { return s->StartState(); };
    soldiers.enableColorCodedName = [](SoldierEntity* s, int on) { s->EnableColorCodedName(on); };
    soldiers.enableWeaponRender = [](SoldierEntity* s, int which, int on) { s->EnableWeaponRender(which, on); };
    // Both outputs are written in either case, because a null target alone cannot tell an entity
    // without AI from one whose AI has no target. The entity itself must not be null.
    soldiers.aiTarget = [](GameEntity* e, bool* hasAI, unsigned* flags) -> GameEntity* {
        AIData* ai = e->GetAIController();
        *hasAI = ai != nullptr;
        *flags = ai ? ai->m_aiFlags : 0u;
        return ai ? ai->GetTarget() : nullptr;
    };
    soldiers.shouldThrowGrenade = [](SoldierEntity* s, int situation) { return s->ShouldIThrowAGrenade(situation); };
    soldiers.shouldMelee = [](SoldierEntity* s) { return s->ShouldIMeleeAttack(); };
    soldiers.grenadeCount = [](SoldierEntity* s) { return s->m_hasGrenades; };
    // Looks at the weapon currently held, not at m_hasGrenades: a soldier with grenades left but a
    // rifle in hand answers 0.
    soldiers.grenadeInHand = [](SoldierEntity* s) {
        return s->m_weapon.Def() && s->m_weapon.GetWeaponGroupType() == kNPCWeaponGroupGrenade ? 1 : 0;
    };
    soldiers.overrideGrenadeFuse = [](SoldierEntity* s, float frames) { s->m_grenadeFuseOverride = frames; };
    soldiers.setThrowPoint = [](SoldierEntity* s, float x, float y, float z, int space) {
        s->SetGrenadeThrowPoint(RwV3d{x, y, z}, space);
    };
    soldiers.cancelThrowPoint = [](SoldierEntity* s) { s->CancelGrenadeThrowPoint(); };
    // Soldiers keep both sets; other characters answer their one record.
    soldiers.performanceRecord = [](GameEntity* e, int set) -> std::uint8_t* {
        // Set 1 picks the second record and any other value, such as 2, the first.
        if (SoldierEntity* s = AsSoldier(e)) return set == 1 ? s->m_performance[1].values : s->m_performance[0].values;
        // Another character has a record for set 0 only, so set 1 gives null. The const is cast
        // away because the hook hands out a writable byte pointer.
        return set == 0 ? static_cast<std::uint8_t*>(const_cast<void*>(e->GetPerformanceData())) : nullptr;
    };
    soldiers.lastHitRecord = [](GameEntity* e) {
        return static_cast<std::uint8_t*>(const_cast<void*>(e->GetLastHitData()));
    };
    soldiers.enableFiveWayBlend = [](SoldierEntity* s, int which, int on) {
        // Zero selects the main blend and any other value the alternate one.
        if (which == 0)
            s->EnableFiveWayBlend(on);
        else
            s->EnableFiveWayBlendAlt(on);
    };
    // The script gives no mode, so it is fixed at 1 here; the animation event's hook below passes
    // its own.
    soldiers.setHeadTrack = [](SoldierEntity* s, int on, float seconds) { s->SetHeadTrack(on, 1, seconds); };
    soldiers.setAdvancedShotLocation = [](SoldierEntity* s, int enable) { return s->SetAdvancedShotLocation(enable); };
    soldiers.dropGrenade = [](SoldierEntity* s) { s->DropGrenade(); };
    soldiers.dropGrenadeAt = [](int type, float x, float y, float z, float strength, float fuseFrames) {
        DropGrenadeAtLocation(type, RwV3d{x, y, z}, strength, fuseFrames);
    };
    soldiers.playFace = [](SoldierEntity* s, std::uint32_t anim) {
        // The face state changes only when PlayFace reports success, so a face that did not start
        // leaves the previous state in place.
        if (CharacterFaces::PlayFace(s->m_headAnim, anim, CharacterFaces::kReactionBlend))
            s->m_faceState = CharacterFaces::kScriptedFaceState;
    };
    SetSoldierNativeServices(soldiers);

    // Animation event 2300 switches head tracking.
    EntityAnimServices anim = GetEntityAnimServices();
    anim.setHeadTrack = [](SoldierEntity* s, int on, int mode, float seconds) { s->SetHeadTrack(on, mode, seconds); };
    SetEntityAnimServices(anim);

    PerformanceServices performance = GetPerformanceServices();
    // A character that is not a soldier and a soldier without a weapon definition both give -1, so
    // the caller cannot tell them apart.
    performance.weaponAnimClass = [](GameEntity* e) {
        SoldierEntity* s = AsSoldier(e);
        return s && s->m_weapon.Def() ? s->m_weapon.GetAnimClass() : -1;
    };
    performance.stopSoldierPerformance = [](GameEntity* e) {
        if (SoldierEntity* s = AsSoldier(e)) s->StopPerformanceAnimation();
    };
    performance.cancelFireAtNoTarget = [](GameEntity* e) {
        if (SoldierEntity* s = AsSoldier(e)) s->CancelFireAtNoTarget();
    };
    SetPerformanceServices(performance);
}
