// The soldiers and spawn pools as the game wires them: an enrolled soldier
// trigger keeps its spawn slot populated with soldiers of its character,
// a soldier shot in the head takes the zone's damage and its script hears
// "HitByBullet", and when its script destroys it the pool replaces it; the
// script's soldier natives and the performance player reach the soldier.

#include "test_game_start.h"
#include "test_level_assets.h"
#include "ai/controller/ai_data.h"
#include "bankwriter/model_writer.h"
#include "cmdstream/level_object_writer.h"
#include "core/heap_layer.h"
#include "core/settings_record.h"
#include "framework/framework_clock.h"
#include "framework/instance_registry.h"
#include "framework/level_load.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/engine_start.h"
#include "game/game_main.h"
#include "game/program_variants.h"
#include "actors/defs/npc_weapon_defs.h"
#include "animwriter/anim_bank_writer.h"
#include "disctool/demo_weapons.h"
#include "levelobjects/level/level_object_variants.h"
#include "singleplayer/entities/entity_forms.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "actors/pickups/pickup_spawn_services.h"
#include "actors/projectiles/projectile.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/soldiers/soldier_entity.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/spawning/ccess_pool_trigger.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "platform/kernel/clock_source.h"
#include "script/objects/ai_object.h"
#include "script/natives/services/native_services.h"
#include "script/natives/services/spawn_pool_native_services.h"
#include "script/objects/performance_services.h"
#include "script/objects/script_action_queue.h"
#include "script/image/script_image.h"
#include "script/objects/script_objects.h"
#include "script/natives/core/script_core_natives.h"
#include "script/natives/entities/script_entity_render_natives.h"
#include "script/natives/core/script_natives.h"
#include "script/vm/script_vm.h"
#include "script/objects/state_machine_object.h"
#include "world/animation/anim_object.h"
#include "script/messaging/tavimessman.h"
#include "scriptasm/script_assembler.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "world/animation/anim_system.h"
#include "world/animation/entity_anim_services.h"
#include "world/banks/god_character_def.h"
#include "world/banks/god_clump.h"
#include "world/collision/hit_record.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_services.h"
#include "world/entity/game_entity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kImage = R"(image
native PrintInt index=0
native DestroySelf index=1
native SetPerformanceValue index=2
native GetLastHitLocation index=3
native SetPickup index=4
native GetPerformanceValue index=5
native SetFiveWayBlend index=6
message HitByBullet index=0
message Die index=1
message SetDeletionDelay index=2 args=1
message StartSuppression index=3
message ContinuedSuppression index=4
message Perf index=5
)";

// Prints 1 for each "HitByBullet", 3 and 4 for the suppression messages;
// "Die" destroys the soldier at once.
const char* const kClass = R"(blob class id=0x5733 name=SoldierWiringClass
define PrintInt 0
define DestroySelf 1
define HitByBullet 0
define Die 1
define StartSuppression 3
define ContinuedSuppression 4
define SetPerformanceValue 2
define GetLastHitLocation 3
define SetPickup 4
define GetPerformanceValue 5
define SetFiveWayBlend 6
define Perf 5
state 0
  handler Perf perf
  handler HitByBullet hit
  handler Die die
  handler StartSuppression start
  handler ContinuedSuppression more
hit:
  push 1
  call PrintInt
  stop
start:
  push 3
  call PrintInt
  stop
more:
  push 4
  call PrintInt
  stop
die:
  push 0
  call DestroySelf
  stop
perf:
  push 3 300
  call SetPerformanceValue
  push 3
  call GetPerformanceValue
  call PrintInt
  call GetLastHitLocation
  call PrintInt
  push 110 1
  call SetPickup
  push 1 3
  call SetFiveWayBlend
  push 1 1
  call SetFiveWayBlend
  stop
)";

constexpr const char* kClassKey = "Scripts+ClassList+SoldierWiring+Filename";

std::vector<int> g_printed;


class SoldierWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartTestGame());
        ASSERT_NO_FATAL_FAILURE(StartTestLevel({{{"SoldierTrigger", 4}, {"CCESSPoolTrigger", 1}}, kImage}));
        g_printed.clear();
        SetScriptPrintHook([](ObjectHandle, bool, ScriptCell value) { g_printed.push_back(CellToInt(value)); });
        m_class = LoadTestScriptClass(kClassKey, kClass);
        m_character = LoadTestCharacter("Characters+Rifleman", 1);
        ASSERT_NE(GodAssetFind(m_character), nullptr);
    }
    void TearDown() override {
        SetScriptPrintHook(nullptr);
        CCESSPoolManager::LevelStop();
        StopTestGame();
    }

    template <class T>
    T* Make(std::uint32_t n, const LevelObjectWriter& writer) {
        return CreateTestInstance<T>(writer, {0x5F, 0, 0, n});
    }
    SoldierTrigger* MakeSoldierTrigger(std::uint32_t n) {
        LevelObjectWriter w("SoldierTrigger", {0x5F, 0, 0, n});
        w.At(100.0f * n, 0.0f, 0.0f).Volume(0, 50, 0, 0);
        w.OwnId(3, {m_character.first, m_character.second}).OwnId(7, {m_class.first, m_class.second});
        w.OwnU32(22, 100).OwnU32(11, 0);
        return Make<SoldierTrigger>(n, w);
    }
    std::vector<int> Drain() {
        for (int i = 0; i < 4 && ScriptActionQueue::QueuedCount() > 0; ++i) ScriptActionQueue::Tick(1.0f);
        std::vector<int> out;
        out.swap(g_printed);
        return out;
    }
    static std::vector<SoldierEntity*> Soldiers() {
        std::vector<SoldierEntity*> out;
        for (int list : {9, 10})
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                if (SoldierEntity* s = e->AsSoldierEntity()) out.push_back(s);
        return out;
    }

    TempDisc disc;
    GodID m_class;
    GodID m_character;
};

TEST_F(SoldierWiringTest, AnEnrolledTriggerKeepsItsSlotPopulatedAndReplacesTheDead) {
    SoldierTrigger* trigger = MakeSoldierTrigger(1);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetPoolBank(), 1);  // kind 1 fights for side 1
    LevelObjectWriter pw("CCESSPoolTrigger", {0x5F, 0, 0, 9});
    pw.OwnU32(0, 2).OwnU32(11, 2);  // bank 0 slot 0: two live, two per refill
    CCESSPoolTrigger* pool = Make<CCESSPoolTrigger>(9, pw);
    ASSERT_NE(pool, nullptr);

    // As the level script's natives do it.
    const SpawnPoolNativeServices& natives = GetSpawnPoolNativeServices();
    ASSERT_TRUE(natives.toggle && natives.setManager && natives.setManagerState && natives.specialCreation);
    natives.toggle(trigger, 1);
    natives.setManager(pool, 1);
    natives.setManagerState(1);
    CCESSPoolManager::Tick(1.0f);
    CCESSPoolManager::Tick(1.0f);
    std::vector<SoldierEntity*> soldiers = Soldiers();
    ASSERT_EQ(soldiers.size(), 2u);
    EXPECT_EQ(CCESSPoolManager::Live(0, 0), 2);
    SoldierEntity* s = soldiers[0];
    EXPECT_EQ(s->KindWord(), 33u);
    EXPECT_EQ(s->m_queryMask, 0x27BFF7u);
    EXPECT_EQ(s->GetHitPoints(), 100);
    EXPECT_GE(s->m_bodyAnimSpeed, 0.95f);
    EXPECT_LT(s->m_bodyAnimSpeed, 1.05f);
    ASSERT_NE(s->GetAIObject(), nullptr);
    Drain();

    // A head shot takes the zone's damage and tells the script.
    s->m_ai.SetStateBit(35, true);
    const float headScale = HitZoneDamageScale(0);
    SetHitZoneDamageScale(0, 2.5f);
    HitRecord hit;
    hit.hitBox = 0;
    hit.damage = 30.0f;
    s->OnHitByBullet(&hit);
    EXPECT_EQ(s->GetHitPoints(), 25);
    EXPECT_EQ(Drain(), (std::vector<int>{1}));
    SetHitZoneDamageScale(0, headScale);

    // Its script destroys it: its place in the slot is free, and refilled.
    tavimessman::PostMessage("Die", s->GetAIObject(), nullptr, nullptr, nullptr, 0, true, false);
    Drain();
    GameEntity::ProcessDeferredDeletes(1);
    EXPECT_EQ(Soldiers().size(), 1u);
    EXPECT_EQ(CCESSPoolManager::Live(0, 0), 1);
    CCESSPoolManager::Tick(1.0f);
    EXPECT_EQ(Soldiers().size(), 2u);
    EXPECT_EQ(CCESSPoolManager::Live(0, 0), 2);
}

TEST_F(SoldierWiringTest, TheScriptsHooksReachTheSoldier) {
    SoldierTrigger* trigger = MakeSoldierTrigger(2);
    ASSERT_NE(trigger, nullptr);
    const ScriptNativeServices& natives = GetScriptNativeServices();
    ASSERT_TRUE(natives.createSoldier && natives.soldierSendFlying && natives.firstWeaponAnimClass);
    GameEntity* made = natives.createSoldier(trigger);
    ASSERT_NE(made, nullptr);
    SoldierEntity* s = made->AsSoldierEntity();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(natives.firstWeaponAnimClass(s), 0);  // no weapon

    // The vector is the origin it is blown away from.
    const RwV3d origin{s->GetPosition()->x - 100.0f, s->GetPosition()->y, s->GetPosition()->z};
    natives.soldierSendFlying(s, &origin, 450.0f);
    EXPECT_EQ(s->m_airState, 1);
    EXPECT_GT(s->GetVelocity()->y, 0.0f);

    const SoldierNativeServices& soldier = GetSoldierNativeServices();
    ASSERT_TRUE(soldier.setPickup && soldier.startState && soldier.enableColorCodedName && soldier.enableWeaponRender);
    soldier.setPickup(s, 110, 1);
    EXPECT_EQ(s->m_dropPickupType, -1);
    soldier.setPickup(s, 3, 0);
    EXPECT_EQ(s->m_dropPickupType, 3);
    EXPECT_EQ(s->m_dropPickupCount, 0);
    EXPECT_EQ(soldier.startState(s), 0);
    soldier.enableColorCodedName(s, 0);
    EXPECT_EQ(s->m_colorCodedName, 0);

    // Animation event 2300's head tracking reaches the soldier.
    ASSERT_NE(GetEntityAnimServices().setHeadTrack, nullptr);
    GetEntityAnimServices().setHeadTrack(s, 1, 0, 0.5f);
    EXPECT_EQ(s->m_blendFlags, 4u);

    // The weapon and grenade natives' reach.
    ASSERT_TRUE(soldier.aiTarget && soldier.shouldThrowGrenade && soldier.shouldMelee && soldier.grenadeCount &&
                soldier.grenadeInHand && soldier.overrideGrenadeFuse && soldier.setThrowPoint && soldier.cancelThrowPoint);
    bool hasAI = false;
    unsigned flags = 1;
    EXPECT_EQ(soldier.aiTarget(s, &hasAI, &flags), nullptr);  // no target: melee ranges are 0
    EXPECT_TRUE(hasAI);
    EXPECT_EQ(soldier.shouldThrowGrenade(s, 3), 0);
    EXPECT_EQ(soldier.shouldMelee(s), 0);
    EXPECT_EQ(soldier.grenadeCount(s), 0);
    EXPECT_EQ(soldier.grenadeInHand(s), 0);
    soldier.overrideGrenadeFuse(s, 90.0f);
    EXPECT_EQ(s->m_grenadeFuseOverride, 90.0f);
    soldier.setThrowPoint(s, 0.0f, 0.0f, 10.0f, 1);
    EXPECT_EQ(s->m_throwPointSet, 1);
    EXPECT_FLOAT_EQ(s->m_throwPoint.x, s->GetPosition()->x + s->GetForward()->x * 10.0f);
    soldier.cancelThrowPoint(s);
    EXPECT_EQ(s->m_throwPointSet, 0);

    // The performance natives through the soldier's own script.
    s->m_lastHit.values[2] = 7;
    s->m_dropPickupType = 4;
    s->m_dropPickupCount = 1;
    Drain();
    tavimessman::PostMessage("Perf", s->GetAIObject(), nullptr, nullptr, nullptr, 0, true, false);
    EXPECT_EQ(Drain(), (std::vector<int>{44, 7}));
    EXPECT_EQ(s->m_performance[0].values[3], 44);
    EXPECT_EQ(s->m_dropPickupType, -1);  // SetPickup(110, 1) clears it
    EXPECT_EQ(s->m_dropPickupCount, 0);
    EXPECT_EQ(s->m_blendFlags & 3u, 2u);  // which 3 did nothing, which 1 the movement blend

    // A new performance ends firing without a target.
    const PerformanceServices& perf = GetPerformanceServices();
    ASSERT_TRUE(perf.weaponAnimClass && perf.stopSoldierPerformance && perf.cancelFireAtNoTarget);
    s->FireAtNoTarget(1);
    EXPECT_EQ(s->m_ai.m_fireWord, 1);
    perf.cancelFireAtNoTarget(s);
    EXPECT_EQ(s->m_fireAtNoTarget, 0);
    EXPECT_EQ(s->m_ai.m_fireWord, 0);
    EXPECT_EQ(perf.weaponAnimClass(s), -1);

    // Near misses suppress once per cool-down and always say so.
    Drain();
    EXPECT_EQ(s->Suppress(), 60.0f);
    EXPECT_EQ(s->Suppress(), 60.0f);
    EXPECT_EQ(Drain(), (std::vector<int>{3, 4, 4}));
    EXPECT_TRUE(s->IsSuppressed());
    for (int i = 0; i < 60; ++i) s->Update(1.0f);
    EXPECT_FALSE(s->IsSuppressed());
}

// The shot-location and grenade-drop natives' services, as the game
// installs them.
TEST_F(SoldierWiringTest, TheShotLocationAndGrenadeDropsReachTheSoldiersAndTheProjectiles) {
    const SoldierNativeServices& soldier = GetSoldierNativeServices();
    ASSERT_TRUE(soldier.setAdvancedShotLocation && soldier.dropGrenade && soldier.dropGrenadeAt);
    SoldierEntity* s = SoldierEntity::CreateFromTrigger(MakeSoldierTrigger(2));
    SoldierEntity* target = SoldierEntity::CreateFromTrigger(MakeSoldierTrigger(3));
    ASSERT_TRUE(s && target);
    EXPECT_EQ(soldier.setAdvancedShotLocation(s, 1), 1) << "no target: none wanted";
    EXPECT_EQ(s->m_weapon.hasShotLocation, 0);
    s->m_ai.m_target = target->GetHandle();
    s->m_spreadYaw = s->m_spreadPitch = 0.0f;
    EXPECT_EQ(soldier.setAdvancedShotLocation(s, 1), 1);
    ASSERT_EQ(s->m_weapon.hasShotLocation, 1);
    RwV3d aim;
    target->GetTargetPoint(&aim, s);
    const RwV3d from = *s->GetPosition();
    EXPECT_NEAR(s->m_weapon.shotLocation.x, from.x + 0.7f * (aim.x - from.x), 0.05f);
    EXPECT_NEAR(s->m_weapon.shotLocation.y, from.y + 0.7f * (aim.y - from.y), 0.05f);
    EXPECT_EQ(soldier.setAdvancedShotLocation(s, 0), 1);
    EXPECT_EQ(s->m_weapon.hasShotLocation, 0);
    soldier.dropGrenade(s);  // it carries none: nothing is thrown
    EXPECT_EQ(ProjectileManager::LiveCount(2), 0);
    // "DropGrenadeAtLocationXYZ" with type 1 drops the frag.
    soldier.dropGrenadeAt(1, 10.0f, 20.0f, 30.0f, 120.0f, 180.0f);
    ASSERT_EQ(ProjectileManager::LiveCount(2), 1);
    const Projectile* p = ProjectileManager::Head(2);
    EXPECT_EQ(p->flags & 0xFFFFu, 1025u);
    EXPECT_FLOAT_EQ(p->position.x, 10.0f);
    EXPECT_FLOAT_EQ(p->params->fuseTime, 180.0f);
    EXPECT_FLOAT_EQ(p->params->damage, 120.0f);
}

// Sound behaviour: a soldier whose creation failed does not release a
// slot; the special creation that asked for it gave its place back once.
TEST_F(SoldierWiringTest, AFailedSoldierIsAccountedForByItsCreatorOnly) {
    LevelObjectWriter w("SoldierTrigger", {0x5F, 0, 0, 3});
    w.At(0, 0, 0).Volume(0, 50, 0, 0).OwnId(3, {m_character.first, m_character.second}).OwnU32(9, 5);
    SoldierTrigger* cover = Make<SoldierTrigger>(3, w);  // start in cover, no cover point, may not fail
    ASSERT_NE(cover, nullptr);
    LevelObjectWriter pw("CCESSPoolTrigger", {0x5F, 0, 0, 8});
    CCESSPoolTrigger* pool = Make<CCESSPoolTrigger>(8, pw.OwnU32(0, 3));
    CCESSPoolManager::SetManager(pool, 1);
    EXPECT_EQ(CCESSPoolManager::SpecialCreation(cover), nullptr);
    EXPECT_EQ(CCESSPoolManager::Live(0, 0), 0);
    EXPECT_EQ(CCESSPoolManager::SpecialCount(), 0);
    EXPECT_TRUE(Soldiers().empty());

    // With placement allowed to fail it stands where it is.
    LevelObjectWriter v("SoldierTrigger", {0x5F, 0, 0, 4});
    v.At(0, 0, 0).Volume(0, 50, 0, 0).OwnId(3, {m_character.first, m_character.second}).OwnU32(9, 5).OwnU32(29, 1);
    SoldierTrigger* may = Make<SoldierTrigger>(4, v);
    GameEntity* made = CCESSPoolManager::SpecialCreation(may);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->AsSoldierEntity()->m_ai.m_startInCover, 0);
    EXPECT_EQ(CCESSPoolManager::Live(0, 0), 1);
    GameEntity::Destroy(made, 0);
    EXPECT_EQ(CCESSPoolManager::Live(0, 0), 0);
    EXPECT_EQ(CCESSPoolManager::SpecialCount(), 0);
}

}  // namespace

namespace {

struct DroppedPickup {
    int type, count;
    float height;
};
std::vector<DroppedPickup> g_dropped;

TEST_F(SoldierWiringTest, ADeadSoldiersWeaponDropsOnceItLiesStill) {
    // A recording stand-in takes what is dropped (the real pickups are the
    // pickup wiring's test); the game's hook comes back afterwards.
    g_dropped.clear();
    const PickupSpawnServices saved = GetPickupSpawnServices();
    PickupSpawnServices pickups;
    pickups.spawn = [](int type, int count, const RwMatrix*, float height) { g_dropped.push_back({type, count, height}); };
    SetPickupSpawnServices(pickups);
    LevelObjectWriter w("SoldierTrigger", {0x5F, 0, 0, 5});
    w.At(0, 0, 0).Volume(0, 50, 0, 0).OwnId(3, {m_character.first, m_character.second}).OwnU32(42, 5).OwnU32(43, 2);
    SoldierTrigger* t = Make<SoldierTrigger>(5, w);
    ASSERT_NE(t, nullptr);
    SoldierEntity* s = SoldierEntity::CreateFromTrigger(t);
    ASSERT_NE(s, nullptr);
    s->SetState(eEntityDead);
    for (int i = 0; i < 8; ++i) s->Update(1.0f);
    EXPECT_TRUE(g_dropped.empty()) << "not before 8 frames";
    s->Update(1.0f);
    ASSERT_EQ(g_dropped.size(), 1u);
    EXPECT_EQ(g_dropped[0].type, 5);
    EXPECT_EQ(g_dropped[0].count, 2);
    EXPECT_EQ(g_dropped[0].height, 20.0f);
    for (int i = 0; i < 20; ++i) s->Update(1.0f);
    EXPECT_EQ(g_dropped.size(), 1u) << "dropped once";

    // A trigger of no drop count and no script pickup drops nothing, ever.
    LevelObjectWriter v("SoldierTrigger", {0x5F, 0, 0, 6});
    v.At(0, 0, 0).Volume(0, 50, 0, 0).OwnId(3, {m_character.first, m_character.second}).OwnU32(42, 5);
    SoldierEntity* none = SoldierEntity::CreateFromTrigger(Make<SoldierTrigger>(6, v));
    ASSERT_NE(none, nullptr);
    none->SetState(eEntityDead);
    for (int i = 0; i < 30; ++i) none->Update(1.0f);
    none->DropWeapon(1);
    EXPECT_EQ(g_dropped.size(), 1u);
    EXPECT_EQ(none->m_weaponDropped, 1);
    SetPickupSpawnServices(saved);
}

}  // namespace

namespace {

// Sound behaviour: no free character controller fails the creation like a
// missing asset, and the trigger asks for none.
TEST_F(SoldierWiringTest, NoFreeCharacterControllerMakesNoSoldier) {
    SoldierTrigger* t = MakeSoldierTrigger(7);
    ASSERT_NE(t, nullptr);
    std::vector<AnimObjectHandle> taken;
    while (AnimObjectPoolFree(2) > 0) taken.push_back(AnimObjectCreate(2));
    EXPECT_EQ(t->CreateEntity(), nullptr);
    EXPECT_EQ(SoldierEntity::CreateFromTrigger(t), nullptr);
    EXPECT_TRUE(Soldiers().empty());
    for (AnimObjectHandle h : taken) AnimObjectRelease(h);
    EXPECT_NE(t->CreateEntity(), nullptr);

    // No free head controller either: no soldier, and its body's is given
    // back.
    taken.clear();
    while (AnimObjectPoolFree(0) > 0) taken.push_back(AnimObjectCreate(0));
    const int bodiesFree = AnimObjectPoolFree(2);
    EXPECT_EQ(SoldierEntity::CreateFromTrigger(t), nullptr);
    EXPECT_EQ(AnimObjectPoolFree(2), bodiesFree);
    for (AnimObjectHandle h : taken) AnimObjectRelease(h);
    EXPECT_NE(SoldierEntity::CreateFromTrigger(t), nullptr);
}

}  // namespace

// A script's SetEntityScale reaches the soldier's face, its second animation
// object, through the look service the game installs, as well as its body.
TEST_F(SoldierWiringTest, AScaledSoldiersFaceScalesWithIt) {
    GameEntity* made = GetScriptNativeServices().createSoldier(MakeSoldierTrigger(2));
    ASSERT_NE(made, nullptr);
    SoldierEntity* s = made->AsSoldierEntity();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->m_anim, nullptr);
    ASSERT_NE(s->m_headAnim, nullptr);
    ASSERT_NE(s->GetAIObject(), nullptr);
    StateMachineObject* machine = s->GetAIObject()->GetStateMachine();
    ASSERT_NE(machine, nullptr);
    const ScriptNativeEntry* entry = FindNativeEntry("SetEntityScale");
    ASSERT_TRUE(entry && entry->handler);
    const std::int8_t index[1] = {0};
    const ScriptNativeRecord record{"SetEntityScale", 0, 1, 0, entry->handler, index};
    ScriptCell stack[2] = {FloatToCell(1.5f), 0};
    ScriptCell* saved = ScriptVM::sp;
    ScriptVM::sp = stack + 1;
    const float radius = s->m_radius;
    entry->handler(machine->m_handle, &record);
    ScriptVM::sp = saved;
    EXPECT_FLOAT_EQ(s->m_anim->m_scale, 1.5f);
    EXPECT_FLOAT_EQ(s->m_headAnim->m_scale, 1.5f);
    EXPECT_FLOAT_EQ(s->m_radius, radius * 1.5f);
    EXPECT_EQ(GetScriptEntityLookServices().secondAnimObject(nullptr), nullptr);
}

// The campaign's soldier triggers spawn by the soldier budget: with none
// left only a trigger with the always-spawn flag (0x40000) asks for its
// soldier, and the budget counts the free character objects as soldiers
// are made.
TEST_F(SoldierWiringTest, TheCampaignsTriggersSpawnByTheSoldierBudget) {
    RegisterSinglePlayerVariants();
    ApplyProgramVariants();
    ASSERT_EQ(GetLevelObjectVariants().soldierBudget, &SinglePlayer::SoldierBudget);
    SoldierTrigger* t = MakeSoldierTrigger(5);
    ASSERT_NE(t, nullptr);
    const int all = SinglePlayer::SoldierBudget();
    GameEntity* first = t->CreateEntity();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SinglePlayer::SoldierBudget(), all - 1) << "a soldier holds one character object";
    SinglePlayer::SetSoldierBudget(0);
    EXPECT_EQ(t->CreateEntity(), nullptr) << "no soldier left";
    // The always-spawn flag asks for a soldier all the same; with the
    // budget at 0 its room comes from evicting one (here the first, whose
    // trigger lets its soldiers go).
    t->SetFlag(Trigger::eFlagMayEvict, true);
    t->SetFlag(SoldierTrigger::kFlagSoldiersEvictable, true);
    GameEntity* second = t->CreateEntity();
    EXPECT_NE(second, nullptr) << "the always-spawn flag";
    EXPECT_EQ(Soldiers().size(), 1u) << "the first soldier made the room";
    SinglePlayer::SetSoldierBudget(-1);
    RegisterMultiPlayerVariants();
    ApplyProgramVariants();
}

// The campaign's soldier takes its grenade in hand and throws it at its
// target as its animation's key events (1900) come: value 1 with 1 puts the
// grenade on the hand bone 155, value 0 throws with the arcs the sweeps
// choose (neither blocked here: 10 and 50) and the range of 3000.
TEST_F(SoldierWiringTest, TheCampaignsSoldierThrowsItsGrenadeOnItsAnimationsEvents) {
    RegisterSinglePlayerVariants();
    ApplyProgramVariants();
    const GodID data = GodKey("Test+Grenade+Data");
    GodAssetRequest(data, 26, nullptr, nullptr, nullptr);
    DeliverTestRecords(WeaponWithModel("Test+Grenade+Data", "Test+Grenade+Model", 2.0f));
    NPCWeaponDef* grenade = GetNPCWeaponDef(5);
    grenade->weaponDataId = data;
    grenade->clipSize = 1;
    grenade->projectileSpeed = 20.0f;
    grenade->projectile.gravity = -0.4f;
    grenade->projectile.fuseTime = 180.0f;
    SoldierEntity* s = SoldierEntity::CreateFromTrigger(MakeSoldierTrigger(2));
    SoldierEntity* target = SoldierEntity::CreateFromTrigger(MakeSoldierTrigger(3));
    ASSERT_TRUE(s && target && s->m_anim);
    s->m_ai.m_target = target->GetHandle();
    s->m_ai.GetTargetRecord(target)->lastKnownPos = *target->GetPosition();
    s->m_hasGrenades = 1;
    s->m_grenade.Equip(s, 5);
    ASSERT_EQ(s->m_grenade.equipped, 1);

    animwriter::Clip clip = animwriter::TurningClip("SP_THROW", 1.0f);
    animwriter::Event take, loose;
    take.id = loose.id = 1900;
    take.tick = 12;
    take.data[0] = 1;
    take.data[1] = 1;
    loose.tick = 60;
    clip.events = {take, loose};
    animwriter::Bank bank;
    bank.entries.push_back(animwriter::Entry{clip, 0});
    ASSERT_TRUE(LoadTestAnimBank(bank));
    const std::uint32_t key = TestClipKey("SP_THROW");
    ASSERT_NE(key, 0u);
    GetNPCThrowParams() = NPCThrowParams{};
    const int before = ProjectileManager::LiveCount(2);
    ASSERT_EQ(s->PlayAnim(key, 0, 1, 0, 0.0f, 1.0f, 1.0f), 1);
    for (int frame = 0; frame < 10 && !s->m_grenade.inWorld; ++frame) s->UpdateAnimation(1.0f);
    EXPECT_EQ(s->m_grenade.inWorld, 1) << "taken in hand";
    EXPECT_EQ(s->m_grenadeHandBone, 155);
    EXPECT_EQ(ProjectileManager::LiveCount(2), before) << "not thrown yet";
    for (int frame = 0; frame < 40 && ProjectileManager::LiveCount(2) == before; ++frame) s->UpdateAnimation(1.0f);
    EXPECT_EQ(ProjectileManager::LiveCount(2), before + 1) << "thrown";
    EXPECT_EQ(GetNPCThrowParams().minAngle, 10);
    EXPECT_EQ(GetNPCThrowParams().maxAngle, 50);
    EXPECT_FLOAT_EQ(GetNPCThrowParams().maxDistance, 3000.0f);
    GetNPCThrowParams() = NPCThrowParams{};
    RegisterMultiPlayerVariants();
    ApplyProgramVariants();
}
