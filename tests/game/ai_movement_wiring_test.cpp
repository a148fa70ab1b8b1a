// The AI's movement on foot as the running game wires it: a soldier of a
// level trigger, ordered to a point, walks its A* path over the level's
// path graph, turned by its controller through the world's own moves, and
// its script hears "AStar_ArrivedATDestination"; the world reads the
// controller's words through the installed services.

#include "test_game_start.h"
#include "test_level_assets.h"
#include "animwriter/anim_bank_writer.h"
#include "bankwriter/model_writer.h"
#include "core/name_hash.h"
#include "god/god_memory_stream.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_object.h"
#include "world/banks/god_clump.h"
#include "actors/soldiers/soldier_entity.h"
#include "ai/controller/ai_data.h"
#include "ai/perception/ai_distance_checks.h"
#include "ai/paths/path_graph.h"
#include "cmdstream/level_object_writer.h"
#include "core/heap_layer.h"
#include "core/settings_record.h"
#include "framework/framework_clock.h"
#include "framework/game_clock.h"
#include "framework/instance_registry.h"
#include "framework/level_load.h"
#include "framework/loader_thread.h"
#include "framework/run_state.h"
#include "game/engine_start.h"
#include "game/game_main.h"
#include "god/god_database.h"
#include "god/god_asset_factory.h"
#include "god/god_named_object.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rp_spline.h"
#include "world/classes/animated_bg_entity.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "pathgraph/path_graph_writer.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_world.h"
#include "rwwriter/world_shapes.h"
#include "rwwriter/world_writer.h"
#include "support/rw_engine_fixture.h"
#include "platform/kernel/clock_source.h"
#include "platform/rw/rw_stream.h"
#include "script/natives/services/native_services.h"
#include "script/natives/core/script_core_natives.h"
#include "script/messaging/tavimessman.h"
#include "ai/squads/maneuver.h"
#include "script/objects/ai_object.h"
#include "script/objects/script_action_queue.h"
#include "script/image/script_image.h"
#include "script/objects/script_objects.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "world/banks/god_character_def.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_services.h"
#include "world/entity/entity_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The index numbers here and the define lines in kClass are one table kept in two places: a call
// or a handler reaches the wrong entry when they differ. Natives and messages are numbered
// separately, so 8 is ShouldITurnToPos as a native and Check as a message.
const char* const kImage = R"(image
native PrintInt index=0
native PrintFloat index=1
native GetAIMode index=2
native SetAIMode index=3
native SetAIFlag index=4
native GetAIFlag index=5
native DistanceToTarget index=6
native GetAngularYDiffToObj index=7
native ShouldITurnToPos index=8
native SetSplineEndPosition index=9
native GetManeuverType index=10
native DistanceToEnemy index=11
native SetManeuverState index=12
native RegisterDistanceCheck index=13
native UnregisterDistanceCheck index=14
native SetSplineOffsetXYZIJK index=15
native SetSplinePathFromName index=16
native ShouldIContinueLeadingToPoint index=17
native GetMyAIObjectPointer index=18
native CanTurnTo index=19
native GetCollisionDistanceToPoint index=20
native GetHierarchyPositionXFromAIObj index=21
native GetMatrixFromAIObj index=22
native GetSplineIncrement index=23
native GetSplinePositionFromName index=24
native CanTurnToTurnLocation index=25
native SetTurnLocationTo index=26
native GetMatrixFromName index=27
message AStar_ArrivedATDestination index=0
message AIAction_Turn index=1
message Query index=2
message Order index=3
message End0 index=4
message End1 index=5
message End2 index=6
message End3 index=7
message Check index=8
message Unregister index=9
message Spline index=10
message Probe index=11
message Default index=12
message Named index=13
message Walls index=14
)";

// Prints 1 on arrival; "Query" prints what the natives answer, "Order"
// switches on obstacle avoidance and the spline walk, "End0".."End3" set
// the spline's end parameter to 1.5, -0.2, 0.4 and NaN; "Default" takes the
// owner's default spline, "Named" the spline named 0x5740.
const char* const kClass = R"(blob class id=0x5739 name=AIMovementClass
define PrintInt 0
define PrintFloat 1
define GetAIMode 2
define SetAIMode 3
define SetAIFlag 4
define GetAIFlag 5
define DistanceToTarget 6
define GetAngularYDiffToObj 7
define ShouldITurnToPos 8
define SetSplineEndPosition 9
define GetManeuverType 10
define DistanceToEnemy 11
define SetManeuverState 12
define RegisterDistanceCheck 13
define UnregisterDistanceCheck 14
define Check 8
define Unregister 9
define SetSplineOffsetXYZIJK 15
define SetSplinePathFromName 16
define ShouldIContinueLeadingToPoint 17
define Spline 10
define GetMyAIObjectPointer 18
define CanTurnTo 19
define GetCollisionDistanceToPoint 20
define GetHierarchyPositionXFromAIObj 21
define GetMatrixFromAIObj 22
define GetSplineIncrement 23
define GetSplinePositionFromName 24
define CanTurnToTurnLocation 25
define SetTurnLocationTo 26
define GetMatrixFromName 27
define Probe 11
define Default 12
define Named 13
define Walls 14
define AStar_ArrivedATDestination 0
define Query 2
define Order 3
define End0 4
define End1 5
define End2 6
define End3 7
state 0
  handler AStar_ArrivedATDestination arrived
  handler Query query
  handler Order order
  handler End0 end0
  handler End1 end1
  handler End2 end2
  handler End3 end3
  handler Check check
  handler Unregister unregister
  handler Spline spline
  handler Probe probe
  handler Default default
  handler Named named
  handler Walls walls
arrived:
  push 1
  call PrintInt
  stop
query:
  call GetAIMode
  call PrintInt
  call DistanceToTarget
  call PrintFloat
  push 0
  call GetAngularYDiffToObj
  call PrintFloat
  push 615.04 0.0 857.17
  call ShouldITurnToPos
  call PrintInt
  push 584.81 0.0 874.62
  call ShouldITurnToPos
  call PrintInt
  call GetManeuverType
  call PrintInt
  push 1
  call DistanceToEnemy
  call PrintFloat
  push 100.0 0.0 0.0
  call ShouldITurnToPos
  call PrintInt
  stop
order:
  push 1
  call SetAIFlag
  push 32
  call SetAIMode
  call PrintInt
  push 0xFFFF
  call GetAIFlag
  call PrintInt
  push 2
  call SetManeuverState
  stop
end0:
  push 1.5
  call SetSplineEndPosition
  stop
end1:
  push -0.2
  call SetSplineEndPosition
  stop
end2:
  push 0.4
  call SetSplineEndPosition
  stop
end3:
  push 0x7FC00000
  call SetSplineEndPosition
  stop
check:
  push 0 100.0 200.0 0 0 0
  call RegisterDistanceCheck
  call PrintInt
  stop
unregister:
  call UnregisterDistanceCheck
  stop
spline:
  push 1.0 2.0 3.0 0.0 0.0 0.0
  call SetSplineOffsetXYZIJK
  push 0x5739 0
  call SetSplinePathFromName
  push 0.0 0.0 0.0
  call ShouldIContinueLeadingToPoint
  call PrintInt
  stop
default:
  push -1 -1
  call SetSplinePathFromName
  stop
named:
  push 0x5740 0
  call SetSplinePathFromName
  stop
walls:
  push 100.0 0.0 400.0 0
  call CanTurnTo
  call PrintInt
  push 100.0 0.0 400.0 1
  call CanTurnTo
  call PrintInt
  push 100.0 0.0 400.0
  call GetCollisionDistanceToPoint
  call PrintFloat
  stop
probe:
  push 100.0 0.0 300.0 0
  call CanTurnTo
  call PrintInt
  push 100.0 0.0 300.0
  call GetCollisionDistanceToPoint
  call PrintFloat
  call CanTurnToTurnLocation
  call PrintInt
  push 400.0 0.0 0.0
  call SetTurnLocationTo
  call CanTurnToTurnLocation
  call PrintInt
  call GetMyAIObjectPointer
  push 1
  call GetHierarchyPositionXFromAIObj
  call PrintFloat
  call GetMyAIObjectPointer
  call GetMatrixFromAIObj
  call PrintInt
  push 0
  call GetMatrixFromAIObj
  call PrintInt
  push 0x5739 0
  call GetMatrixFromName
  call PrintInt
  call GetSplineIncrement
  call PrintFloat
  push 0x5739 0
  call GetSplinePositionFromName
  call PrintFloat
  stop
)";

constexpr const char* kClassKey = "Scripts+ClassList+AIMovementWiring+Filename";

// Nodes along an L from the soldier's trigger to the goal.
constexpr const char* kGraph = R"(
node 1 100 0 0
node 2 700 0 0
node 3 1300 0 0
node 4 1300 0 600
node 5 1300 0 1200
link 1 2
link 2 3
link 3 4
link 4 5
)";

// Filled by the print hook, with integers and floats both stored as float, so a test compares one
// list in the order the script printed. It outlives a single test, so it is cleared before a step
// whose output is checked.
std::vector<float> g_printed;

// Turns the text into a graph, the graph into its binary block, and loads that block through a
// memory stream. Returns false for text that does not parse, a stream that does not open or a
// block that is refused.
bool LoadGraph(const char* text) {
    pathgraph::GraphDesc graph;
    std::string error;
    if (!pathgraph::ParseGraph(text, graph, error)) return false;
    Bytes bytes = pathgraph::WriteBlock(graph, pathgraph::Break::None);
    // RwMemory points at the vector's bytes, so the vector must live until the stream is closed.
    // The load result is kept in a variable so that the close happens on success and failure
    // alike.
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    if (!stream) return false;
    const bool loaded = PathGraph::Load(stream);
    RwStreamClose(stream, nullptr);
    return loaded;
}

class AIMovementWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside a helper returns from that helper alone; the wrapper makes SetUp
        // return too, so nothing below runs on a game that did not start.
        ASSERT_NO_FATAL_FAILURE(StartTestGame());
        ASSERT_NO_FATAL_FAILURE(StartTestLevel({{{"SoldierTrigger", 2}}, kImage, nullptr, false}));
        g_printed.clear();
        SetScriptPrintHook([](ObjectHandle, bool isFloat, ScriptCell value) {
            g_printed.push_back(isFloat ? static_cast<float>(CellToFloat(value)) : static_cast<float>(CellToInt(value)));
        });
        m_class = LoadTestScriptClass(kClassKey, kClass);
        m_character = LoadTestCharacter("Characters+Walker", 1);
        m_frameTime = FrameTime;
        // One frame per update, so per-frame amounts in the tests can be read directly. FrameTime
        // is a global, so the old value is kept and TearDown restores it.
        FrameTime = 1.0f;
    }
    void TearDown() override {
        FrameTime = m_frameTime;
        SetScriptPrintHook(nullptr);
        StopTestGame();
    }
    // Makes the trigger from an attribute packet, then asks the installed createSoldier service
    // for the soldier, so the entity is wired as the running game wires it. The trigger stands at
    // 100, 0, 0, on node 1 of kGraph. Null comes back when the trigger or the entity was not made,
    // or the entity is no soldier, and callers assert on it. The instance id is fixed, and each
    // test calls this once.
    SoldierEntity* MakeSoldier() {
        LevelObjectWriter w("SoldierTrigger", {0x5F, 0, 0, 0xA8});
        w.At(100.0f, 0.0f, 0.0f).Volume(0, 50, 0, 0);
        w.OwnId(3, {m_character.first, m_character.second}).OwnId(7, {m_class.first, m_class.second});
        w.OwnU32(22, 100).OwnU32(11, 0);
        auto* trigger = CreateTestInstance<SoldierTrigger>(w, {0x5F, 0, 0, 0xA8});
        if (!trigger) return nullptr;
        GameEntity* made = GetScriptNativeServices().createSoldier(trigger);
        return made ? made->AsSoldierEntity() : nullptr;
    }

    TempDisc disc;
    GodID m_class;
    GodID m_character;
    float m_frameTime = 0.0f;
};

TEST_F(AIMovementWiringTest, ASoldierOrderedToAPointWalksItsPathAndArrives) {
    // The graph must be in place before the path search. Its five nodes run 1200 units along x and
    // then 1200 along z, so arriving takes a right-angle turn.
    ASSERT_TRUE(LoadGraph(kGraph));
    SoldierEntity* s = MakeSoldier();
    ASSERT_NE(s, nullptr);
    AIData* ai = s->GetAIController();
    ASSERT_EQ(ai->GetOwner(), s);
    // With gravity and world collision off, the soldier's course comes from its steering and the
    // displacement set in the loop, and the level needs no floor.
    s->SetGravity(0);
    s->SetWorldCollision(0);

    // The order: a path to the goal point, then the walking mode.
    ai->m_goalPoint = RwV3d{1300.0f, 0.0f, 1200.0f};
    // The search writes to m_goalPath; the check of m_activePath after the mode change shows that
    // the new mode took up a path to follow.
    ASSERT_EQ(ai->FindAStarPathToPoint(0, 0, 0, 0, 1, 2, &ai->m_goalPath, 1000.0f, 0.0f, 0, 0, 1, 0), 1);
    EXPECT_GE(ai->m_goalPath.astar.pathLength, 4);
    ai->SetAIMode(AIMODE_GO_TO_POINT);
    ASSERT_GT(ai->m_activePath.cursor, 0);
    // Runs actions already queued and throws away their output, because the loop below takes any
    // printed value as the arrival.
    ScriptActionQueue::Tick(1.0f);
    g_printed.clear();

    // The world's frames: the soldier's update runs its controller, whose
    // turn rate the soldier's move applies; its walk carries it forward 8 a
    // frame, as its walking animation's root motion would.
    const EntityServices& services = GetEntityServices();
    ASSERT_TRUE(services.aiSettleWord && services.aiContactRangeWord && services.aiWantsHitNotices);
    EXPECT_EQ(services.aiSettleWord(ai), 1u) << "following a path";
    float maxTurn = 0.0f;
    int frames = 0;
    // The route is about 2400 units, which is 300 frames at 8 a frame; 600 leaves room for the
    // turn and still ends the test if the soldier never arrives.
    for (; frames < 600 && g_printed.empty(); ++frames) {
        const RwV3d still{0.0f, 0.0f, 0.0f};
        s->SetVelocity(&still);
        // The 8 is along the soldier's own forward axis, not the world's z, so turning is what
        // bends the walk. Velocity is zeroed each frame so that it adds nothing.
        s->m_move.m_extraDisplacement = RwV3d{0.0f, 0.0f, 8.0f};
        UpdateEntities();
        maxTurn = std::fmax(maxTurn, std::fabs(ai->OwnerTurnRate()));
        // The tick gives queued script work its turn, so an arrival reported in this update can be
        // printed before the loop condition is tested again.
        ScriptActionQueue::Tick(1.0f);
    }
    EXPECT_EQ(g_printed, (std::vector<float>{1.0f})) << "after " << frames << " frames";
    const RwV3d* at = s->GetPosition();
    EXPECT_NEAR(at->x, 1300.0f, 150.0f);
    EXPECT_NEAR(at->z, 1200.0f, 150.0f);
    EXPECT_GT(maxTurn, 0.0f) << "it turned the corner";
    EXPECT_LE(maxTurn, 6.0f) << "at most 6 degrees a frame";

    // The hit-notice flag is the controller's state bit 51.
    EXPECT_FALSE(services.aiWantsHitNotices(ai));
    ai->SetStateBit(51, true);
    EXPECT_TRUE(services.aiWantsHitNotices(ai));
    GameEntity::Destroy(s, 0);
}

// The AI natives answer through the running game's services.
TEST_F(AIMovementWiringTest, TheAINativesReachTheSoldiersController) {
    SoldierEntity* s = MakeSoldier();
    ASSERT_NE(s, nullptr);
    AIData* ai = s->GetAIController();
    AIObject* object = s->GetAIObject();
    ASSERT_NE(object, nullptr);
    ASSERT_NEAR(s->GetForward()->z, 1.0f, 1e-5f) << "the soldier faces +z";
    // Posts a message and ticks until the queue is empty, so the script's output is there when it
    // returns. Four ticks are the limit, so an action that stays queued cannot hang the test.
    auto post = [&](const char* name, const ScriptCell* args = nullptr, int count = 0) {
        tavimessman::PostMessage(name, object, nullptr, nullptr, args, count, true, false);
        for (int i = 0; i < 4 && ScriptActionQueue::QueuedCount() > 0; ++i) ScriptActionQueue::Tick(1.0f);
    };
    g_printed.clear();
    post("Query");
    // One value for each print in the query handler. From 100, 0, 0 the first turn point is 515.04
    // to the side and 857.17 ahead, which is 31 degrees, and answers 1; the second is 484.81 and
    // 874.62, which is 29 degrees, and answers 0. The limit therefore lies between them.
    const std::vector<float> defaults{0.0f, 50.0f, 1e37f, 1.0f, 0.0f,
                                      static_cast<float>(eManeuverGoGoGo), -1.0f, 0.0f};
    EXPECT_EQ(g_printed, defaults) << "mode, no target 50, no object 1e37, 31 and 29 degrees off, "
                                      "its maneuver, DistanceToEnemy(1), no turn toward its own place";

    g_printed.clear();
    // Starts at 1 so that the 2 checked below must come from the script's SetManeuverState.
    ai->m_actionState = 1;
    post("Order");
    // The 0 is what SetAIMode returned, equal to the mode Query printed before the change; the 1
    // is the flag word read back through the mask 0xFFFF.
    EXPECT_EQ(g_printed, (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(ai->m_aiMode, AIMODE_FOLLOW_SPLINE);
    EXPECT_EQ(ai->m_aiFlags & 1u, 1u);
    EXPECT_EQ(ai->m_actionState, 2);

    // A zero orientation keeps the forward axis; a name that is no
    // spline's named object gives no spline; without a local player there
    // is nobody to lead.
    g_printed.clear();
    // The script pushes the offset 1, 2, 3, hence the 2 expected in pos.y. The name it asks for,
    // 0x5739, is the id of the script class itself.
    post("Spline");
    EXPECT_EQ(ai->m_driveSplineMatrix.at.z, 1.0f);
    EXPECT_EQ(ai->m_driveSplineMatrix.at.x, 0.0f);
    EXPECT_EQ(ai->m_driveSplineMatrix.pos.y, 2.0f);
    EXPECT_EQ(ai->m_driveSpline, nullptr);
    EXPECT_EQ(g_printed, (std::vector<float>{0.0f}));

    struct Case {
        const char* message;
        float stored;
    };
    // The order matters: 1.5 is clamped to 1, -0.2 to 0, and 0.4 is kept. The NaN comes last so
    // that it finds 0.4 stored, since a stored 0 or 1 could also be the result of clamping it.
    const Case cases[] = {{"End0", 1.0f}, {"End1", 0.0f}, {"End2", 0.4f}, {"End3", 0.4f}};
    for (const Case& c : cases) {
        post(c.message);
        EXPECT_FLOAT_EQ(ai->m_driveSplineEnd, c.stored) << c.message << ": a NaN end changes nothing";
    }
    GameEntity::Destroy(s, 0);
}

// The clear-path, bone, matrix and named-spline natives: the way to a point
// with nothing in it is clear for its whole length (from 33 above the
// soldier's centre to 100 above the point); a turn point is needed before
// one can be turned to; a box without a skeleton has no bones; a matrix
// reference is the entity's own handle; names that are no named entity
// give nothing.
TEST_F(AIMovementWiringTest, TheClearPathBoneAndMatrixNativesAnswerThroughTheRunningGame) {
    SoldierEntity* s = MakeSoldier();
    ASSERT_NE(s, nullptr);
    AIObject* object = s->GetAIObject();
    ASSERT_NE(object, nullptr);
    AIData* ai = s->GetAIController();
    // Cleared so that the first CanTurnToTurnLocation finds no turn point; the probe handler then
    // sets one at 400, 0, 0 and asks again.
    ai->m_turnTarget = {};
    g_printed.clear();
    tavimessman::PostMessage("Probe", object, nullptr, nullptr, nullptr, 0, true, false);
    for (int i = 0; i < 4 && ScriptActionQueue::QueuedCount() > 0; ++i) ScriptActionQueue::Tick(1.0f);
    ASSERT_EQ(g_printed.size(), 10u);
    const RwV3d* at = s->GetPosition();
    // The script's point has y 0, so the far end is at height 100. Its x of 100 is where the
    // trigger stands, so the length comes almost wholly from the height difference and the 300
    // along z.
    const float rise = 100.0f - (at->y + s->m_centreOffset.y + 33.0f);
    const float whole = std::sqrt((100.0f - at->x) * (100.0f - at->x) + rise * rise + (300.0f - at->z) * (300.0f - at->z));
    EXPECT_EQ(g_printed[0], 1.0f) << "clear";
    EXPECT_NEAR(g_printed[1], whole, 1e-3f);
    EXPECT_EQ(g_printed[2], 0.0f) << "no turn point";
    EXPECT_EQ(g_printed[3], 1.0f) << "the turn point set";
    EXPECT_EQ(g_printed[4], 0.0f) << "no skeleton, no bone";
    EntityHandle own = 0;
    // The expected handle takes the same route as the printed one, through a signed 32-bit integer
    // to float, so both are rounded alike if the handle is large.
    EXPECT_EQ(g_printed[5], static_cast<float>(static_cast<std::int32_t>(StoreEntityHandle(&own, s))));
    EXPECT_NE(g_printed[5], 0.0f);
    EXPECT_EQ(g_printed[6], 0.0f) << "handle 0";
    EXPECT_EQ(g_printed[7], 0.0f) << "a class's name is no named entity";
    EXPECT_EQ(g_printed[8], 0.0f) << "a soldier has no spline speed";
    EXPECT_EQ(g_printed[9], 0.0f);
    GameEntity::Destroy(s, 0);
}

// A distance check is named by a handle of its own; a full list makes none.
// A spline's name gives a soldier's controller that spline and keeps its
// place on it; an animated background entity starts again at 0. The
// default spline (-1, -1) is the one the owner's creating trigger named:
// none for a soldier, whose trigger names none.
TEST_F(AIMovementWiringTest, NamedAndDefaultSplinesKeepTheControllersPlaceAndRestartAnAnimatedObject) {
    const RwV3d points[5] = {{0, 0, 0}, {0, 0, 100}, {0, 0, 200}, {0, 0, 300}, {0, 0, 400}};
    // The curve stays the test's to destroy: it is released after path at the end, since path was
    // given a pointer to it.
    RpSpline* curve = RpSplineCreate(5, rpSPLINETYPEOPENLOOPBSPLINE, points);
    ASSERT_NE(curve, nullptr);
    SplinePath* path = new (std::nothrow) SplinePath();
    ASSERT_NE(path, nullptr);
    path->UseSpline(curve);
    const GodID name{0x5740, 0};
    // The named object is what links the script's 0x5740 to the path. It is registered so that the
    // name can be looked up, and its target holds the address as a plain integer, so it does not
    // keep the path alive.
    auto* named = static_cast<GodNamedObject*>(GodAssetCreate(name, GodNamedObject::kType));
    ASSERT_NE(named, nullptr);
    ASSERT_TRUE(GodAssetRegister(named));
    named->flags = GodNamedObject::kLevelObject;
    named->target = reinterpret_cast<std::uintptr_t>(path);
    auto post = [](GameEntity* e, const char* message) {
        tavimessman::PostMessage(message, e->GetAIObject(), nullptr, nullptr, nullptr, 0, true, false);
        for (int i = 0; i < 4 && ScriptActionQueue::QueuedCount() > 0; ++i) ScriptActionQueue::Tick(1.0f);
    };

    SoldierEntity* s = MakeSoldier();
    ASSERT_NE(s, nullptr);
    AIData* ai = s->GetAIController();
    // Neither value is 0 or 1, so t staying at 0.5 shows that it was left alone, and the end
    // reading 1 shows that it was written.
    ai->m_driveSplineT = 0.5f;
    ai->m_driveSplineEnd = 0.3f;
    post(s, "Default");
    EXPECT_EQ(ai->m_driveSpline, nullptr) << "a soldier's trigger names no spline";
    post(s, "Named");
    EXPECT_EQ(ai->m_driveSpline, path);
    EXPECT_EQ(ai->m_driveSplineT, 0.5f) << "t kept on a controller";
    EXPECT_EQ(ai->m_driveSplineEnd, 1.0f);

    AnimatedBGTriggerData data;
    data.model = LoadTestBoxModel("Props+SplineCart", 20.0f, "wood");
    data.stateMachine = m_class;
    // Giving the cart the same path makes both messages lead to it: Default through this creation
    // data, Named through the registered name.
    data.spline = path;
    AnimatedBGEntity* cart = AnimatedBGEntity::Create(nullptr, data);
    ASSERT_NE(cart, nullptr);
    ASSERT_NE(cart->GetAIObject(), nullptr);
    for (const char* message : {"Default", "Named"}) {
        // Reset for each message, so that the second pass cannot succeed on what the first one
        // stored.
        cart->m_splinePath = nullptr;
        cart->m_splinePosition = 0.5f;
        cart->m_splineEnd = 0.2f;
        post(cart, message);
        EXPECT_EQ(cart->m_splinePath, path) << message;
        EXPECT_EQ(cart->m_splinePosition, 0.0f) << message << ": t 0 on an animated background entity";
        EXPECT_EQ(cart->m_splineEnd, 1.0f) << message;
    }
    GameEntity::DestroyNow(cart);
    GameEntity::Destroy(s, 0);
    // The name is cleared before the path is deleted, so a later lookup of 0x5740 cannot reach
    // freed memory. The entities that were given the path are destroyed first, and the curve under
    // it goes last.
    named->target = 0;
    delete path;
    RpSplineDestroy(curve);
}

// Turning toward a point needs the way to it clear, or more than 150 of
// it free: a wall 100 units ahead stops it, one 200 ahead does not. A wall
// of the level's own world always stands in the way; one of a loaded
// section only when the script's sections switch asks for the sections.
TEST_F(AIMovementWiringTest, TurningTowardAPointBehindAWallNeedsMoreThan150UnitsFree) {
    SoldierEntity* s = MakeSoldier();
    ASSERT_NE(s, nullptr);
    const RwV3d* at = s->GetPosition();
    ASSERT_NE(at, nullptr);
    const float rise = 100.0f - (at->y + s->m_centreOffset.y + 33.0f);
    const float whole = std::sqrt((100.0f - at->x) * (100.0f - at->x) + rise * rise + (400.0f - at->z) * (400.0f - at->z));
    for (bool inSection : {true, false}) {
        for (float wall : {100.0f, 200.0f}) {
            SCOPED_TRACE(std::string(inSection ? "a section's" : "the level's") + " wall " + std::to_string(wall) +
                         " ahead");
            rwwriter::WorldDesc desc = rwwriter::SurfaceWorld({0});
            // The wall is 20 thick and spans x from -200 to 400 and y from -50 to 400, so it cuts
            // the line from the soldier to the script's point at 100, 0, 400.
            rwwriter::AddBox(desc, {-200, -50, wall}, {400, 400, wall + 20});
            desc.box = RwBBox{{5000, 5000, 5000}, {-5000, -5000, -5000}};
            RpWorld* world = ReadChunk(rwwriter::WriteWorld(desc), rwID_WORLD, [](RwStream* stream, RwUInt32 length) {
                return RpWorldStreamRead(stream, nullptr, length);
            });
            ASSERT_NE(world, nullptr);
            SectionSlot& slot = inSection ? GetSectionSlot(0) : GetLevelSlot();
            // The slot is borrowed for one message. Its old world and flag go back before the new
            // world is destroyed and before the printed values are asserted, so a failed check
            // cannot leave the slot pointing at freed memory.
            RpWorld* const keptWorld = slot.collision;
            const auto keptLoaded = slot.loaded;
            slot.collision = world;
            slot.loaded = 1;
            g_printed.clear();
            tavimessman::PostMessage("Walls", s->GetAIObject(), nullptr, nullptr, nullptr, 0, true, false);
            for (int i = 0; i < 4 && ScriptActionQueue::QueuedCount() > 0; ++i) ScriptActionQueue::Tick(1.0f);
            slot.collision = keptWorld;
            slot.loaded = keptLoaded;
            RpWorldDestroy(world);
            ASSERT_EQ(g_printed.size(), 3u);
            // The answer expected where the wall counts: 0 for the wall at 100, which leaves less
            // than 150 free, and 1 for the wall at 200, which leaves more.
            const float blocked = wall < 150.0f ? 0.0f : 1.0f;
            // The walls handler prints the answer with the sections switch at 0, then at 1, then
            // the free distance. A section's wall does not count in the first, so that answer
            // stays 1 even at 100 units.
            EXPECT_EQ(g_printed[0], inSection ? 1.0f : blocked) << "without the sections";
            EXPECT_EQ(g_printed[1], blocked) << "with the sections";
            if (inSection) {
                EXPECT_NEAR(g_printed[2], whole, 0.5f) << "the distance test leaves the sections out";
            } else {
                // The way is about 400 long and the walls leave about 100 or 200 of it, so 50
                // short of the whole is a loose bound that holds for both.
                EXPECT_LT(g_printed[2], whole - 50.0f) << "the level's wall shortens the free way";
            }
        }
    }
    GameEntity::Destroy(s, 0);
}

TEST_F(AIMovementWiringTest, DistanceChecksAreNamedByHandlesAndAFullListMakesNone) {
    SoldierEntity* s = MakeSoldier();
    ASSERT_NE(s, nullptr);
    AIObject* object = s->GetAIObject();
    ASSERT_NE(object, nullptr);
    // Other checks may already be listed, so later counts are compared with this start value and
    // not with 0.
    const int before = AIDistanceChecks::EntryCount();
    g_printed.clear();
    // Four posts more than the capacity overflow the list whatever it held at the start, so the
    // last answer has to be 0.
    for (int i = 0; i < AIDistanceChecks::kFirstListCapacity + 4; ++i) {
        tavimessman::PostMessage("Check", object, nullptr, nullptr, nullptr, 0, true, false);
        ScriptActionQueue::Tick(1.0f);
    }
    ASSERT_EQ(g_printed.size(), static_cast<std::size_t>(AIDistanceChecks::kFirstListCapacity + 4));
    int made = 0;
    // Each post prints one value, a handle or 0, so the number of nonzero ones must equal the
    // growth of the list.
    for (float h : g_printed) made += h != 0.0f ? 1 : 0;
    EXPECT_EQ(made, AIDistanceChecks::EntryCount() - before);
    EXPECT_EQ(g_printed.back(), 0.0f) << "the list is full: no handle";
    EXPECT_GT(made, 0);
    tavimessman::PostMessage("Unregister", object, nullptr, nullptr, nullptr, 0, true, false);
    ScriptActionQueue::Tick(1.0f);
    EXPECT_LT(AIDistanceChecks::EntryCount(), before + made) << "the script's checks are gone";
    GameEntity::Destroy(s, 0);
}

}  // namespace
