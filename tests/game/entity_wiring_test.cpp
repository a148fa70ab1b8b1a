// The world's entities as the running game wires them: a level trigger
// places, sorts and sizes the entity it creates, an AI-driven dog gets its
// controller from the AI, the scripts of dogs and destructable scenery hear
// "TargetDestroyed" and reach the controller and the model through their
// natives. Everything goes through the game's own start and hooks.

#include "test_game_start.h"
#include "test_level_assets.h"
#include "ai/controller/ai_controllers.h"
#include "ai/controller/ai_data.h"
#include "ai/perception/ai_vision.h"
#include "bankwriter/model_writer.h"
#include "cmdstream/level_object_writer.h"
#include "framework/framework_hooks.h"
#include "core/heap_layer.h"
#include "core/settings_record.h"
#include "framework/framework_clock.h"
#include "framework/game_clock.h"
#include "framework/instance_registry.h"
#include "framework/level_load.h"
#include "framework/level_record_stream.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/engine_start.h"
#include "game/game_main.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "godwriter/god_writer.h"
#include "levelobjects/paths/spline_path.h"
#include "pathgraph/path_graph_writer.h"
#include "ai/paths/path_graph.h"
#include "ai/paths/path_graph_node.h"
#include "platform/rw/rw_stream.h"
#include "levelobjects/trigger/trigger.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "script/objects/ai_object.h"
#include "script/objects/script_action_queue.h"
#include "script/objects/script_objects.h"
#include "script/natives/core/script_core_natives.h"
#include "script/image/script_image.h"
#include "script/objects/state_machine_object.h"
#include "script/messaging/tavimessman.h"
#include "scriptasm/script_assembler.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "world/classes/dog_entity.h"
#include "world/entity/entity_handle.h"
#include "world/collision/entity_hit_tests.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_services.h"
#include "world/entity/entity_update.h"
#include "world/entity/game_entity.h"
#include "world/banks/god_clump.h"
#include "world/entity/level_globals.h"
#include "world/classes/mesh_swap_destructable_entity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kImage = R"(image
native PrintInt index=0
native SetDeadFlag index=1
native SwapToDestroyedVersion index=2
native SetupGotoPoint index=3
native SetupMatchOrientation index=4
native DestroySelf index=5
message TargetDestroyed index=0 args=1
message TargetHit index=1 args=1
message HitByBulletAssassination index=2 args=1
message Kill index=3
message Swap index=4
message Goal index=5
message Die index=6
)";

// Prints 1 for "TargetDestroyed", 2 for "HitByBulletAssassination"; the
// other messages run one native each.
const char* const kClass = R"(blob class id=0x5701 name=WiringClass
define PrintInt 0
define SetDeadFlag 1
define SwapToDestroyedVersion 2
define SetupGotoPoint 3
define SetupMatchOrientation 4
define DestroySelf 5
define TargetDestroyed 0
define HitByBulletAssassination 2
define Kill 3
define Swap 4
define Goal 5
define Die 6
state 0
  handler TargetDestroyed destroyed
  handler HitByBulletAssassination assassinated
  handler Kill kill
  handler Swap swap
  handler Goal goal
  handler Die die
destroyed:
  push 1
  call PrintInt
  stop
assassinated:
  push 2
  call PrintInt
  stop
kill:
  push 1
  call SetDeadFlag
  stop
swap:
  call SwapToDestroyedVersion
  stop
goal:
  push 10.0 20.0 30.0 5.0
  call SetupGotoPoint
  push 0.0 0.0 1.0
  call SetupMatchOrientation
  stop
die:
  push 5
  call DestroySelf
  stop
)";

constexpr const char* kClassKey = "Scripts+ClassList+WiringTest+Filename";

std::vector<int> g_printed;

GodID LoadModel(const std::string& key, float half) { return LoadTestBoxModel(key, half, "planks"); }

RpGeometry* FirstGeometry(RpClump* clump) {
    RpGeometry* geometry = nullptr;
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic* atomic, void* out) -> RpAtomic* {
            auto** g = static_cast<RpGeometry**>(out);
            if (!*g) *g = RpAtomicGetGeometry(atomic);
            return atomic;
        },
        &geometry);
    return geometry;
}

// A soldier-kind entity of the test's own holding its controller by value,
// as the characters of the actors' area will.
class SoldierKindEntity : public GameEntity {
public:
    static SoldierKindEntity* Create() {
        void* memory = GameEntity::Allocate(976, 0, 0);
        if (!memory) return nullptr;
        auto* e = new (memory) SoldierKindEntity();
        e->SetKindWord(0x20 | 1);
        e->m_ai.Attach(e);
        return e;
    }
    ~SoldierKindEntity() override {
        m_ai.Detach();
        if (AIObject* ai = AIObject::Resolve(m_aiObject)) ai->Destroy();
    }
    int UsesAsset(GodID) override { return 0; }
    AIData* GetAIController() override { return &m_ai; }
    AIObject* GetAIObject() override { return AIObject::Resolve(m_aiObject); }
    AIData m_ai;
    std::uint32_t m_aiObject = 0;
};

class EntityWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty disc: the game's modules start, no level loads.
        ASSERT_NO_FATAL_FAILURE(StartTestGame());
        // The level's start, as its load sequence makes it.
        ASSERT_NO_FATAL_FAILURE(StartTestLevel({{{"Trigger", 4}, {"SplinePath", 2}}, kImage, nullptr, false}));
        m_frameTime = FrameTime;
        FrameTime = 1.0f;
        g_printed.clear();
        SetScriptPrintHook([](ObjectHandle, bool, ScriptCell value) { g_printed.push_back(CellToInt(value)); });
        m_class = LoadTestScriptClass(kClassKey, kClass);
        m_box = LoadModel("Models+WiringBox", 10.0f);
        m_rubble = LoadModel("Models+WiringRubble", 4.0f);
    }
    void TearDown() override {
        FrameTime = m_frameTime;
        SetScriptPrintHook(nullptr);
        StopTestGame();
    }

    // A plain trigger from its attribute packet, as level data makes it.
    Trigger* MakeTrigger(std::uint32_t n, const LevelObjectWriter& writer) {
        return CreateTestInstance<Trigger>(writer, {0x5E, 0, 0, n});
    }
    static LevelObjectWriter TriggerAt(std::uint32_t n, float x, float y, float z) {
        LevelObjectWriter w("Trigger", {0x5E, 0, 0, n});
        w.At(x, y, z);
        return w;
    }

    DogEntity* MakeDog(Trigger* trigger, int side) {
        DogTriggerData data;
        data.model = m_box;
        data.stateMachine = m_class;
        data.side = side;
        return DogEntity::Create(trigger, data);
    }

    // Delivers the posted messages; the script's prints since the last call.
    std::vector<int> Drain() {
        for (int i = 0; i < 4 && ScriptActionQueue::QueuedCount() > 0; ++i) ScriptActionQueue::Tick(1.0f);
        std::vector<int> out;
        out.swap(g_printed);
        return out;
    }
    static void Post(const char* message, AIObject* to) {
        ASSERT_NE(to, nullptr);
        tavimessman::PostMessage(message, to, nullptr, nullptr, nullptr, 0, true, false);
    }

    TempDisc disc;
    float m_frameTime = 0.0f;
    GodID m_class;
    GodID m_box;
    GodID m_rubble;
};

// The entity stands where its trigger placed it, sorts by the trigger's
// render priority and takes the trigger's bounds override; the script's
// SwapToDestroyedVersion puts it at the same place with the destroyed model.
TEST_F(EntityWiringTest, ATriggersEntityTakesItsPlacementPriorityAndBounds) {
    LevelObjectWriter w = TriggerAt(1, 100.0f, 20.0f, -300.0f);
    w.TriggerU32(10, 7).TriggerU32(35, 1).TriggerFloat(36, 33.0f).TriggerFloat(37, 44.0f).TriggerFloat(38, 5.0f);
    w.Trigger(39, [] {
        Bytes b(12);
        const float v[3] = {1.0f, 2.0f, 3.0f};
        std::memcpy(b.data(), v, sizeof v);
        return b;
    }());
    Trigger* trigger = MakeTrigger(1, w);
    ASSERT_NE(trigger, nullptr);
    ASSERT_TRUE(trigger->HasFlag(Trigger::eFlagBoundsOverride));

    MeshSwapDestructableData data;
    data.model = m_box;
    data.destroyedModel = m_rubble;
    data.stateMachine = m_class;
    MeshSwapDestructableEntity* e = MeshSwapDestructableEntity::Create(trigger, data);
    ASSERT_NE(e, nullptr);
    const RwV3d* at = EntityWorldPosition(e);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->x, 100.0f);
    EXPECT_EQ(at->y, 20.0f);
    EXPECT_EQ(at->z, -300.0f);
    EXPECT_EQ(e->m_renderSortKey, 7u);
    EXPECT_EQ(e->m_radius, 33.0f);
    EXPECT_EQ(e->m_halfHeight, 44.0f);
    EXPECT_EQ(e->m_stepHeight, 5.0f);
    EXPECT_EQ(e->m_centreOffset.x, 1.0f);
    EXPECT_EQ(e->m_centreOffset.y, 2.0f);
    EXPECT_EQ(e->m_centreOffset.z, 3.0f);

    // A trigger without the override leaves the model's own volume.
    Trigger* plain = MakeTrigger(2, TriggerAt(2, 0.0f, 0.0f, 0.0f));
    MeshSwapDestructableEntity* other = MeshSwapDestructableEntity::Create(plain, data);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->m_radius, 33.0f);
    EXPECT_EQ(other->m_renderSortKey, 0u);

    RpGeometry* rubble = FirstGeometry(GodAsClump(GodAssetFind(m_rubble))->GetClump());
    ASSERT_NE(FirstGeometry(e->m_renderClump.Get()), rubble);
    Post("Swap", e->GetAIObject());
    Drain();
    EXPECT_EQ(FirstGeometry(e->m_renderClump.Get()), rubble) << "the destroyed model is drawn now";
    EXPECT_EQ(EntityWorldPosition(e)->x, 100.0f);
    EXPECT_FALSE(e->HasState(eEntityCollision));
    GameEntity::Destroy(e, 0);
    GameEntity::Destroy(other, 0);
}

// A dog gets a controller of its own: attached to an AI slot, in a squad,
// watched by the sight checks of its script's machine, stepped by the
// dog's frame, and given back when the dog goes.
TEST_F(EntityWiringTest, ADogIsDrivenByItsOwnController) {
    const int before = AIControllers::InUseCount();
    Trigger* trigger = MakeTrigger(1, TriggerAt(1, 50.0f, 0.0f, 50.0f));
    DogEntity* dog = MakeDog(trigger, 1);
    ASSERT_NE(dog, nullptr);
    AIData* ai = dog->GetAIController();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(AIControllers::InUseCount(), before + 1);
    EXPECT_EQ(ai->GetOwner(), dog);
    EXPECT_GE(ai->m_aiSlot, 0);
    EXPECT_NE(ai->m_squad, nullptr);
    EXPECT_EQ(ai->m_enemySide, 2u) << "side 1 fights side 2";
    StateMachineObject* machine = dog->GetAIObject() ? dog->GetAIObject()->GetStateMachine() : nullptr;
    ASSERT_NE(machine, nullptr);
    EXPECT_TRUE(AIVision::IsRegistered(machine));

    // The dog's frame steps the controller.
    ai->m_aiMode = AIMODE_GO_TO_POINT;
    const float modeTime = ai->m_aiModeTime;
    UpdateEntities();
    EXPECT_GT(ai->m_aiModeTime, modeTime);
    EXPECT_EQ(ai->m_modeDistanceActive, 1) << "the pre-update chose the path distance";

    // Its script reaches the controller's goal and match orientation.
    Post("Goal", dog->GetAIObject());
    Drain();
    EXPECT_EQ(ai->m_goalPoint.x, 10.0f);
    EXPECT_EQ(ai->m_goalPoint.z, 30.0f);
    EXPECT_EQ(ai->m_arriveRadius, 5.0f);
    EXPECT_EQ(ai->m_matchOrientation.z, 1.0f);

    // An alerted dog sees as far as its alert distance.
    dog->m_alertVisionDistance = 9000.0f;
    EXPECT_EQ(dog->GetVisionDistance(), dog->m_visionDistance);
    ai->m_hadTarget = 1;
    EXPECT_EQ(dog->GetVisionDistance(), 9000.0f);

    GameEntity::Destroy(dog, 0);
    EXPECT_EQ(AIControllers::InUseCount(), before);
    EXPECT_FALSE(AIVision::IsRegistered(machine));
}

// A dog that follows a spline takes its speed as its controller's
// increment; without a spline it has none. It blocks the path nodes under
// it through the level's path graph.
TEST_F(EntityWiringTest, ADogsSplineSpeedAndPathBlockingGoThroughItsController) {
    DogEntity* dog = MakeDog(MakeTrigger(1, TriggerAt(1, 0, 0, 0)), 1);
    ASSERT_NE(dog, nullptr);
    AIData* ai = dog->GetAIController();
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(dog->SetSplineSpeed(3.5f), 0) << "no spline, no follower";
    EXPECT_EQ(dog->GetSplineSpeed(), 0.0f);
    Replay(CommandStreamWriter().CreateInstance(false, LevelObjectWriter("SplinePath", {0x5E, 0, 1, 1}).Bytes()));
    ai->m_driveSpline = LevelSpline(0);
    ASSERT_NE(ai->m_driveSpline, nullptr);
    EXPECT_NE(dog->SetSplineSpeed(3.5f), 0);
    EXPECT_EQ(ai->m_driveSplineStep, 3.5f);
    EXPECT_EQ(dog->GetSplineSpeed(), 3.5f);
    ai->m_driveSpline = nullptr;

    // The level stream's path graph block, read as the level reads it.
    pathgraph::GraphDesc graph;
    std::string error;
    ASSERT_TRUE(pathgraph::ParseGraph("cellsize 100\nnode 1 20 0 0\nnode 2 300 0 0\n", graph, error)) << error;
    Bytes block = pathgraph::WriteBlock(graph);
    RwMemory memory{block.data(), static_cast<RwUInt32>(block.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ASSERT_TRUE(GetFrameworkHooks().readPathGraph(stream));
    RwStreamClose(stream, nullptr);
    const float gameTime = GameTime;
    GameTime = 10.0f;
    dog->BlockNodesNear();
    EXPECT_EQ(PathGraph::GetNode(1)->blockedUntil, 40) << "within the dog's radius, for 30 frames";
    EXPECT_EQ(PathGraph::GetNode(2)->blockedUntil, 0);
    GameTime = gameTime;
    GameEntity::Destroy(dog, 0);
}

// "SetDeadFlag" on one dog's script tells the dog that targets it, and
// nobody else.
TEST_F(EntityWiringTest, TheTargetsDeathReachesTheScriptOfItsHunter) {
    DogEntity* hunter = MakeDog(MakeTrigger(1, TriggerAt(1, 0, 0, 0)), 1);
    DogEntity* bystander = MakeDog(MakeTrigger(2, TriggerAt(2, 10, 0, 0)), 1);
    DogEntity* prey = MakeDog(MakeTrigger(3, TriggerAt(3, 500, 0, 0)), 2);
    ASSERT_TRUE(hunter && bystander && prey);
    StoreEntityHandle(&hunter->GetAIController()->m_target, prey);
    Post("Kill", prey->GetAIObject());
    EXPECT_EQ(Drain(), std::vector<int>{1}) << "one TargetDestroyed, to the hunter";
    EXPECT_TRUE(prey->HasState(eEntityDead));
    for (GameEntity* e : {static_cast<GameEntity*>(hunter), static_cast<GameEntity*>(bystander),
                          static_cast<GameEntity*>(prey)})
        GameEntity::Destroy(e, 0);
}

// An entity whose trigger gives it a range tells its script once the
// player is farther away than that, and only once.
TEST_F(EntityWiringTest, TheRangeCheckUsesTheTriggersRange) {
    Trigger* trigger = MakeTrigger(1, TriggerAt(1, 0, 0, 0));
    trigger->SetRange(1000.0f);
    DogEntity* dog = MakeDog(trigger, 1);
    DogEntity* player = MakeDog(MakeTrigger(2, TriggerAt(2, 900, 0, 0)), 2);
    ASSERT_TRUE(dog && player);
    LevelGlobalSet(player, 0);
    dog->SetFlag2(eFlag2RangeCheck, true);
    for (int frame = 0; frame < 64; ++frame) {
        ++FrameCount;
        UpdateEntities();
    }
    EXPECT_TRUE(Drain().empty()) << "900 is within the range";
    const RwV3d far{1500, 0, 0};
    RwFrameTranslate(player->GetRootFrame(), &far, rwCOMBINEREPLACE);
    for (int frame = 0; frame < 128; ++frame) {
        ++FrameCount;
        UpdateEntities();
    }
    EXPECT_EQ(Drain(), std::vector<int>{2});
    EXPECT_FALSE(dog->Flag2(eFlag2RangeCheck));
    LevelGlobalSet(nullptr, 0);
    GameEntity::Destroy(dog, 0);
    GameEntity::Destroy(player, 0);
}

// DestroySelf on a soldier-kind entity stops its controller before the
// entity goes.
TEST_F(EntityWiringTest, DestroySelfDisablesTheCharactersController) {
    SoldierKindEntity* soldier = SoldierKindEntity::Create();
    ASSERT_NE(soldier, nullptr);
    soldier->m_aiObject = GetEntityServices().createAIObject(soldier, m_class, GodID{});
    AIData* ai = soldier->GetAIController();
    ASSERT_EQ(ai->m_enabled, 1);
    // Released five frames on: until then its controller is off and it is dead.
    Post("Die", soldier->GetAIObject());
    Drain();
    EXPECT_TRUE(soldier->HasState(eEntityDestroyPending));
    EXPECT_EQ(ai->m_enabled, 0);
    EXPECT_TRUE(soldier->HasState(eEntityDead));
    GameEntity::ProcessDeferredDeletes(1);
}

// The level's spline table holds its paths, each at the index it was given.
TEST_F(EntityWiringTest, TheSplineTableHoldsTheLevelsPaths) {
    for (std::uint32_t n = 1; n <= 2; ++n) {
        LevelObjectWriter w("SplinePath", {0x5E, 0, 1, n});
        Replay(CommandStreamWriter().CreateInstance(false, w.Bytes()));
    }
    ASSERT_EQ(LevelSplineCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SplinePath* path = LevelSpline(i);
        ASSERT_NE(path, nullptr) << i;
        EXPECT_EQ(path->Index(), i);
        EXPECT_EQ(SplinePath::AtIndex(i), path);
    }
}

}  // namespace
