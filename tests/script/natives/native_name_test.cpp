// The name, position, orientation, attach-point, teleport and task-command
// natives.
#include "god/god_database.h"
#include "god/god_named_object.h"
#include "god/god_value.h"
#include "script/natives_fixture.h"
#include "platform/rw/rw_frame.h"

#include <new>

namespace {

class NameNativesTest : public NativesTest {
protected:
    // A record of a type that names nothing, under the id.
    void Value(GodID id) {
        // The record is built in memory from the asset pool and handed to the database by
        // registering it. A failed ASSERT leaves only this helper, so the calling test goes on.
        void* memory = GodAssetPoolAlloc(static_cast<int>(sizeof(GodValue)));
        ASSERT_NE(memory, nullptr);
        ASSERT_TRUE(GodAssetRegister(new (memory) GodValue(id)));
    }
    // Returns a copy, so a matrix taken before a move keeps its old values.
    static RwMatrix FrameMatrix(NativeEntity* e) { return *RwFrameGetMatrix(e->GetRootFrame()); }
};

// A name is valid when what it leads to is there now, not merely when a record exists under the
// id.
TEST_F(NameNativesTest, NamesAreValidByWhatTheyName) {
    NativeEntity* entity = NewEntity(0x20, -1, true);
    NameEntity({1, 1}, entity);
    // The record is present, but its handle is altered by 0x10000 and no longer matches the
    // entity, so the name must count as invalid.
    NameEntity({1, 2}, entity)->target = entity->GetHandle() + 0x10000;
    FakeTrigger* trigger = NewTrigger(3);
    NameTrigger({1, 3}, trigger);
    FakeTrigger* dead = NewTrigger(4);
    NameTrigger({1, 4}, dead);
    dead->alive = false;
    NamePoint({1, 5}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    GodNamedObject* node = NameEntity({1, 6}, nullptr);
    node->flags = 0x10;
    // For a node with flags 0x10, a target that is not zero is enough to be valid; the record {1,
    // 7} below has no target set and is expected to fail.
    node->target = 0x1000;  // a path node is bound
    NameEntity({1, 7}, nullptr)->flags = 0x80;  // a spline not bound yet
    Value({1, 8});
    // The id with both halves all ones is valid although nothing is registered under it, while {0,
    // 0} is not. {2, 2} was never registered.
    const struct {
        GodID name;
        int valid;
    } cases[] = {
        {{0xFFFFFFFFu, 0xFFFFFFFFu}, 1}, {{1, 1}, 1}, {{1, 2}, 0}, {{1, 3}, 1}, {{1, 4}, 0},
        {{1, 5}, 1}, {{1, 6}, 1}, {{1, 7}, 0}, {{1, 8}, 0}, {{0, 0}, 0}, {{2, 2}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call("IsNameValid", {c.name.first, c.name.second}), (Cells{I(c.valid)}))
            << c.name.first << "," << c.name.second;
    }
    // Both halves must match: the second row differs in the last cell, the third in the first
    // half. The comparison does not ask for validity, so {0, 0} equals itself.
    const struct {
        Cells args;
        int equal;
    } compares[] = {{{1, 2, 1, 2}, 1}, {{1, 2, 1, 3}, 0}, {{1, 2, 3, 2}, 0}, {{0, 0, 0, 0}, 1}};
    for (const auto& c : compares) EXPECT_EQ(Call("CompareGodalls", c.args), (Cells{I(c.equal)}));
    // The two cells form the same id that IsNameValid accepted above.
    EXPECT_EQ(Call("ReturnNegGodID", {}), (Cells{0xFFFFFFFFu, 0xFFFFFFFFu}));
}

// Entities and triggers have an AI object and a place, a named point has only a place and a
// direction, and a record of another type has none of these.
TEST_F(NameNativesTest, NamesGiveAIObjectsAndPlacesOnlyAsTheirTypeSays) {
    NativeEntity* entity = NewEntity(0x20, -1, true, {10.0f, 20.0f, 30.0f});
    RecordingAIObject* entityAI = GiveAIObject(entity);
    NameEntity({2, 1}, entity);
    FakeTrigger* trigger = NewTrigger(3, {1.0f, 2.0f, 3.0f});
    RecordingAIObject* triggerAI = GiveAIObject(trigger);
    NameTrigger({2, 2}, trigger);
    NamePoint({2, 3}, {4.0f, 5.0f, 6.0f}, {0.0f, 1.0f, 0.0f});
    Value({2, 4});
    EXPECT_EQ(Call("GetEntityFromName", {2, 1}), (Cells{entityAI->m_handle}));
    EXPECT_EQ(Call("GetEntityFromName", {2, 2}), (Cells{triggerAI->m_handle}));
    EXPECT_EQ(Call("GetEntityFromName", {2, 3}), (Cells{0}));
    EXPECT_EQ(Call("GetEntityFromName", {2, 4}), (Cells{0})) << "a record of another type names nothing";

    // The entity and the trigger were never turned, so they face along z. The point gives back the
    // direction it was made with, and the last two names, one of another type and one unknown,
    // give zeros.
    const struct {
        GodID name;
        RwV3d position;
        RwV3d direction;
    } places[] = {
        {{2, 1}, {10.0f, 20.0f, 30.0f}, {0.0f, 0.0f, 1.0f}},
        {{2, 2}, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f}},
        {{2, 3}, {4.0f, 5.0f, 6.0f}, {0.0f, 1.0f, 0.0f}},
        {{2, 4}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{2, 9}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    const char* const axes = "XYZ";
    for (const auto& p : places) {
        const float position[3] = {p.position.x, p.position.y, p.position.z};
        const float direction[3] = {p.direction.x, p.direction.y, p.direction.z};
        for (int a = 0; a < 3; ++a) {
            // The native's name is put together from the axis letter, for example
            // GetPositionYFromName, so one loop covers the three natives of each kind.
            EXPECT_EQ(Call(std::string("GetPosition") + axes[a] + "FromName", {p.name.first, p.name.second}),
                      (Cells{F(position[a])}))
                << p.name.second << " " << axes[a];
            EXPECT_EQ(Call(std::string("GetOrientation") + axes[a] + "FromName", {p.name.first, p.name.second}),
                      (Cells{F(direction[a])}))
                << p.name.second << " " << axes[a];
        }
    }
    EXPECT_EQ(Call("DoesNameHaveOrientation", {2, 3}), (Cells{1}));
    EXPECT_EQ(Call("DoesNameHaveOrientation", {2, 4}), (Cells{0}));
    EXPECT_EQ(Call("GetOrientationZFromAIObj", {entityAI->m_handle}), (Cells{F(1.0f)}));
    EXPECT_EQ(Call("GetOrientationZFromAIObj", {triggerAI->m_handle}), (Cells{F(0.0f)})) << "a trigger has no entity";
    // Without a model the attach point is a zero matrix.
    EXPECT_EQ(Call("GetAttachPointYFromNamedEntity", {2, 1, 0x41424344}), (Cells{F(0.0f)}));
    EXPECT_EQ(Call("GetAttachPointOrientationZFromNamedEntity", {2, 1, 0x41424344}), (Cells{F(0.0f)}));

    // The record and the AI object are still there; the alive flag alone makes both lookups fail.
    trigger->alive = false;
    EXPECT_EQ(Call("GetEntityFromName", {2, 2}), (Cells{0})) << "the trigger is gone";
    EXPECT_EQ(Call("GetPositionXFromName", {2, 2}), (Cells{F(0.0f)}));
}

// Starts from a tilted entity, because with an upright one a turn about its own up and a turn
// about the world's y would look the same.
TEST_F(NameNativesTest, RotateMyOrientationTurnsAboutTheEntitysOwnAxes) {
    NativeEntity* entity = NewEntity(0x20, -1, true, {1.0f, 2.0f, 3.0f});
    RecordingAIObject* ai = GiveAIObject(entity);
    // Tilted: the entity's up is the world's x.
    RwMatrix tilted;
    // Supplies the at axis (0, 0, 1), which the lines below leave alone. It stays at right angles
    // to the new right and up, so the matrix is still a pure rotation.
    RwMatrixSetIdentity(&tilted);
    tilted.right = {0.0f, -1.0f, 0.0f};
    tilted.up = {1.0f, 0.0f, 0.0f};
    tilted.pos = {1.0f, 2.0f, 3.0f};
    RwFrameTransform(entity->GetRootFrame(), &tilted, rwCOMBINEREPLACE);
    // A turn by zero must keep the tilt and the place, which rules out a native that rebuilds the
    // matrix from the angles alone.
    Call("RotateMyOrientation", {F(0.0f), F(0.0f), F(0.0f)}, ai);
    RwMatrix same = FrameMatrix(entity);
    EXPECT_EQ(same.at.z, 1.0f);
    EXPECT_EQ(same.up.x, 1.0f);
    EXPECT_EQ(same.pos.y, 2.0f);
    Call("RotateMyOrientation", {F(90.0f), F(0.0f), F(0.0f)}, ai);
    RwMatrix turned = FrameMatrix(entity);
    // A turn about the world's y would have swung up away from x and brought up.x to 0.
    EXPECT_NEAR(turned.up.x, 1.0f, 1e-5f) << "the turn is about the entity's own up";
    EXPECT_NEAR(turned.at.z, 0.0f, 1e-5f);
    // The at axis has to end along y, and the check accepts either sense of rotation.
    EXPECT_NEAR(std::abs(turned.at.y), 1.0f, 1e-5f);
    EXPECT_NEAR(turned.pos.z, 3.0f, 1e-5f) << "in place";
}

TEST_F(NameNativesTest, MovesAndTeleports) {
    NativeEntity* mover = NewEntity(0x20, -1, true);
    RecordingAIObject* ai = GiveAIObject(mover);
    NameEntity({3, 1}, mover);
    NativeEntity* anchor = NewEntity(0x20, -1, true, {100.0f, 0.0f, 0.0f});
    const RwV3d yAxis{0.0f, 1.0f, 0.0f};
    // Combining before the existing matrix turns the anchor on the spot, so it stays at x = 100
    // and now faces along x.
    RwFrameRotate(anchor->GetRootFrame(), &yAxis, 90.0f, rwCOMBINEPRECONCAT);
    NameEntity({3, 2}, anchor);
    NamePoint({3, 3}, {7.0f, 8.0f, 9.0f}, {1.0f, 0.0f, 0.0f});

    Call("SetMyPosition", {F(5.0f), F(6.0f), F(7.0f)}, ai);
    EXPECT_EQ(FrameMatrix(mover).pos.y, 6.0f);
    Call("SetMyOrientation", {F(1.0f), F(0.0f), F(0.0f)}, ai);
    EXPECT_NEAR(FrameMatrix(mover).at.x, 1.0f, 1e-5f);

    // To a named point: moved, not turned.
    Call("TeleportNamedObjectToNamedPoint", {3, 1, 3, 3});
    EXPECT_EQ(FrameMatrix(mover).pos.x, 7.0f);
    EXPECT_NEAR(FrameMatrix(mover).at.x, 1.0f, 1e-5f);
    // The point was made with the direction x, which the mover already faced, so the first
    // teleport could not show whether it turned. Facing z before the repeat makes a turn visible.
    Call("SetMyOrientation", {F(0.0f), F(0.0f), F(1.0f)}, ai);
    Call("TeleportNamedObjectToNamedPoint", {3, 1, 3, 3});
    EXPECT_NEAR(FrameMatrix(mover).at.z, 1.0f, 1e-5f) << "a named point has no direction to turn to";
    // To an entity: its place and its facing.
    Call("TeleportNamedObjectToNamedPoint", {3, 1, 3, 2});
    EXPECT_EQ(FrameMatrix(mover).pos.x, 100.0f);
    EXPECT_NEAR(FrameMatrix(mover).at.x, 1.0f, 1e-5f);
    // The mover is still at the anchor, so an unchanged x of 100 shows that the failed lookup did
    // not send it to the origin.
    Call("TeleportNamedObjectToNamedPoint", {3, 1, 3, 9});
    EXPECT_EQ(FrameMatrix(mover).pos.x, 100.0f) << "an unknown point moves nothing";

    FakeTrigger* trigger = NewTrigger(2, {-4.0f, 0.0f, 0.0f});
    NameTrigger({3, 4}, trigger);
    // The mover faces x after the anchor, so at.z = 1 afterwards shows that it took over the
    // trigger's facing as well as its place.
    Call("TeleportToNamedObject", {3, 4}, ai);
    EXPECT_EQ(FrameMatrix(mover).pos.x, -4.0f);
    EXPECT_NEAR(FrameMatrix(mover).at.z, 1.0f, 1e-5f);
}

// The attach point natives work out the place themselves and post the plain point command with its
// coordinates. Without a model that place is all zeros, so the cells can be compared exactly.
TEST_F(NameNativesTest, TaskCommandsPostTheirExactCells) {
    NativeEntity* self = NewEntity(0x20);
    RecordingAIObject* ai = GiveAIObject(self);
    NativeEntity* target = NewEntity(0x20);  // without a model
    NameEntity({4, 1}, target);
    NameEntity({4, 2}, target)->target = target->GetHandle() + 0x10000;
    const ScriptCell zero = F(0.0f);
    // The commands differ in what follows the three coordinates: a 0 for going, 300 as a float for
    // turning, nothing for teleporting. A name whose entity is gone posts TaskCompleted with 0
    // instead, and an unknown name posts nothing.
    const struct {
        const char* native;
        GodID name;
        std::vector<RecordingAIObject::Received> posted;
    } cases[] = {
        {"SetTaskCommand_GoToAttachPoint", {4, 1}, {{"SetTaskCommand_GoToPoint", {zero, zero, zero, 0}}}},
        {"SetTaskCommand_TurnToAttachPoint", {4, 1}, {{"SetTaskCommand_TurnToPoint", {zero, zero, zero, F(300.0f)}}}},
        {"SetTaskCommand_TeleportToAttachPoint", {4, 1}, {{"SetTaskCommand_TeleportToPoint", {zero, zero, zero}}}},
        {"SetTaskCommand_GoToAttachPoint", {4, 2}, {{"TaskCompleted", {0}}}},
        {"SetTaskCommand_TurnToAttachPoint", {4, 9}, {}},
    };
    for (const auto& c : cases) {
        // Emptied for each row, so the comparison also catches an extra message, and the last row
        // can expect none.
        ai->received.clear();
        EXPECT_EQ(Call(c.native, {c.name.first, c.name.second, 0x50543031}, ai), Cells{});
        Drain();
        EXPECT_EQ(ai->received, c.posted) << c.native << " " << c.name.second;
    }
}

// Of the eight calls four reach a service. The soldier gets both, the gimp and the vehicle only
// the goto point and without its fourth value 40, and the plain entity nothing.
TEST_F(NameNativesTest, GoToPointsGoToTheControllerOrThePuppets) {
    NativeEntity* soldier = NewEntity(0x20);
    soldier->hasController = true;
    NativeEntity* gimp = NewEntity(0x200000);
    gimp->gimp = true;
    NativeEntity* vehicle = NewEntity(0x1000000);
    vehicle->gimpVehicle = true;
    NativeEntity* plain = NewEntity();
    for (NativeEntity* e : {soldier, gimp, vehicle, plain}) {
        RecordingAIObject* ai = GiveAIObject(e);
        Call("SetupGotoPoint", {F(1.0f), F(2.0f), F(3.0f), F(40.0f)}, ai);
        Call("SetupMatchOrientation", {F(0.0f), F(0.0f), F(1.0f)}, ai);
    }
    EXPECT_EQ(ServiceLog(), (std::vector<std::string>{"aiSetGoalPoint 1 2 3 40", "aiSetMatchOrientation 0 0 1",
                                                      "gimpSetupGotoPoint 1 2 3", "gimpVehicleSetGotoPoint 1 2 3"}));
}

}  // namespace
