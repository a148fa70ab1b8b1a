// The AI's target, posture, go-go-go, evasion and sight natives as the game
// wires them: real soldiers of a level trigger, their scripts' handles, the
// table's rows reaching the installed handlers, and a thrown grenade read
// through the threatening-grenade service.

#include "test_game_start.h"
#include "test_level_assets.h"
#include "native_call.h"
#include "animwriter/anim_map_writer.h"
#include "actors/soldiers/ai_perception_natives.h"
#include "actors/projectiles/grenade_projectile.h"
#include "actors/projectiles/grenade_threats.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/soldiers/soldier_entity.h"
#include "ai/services/ai_actor_services.h"
#include "ai/controller/ai_data.h"
#include "ai/paths/path_graph.h"
#include "cmdstream/level_object_writer.h"
#include "core/heap_layer.h"
#include "core/settings_record.h"
#include "framework/framework_clock.h"
#include "framework/game_clock.h"
#include "framework/instance_registry.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/engine_start.h"
#include "game/game_hooks.h"
#include "game/game_main.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rp_world.h"
#include "script/objects/ai_object.h"
#include "script/natives/core/script_natives.h"
#include "script/natives/services/spawn_pool_native_services.h"
#include "script/objects/pobject.h"
#include "script/image/script_image.h"
#include "script/objects/script_objects.h"
#include "script/vm/script_vm.h"
#include "script/objects/state_machine_object.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "world/animation/anim_maps.h"
#include "world/animation/anim_object.h"
#include "world/animation/performance_map.h"
#include "world/banks/god_character_def.h"
#include "world/classes/animated_bg_entity.h"
#include "world/classes/mesh_swap_destructable_entity.h"
#include "world/collision/hit_record.h"
#include "world/entity/entity_pools.h"
#include "world/entity/game_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Cells = std::vector<ScriptCell>;

const char* const kClass = R"(blob class id=0x5741 name=PerceptionClass
state 0
  stop
)";

constexpr const char* kClassKey = "Scripts+ClassList+Perception+Filename";

ScriptCell I(std::int32_t v) { return IntToCell(v); }
ScriptCell F(float v) { return FloatToCell(v); }

class AIPerceptionNativesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartTestGame());
        InstallGameHooks();
        ASSERT_NO_FATAL_FAILURE(StartTestLevel({{{"SoldierTrigger", 5}}, kPrintIntTestImage}));
        m_class = LoadTestScriptClass(kClassKey, kClass);
        m_character = LoadTestCharacter("Characters+Perceiver", 1);
        m_savedTime = GameTime;
        me = MakeSoldier(1);
        other = MakeSoldier(2);
        ASSERT_TRUE(me && other);
        owner = me->GetAIObject()->GetStateMachine()->m_handle;
    }
    void TearDown() override {
        if (m_world) {
            SectionSlot& slot = GetSectionSlot(0);
            slot.collision = nullptr;
            slot.loaded = 0;
            RpWorldDestroy(m_world);
        }
        GameTime = m_savedTime;
        ClearGrenadeThreats();
        ProjectileManager::ReleaseAll();
        CCESSPoolManager::LevelStop();
        StopTestGame();
    }

    // A soldier of the trigger n, seeing 120 degrees across, 90 up and
    // down and 2000 far.
    SoldierEntity* MakeSoldier(std::uint32_t n, std::uint32_t liveOnce = 0) {
        LevelObjectWriter w("SoldierTrigger", {0x5F, 0, 0, n});
        w.At(100.0f * n, 0.0f, 0.0f).Volume(0, 50, 0, 0);
        w.OwnId(3, {m_character.first, m_character.second}).OwnId(7, {m_class.first, m_class.second});
        w.OwnU32(22, 100).OwnU32(11, 0).OwnU32(12, liveOnce);
        w.OwnFloat(16, 120.0f).OwnFloat(17, 90.0f).OwnFloat(18, 20.0f);
        auto* t = CreateTestInstance<SoldierTrigger>(w, {0x5F, 0, 0, n});
        return t ? SoldierEntity::CreateFromTrigger(t) : nullptr;
    }
    ObjectHandle AIObjectHandle(SoldierEntity* s) { return s->GetAIObject()->m_handle; }
    int Int(const char* name, const Cells& args) {
        const Cells left = CallNative(name, owner, args);
        EXPECT_EQ(left.size(), 1u) << name;
        return left.empty() ? -99 : CellToInt(left[0]);
    }
    float Float(const char* name, const Cells& args) {
        const Cells left = CallNative(name, owner, args);
        EXPECT_EQ(left.size(), 1u) << name;
        return left.empty() ? -99.0f : CellToFloat(left[0]);
    }
    void Place(SoldierEntity* s, const RwV3d& p) { s->SetPosition(&p); }
    void Aim() { me->m_ai.m_target = other->GetHandle(); }
    // A frag grenade lying where asked, the soldier's threat.
    GrenadeProjectile* ThreatAt(SoldierEntity* s, const RwV3d& at) {
        GetSoldierNativeServices().dropGrenadeAt(1, at.x, at.y, at.z, 100.0f, 600.0f);
        auto* g = static_cast<GrenadeProjectile*>(ProjectileManager::Head(2));
        if (!g) return nullptr;
        g->velocity = RwV3d{0.0f, 0.0f, 0.0f};
        g->restPoint = at;
        SetThreateningGrenade(s, g);
        return g;
    }

    // A scripted prop with an AI object and no AI controller.
    template <typename Prop, typename Data>
    Prop* MakeProp(const char* key) {
        Data data;
        data.model = LoadTestBoxModel(key, 30.0f, "cloth");
        data.stateMachine = m_class;
        data.hitPoints = 50;
        return Prop::Create(nullptr, data);
    }
    // A box of the world's sight-blocking surface in section slot 0.
    void AddWall(const RwV3d& min, const RwV3d& max) {
        m_world = MakeTestBoxWorld(min, max);
        ASSERT_NE(m_world, nullptr);
        SectionSlot& slot = GetSectionSlot(0);
        slot.collision = m_world;
        slot.loaded = 1;
    }

    TempDisc disc;
    RpWorld* m_world = nullptr;
    GodID m_class;
    GodID m_character;
    float m_savedTime = 0.0f;
    SoldierEntity* me = nullptr;
    SoldierEntity* other = nullptr;
    ObjectHandle owner = 0;
};

// Every native of the four families pops its arguments and leaves its
// default when the caller has no character behind it.
TEST_F(AIPerceptionNativesTest, DefaultsWithoutAnOwnerCharacter) {
    const char* const names[] = {
        "GetMyTarget", "GetEntityToFollow", "GetTargetPosture", "GetTargetType", "CanSeeTarget", "IsFacingTarget",
        "GetContactType", "GetSuppressed", "GetAttitude", "CheckAttackPostureTransition", "GetAIControl",
        "FoundPointPathForGoGoGo", "DidIJustGoGoGo", "CanIShoot", "GetTargetsCanShootStatus", "CanIDiveForward",
        "CanIDiveAwayFromGrenade", "SetMoveOutOfWayFattyPoint", "CanIDiveAwayFromTank", "GetDistanceFromGrenade",
        "GetDistanceFromTank", "GetDistanceFromPoint", "GetPosture", "GetAttackStandPosture", "IsAlerted",
        "GetAIAction", "CanSee", "CanPotentiallySee", "GetDodgeDirection", "CanGetCoverFromGrenade",
        "CanGetPointFromGrenade", "IsCoverSafeFromGrenade", "GetCanAlliesDamage", "GetCanEnemiesDamage",
        "GetCanBulletsDamage", "GetCanExplosionsDamage", "IsOnlyLiveOnce"};
    for (const char* name : names) {
        const ScriptNativeEntry* entry = FindNativeEntry(name);
        ASSERT_TRUE(entry && NativeIsBuilt(*entry)) << name;
        const Cells args(static_cast<std::size_t>(NativeSignatureCells(entry->arguments)), I(7));
        const Cells left = CallNative(name, 0, args);
        ASSERT_EQ(left.size(), 1u) << name;
        const std::int32_t expected = std::strcmp(name, "GetDodgeDirection") == 0 ? -1 : 0;
        EXPECT_EQ(CellToInt(left[0]), expected) << name;
    }
    // The setters change nothing and leave nothing.
    for (const char* name : {"SetMyTarget", "SetEntityToFollow", "FireWeaponXTimes", "SetMyDistanceFromTarget",
                             "SetAIControl", "RequestAIAction_RetreatFromTarget", "EnableGrenadeHints",
                             "SetPosture", "SetVehicleToFollow", "SetCurrentEntityFollowedOnSpline",
                             "PlayDiveToPoint", "SetCanAlliesDamage", "SetCanExplosionsDamage"}) {
        const ScriptNativeEntry* entry = FindNativeEntry(name);
        ASSERT_TRUE(entry && NativeIsBuilt(*entry)) << name;
        const Cells args(static_cast<std::size_t>(NativeSignatureCells(entry->arguments)), I(1));
        EXPECT_TRUE(CallNative(name, 0, args).empty()) << name;
    }
}

TEST_F(AIPerceptionNativesTest, TargetFollowFiringAndPostureNatives) {
    EXPECT_EQ(Int("GetMyTarget", {}), 0);
    CallNative("SetMyTarget", owner, {AIObjectHandle(other)});
    EXPECT_EQ(me->m_ai.m_target, other->GetHandle());
    EXPECT_EQ(static_cast<ObjectHandle>(Int("GetMyTarget", {})), AIObjectHandle(other));
    EXPECT_EQ(Int("GetTargetType", {}), 0x20);

    // The script's posture of a target and the line-of-fire posture index
    // differ: 24 is crouched for the one, standing for the other.
    struct PostureCase {
        int code, script, index, attackStand;
    };
    const PostureCase postures[] = {{24, 18, 0, 18}, {59, 0, 1, 4}, {63, 0, 1, 4}, {23, 8, 0, 8},
                                    {64, 8, 2, 8},   {5, 0, 0, 4},  {18, 18, 1, 18}};
    for (const PostureCase& c : postures) {
        other->SetPosture(c.code);
        EXPECT_EQ(Int("GetTargetPosture", {}), c.script) << c.code;
        EXPECT_EQ(AIPerception::PostureIndex(c.code), c.index) << c.code;
        me->SetPosture(c.code);
        EXPECT_EQ(Int("GetPosture", {}), c.code);
        EXPECT_EQ(Int("GetAttackStandPosture", {}), c.attackStand) << c.code;
    }

    // Posture transitions: one index answers at once; prone toward a target
    // more than 250 higher is refused untested; at 250 the test is made.
    struct TransitionCase {
        int from, to;
        float height;
        bool tested;
        int expect;  // -1: what the line test answers
    };
    const TransitionCase transitions[] = {{18, 59, 0.0f, false, 1},   {0, 8, 251.0f, false, 0},
                                          {8, 8, 251.0f, false, 0},   {0, 8, 250.0f, true, -1},
                                          {18, 18, 251.0f, false, 1}, {0, 18, 0.0f, true, -1}};
    const RwV3d base = *me->GetPosition();
    for (const TransitionCase& c : transitions) {
        Place(other, RwV3d{base.x, base.y + c.height, base.z + 600.0f});
        me->m_ai.m_lineOfFireFraction = -5.0f;
        const int answer = Int("CheckAttackPostureTransition", {I(c.from), I(c.to)});
        EXPECT_EQ(me->m_ai.m_lineOfFireFraction != -5.0f, c.tested) << c.from << " to " << c.to << " at " << c.height;
        if (c.expect >= 0) {
            EXPECT_EQ(answer, c.expect) << c.from << " to " << c.to << " at " << c.height;
        }
    }

    // An unresolved entity to follow clears it and keeps the distance.
    CallNative("SetEntityToFollow", owner, {AIObjectHandle(other), F(250.0f)});
    EXPECT_EQ(static_cast<ObjectHandle>(Int("GetEntityToFollow", {})), AIObjectHandle(other));
    CallNative("SetEntityToFollow", owner, {0x7777u, F(300.0f)});
    EXPECT_EQ(me->m_ai.m_faceEntity, 0u);
    EXPECT_FLOAT_EQ(me->m_ai.m_formationDistance, 300.0f);

    CallNative("FireWeaponXTimes", owner, {I(2), I(5)});
    EXPECT_EQ(me->m_ai.m_fireWeaponArg, 2);
    EXPECT_EQ(me->m_ai.m_fireCount, 5);
    CallNative("SetAIControl", owner, {I(0)});
    EXPECT_EQ(Int("GetAIControl", {}), 0);
    CallNative("SetEngineAttitude", owner, {I(3)});
    EXPECT_EQ(Int("GetAttitude", {}), 3);
    CallNative("ClearMyTarget", owner, {});
    EXPECT_EQ(Int("GetMyTarget", {}), 0);
    EXPECT_EQ(Int("GetTargetPosture", {}), 0);
}

// "AllowFiring" reaches a soldier (the base entity ignores it): his firing
// word takes the value. On a mounted gun it holds the gun's trigger, which
// the demo's gunner shows.
TEST_F(AIPerceptionNativesTest, AllowFiringSetsASoldiersFiringWord) {
    for (const int allow : {1, 0, 1, 0}) {
        CallNative("AllowFiring", owner, {I(allow)});
        EXPECT_EQ(me->m_ai.m_fireWord, allow);
    }
}

// Sound behaviour: with no horizontal offset from the target there is no
// way to step back, and the owner stays where it is.
TEST_F(AIPerceptionNativesTest, SetMyDistanceFromTargetWithoutHorizontalOffsetLeavesTheOwner) {
    Aim();
    const RwV3d at = *me->GetPosition();
    Place(other, RwV3d{at.x, at.y + 400.0f, at.z});
    CallNative("SetMyDistanceFromTarget", owner, {F(300.0f)});
    const RwV3d still = *me->GetPosition();
    EXPECT_FLOAT_EQ(still.x, at.x);
    EXPECT_FLOAT_EQ(still.z, at.z);
    EXPECT_FALSE(std::isnan(still.y));

    // Moved through its animation root: both root matrices and the frame
    // take the place, and no root motion is left to add.
    Place(other, RwV3d{at.x, at.y + 400.0f, at.z + 1000.0f});
    ASSERT_NE(me->m_anim, nullptr);
    me->m_move.m_extraDisplacement = RwV3d{5.0f, 6.0f, 7.0f};
    CallNative("SetMyDistanceFromTarget", owner, {F(300.0f)});
    const RwV3d moved = *me->GetPosition();
    EXPECT_NEAR(moved.x, at.x, 0.01f);
    EXPECT_NEAR(moved.z, at.z + 700.0f, 0.01f);
    EXPECT_NEAR(moved.y, at.y, 0.01f) << "the height is the owner's own";
    for (const RwMatrix& root : me->m_anim->m_reference) {
        EXPECT_NEAR(root.pos.x, moved.x, 0.01f);
        EXPECT_NEAR(root.pos.z, moved.z, 0.01f);
    }
    EXPECT_EQ(me->m_move.m_extraDisplacement.x, 0.0f);
    EXPECT_EQ(me->m_move.m_extraDisplacement.y, 0.0f);
    EXPECT_EQ(me->m_move.m_extraDisplacement.z, 0.0f);
}

TEST_F(AIPerceptionNativesTest, ActionRequestGoGoGoAndLineOfFireNatives) {
    CallNative("RequestAIAction_RetreatFromTarget", owner, {});
    CallNative("RequestAIAction_RetreatFromTarget", owner, {});
    EXPECT_EQ(me->m_ai.m_retreatOnce, 1) << "twice equals once";
    CallNative("RequestAIAction_PursueTarget", owner, {});
    EXPECT_EQ(me->m_ai.m_pursueRequest, 1);

    me->m_ai.m_lineOfFire = 2;
    EXPECT_EQ(Int("GetTargetsCanShootStatus", {}), 2);
    CallNative("EnableCanShootCheckMessages", owner, {I(0), I(9)});
    EXPECT_EQ(me->m_ai.m_lineOfFire, 0) << "switched off: reset at once";

    // Only state 1 finds a point path, and moves to 2.
    struct GoGoGoCase {
        int state, answer, after;
    };
    for (const GoGoGoCase& c : {GoGoGoCase{0, 0, 0}, GoGoGoCase{1, 1, 2}, GoGoGoCase{2, 0, 2}, GoGoGoCase{3, 0, 3}}) {
        me->m_ai.m_goGoGoState = c.state;
        EXPECT_EQ(Int("FoundPointPathForGoGoGo", {}), c.answer) << c.state;
        EXPECT_EQ(me->m_ai.m_goGoGoState, c.after) << c.state;
    }
    EXPECT_EQ(Int("FoundPointPathForGoGoGo", {}), 0) << "a second call after 1";

    // Recent for less than 60 of game time after the stamp.
    GameTime = 1000.0f;
    CallNative("FinishedGoGoGo", owner, {});
    EXPECT_FLOAT_EQ(me->m_ai.m_goGoGoDone, 1000.0f);
    struct RecentCase {
        float after;
        int recent;
    };
    for (const RecentCase& c : {RecentCase{0.0f, 1}, RecentCase{59.9f, 1}, RecentCase{60.0f, 0}, RecentCase{61.0f, 0}}) {
        GameTime = 1000.0f + c.after;
        EXPECT_EQ(Int("DidIJustGoGoGo", {}), c.recent) << c.after;
    }
    CallNative("DisableGoGoGo", owner, {});
    EXPECT_EQ(me->m_ai.m_goGoGoState, -1);

    EXPECT_EQ(Int("CanIShoot", {}), 0) << "no target";
}

// The grenade dive: a grenade at rest takes its direction from the
// soldier toward its rest point; with p1 . d exactly 0 the first candidate
// is p1, and the AI turns to the dive point.
TEST_F(AIPerceptionNativesTest, TheGrenadeDiveAtRestTakesP1OnATie) {
    const RwV3d at = *me->GetPosition();
    ASSERT_NE(ThreatAt(me, RwV3d{at.x, at.y, at.z + 300.0f}), nullptr);
    EXPECT_NEAR(Float("GetDistanceFromGrenade", {}), 300.0f, 0.01f);
    ASSERT_EQ(Int("CanIDiveAwayFromGrenade", {}), 1);
    // v = (0, 0, 1), p1 = 450 x (-1, 0, 0): perpendicular to d.
    EXPECT_NEAR(me->m_divePoint.x, at.x - 450.0f, 0.01f);
    EXPECT_NEAR(me->m_divePoint.z, at.z, 0.01f);
    EXPECT_NEAR(me->m_ai.m_turnPoint.x, me->m_divePoint.x, 0.01f);
    EXPECT_EQ(me->m_ai.GetTurnLocation(), &me->m_ai.m_turnPoint);
}

// Sound behaviour: a grenade straight at the soldier's feet and still has
// no direction; the direction stays zero, every dive fails and the dive
// point is left as it was.
TEST_F(AIPerceptionNativesTest, AZeroGrenadeDirectionStaysZeroAndEveryDiveFails) {
    const RwV3d at = *me->GetPosition();
    ASSERT_NE(ThreatAt(me, at), nullptr);
    me->m_divePoint = RwV3d{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(Int("CanIDiveAwayFromGrenade", {}), 0);
    EXPECT_FLOAT_EQ(me->m_divePoint.x, 1.0f);
    EXPECT_FLOAT_EQ(me->m_divePoint.z, 3.0f);
    EXPECT_FALSE(std::isnan(me->m_ai.m_turnPoint.x));
}

// Sound behaviour: the threatening grenade is read through its checked
// reference: once released, no native and no AI service reaches it.
TEST_F(AIPerceptionNativesTest, AReleasedThreateningGrenadeIsNone) {
    const RwV3d at = *me->GetPosition();
    GrenadeProjectile* g = ThreatAt(me, RwV3d{at.x + 200.0f, at.y, at.z});
    ASSERT_NE(g, nullptr);
    const RwV3d* seen = AIActors::ThreateningGrenade(me);
    ASSERT_NE(seen, nullptr) << "the game installs the soldier's threatening grenade";
    EXPECT_FLOAT_EQ(seen->x, g->position.x);
    ASSERT_EQ(ProjectileManager::Release(2, g, true), 1);
    EXPECT_EQ(AIActors::ThreateningGrenade(me), nullptr);
    EXPECT_EQ(Float("GetDistanceFromGrenade", {}), 0.0f);
    EXPECT_EQ(Int("CanIDiveAwayFromGrenade", {}), 0);
}

TEST_F(AIPerceptionNativesTest, TankCoverFallbackPrefersAThenBThenC) {
    using R = AIPerception::TankCoverRecord;
    const RwV3d from{0.0f, 0.0f, 0.0f};
    struct CoverCase {
        const char* what;
        std::vector<R> records;
        int chosen;
    };
    const CoverCase cases[] = {
        {"A: a free record beats a nearer occupied one", {{7, {10, 0, 0}}, {3, {50, 0, 0}}, {1, {5, 0, 0}}}, 1},
        {"B: occupied with bits 0 and 1 beats a nearer other", {{7, {50, 0, 0}}, {1, {5, 0, 0}}, {4, {4, 0, 0}}}, 0},
        {"C: any flag, the nearest", {{1, {50, 0, 0}}, {4, {20, 0, 0}}, {0, {1, 0, 0}}}, 1},
        {"ties: the first found", {{3, {20, 0, 0}}, {3, {0, 0, 20}}}, 0},
        {"none", {{0, {5, 0, 0}}, {0, {1, 0, 0}}}, -1},
    };
    for (const CoverCase& c : cases)
        EXPECT_EQ(AIPerception::ChooseTankCover(c.records.data(), static_cast<int>(c.records.size()), from), c.chosen)
            << c.what;
    EXPECT_EQ(Int("CanIDiveAwayFromTank", {}), 0) << "no threatening tank";
    EXPECT_EQ(Float("GetDistanceFromTank", {}), 0.0f);
}

// All -1 pushes -1 with no direction tested; the order comes from the
// seeded gameplay random source, so one seed gives one answer.
TEST_F(AIPerceptionNativesTest, DodgesUseTheSeededGameplayRandomSource) {
    const Cells none = {I(-1), I(-1), I(-1), I(-1), I(0), I(0)};
    EXPECT_EQ(Int("GetDodgeDirection", none), -1);
    for (const auto& d : me->m_dodge) EXPECT_EQ(d.cooldown, 0.0f) << "no direction tested";

    const Cells values = {I(10), I(11), I(12), I(13), I(0), I(0)};
    std::vector<int> first, second;
    for (std::vector<int>* run : {&first, &second}) {
        RpRandomSeed(41);
        for (auto& d : me->m_dodge) d = {};
        for (int i = 0; i < 6; ++i) {
            for (auto& d : me->m_dodge) d.cooldown = 0.0f;
            run->push_back(Int("GetDodgeDirection", values));
        }
    }
    EXPECT_EQ(first, second);
    for (int v : first) EXPECT_TRUE(v == -1 || (v >= 10 && v <= 13)) << v;
    RpRandomSeed(1);
}

TEST_F(AIPerceptionNativesTest, DistancesToPointsAndNoLocalPlayer) {
    const RwV3d at = *me->GetPosition();
    EXPECT_NEAR(Float("GetDistanceFromPoint", {F(at.x + 3.0f), F(at.y + 4.0f), F(at.z)}), 5.0f, 1e-3f);
    // Sound behaviour: no local player: 0.
    EXPECT_EQ(Float("GetPlayerDistanceFromPoint", {F(100.0f), F(0.0f), F(0.0f)}), 0.0f);
}

TEST_F(AIPerceptionNativesTest, CharacterStateSightAndFollowing) {
    CallNative("SetAlerted", owner, {I(1)});
    EXPECT_EQ(Int("IsAlerted", {}), 1);
    me->m_ai.m_currentAction = 7;
    EXPECT_EQ(Int("GetAIAction", {}), 7);
    CallNative("SetAttackStandHoldCount", owner, {F(90.0f)});
    EXPECT_FLOAT_EQ(me->m_ai.m_attackBlockTime, 90.0f);
    CallNative("SetVisionMultiplier", owner, {F(0.5f), I(1)});
    EXPECT_FLOAT_EQ(me->GetVisionMultiplier(), 0.5f);
    EXPECT_EQ(me->GetAllRoundVision(), 1);
    CallNative("SetActionItem", owner, {I(3)});
    EXPECT_TRUE(me->HasState(eEntityActionItem));
    CallNative("SetActionItem", owner, {I(2)});
    EXPECT_FALSE(me->HasState(eEntityActionItem));

    // A soldier is no vehicle to follow.
    me->m_ai.m_vehicleToFollow = 1234;
    CallNative("SetVehicleToFollow", owner, {AIObjectHandle(other)});
    EXPECT_EQ(me->m_ai.m_vehicleToFollow, 0u);

    // Sight is mutual: the other's memory of the owner answers while the
    // owner has none, and the owner's record is made by asking.
    bool existed = true;
    TargetRecord* theirs = other->m_ai.GetTargetRecord(me, &existed);
    ASSERT_NE(theirs, nullptr);
    theirs->sightBits = eSightVisible;
    EXPECT_EQ(Int("CanSee", {AIObjectHandle(other), I(0)}), 1);
    existed = false;
    TargetRecord* mine = me->m_ai.GetTargetRecord(other, &existed);
    EXPECT_TRUE(existed) << "CanSee made the owner's record";
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(Int("CanSee", {AIObjectHandle(other), I(0)}), 0) << "now the owner's empty record answers";
    mine->sightBits = eSightPotential;
    EXPECT_EQ(Int("CanPotentiallySee", {AIObjectHandle(other), I(0)}), 1);
    EXPECT_EQ(Int("CanSee", {0u, I(1)}), 0);
}

// The dive plays the selected normal performance toward the AI's goal
// point: with no performance running, the soldier lands there.
TEST_F(AIPerceptionNativesTest, TheDivePlaysTheNormalPerformanceTowardTheGoalPoint) {
    animwriter::PerformanceEntryDesc entry{{1, 2, 3, 4, 0, 0}, {}};
    for (int hold = 0; hold < 16; ++hold) entry.pairs.push_back({hold, {77, 78}});
    const std::vector<std::uint8_t> bytes = animwriter::WritePerformanceMap({entry});
    PerformanceMap map;
    GodMemoryStream in(bytes.data(), bytes.size());
    map.Read(in);
    map.Sort();
    PerformanceMap* saved = CurrentPerformanceMap();
    SetCurrentPerformanceMap(&map);

    PObject* performer = me->GetPObject();
    ASSERT_NE(performer, nullptr);
    for (int i = 0; i < 4; ++i) me->m_performance[0].values[i] = static_cast<std::uint8_t>(i + 1);
    me->SelectPerformanceSet(1);
    const RwV3d at = *me->GetPosition();
    me->m_ai.m_goalPoint = RwV3d{at.x + 450.0f, at.y, at.z};
    CallNative("PlayDiveToPoint", owner, {});
    EXPECT_EQ(performer->Pending(), 77) << "the normal set's performance";
    EXPECT_EQ(performer->RequestFlags() & 0x0Du, 0x0Du) << "with a place";
    performer->UpdatePerformance(1.0f);
    EXPECT_NEAR(me->GetPosition()->x, at.x + 450.0f, 0.01f);
    EXPECT_NEAR(me->GetPosition()->z, at.z, 0.01f);

    SetCurrentPerformanceMap(saved);
    map.Destroy();
}

// Cover from a grenade is judged against where it is, a point to run to
// against where it will stop rolling.
TEST_F(AIPerceptionNativesTest, GrenadeCoverReadsThePositionAndTheEscapeTheRestPoint) {
    const RwV3d at = *me->GetPosition();
    EXPECT_EQ(Int("CanGetCoverFromGrenade", {}), 0) << "no grenade";
    EXPECT_EQ(Int("CanGetPointFromGrenade", {}), 0);
    EXPECT_EQ(Int("IsCoverSafeFromGrenade", {}), 0);

    // A cover point 100 ahead facing +z, a plain node 800 behind.
    const std::string graph = "cellsize 1000\nnode 1 " + std::to_string(at.x) + " 0 100 type 5 flags cover\nnode 2 " +
                              std::to_string(at.x) + " 0 -800\n";
    ASSERT_TRUE(LoadTestPathGraph(graph));
    GrenadeProjectile* g = ThreatAt(me, at);
    ASSERT_NE(g, nullptr);
    auto put = [&](float positionZ, float restZ) {
        g->position = RwV3d{at.x, 0.0f, positionZ};
        g->restPoint = RwV3d{at.x, 0.0f, restZ};
    };

    // Lying by the cover point, about to roll behind: away from where it stops.
    put(-900.0f, 50.0f);
    ASSERT_EQ(Int("CanGetPointFromGrenade", {}), 1);
    EXPECT_FLOAT_EQ(me->m_ai.m_goalPoint.z, -800.0f);

    // In front of the cover point, rolling behind it.
    me->m_ai.m_currentCover = PathGraph::GetNode(1);
    put(1100.0f, -900.0f);
    EXPECT_EQ(Int("IsCoverSafeFromGrenade", {}), 1);
    put(-900.0f, 1100.0f);
    EXPECT_EQ(Int("IsCoverSafeFromGrenade", {}), 0);
    me->m_ai.m_currentCover = nullptr;

    put(1100.0f, -900.0f);
    ASSERT_EQ(me->m_ai.ChooseStartCoverPoint(nullptr), 1);  // the search list
    ASSERT_EQ(Int("CanGetCoverFromGrenade", {}), 1);
    EXPECT_EQ(me->m_ai.m_chosenCover, PathGraph::GetNode(1));
    EXPECT_TRUE(PathGraph::GetNode(1)->Has(NODE_OCCUPIED));
    EXPECT_FLOAT_EQ(me->m_ai.m_goalPoint.z, 100.0f);
}

// Without a memory of the other, sight is vision's own: range, cone (not
// for potential sight) and a clear line from the eyes.
TEST_F(AIPerceptionNativesTest, DirectSightIsVisionsRangeConeAndLineOfSight) {
    auto* post = MakeProp<MeshSwapDestructableEntity, MeshSwapDestructableData>("Props+SightPost");
    ASSERT_NE(post, nullptr);
    ASSERT_EQ(post->GetAIController(), nullptr) << "every answer a direct test";
    const ObjectHandle seen = post->GetAIObject()->m_handle;
    const RwV3d at = *me->GetPosition();
    const RwV3d f = *me->GetForward();
    ASSERT_NEAR(std::fabs(f.z), 1.0f, 1e-3f) << "the soldier looks along z";
    const float ahead = f.z > 0.0f ? 1.0f : -1.0f;
    struct Case {
        const char* what;
        float along, across;
        bool wall;
        int visible, potential;
    };
    const Case cases[] = {
        {"ahead", 600.0f, 0.0f, false, 1, 1},
        {"behind", -600.0f, 0.0f, false, 0, 1},
        {"beside", 0.0f, 600.0f, false, 0, 1},
        {"beyond its 2000", 2100.0f, 0.0f, false, 0, 0},
        {"ahead behind a wall", 600.0f, 0.0f, true, 0, 0},
    };
    for (const Case& c : cases) {
        if (c.wall && !m_world) {
            AddWall({at.x - 300.0f, -100.0f, at.z + ahead * 300.0f - 10.0f},
                    {at.x + 300.0f, 400.0f, at.z + ahead * 300.0f + 10.0f});
        }
        const RwV3d p{at.x + c.across, at.y, at.z + ahead * c.along};
        post->SetPosition(&p);
        EXPECT_EQ(Int("CanSee", {seen, I(0)}), c.visible) << c.what;
        EXPECT_EQ(Int("CanPotentiallySee", {seen, I(0)}), c.potential) << c.what;
    }
    GameEntity::DestroyNow(post);
}

// Which hits harm a scripted prop: four words of its own, set and read by
// name, that its hit reactions obey; other classes answer 0 and keep nothing.
TEST_F(AIPerceptionNativesTest, DamagePermissionsAreFourWordsOfAPropsTrigger) {
    auto* tower = MakeProp<AnimatedBGEntity, AnimatedBGTriggerData>("Props+PermissionTower");
    auto* barrel = MakeProp<MeshSwapDestructableEntity, MeshSwapDestructableData>("Props+PermissionBarrel");
    ASSERT_TRUE(tower && barrel);
    const char* const words[4] = {"Allies", "Enemies", "Bullets", "Explosions"};
    auto name = [](const char* verb, const char* word) { return std::string(verb) + "Can" + word + "Damage"; };
    for (GameEntity* prop : {static_cast<GameEntity*>(tower), static_cast<GameEntity*>(barrel)}) {
        const ObjectHandle h = prop->GetAIObject()->m_handle;
        for (const char* w : words) EXPECT_EQ(Int(name("Get", w).c_str(), {h}), 1) << w << ": taken by default";
        // Each word on its own: those not yet set keep theirs.
        auto value = [](int k) { return k == 0 ? 0 : 10 + k; };
        for (int k = 0; k < 4; ++k) {
            CallNative(name("Set", words[k]).c_str(), owner, {h, I(value(k))});
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(Int(name("Get", words[j]).c_str(), {h}), j <= k ? value(j) : 1) << words[k] << ", " << words[j];
        }
    }
    // The barrel's hit reaction reads its words: no bullets, no damage.
    const ObjectHandle b = barrel->GetAIObject()->m_handle;
    HitRecord hit;
    hit.shooterTeam = 0x22;
    hit.damage = 20.0f;
    CallNative("SetCanBulletsDamage", owner, {b, I(0)});
    barrel->OnHitByBullet(&hit);
    EXPECT_EQ(barrel->GetHitPoints(), 50) << "no bullets";
    CallNative("SetCanBulletsDamage", owner, {b, I(1)});
    hit.shooterTeam = 0x21;
    barrel->OnHitByBullet(&hit);
    EXPECT_EQ(barrel->GetHitPoints(), 50) << "allies (side 1) may not";
    hit.shooterTeam = 0x22;
    barrel->OnHitByBullet(&hit);
    EXPECT_EQ(barrel->GetHitPoints(), 30) << "enemies may";

    // A soldier is of none of the classes.
    CallNative("SetCanAlliesDamage", owner, {AIObjectHandle(other), I(1)});
    EXPECT_EQ(Int("GetCanAlliesDamage", {AIObjectHandle(other)}), 0);
    GameEntity::DestroyNow(tower);
    GameEntity::DestroyNow(barrel);
}

TEST_F(AIPerceptionNativesTest, LivingOnceIsTheCreatingTriggersSay) {
    EXPECT_EQ(Int("IsOnlyLiveOnce", {}), 0);
    SoldierEntity* once = MakeSoldier(3, 1);
    ASSERT_NE(once, nullptr);
    const Cells left = CallNative("IsOnlyLiveOnce", once->GetAIObject()->GetStateMachine()->m_handle, {});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(CellToInt(left[0]), 1);
}

}  // namespace
