// The animation objects as the game wires them, in the running demo level:
// its animated triggers place the performer and the riding crate, whose
// script lays a trail as it goes back and forth along its spline; the
// natives of an animated object carry the player and man its gun; a gun
// an animated trigger asks for takes the trigger's settings; the task
// trigger hands the officer the task that activates the second objective;
// and the test trigger is no class of the programs.

#include "running_demo.h"
#include "native_call.h"

#include "actors/mounted_weapon_entity.h"
#include "actors/player_entity.h"
#include "disctool/demo_animated.h"
#include "disctool/demo_mission.h"
#include "disctool/demo_mounted.h"
#include "framework/behavior_registry.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "godwriter/god_writer.h"
#include "levelobjects/animated_bg_trigger.h"
#include "levelobjects/objective_manager.h"
#include "support/script_test_trigger.h"
#include "render/particle_spawners.h"
#include "script/ai_object.h"
#include "script/natives/script_natives.h"
#include "script/script_image.h"
#include "script/state_machine_object.h"
#include "script/script_vm.h"
#include "world/classes/animated_bg_entity.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

class AnimationObjectWiringTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 60 && !Player(); ++frame) Frame();
        ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
    }
    // The level's animated objects: on a spline (the crate) or standing.
    static AnimatedBGEntity* Animated(bool riding) {
        for (GameEntity* e = GetEntityList(eListAnimatedBG).head; e; e = e->m_next) {
            AnimatedBGEntity* bg = e->AsAnimatedBGEntity();
            if (bg && !bg->HasState(eEntityDestroyPending) && (bg->GetSplinePath() != nullptr) == riding) return bg;
        }
        return nullptr;
    }
    static AnimatedBGTrigger* TriggerOf(GameEntity* e) {
        Trigger* t = e ? e->m_triggerRef.Get() : nullptr;
        return t && t->GetTriggerType() == AnimatedBGTrigger::kType ? static_cast<AnimatedBGTrigger*>(t) : nullptr;
    }
};

// The performer and the crate come from their animated triggers as the
// game starts; the crate rides its spline back and forth at 40 units a
// second, its script prints 84 and lays its trail; the test trigger that
// once placed the performer is no class of the programs.
TEST_F(AnimationObjectWiringTest, TheDemosAnimatedTriggersPlaceThePerformerAndTheRidingCrate) {
    EXPECT_EQ(FindBehaviorClass(ScriptTestTrigger::kClassName), nullptr);
    AnimatedBGEntity* performer = Animated(false);
    AnimatedBGEntity* crate = Animated(true);
    ASSERT_NE(performer, nullptr) << m_session->Log().Text();
    ASSERT_NE(crate, nullptr) << m_session->Log().Text();
    AnimatedBGTrigger* performerTrigger = TriggerOf(performer);
    ASSERT_NE(performerTrigger, nullptr);
    EXPECT_EQ(EntityFromHandleValue(performerTrigger->EntityMade()), performer);
    ASSERT_NE(TriggerOf(crate), nullptr);
    EXPECT_EQ(EntityFromHandleValue(TriggerOf(crate)->EntityMade()), crate);
    EXPECT_EQ(crate->m_data.bulletDamage, 0) << "its trigger turned bullet damage off";

    float lowest = 1e9f, highest = -1e9f;
    bool turned = false;
    float last = crate->GetPosition()->x;
    const int spawnersBefore = ParticleSpawnersInUse();
    for (int frame = 0; frame < 600; ++frame) {
        Frame();
        const RwV3d* p = crate->GetPosition();
        EXPECT_NEAR(p->y, kDemoRideFrom[1], 15.0f);
        lowest = std::min(lowest, p->x);
        highest = std::max(highest, p->x);
        if (p->x < last) turned = true;
        last = p->x;
    }
    EXPECT_LT(lowest, kDemoRideFrom[0] + 20.0f);
    EXPECT_GT(highest, kDemoRideTo[0] - 20.0f) << "it reaches the far end";
    EXPECT_TRUE(turned) << "and comes back";
    EXPECT_EQ(Count(": prints 84\n"), 1) << m_session->Log().Text();
    EXPECT_GE(spawnersBefore + ParticleSpawnersInUse(), 1) << "its spawner lays the trail";
}

// The officer stands in the task trigger from the start: it hands him the
// task once, he starts it, and the task prints 87 and activates the second
// objective, which is announced.
TEST_F(AnimationObjectWiringTest, TheTaskTriggerHandsTheOfficerTheTaskThatActivatesTheSecondObjective) {
    for (int frame = 0; frame < 300 && !m_session->Log().Contains(": prints 87\n"); ++frame) Frame();
    EXPECT_EQ(Count(": prints 87\n"), 1) << m_session->Log().Text();
    Frames(5);
    EXPECT_TRUE(m_session->Log().Contains("slot 1 activated")) << m_session->Log().Text();
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(GodKey(kDemoObjectiveBKey)) & 0x2u, 0x2u);
    Frames(120);
    EXPECT_EQ(Count(": prints 87\n"), 1) << "one use";
}

// A gun an animated trigger asks for takes the trigger's kind, rounds,
// crosshair and who may use it; the natives make the player ride the
// object and man its gun, and tell who mans it.
TEST_F(AnimationObjectWiringTest, TheNativesCarryThePlayerAndManTheObjectsGun) {
    PlayerEntity* player = Player();
    for (int frame = 0; frame < 300 && player->m_state == PlayerEntity::eOnSpline; ++frame) Frame();
    AnimatedBGEntity* performer = Animated(false);
    ASSERT_NE(performer, nullptr);

    alignas(AnimatedBGTrigger) unsigned char storage[sizeof(AnimatedBGTrigger)];
    auto* trigger = new (storage) AnimatedBGTrigger();
    trigger->m_model = GodKey("Demo+Models+RidingCrate");
    // A script of the level's, to run the natives from.
    trigger->m_scriptClass = GodKey("Scripts+ClassList+DemoPerformer+Filename");
    trigger->m_hitPoints = 50.0f;
    trigger->m_hasMountedWeapon = 1;
    trigger->m_mwKind = kDemoMountedKind;
    trigger->m_mwKeepCrosshair = 1;
    trigger->m_mwAmmo = 30;
    trigger->m_mwFlags = 1;
    trigger->m_mwShowWeapon = trigger->m_mwShowMount = trigger->m_mwShowShield = 1;
    trigger->m_mwPitchLimit = trigger->m_mwYawLimit = -1.0f;
    trigger->m_mwReloadAmmo = -1;
    GameEntity* made = trigger->CreateEntity();
    AnimatedBGEntity* carrier = made ? made->AsAnimatedBGEntity() : nullptr;
    ASSERT_NE(carrier, nullptr) << m_session->Log().Text();
    GameEntity* gunEntity = carrier->GetMountedWeapon();
    MountedWeaponEntity* gun = gunEntity ? gunEntity->AsMountedWeaponEntity() : nullptr;
    ASSERT_NE(gun, nullptr) << m_session->Log().Text();
    EXPECT_EQ(gun->m_ownerKind, eMountedOwnerAnimatedBG);
    EXPECT_EQ(gun->m_ammo, 30);
    EXPECT_EQ(gun->m_keepCrosshair, 1);
    EXPECT_EQ(gun->m_attached.usableBy, 1) << "the player alone";

    ASSERT_NE(carrier->GetAIObject(), nullptr);
    ASSERT_NE(carrier->GetAIObject()->GetStateMachine(), nullptr);
    const ObjectHandle owner = carrier->GetAIObject()->GetStateMachine()->m_handle;
    CallNativeResult("SetAnimatedBGEntityType", owner, {7});
    EXPECT_EQ(carrier->m_type, 7);
    EXPECT_EQ(performer->m_type, -1);

    // Riding: the player is carried, then gets off; another entity is not
    // carried.
    CallNativeResult("AttachPlayerToAnimatedBGEntity", owner, {performer->GetHandle(), 0, 3, 1});
    EXPECT_NE(player->m_state, AnimatedBGEntity::kPlayerStateRiding);
    CallNativeResult("AttachPlayerToAnimatedBGEntity", owner, {player->GetHandle(), 0, 3, 1});
    EXPECT_EQ(player->m_state, AnimatedBGEntity::kPlayerStateRiding);
    CallNativeResult("AttachPlayerToAnimatedBGEntity", owner, {0, 0, 0, 0});
    EXPECT_EQ(player->m_state, PlayerEntity::eOnFoot);

    // Manning the gun: the player is its gunner until a handle of no one
    // takes him off.
    EXPECT_EQ(CallNativeResult("AnimatedBGEntityMountedWeaponGetAttachedPlayer", owner), 0u);
    CallNativeResult("AnimatedBGEntityAttachPlayerToMountedWeapon", owner, {player->GetHandle()});
    EXPECT_EQ(gun->User(), player);
    EXPECT_EQ(player->m_state, PlayerEntity::eMountedWeapon);
    ASSERT_NE(player->GetAIObject(), nullptr);
    EXPECT_EQ(CallNativeResult("AnimatedBGEntityMountedWeaponGetAttachedPlayer", owner), player->GetAIObject()->m_handle);
    CallNativeResult("AnimatedBGEntityAttachPlayerToMountedWeapon", owner, {0});
    EXPECT_EQ(gun->User(), nullptr);
    EXPECT_EQ(player->m_state, PlayerEntity::eOnFoot);
    EXPECT_EQ(CallNativeResult("AnimatedBGEntityMountedWeaponGetAttachedPlayer",
                         performer->GetAIObject()->GetStateMachine()->m_handle),
              0u)
        << "no gun: none";

    const EntityHandle gunHandle = gun->GetHandle();
    GameEntity::DestroyNow(carrier);
    EXPECT_EQ(EntityFromHandleValue(gunHandle), nullptr) << "the gun goes with its carrier";
    trigger->~AnimatedBGTrigger();
}

// The hooks an animated trigger takes over leave the other callers as they
// were: a gun made for another carrier takes the default set, and an
// animated trigger without a collision list posts nothing.
TEST_F(AnimationObjectWiringTest, OtherCarriersAndTriggersKeepTheirOwnHooks) {
    const EntityServices& s = GetEntityServices();
    ASSERT_NE(s.sendMessageList, nullptr);
    ASSERT_NE(s.createAttachedWeapon, nullptr);
    // A vehicle's or a stray carrier's gun still takes the default set.
    GameEntity* stray = s.createAttachedWeapon(nullptr, nullptr);
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->AsMountedWeaponEntity()->m_attached.usableBy, 7);
    GameEntity::Destroy(stray, 0);

    AnimatedBGEntity* performer = Animated(false);
    ASSERT_NE(performer, nullptr);
    // No list on the performer's trigger: nothing, and nothing breaks.
    s.sendMessageList(TriggerOf(performer), AnimatedBGEntity::kCollisionMessageList, Player());
    EXPECT_EQ(TriggerOf(performer)->CollisionMessages(), nullptr);
}

// The performer's script sets its entity's star-status word.
TEST_F(AnimationObjectWiringTest, TheScriptSetsItsEntitysStarStatus) {
    AnimatedBGEntity* performer = Animated(false);
    ASSERT_NE(performer, nullptr);
    ASSERT_NE(performer->GetAIObject(), nullptr);
    const ObjectHandle owner = performer->GetAIObject()->GetStateMachine()->m_handle;
    EXPECT_EQ(performer->m_starStatus, 0);
    for (const std::int32_t status : {3, -1, 0}) {
        CallNativeResult("SetStarStatus", owner, {static_cast<ScriptCell>(status)});
        EXPECT_EQ(performer->m_starStatus, status);
    }
}

}  // namespace
