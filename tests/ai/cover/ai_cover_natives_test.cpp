/*
 * Runs the cover, path, door, corner, defend-area and alarm natives through the script native
 * table, as a script call would reach them. The fixture installs the AI implementations behind the
 * table and loads a graph of two rooms; a test then builds an argument stack with Call, runs the
 * handler and checks both the returned cells and the changes in the AI, the nodes or the check
 * queue. Call swaps the script VM's stack pointer for the length of one handler, so the natives
 * work on a private buffer.
 */
#include "ai/ai_script_fixture.h"

#include "ai/paths/ai_astar_checks.h"
#include "ai/cover/ai_cover_natives.h"
#include "ai/paths/astar_requests.h"
#include "ai/paths/path_graph.h"
#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_named_object.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "script/natives/services/cover_native_services.h"
#include "script/natives/core/script_natives.h"
#include "script/image/script_image.h"
#include "script/vm/script_vm.h"
#include "script/objects/state_machine_object.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// A door between two rooms, its sides open, a corner pair, a plain cover
// point and an alarm point.
constexpr const char* kRooms = R"(
cellsize 1000
node 1 0 0 0
node 2 0 0 200 type 2
node 3 0 0 150 type 4 flags doorside|peek1
node 4 0 0 250 type 3 flags doorside|peek1
node 5 100 0 200 type 5 flags doorside
node 6 600 0 0 type 5 flags cover|corner
node 7 689.354 0 0 type 5 flags cover
node 8 -600 0 0 type 12 flags cover
node 9 0 0 -900 type 18
link 1 2
link 2 3
link 2 4
link 2 5
link 1 6
link 6 7
link 1 8
link 1 9
name 8 Level+Nodes+Crate
)";

// Keeps the services that were installed before the test and restores them afterwards, since the
// native table's services are shared by the whole process.
class CoverNativesTest : public ScriptedAITest {
protected:
    void SetUp() override {
        ScriptedAITest::SetUp();
        GodAssetPoolsInit();
        AIAStarChecks::Start();
        m_saved = GetCoverNativeServices();
        // Begins from a default set rather than the saved one, so a native not assigned below does
        // not quietly use an earlier implementation.
        CoverNativeServices s;
        s.findAStarPathToAIObj = AINativeFindAStarPathToAIObj;
        s.findAStarPathToPathNode = AINativeFindAStarPathToPathNode;
        s.findAStarPathToPoint = AINativeFindAStarPathToPoint;
        s.registerAStarCheck = AINativeRegisterAStarCheck;
        s.unRegisterAStarCheck = AINativeUnRegisterAStarCheck;
        s.isPathBlocked = AINativeIsPathBlocked;
        s.isPathBlockedWhileStrafing = AINativeIsPathBlockedWhileStrafing;
        s.setDoorPathNodeState = AINativeSetDoorPathNodeState;
        s.getCoverPointPeekFlags = AINativeGetCoverPointPeekFlags;
        s.getCoverPointType = AINativeGetCoverPointType;
        s.isConnectedCorner = AINativeIsConnectedCorner;
        s.isConnectedCornerOccupied = AINativeIsConnectedCornerOccupied;
        s.setConnectedCornerOccupied = AINativeSetConnectedCornerOccupied;
        s.setCoverPointFromName = AINativeSetCoverPointFromName;
        s.setDefendAreaCurrentPosition = AINativeSetDefendAreaCurrentPosition;
        s.setDefendAreaCylinderCurrentPosition = AINativeSetDefendAreaCylinderCurrentPosition;
        s.clearDefendArea = AINativeClearDefendArea;
        s.getDefendAreaRadius = AINativeGetDefendAreaRadius;
        s.setupDefendAreaGotoPoint = AINativeSetupDefendAreaGotoPoint;
        s.isPointWithinDefendArea = AINativeIsPointWithinDefendArea;
        s.isTargetWithinDefendArea = AINativeIsTargetWithinDefendArea;
        s.disableNamedCoverPoint = AINativeDisableNamedCoverPoint;
        s.enableNamedCoverPoint = AINativeEnableNamedCoverPoint;
        s.enableNamedPathNode = AINativeEnableNamedPathNode;
        s.getClosestAlarmPoint = AINativeGetClosestAlarmPoint;
        s.setAlarmPathNodeOccupied = AINativeSetAlarmPathNodeOccupied;
        s.getClosestAlarmObject = AINativeGetClosestAlarmObject;
        s.setCoverPointSearch = AINativeSetCoverPointSearch;
        s.getCoverPointSearch = AINativeGetCoverPointSearch;
        s.getVehicleCoverPointSearch = AINativeGetVehicleCoverPointSearch;
        s.setCoverPointSearchType = AINativeSetCoverPointSearchType;
        s.getCoverPointSearchType = AINativeGetCoverPointSearchType;
        s.isDefendAreaSelectedBetter = AINativeIsDefendAreaSelectedBetter;
        s.occupyDefendAreaCoverPointSelected = AINativeOccupyDefendAreaCoverPointSelected;
        s.getDistanceFromCurrentCoverPoint = AINativeGetDistanceFromCurrentCoverPoint;
        SetCoverNativeServices(s);
        ASSERT_TRUE(LoadGraph(kRooms));
    }
    void TearDown() override {
        SetCoverNativeServices(m_saved);
        AIAStarChecks::Shutdown();
        ScriptedAITest::TearDown();
        // The asset pools go after the base fixture although they were set up after it, so they
        // still stand while the base tears down.
        GodAssetPoolsShutdown();
    }
    static PathGraphNode* Node(int i) { return PathGraph::GetNode(i); }
    // A native's owner is the handle of the state machine object; the AI object has a handle of
    // its own, which the path native to an AI object takes as an argument.
    static ObjectHandle OwnerOf(AIEntity* e) { return e->aiObject->GetStateMachine()->m_handle; }

    // Calls the table's native as a script would: the arguments' cells in
    // order, the results left in their place.
    std::vector<ScriptCell> Call(const char* name, ObjectHandle owner, std::vector<ScriptCell> args = {}) {
        const ScriptNativeEntry* entry = FindNativeEntry(name);
        EXPECT_TRUE(entry && entry->handler) << name;
        // The expectation above records the failure but does not stop the test, so a missing
        // handler must not be called. CallInt and CallFloat turn the empty result into -99, which
        // no case expects.
        if (!entry || !entry->handler) return {};
        // A value may take more than one cell, so the index holds the running sum of the widths.
        // Widths of 2 and 1, for example, give offsets 0 and 2, and the total ends at 3.
        const int values = NativeSignatureValues(entry->arguments);
        std::vector<std::int8_t> index;
        int at = 0;
        for (int k = 0; k < values; ++k) {
            index.push_back(static_cast<std::int8_t>(at));
            at += NativeSignatureWidth(entry->arguments, k);
        }
        // A test that passes too many or too few cells for the signature shows up here, rather
        // than as an odd answer from the native.
        EXPECT_EQ(at, static_cast<int>(args.size())) << name;
        const int results = NativeSignatureCells(entry->results);
        const ScriptNativeRecord record{name, 0, at, results, entry->handler, index.data()};
        std::vector<ScriptCell> stack(args);
        // Results overwrite the arguments from the bottom, so the buffer must fit whichever is
        // larger. The extra cell keeps it from being empty when a native has neither.
        stack.resize(std::max<std::size_t>(stack.size(), results) + 1, 0);
        ScriptCell* saved = ScriptVM::sp;
        // The pointer stands just past the last argument, where a script's pushes would have left
        // it. The old value is put back after the call, because this buffer dies with the
        // function.
        ScriptVM::sp = stack.data() + at;
        entry->handler(owner, &record);
        // The handler has to take its arguments off and leave its results, so the remaining height
        // must equal the result cells. A native that pops one cell too few is caught here even if
        // its answer is right.
        const long left = ScriptVM::sp - stack.data();
        ScriptVM::sp = saved;
        EXPECT_EQ(left, results) << name;
        return std::vector<ScriptCell>(stack.begin(), stack.begin() + results);
    }
    int CallInt(const char* name, ObjectHandle owner, std::vector<ScriptCell> args = {}) {
        const std::vector<ScriptCell> r = Call(name, owner, std::move(args));
        return r.empty() ? -99 : CellToInt(r[0]);
    }
    float CallFloat(const char* name, ObjectHandle owner, std::vector<ScriptCell> args = {}) {
        const std::vector<ScriptCell> r = Call(name, owner, std::move(args));
        return r.empty() ? -99.0f : CellToFloat(r[0]);
    }
    // The graph's named node arrives: its record then stands for the node.
    static GodID DeliverName(const char* key) {
        const GodID id = GodKey(key);
        // The record is written with an empty reference list and read back through the ordinary
        // asset reader, so the name arrives the way loaded data does. The bytes stay in a local
        // because the stream is given only a pointer and a size.
        const GodBytes bytes = GodWriteRecords({GodRecordTree(id, GodBodies::Refs({}))});
        GodMemoryStream stream(bytes.data(), bytes.size());
        GodRecordHeader header;
        if (GodReadRecordHeader(stream, &header)) GodAssetReadRecords(stream, header);
        return id;
    }

    CoverNativeServices m_saved;
};

// The AI and its state machine exist, but the controller is withheld, so each native has to answer
// without it: -1 from the path searches, and 0 from the others.
TEST_F(CoverNativesTest, WithoutAControllerEveryNativeLeavesItsDefault) {
    AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
    me->withController = false;
    const ObjectHandle owner = OwnerOf(me);
    struct Case {
        const char* name;
        std::vector<ScriptCell> args;
        int expected;
    };
    const Case cases[] = {
        {"FindAStarPathToPoint", {FloatToCell(1000), 0, 0, 0, 0, 1, 2, FloatToCell(0)}, -1},
        {"FindAStarPathToPathNode", {FloatToCell(1000), 0, 0, 0, 0, 1, 2, FloatToCell(0)}, -1},
        {"FindAStarPathToAIObj", {0, FloatToCell(1000), 0, 0, 0, 0, 1, 2, FloatToCell(0)}, -1},
        {"RegisterAStarCheck", {12, 0, FloatToCell(100)}, 0},
        {"IsPathBlocked", {}, 0},
        {"GetCoverPointType", {}, 0},
        {"IsConnectedCornerOccupied", {}, 0},
        {"SetConnectedCornerOccupied", {}, 0},
        {"GetCoverPointSearch", {}, 0},
        {"IsTargetWithinDefendArea", {1}, 0},
        {"GetClosestAlarmObject", {}, 0},
        {"IsDefendAreaSelectedBetter", {}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CallInt(c.name, owner, c.args), c.expected) << c.name;
    EXPECT_EQ(CallFloat("GetDistanceFromCurrentCoverPoint", owner), 0.0f);
    me->withController = true;
}

TEST_F(CoverNativesTest, PathNativesAnswerFoundNotFinishedOrFailed) {
    AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
    const ObjectHandle owner = OwnerOf(me);
    // The goal is exactly where node 8 stands, linked straight to node 1 under the AI.
    me->ai.m_goalPoint = RwV3d{-600, 0, 0};
    const std::vector<ScriptCell> args{FloatToCell(2000), 0, 0, 0, 0, 1, 2, FloatToCell(0)};
    EXPECT_EQ(CallInt("FindAStarPathToPoint", owner, args), 1);
    EXPECT_GT(me->ai.m_goalPath.astar.pathLength, 0) << "stored in the goal path";
    me->ai.m_goalPoint = RwV3d{50000, 0, 50000};
    EXPECT_EQ(CallInt("FindAStarPathToPoint", owner, args), -1) << "no node near the goal";
    // This entity stands at x 700, close to node 7, which is reached from node 1 by way of node 6.
    AIEntity* other = NewScriptedEntity({700, 0, 0}, 1);
    // The call takes the same cells as the search to a point, with the AI object's handle in
    // front.
    std::vector<ScriptCell> toObj{other->aiObject->m_handle};
    toObj.insert(toObj.end(), args.begin(), args.end());
    EXPECT_EQ(CallInt("FindAStarPathToAIObj", owner, toObj), 1);
    EXPECT_EQ(EntityFromHandleValue(me->ai.m_faceEntity), other) << "the followed entity is the faced one";
    toObj[0] = 0;
    EXPECT_EQ(CallInt("FindAStarPathToAIObj", owner, toObj), -1) << "no such AI object";
    // Anything posted is given the chance to run before the count, or the zero would prove
    // nothing.
    Drain();
    EXPECT_EQ(CountPrinted("AStar_PathFound"), 0) << "the path natives post nothing";
}

TEST_F(CoverNativesTest, AnOwnerHoldsOneScriptCheckAndUnregisteringClearsItsSerial) {
    AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
    const ObjectHandle owner = OwnerOf(me);
    const int first = CallInt("RegisterAStarCheck", owner, {12, 0, FloatToCell(100)});
    ASSERT_NE(first, 0);
    EXPECT_EQ(me->ai.m_aStarCheckSerial, first);
    // Registering again replaces the owner's earlier check instead of adding one, so the count
    // stays at 1 while the serial changes.
    const int second = CallInt("RegisterAStarCheck", owner, {12, 0, FloatToCell(100)});
    EXPECT_NE(second, first);
    EXPECT_EQ(AIAStarChecks::MainCount(), 1) << "the first was removed";
    EXPECT_EQ(me->ai.m_aStarCheckSerial, second);
    // The two effects are separate: the AI's remembered serial is cleared by the call itself, but
    // a queued check goes only when the number matches.
    Call("UnRegisterAStarCheck", owner, {IntToCell(second + 100)});
    EXPECT_EQ(me->ai.m_aStarCheckSerial, 0) << "cleared whatever the serial";
    EXPECT_EQ(AIAStarChecks::MainCount(), 1) << "another serial removes nothing";
    // The AI's own serial is already 0, so the removal must go by the argument and not by what the
    // AI remembers.
    Call("UnRegisterAStarCheck", owner, {IntToCell(second)});
    EXPECT_EQ(AIAStarChecks::MainCount(), 0);
}

TEST_F(CoverNativesTest, PathBlockingAnswersOnlyUnderItsFlags) {
    AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
    const ObjectHandle owner = OwnerOf(me);
    // The stored value is 2 while the expected answer is 1, so the native reports a yes or no and
    // not the raw field.
    me->ai.m_pathBlocked = 2;
    me->ai.m_blockedWhileStrafing = 1;
    for (const std::uint32_t flag : {0u, 0x4u, 0x800000u, 0x2000000u, 0x1000u}) {
        me->ai.m_aiFlags = flag;
        // The mask is the sum of 0x4, 0x800000 and 0x2000000, and one of these bits is enough. The
        // run with 0x1000 shows that an unrelated flag does not open the answer.
        const int expected = (flag & 0x02800004u) ? 1 : 0;
        EXPECT_EQ(CallInt("IsPathBlocked", owner), expected) << std::hex << flag;
        EXPECT_EQ(CallInt("IsPathBlockedWhileStrafing", owner), expected) << std::hex << flag;
    }
}

TEST_F(CoverNativesTest, ClosingAndOpeningTheDoorTurnsItsSidesAndLeavesOtherNodes) {
    AIEntity* me = NewScriptedEntity({0, 0, 100}, 1);
    const ObjectHandle owner = OwnerOf(me);
    // Argument 1 closes the door 100 ahead of the AI. The door node is disabled, its sides change
    // from type 4 to 7 and from 3 to 8, and they lose their peek flag.
    Call("SetDoorPathNodeState", owner, {1});
    EXPECT_TRUE(Node(2)->Has(NODE_DISABLED));
    EXPECT_EQ(Node(3)->GetType(), 7);
    EXPECT_EQ(Node(4)->GetType(), 8);
    EXPECT_FALSE(Node(3)->Has(NODE_PEEK_1));
    EXPECT_EQ(Node(5)->GetType(), 5) << "a door side of another type stays";
    // Opening is the exact reverse, including the peek flag, so the sides must come back as the
    // graph first had them.
    Call("SetDoorPathNodeState", owner, {0});
    EXPECT_FALSE(Node(2)->Has(NODE_DISABLED));
    EXPECT_EQ(Node(3)->GetType(), 4);
    EXPECT_EQ(Node(4)->GetType(), 3);
    EXPECT_TRUE(Node(3)->Has(NODE_PEEK_1) && Node(4)->Has(NODE_PEEK_1));
    // The door was left open, so an enabled node 2 after this call means that no door was found to
    // close.
    me->MoveTo({3000, 0, 3000});
    Call("SetDoorPathNodeState", owner, {1});
    EXPECT_FALSE(Node(2)->Has(NODE_DISABLED)) << "no door within 500";
}

TEST_F(CoverNativesTest, CornerNativesTellNoPointFromNoPartnerAndMoveToThePartner) {
    AIEntity* me = NewScriptedEntity({600, 0, 0}, 1);
    const ObjectHandle owner = OwnerOf(me);
    EXPECT_EQ(CallInt("IsConnectedCornerOccupied", owner), 0) << "no cover point";
    EXPECT_EQ(CallInt("GetCoverPointPeekFlags", owner), 0);
    // A point is taken in two steps: it is put in m_chosenCover, then OccupyChosenCoverPoint makes
    // it the current one and marks the node.
    me->ai.m_chosenCover = Node(8);
    me->ai.OccupyChosenCoverPoint();
    EXPECT_EQ(CallInt("IsConnectedCornerOccupied", owner), -1) << "no partner";
    EXPECT_EQ(CallInt("IsConnectedCorner", owner), 0);
    EXPECT_EQ(CallInt("SetConnectedCornerOccupied", owner), 0);
    EXPECT_EQ(CallInt("GetCoverPointType", owner), 12);
    me->ai.LeaveCoverPoint();
    me->ai.m_chosenCover = Node(6);
    me->ai.OccupyChosenCoverPoint();
    // The AI occupies node 6 at this moment, yet the answer holds just the two flags from the
    // graph, so the occupied mark is not passed on to the script.
    EXPECT_EQ(CallInt("GetCoverPointPeekFlags", owner), static_cast<int>(NODE_COVER | NODE_CORNER));
    EXPECT_EQ(CallInt("IsConnectedCorner", owner), 1);
    EXPECT_EQ(CallInt("IsConnectedCornerOccupied", owner), 0);
    // Moving to the partner frees the old node and takes the new one in a single call, so the AI
    // never needs to leave its point first.
    EXPECT_EQ(CallInt("SetConnectedCornerOccupied", owner), 1);
    EXPECT_EQ(me->ai.m_currentCover, Node(7));
    EXPECT_FALSE(Node(6)->Has(NODE_OCCUPIED));
    EXPECT_TRUE(Node(7)->Has(NODE_OCCUPIED));
    // Node 7 carries no corner flag of its own, so the partnership is found from that end too.
    EXPECT_EQ(CallInt("IsConnectedCornerOccupied", owner), 0) << "the partner of 7 is 6, free";
    // Only the reservation moved. The AI still stands at x 600, and 689.354 - 600 leaves 89.354.
    EXPECT_NEAR(CallFloat("GetDistanceFromCurrentCoverPoint", owner), 89.354f, 1e-3f);
    me->ai.LeaveCoverPoint();
}

TEST_F(CoverNativesTest, NamedNodesAreLookedUpOnEveryCall) {
    AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
    AIEntity* holder = NewScriptedEntity({0, 0, 0}, 1);
    const ObjectHandle owner = OwnerOf(me);
    const GodID name = DeliverName("Level+Nodes+Crate");
    // A name travels as two cells, the halves of its id.
    Call("SetCoverPointFromName", owner, {name.first, name.second});
    EXPECT_EQ(me->ai.m_chosenCover, Node(8));
    EXPECT_EQ(me->ai.m_goalPoint.x, -600.0f);
    const GodID unknown{1, 2};
    // Reset to the origin so that a stray lookup, which would put -600 back, can be told from no
    // change.
    me->ai.m_goalPoint = RwV3d{0, 0, 0};
    Call("SetCoverPointFromName", owner, {unknown.first, unknown.second});
    EXPECT_EQ(me->ai.m_goalPoint.x, 0.0f) << "an unknown name changes nothing";

    Call("DisableNamedCoverPoint", owner, {name.first, name.second});
    EXPECT_TRUE(Node(8)->Has(NODE_OCCUPIED)) << "reserved without a holder";
    Call("EnableNamedCoverPoint", owner, {name.first, name.second});
    EXPECT_FALSE(Node(8)->Has(NODE_OCCUPIED));
    // From here the point has a real holder, unlike the reservation above, and neither native may
    // override one.
    holder->ai.m_chosenCover = Node(8);
    holder->ai.OccupyChosenCoverPoint();
    Call("EnableNamedCoverPoint", owner, {name.first, name.second});
    EXPECT_TRUE(Node(8)->Has(NODE_OCCUPIED)) << "a held point is not freed";
    Call("DisableNamedCoverPoint", owner, {name.first, name.second});
    EXPECT_EQ(PathGraph::NodeHolder(Node(8)), holder) << "nor taken from its holder";
    holder->ai.LeaveCoverPoint();
    // The refused disabling left no reservation behind, or the node would still be occupied once
    // its holder has gone.
    EXPECT_FALSE(Node(8)->Has(NODE_OCCUPIED));

    // This switch works on the disabled flag and leaves the occupied one to the cover-point
    // natives. The last cell is 1 to enable and 0 to disable.
    Call("EnableNamedPathNode", owner, {name.first, name.second, 0});
    EXPECT_TRUE(Node(8)->Has(NODE_DISABLED));
    Call("EnableNamedPathNode", owner, {name.first, name.second, 1});
    EXPECT_FALSE(Node(8)->Has(NODE_DISABLED));
}

TEST_F(CoverNativesTest, DefendAreaNativesForwardAndTheTargetTestWidensTheHeights) {
    AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
    const ObjectHandle owner = OwnerOf(me);
    EXPECT_EQ(CallInt("IsTargetWithinDefendArea", owner, {0}), 0) << "no target, no area";
    // The cells are the radius, then the two height limits: a point 90 up and 499 out is inside,
    // while one 120 up is not.
    Call("SetDefendAreaCylinderCurrentPosition", owner, {FloatToCell(500), FloatToCell(100), FloatToCell(100)});
    EXPECT_EQ(CallFloat("GetDefendAreaRadius", owner), 500.0f);
    EXPECT_EQ(CallInt("IsPointWithinDefendArea", owner, {FloatToCell(0), FloatToCell(90), FloatToCell(499)}), 1);
    EXPECT_EQ(CallInt("IsPointWithinDefendArea", owner, {FloatToCell(0), FloatToCell(120), FloatToCell(0)}), 0);
    // The target's heights are tested 150 either side of the centre.
    AIEntity* target = NewEntity({0, 140, 0}, 2);
    me->ai.SetTarget(target);
    EXPECT_EQ(CallInt("IsTargetWithinDefendArea", owner, {1}), 1);
    target->MoveTo({0, 160, 0});
    EXPECT_EQ(CallInt("IsTargetWithinDefendArea", owner, {1}), 0);
    // The target is still 160 up; with argument 0 only the flat distance counts, and that is 0.
    EXPECT_EQ(CallInt("IsTargetWithinDefendArea", owner, {0}), 1) << "heights not asked for";
    Call("ClearDefendArea", owner);
    // Written after the area is cleared, which shows that the goto point is taken from the field
    // without asking whether an area is set.
    me->ai.m_defendCentre = RwV3d{5, 6, 7};
    Call("SetupDefendAreaGotoPoint", owner);
    EXPECT_EQ(me->ai.m_goalPoint.z, 7.0f) << "the cleared centre is copied";
    // The form with a radius alone resets the height limit and sets flag 0x2000, so nothing
    // remains of the cylinder used earlier.
    Call("SetDefendAreaCurrentPosition", owner, {FloatToCell(300)});
    EXPECT_EQ(me->ai.m_defendHeightAbove, 0.0f);
    EXPECT_NE(me->ai.m_aiFlags & 0x2000u, 0u);
}

TEST_F(CoverNativesTest, SearchSwitchesAndAlarmPoints) {
    AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
    const ObjectHandle owner = OwnerOf(me);
    EXPECT_EQ(CallInt("GetCoverPointSearch", owner), 0);
    EXPECT_EQ(CallInt("GetCoverPointSearchType", owner), 0);
    Call("SetCoverPointSearch", owner, {1});
    EXPECT_EQ(CallInt("GetCoverPointSearch", owner), 1);
    // One setting feeds both getters; the vehicle search has no setter of its own here.
    EXPECT_EQ(CallInt("GetVehicleCoverPointSearch", owner), 1);
    // Both pointers are filled beforehand, since a change of type that dropped them could not be
    // seen on null ones.
    me->ai.m_selectedCover = Node(8);
    me->ai.m_chosenCover = Node(8);
    Call("SetCoverPointSearchType", owner, {2});
    EXPECT_EQ(CallInt("GetCoverPointSearchType", owner), 2);
    EXPECT_EQ(me->ai.m_selectedCover, Node(8)) << "a new type keeps the selected and chosen points";
    EXPECT_EQ(me->ai.m_chosenCover, Node(8));
    Drain();
    EXPECT_EQ(CountPrinted("CoverPointSearchTypeChanged"), 0) << "the native posts nothing";
    EXPECT_EQ(CallInt("IsDefendAreaSelectedBetter", owner), 0) << "nothing held";
    EXPECT_EQ(CallInt("OccupyDefendAreaCoverPointSelected", owner), 0) << "no defend area";

    EXPECT_EQ(CallInt("GetClosestAlarmPoint", owner), 0) << "no alert-stand maneuver";
    EXPECT_EQ(CallInt("GetClosestAlarmObject", owner), 0);
    // The alarm point is looked up afresh from the AI's position, 900 away, so it is marked even
    // though GetClosestAlarmPoint has just answered 0.
    Call("SetAlarmPathNodeOccupied", owner, {1});
    EXPECT_TRUE(Node(9)->Has(NODE_OCCUPIED));
    Call("SetAlarmPathNodeOccupied", owner, {0});
    EXPECT_FALSE(Node(9)->Has(NODE_OCCUPIED));
    // From z 1200 the alarm point at z -900 is 2100 away, past the search range.
    me->MoveTo({0, 0, 1200});
    Call("SetAlarmPathNodeOccupied", owner, {1});
    EXPECT_FALSE(Node(9)->Has(NODE_OCCUPIED)) << "no alarm point within 2000";
}

}  // namespace
