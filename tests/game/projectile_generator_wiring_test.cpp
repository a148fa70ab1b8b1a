// The projectile generators as the game wires them, in the running demo
// level: their trigger class is registered, the script's generator natives
// reach them, and the frame tick runs them until they fire; a restart of
// the generators' module clears them.

#include "running_demo.h"
#include "native_call.h"

#include "actors/mounted_weapon_entity.h"
#include "actors/projectile_generator_trigger.h"
#include "actors/projectile_generators.h"
#include "actors/projectile_manager.h"
#include "framework/behavior_registry.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "god/god_id.h"
#include "game/platform_hooks.h"
#include "platform/pad/pad_device.h"
#include "platform/rw/rw_frame.h"
#include "script/ai_object.h"
#include "script/named_asset.h"
#include "script/natives/script_natives.h"
#include "script/script_image.h"
#include "script/script_vm.h"
#include "script/state_machine_object.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <optional>
#include <vector>

namespace {

class RunningProjectileGeneratorTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 60 && !LevelGlobalGet(0); ++frame) Frame();
        ASSERT_NE(LevelGlobalGet(0), nullptr) << m_session->Log().Text();
    }
    void TearDown() override {
        if (ProjectileGenerator* g = ProjectileGenerator::FromHandle(m_handle)) ProjectileGenerator::Destroy(g);
        delete m_trigger;
        m_trigger = nullptr;
        RunningDemo::TearDown();
    }
    ProjectileGeneratorTrigger* m_trigger = nullptr;
    std::uint32_t m_handle = 0;
};

TEST_F(RunningProjectileGeneratorTest, TheLevelsTriggersMakeTheirGeneratorsAndMountTheNestOnItsTurret) {
    // The nest, its mortar and the mortar that walks onto the player.
    int made = 0;
    for (int frame = 0; frame < 120 && made < 3; ++frame) {
        Frame();
        made = 0;
        for (ProjectileGenerator* g = ProjectileGenerator::First(); g; g = g->Next()) ++made;
    }
    ASSERT_EQ(made, 3) << m_session->Log().Text();
    EXPECT_TRUE(m_session->Log().Contains(": prints 80\n")) << "the trigger's script made it";
    ProjectileGenerator* nest = nullptr;
    for (ProjectileGenerator* g = ProjectileGenerator::First(); g; g = g->Next())
        if (!g->IsArcFire()) nest = g;
    ASSERT_NE(nest, nullptr);
    EXPECT_EQ(nest->m_state, ProjectileGenerator::eOff) << "switched on later";
    // The fixed guns its triggers made answer to their names (sets of
    // named objects bind as the objects do).
    for (const char* name :
         {"Demo+Generator+Turret", "Demo+Generator+Gunner", "Demo+Generator+Post", "Demo+Generator+Base"}) {
        GameEntity* e = NamedEntity(NamedAsset(GodNameToId(name)));
        ASSERT_NE(e, nullptr) << name;
        EXPECT_NE(e->AsMountedWeaponEntity(), nullptr) << name;
    }
}

TEST_F(RunningProjectileGeneratorTest, TheNativesSwitchAGeneratorThatTheFrameTickRunsUntilItFires) {
    const BehaviorClassInfo* info = FindBehaviorClass(ProjectileGeneratorTrigger::kClassName);
    ASSERT_NE(info, nullptr) << "registered by the game's hooks";
    EXPECT_GE(info->size, ProjectileGeneratorTrigger::kConsoleSize);

    // An arc-fire generator of no gravity, far off the player's way: its
    // drop projectiles go straight up.
    m_trigger = new (std::nothrow) ProjectileGeneratorTrigger();
    const RwV3d* player = LevelGlobalGet(0)->GetPosition();
    ASSERT_NE(player, nullptr);
    m_trigger->SetPosition(player->x + 6000.0f, player->y, player->z + 6000.0f);
    m_trigger->m_generatorType = 1;
    m_trigger->m_targetMode = 2;
    m_trigger->m_muzzleSpeed = 10.0f;
    m_trigger->m_shotInterval = 5.0f;
    m_trigger->m_clipSize = m_trigger->m_burstMin = m_trigger->m_burstMax = 50;
    m_handle = ProjectileGenerator::Create(m_trigger);
    ASSERT_NE(m_handle, 0u);
    const auto handle = static_cast<ScriptCell>(m_handle);

    const int before = ProjectileManager::LiveCount(7);
    EXPECT_EQ(CallNativeResult("PG_ManipulateProjectileGenerator", 0, {handle, 2}), handle);
    EXPECT_EQ(ProjectileGenerator::FromHandle(m_handle)->m_state, ProjectileGenerator::eSwitchedOn);
    for (int frame = 0; frame < 10 && ProjectileManager::LiveCount(7) == before; ++frame) Frame();
    EXPECT_GT(ProjectileManager::LiveCount(7), before) << "fired through the frame tick";
    EXPECT_EQ(ProjectileGenerator::FromHandle(m_handle)->m_state, ProjectileGenerator::eFiring);

    // The owner-trigger natives answer 1 without a generator; unknown
    // operations give the handle back; destroying gives 0.
    EXPECT_EQ(CallNativeResult("PG_TargetPoint", 0, {0, 0, 0, 0}), 1u);
    EXPECT_EQ(CallNativeResult("PG_TargetNamedObjectByScript", 0, {1, 2}), 0u);
    EXPECT_EQ(CallNativeResult("PG_ManipulateProjectileGenerator", 0, {handle, 7}), handle);
    EXPECT_EQ(CallNativeResult("PG_ManipulateProjectileGenerator", 0, {0, 0}), 0u) << "no generator trigger owns the call";
    EXPECT_EQ(CallNativeResult("PG_ManipulateProjectileGenerator", 0, {handle, 1}), handle);
    EXPECT_EQ(ProjectileGenerator::FromHandle(m_handle)->m_state, ProjectileGenerator::eOff);
    EXPECT_EQ(CallNativeResult("PG_ManipulateProjectileGenerator", 0, {handle, 3}), 0u);
    EXPECT_EQ(ProjectileGenerator::FromHandle(m_handle), nullptr);
    EXPECT_EQ(m_trigger->m_generator, nullptr);
    EXPECT_EQ(CallNativeResult("PG_ManipulateProjectileGenerator", 0, {handle, 2}), handle) << "a stale handle does nothing";
}

// The nest's trigger has a side, and its script may still name the player
// its target, as the nearest-enemy search would take him.
TEST_F(RunningProjectileGeneratorTest, AGeneratorOfASideTakesThePlayerTheScriptNames) {
    ProjectileGenerator* nest = nullptr;
    for (int frame = 0; frame < 120 && !nest; ++frame) {
        Frame();
        for (ProjectileGenerator* g = ProjectileGenerator::First(); g; g = g->Next())
            if (!g->IsArcFire()) nest = g;
    }
    ASSERT_NE(nest, nullptr) << m_session->Log().Text();
    ProjectileGeneratorTrigger* trigger = nest->Trigger();
    ASSERT_NE(trigger, nullptr);
    EXPECT_NE(trigger->m_side, 0) << "a generator of a side";
    AIObject* ai = trigger->GetAIObject();
    StateMachineObject* machine = ai ? ai->GetStateMachine() : nullptr;
    ASSERT_NE(machine, nullptr) << "the nest runs its script";
    GameEntity* player = LevelGlobalGet(0);
    const ScriptCell playerObject = player->GetAIObjectHandle();
    ASSERT_NE(playerObject, 0u);
    EXPECT_EQ(CallNativeResult("PG_TargetObjectByScript", machine->m_handle, {playerObject}), 1u);
    EXPECT_EQ(nest->Target(), player);
    EXPECT_EQ(nest->m_targetState, ProjectileGenerator::eScriptEntity);
    CallNative("PG_TargetDefault", machine->m_handle, {});
    EXPECT_EQ(nest->Target(), nullptr);
}

// Switched on, the nest turns its turret from where it stands onto the post
// at its turn rate, a little each frame, and fires only once it is on it.
TEST_F(RunningProjectileGeneratorTest, TheNestsTurretTurnsOntoThePostFromWhereItStands) {
    ProjectileGenerator* nest = nullptr;
    for (int frame = 0; frame < 120 && !nest; ++frame) {
        Frame();
        for (ProjectileGenerator* g = ProjectileGenerator::First(); g; g = g->Next())
            if (!g->IsArcFire()) nest = g;
    }
    ASSERT_NE(nest, nullptr) << m_session->Log().Text();
    GameEntity* turret = NamedEntity(NamedAsset(GodNameToId("Demo+Generator+Turret")));
    GameEntity* post = NamedEntity(NamedAsset(GodNameToId("Demo+Generator+Post")));
    ASSERT_NE(turret, nullptr);
    ASSERT_NE(post, nullptr);
    const RwV3d start = RwFrameGetMatrix(turret->GetRootFrame())->at;
    const RwV3d* from = turret->GetWorldPosition();
    const RwV3d* to = post->GetWorldPosition();
    RwV3d d{to->x - from->x, 0.0f, to->z - from->z};
    const float n = std::sqrt(d.x * d.x + d.z * d.z);
    ASSERT_GT(n, 0.0f);
    d = RwV3d{d.x / n, 0.0f, d.z / n};
    // Along the ground: the turret on its base looks down a little onto the post.
    auto facing = [&] {
        const RwV3d at = RwFrameGetMatrix(turret->GetRootFrame())->at;
        const float flat = std::sqrt(at.x * at.x + at.z * at.z);
        return flat > 0.0f ? (at.x * d.x + at.z * d.z) / flat : 0.0f;
    };
    const float before = facing();
    EXPECT_LT(before, 0.9f) << "the nest stands turned off its post";

    ASSERT_EQ(nest->TargetEntity(post), 1);
    nest->Manipulate(1);
    Frame();
    const RwV3d after = RwFrameGetMatrix(turret->GetRootFrame())->at;
    const float step = std::acos(std::fmin(1.0f, after.x * start.x + after.y * start.y + after.z * start.z));
    EXPECT_GT(facing(), before) << "it turns toward the post";
    EXPECT_LT(step, 0.05f) << "a little, not at once onto the post";
    EXPECT_EQ(nest->m_active, 0u) << "no fire while it turns";

    int frames = 1;
    for (; frames < 900 && !nest->m_active; ++frames) Frame();
    EXPECT_EQ(nest->m_active, 1u) << "on the post at last";
    EXPECT_GT(facing(), 0.998f) << "on the post, within the fire test's few degrees";
    EXPECT_GT(frames, 60) << "it took its time";
}

}  // namespace
