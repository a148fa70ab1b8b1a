/*
 * Drives the proximity system from registration through grid building to entity updates, and
 * checks the notices it logs, its record pools, its slot table and its section loading. Triggers
 * take numbered slots, ProximityActivateAll builds the grid over them, and an update compares
 * where an entity stands with the cell and mask kept in its m_proximity, so a notice marks a
 * change and not a position. Notices() hands over and empties one shared log, so a check covers
 * what happened since the previous call. Slots count from 1 in ProximityEnterLeaveTest, whose span
 * holds slot 0, and from 0 in plain ProximityTest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/level_camera.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "proximity_fixture.h"
#include "world/proximity/proximity.h"
#include "world/proximity/proximity_state.h"
#include "world/proximity/trigger_grid.h"

namespace {

using Lines = std::vector<std::string>;

// Triggers laid out over x from -200 to 200 so that cells are 8 wide.
class ProximityEnterLeaveTest : public ProximityTest {
protected:
    void SetUp() override {
        ProximityTest::SetUp();
        // Registered first, so the span holds slot 0 and the triggers a test adds start at 1. Its
        // half-extent of 200 covers 400 units of x, or 50 cells of 8.
        m_span = Box({0, 0, 0}, 200.0f, 10.0f, 200.0f, 1);  // reacts to nothing: only sets the extent
        m_span->table = nullptr;
    }
    // Makes the span take part in the build only.
    void Activate() {
        // Type 11 needs the grid even without a table. The order matters: the type must change
        // before the build so that the extent counts the span, and the unregistering must follow
        // it, or entities inside the box would get notices for slot 0 as well.
        m_span->type = 11;
        ProximityActivateAll();
        ProximityTriggerUnregister(m_span->AsTrigger());
        Notices();
    }
    FakeProximityTrigger* m_span = nullptr;
};

}  // namespace

TEST_F(ProximityEnterLeaveTest, StillInsideGivesOneEnterAndSteppingOutOneLeave) {
    Sphere({0, 0, 0}, 20.0f);
    TestEntity* e = Walker({0, 0, 0});
    Name(e, "e");
    Update(e);
    EXPECT_TRUE(Notices().empty()) << "no grid before activation";
    Activate();
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"enter 1 e"}));
    for (int k = 0; k < 3; ++k) Update(e);
    EXPECT_TRUE(Notices().empty());
    MoveTo(e, {30, 0, 0});
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"leave 1 e"}));
    Update(e);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(ProximityEnterLeaveTest, CrossingCellsInsideOneTriggerGivesNothing) {
    FakeProximityTrigger* wide = Box({0, 0, 0}, 40.0f, 10.0f, 5.0f);
    FakeProximityTrigger* right = Sphere({30, 0, 0}, 3.0f);
    Activate();
    TestEntity* e = Walker({-35, 0, 0});
    Name(e, "e");
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"enter 1 e"}));
    const ProximityState first = e->m_proximity;
    // With steps of 5, only x = 30 falls within the small sphere's 27 to 33; at 25 and 35 the
    // distance is 5 against a radius of 3. Any line beyond slot 2's enter and leave would mean
    // that a change of cell was taken for a change of trigger.
    for (float x = -30; x <= 35; x += 5) {
        MoveTo(e, {x, 0, 0});
        Update(e);
    }
    EXPECT_NE(e->m_proximity.cell, first.cell);
    EXPECT_EQ(Notices(), (Lines{"enter 2 e", "leave 2 e"}));
    MoveTo(e, {45, 0, 0});
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"leave 1 e"}));
    (void)wide;
    (void)right;
}

TEST_F(ProximityEnterLeaveTest, OneUpdateNotifiesInAscendingSlotOrder) {
    Sphere({-5, 0, 0}, 6.0f);   // 1
    Sphere({5, 0, 0}, 6.0f);    // 2
    Sphere({0, 0, 0}, 100.0f);  // 3
    Sphere({-5, 0, 0}, 7.0f);   // 4
    Activate();
    TestEntity* a = Walker({-8, 0, 0});
    TestEntity* b = Walker({8, 0, 0});
    Name(a, "a");
    Name(b, "b");
    Update(a);
    Update(b);
    EXPECT_EQ(Notices(), (Lines{"enter 1 a", "enter 3 a", "enter 4 a", "enter 2 b", "enter 3 b"}));
    // a crosses to b's side: leaves 1 before entering 2, then leaves 4.
    MoveTo(a, {8, 0, 0});
    // Slot 3 still holds a and stays silent. The other changes come out by slot number, with
    // enters and leaves mixed, instead of all the leaves first.
    Update(a);
    EXPECT_EQ(Notices(), (Lines{"leave 1 a", "enter 2 a", "leave 4 a"}));
}

TEST_F(ProximityEnterLeaveTest, HolesInCellListsKeepTheOthersRight) {
    FakeProximityTrigger* one = Sphere({0, 0, 0}, 30.0f);
    Sphere({0, 0, 0}, 20.0f);
    FakeProximityTrigger* three = Sphere({0, 0, 0}, 10.0f);
    Sphere({0, 0, 0}, 5.0f);
    Activate();
    TestEntity* e = Walker({0, 0, 0});
    Name(e, "e");
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"enter 1 e", "enter 2 e", "enter 3 e", "enter 4 e"}));
    // Holes at the first positions of both nodes; no leave for them.
    ProximityTriggerUnregister(one->AsTrigger());
    ProximityTriggerUnregister(three->AsTrigger());
    Update(e);
    EXPECT_TRUE(Notices().empty());
    // 7 is outside the radius of 5 but inside 20; 25 is outside 20 too, though it would still be
    // inside the removed 30; at 3 both survivors hold the entity again and enter in slot order.
    MoveTo(e, {7, 0, 0});
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"leave 4 e"}));
    MoveTo(e, {25, 0, 0});
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"leave 2 e"}));
    MoveTo(e, {3, 0, 0});
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"enter 2 e", "enter 4 e"}));
}

TEST_F(ProximityEnterLeaveTest, ADestroyedTriggerVanishesWithoutLeaveAndFreesNoHeldList) {
    FakeProximityTrigger* only = Sphere({100, 0, 100}, 4.0f);
    Sphere({-100, 0, -100}, 4.0f);
    Activate();
    TestEntity* e = Walker({100, 0, 100});
    TestEntity* idle = Walker({101, 0, 100});
    Name(e, "e");
    Name(idle, "idle");
    Update(e);
    Update(idle);
    // An entity with its testing off must be reached by the clearing as well, or its state would
    // go on pointing at a list that was given back.
    idle->EnableProximityTest(0);  // still holds the list
    EXPECT_EQ(Notices(), (Lines{"enter 1 e", "enter 1 idle"}));
    ASSERT_NE(e->m_proximity.cell, nullptr);
    // The cell's list goes back to the pool; no state may keep it.
    ProximityTriggerUnregister(only->AsTrigger());
    EXPECT_EQ(e->m_proximity.cell, nullptr);
    EXPECT_EQ(e->m_proximity.mask, 0u);
    EXPECT_EQ(idle->m_proximity.cell, nullptr);
    // Its node serves another cell now; the entity's next update is quiet.
    Sphere({-60, 0, 60}, 4.0f);
    // Slot 3 is new here and e stands nowhere near it. Were the old mask still applied to the
    // reused list, this update could report a leave for a trigger e never entered.
    Update(e);
    MoveTo(e, {-100, 0, -100});
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"enter 2 e"}));
}

TEST_F(ProximityEnterLeaveTest, AMovedTriggerReBaselinesTheEntitiesItTouches) {
    FakeProximityTrigger* t = Sphere({-100, 0, 0}, 10.0f);
    FakeProximityTrigger* beside = Sphere({50, 0, 0}, 30.0f);
    Activate();
    TestEntity* e = Walker({50, 0, 0});
    Name(e, "e");
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"enter 2 e"}));
    // Onto the standing entity, sorted in before the trigger it is in.
    t->volume.matrix.pos = {52, 0, 0};
    // Moving the volume alone does not touch the grid; activating the trigger again files it under
    // its new place. It now covers 42 to 62, so e at 50 is inside, and that becomes the starting
    // state without an enter.
    ProximityTriggerActivate(t->AsTrigger());
    Update(e);
    EXPECT_TRUE(Notices().empty());
    // 70 is 18 from the moved centre, beyond its radius of 10, but 20 from slot 2's, within 30.
    // The leave for slot 1 shows that e was counted inside although no enter was given.
    MoveTo(e, {70, 0, 0});
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"leave 1 e"}));
    MoveTo(e, {90, 0, 0});
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"leave 2 e"}));

    // A trigger registered after activation joins at once, without notice.
    MoveTo(e, {50, 0, 0});
    Update(e);
    Notices();
    Sphere({49, 0, 0}, 5.0f);
    Update(e);
    EXPECT_TRUE(Notices().empty());
    MoveTo(e, {60, 0, 0});
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"leave 3 e"}));
    (void)beside;
}

TEST_F(ProximityEnterLeaveTest, CameraTestsGateOnlyThePlayer) {
    FakeProximityTrigger* gated = Sphere({0, 0, 0}, 20.0f);
    // Asks for the camera-facing test, whose answer the fixture takes from cameraFacing, 0 for
    // now. The player stands inside but is kept out, while the soldier enters without being asked.
    gated->flags |= 0x80;
    Activate();
    RwCamera* camera = RwCameraCreate();
    RwCameraSetFrame(camera, RwFrameCreate());
    SetLevelCamera(camera);

    TestEntity* player = MakePlayer({0, 0, 0});
    player->EnableProximityTest(1);
    TestEntity* soldier = Walker({1, 0, 0});
    Name(player, "p");
    Name(soldier, "s");
    Update(player);
    Update(soldier);
    EXPECT_EQ(Notices(), (Lines{"enter 1 s"}));
    gated->cameraFacing = 1;
    Update(player);
    EXPECT_EQ(Notices(), (Lines{"enter 1 p"}));

    // A position test as well: either passing lets the player in.
    gated->flags |= 0x1000;
    // With both bits set and both answers 0, the player is let go without having moved: the gate
    // counts in later updates too, not just on entering.
    gated->cameraFacing = 0;
    Update(player);
    EXPECT_EQ(Notices(), (Lines{"leave 1 p"}));
    gated->cameraPosition = 1;
    Update(player);
    EXPECT_EQ(Notices(), (Lines{"enter 1 p"}));

    // No camera: the test cannot pass.
    SetLevelCamera(nullptr);
    Update(player);
    EXPECT_EQ(Notices(), (Lines{"leave 1 p"}));
    RwFrame* frame = RwCameraGetFrame(camera);
    RwCameraSetFrame(camera, nullptr);
    RwFrameDestroy(frame);
    RwCameraDestroy(camera);
}

TEST_F(ProximityEnterLeaveTest, ChecksOffAndInactiveVolumesAreSkipped) {
    FakeProximityTrigger* t = Sphere({0, 0, 0}, 20.0f);
    Activate();
    TestEntity* e = Walker({0, 0, 0});
    Name(e, "e");
    // Bit 0x8 keeps entity updates away from the trigger while bit 0x1 leaves it active, so a
    // direct ProximityContains call still answers 1.
    t->flags |= 0x8;
    Update(e);
    EXPECT_TRUE(Notices().empty());
    const RwV3d origin{0, 0, 0};
    EXPECT_EQ(ProximityContains(&origin, t->AsTrigger()), 1) << "the script natives still ask";
    t->flags = 0x1;
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"enter 1 e"}));
    t->flags = 0;
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"leave 1 e"}));
    EXPECT_EQ(ProximityContains(&origin, t->AsTrigger()), 0);
}

TEST_F(ProximityEnterLeaveTest, UseNoticeGoesToTheTriggersOfTheLastUpdate) {
    Sphere({0, 0, 0}, 20.0f);
    Sphere({0, 0, 0}, 2.0f);
    Sphere({0, 0, 0}, 30.0f);
    Activate();
    TestEntity* player = MakePlayer({5, 0, 0});
    player->EnableProximityTest(1);
    Name(player, "p");
    Update(player);
    Notices();
    // At the origin the player would be inside slot 2 as well, but without an update m_proximity
    // still describes x = 5, so the use goes to 1 and 3 and not to 2.
    MoveTo(player, {0, 0, 0});  // not looked at again
    ProximityNotifyInside(player, &player->m_proximity);
    EXPECT_EQ(Notices(), (Lines{"use 1 p", "use 3 p"}));
}

TEST_F(ProximityEnterLeaveTest, ASecondActivationFreesTheOldGridAndStartsOver) {
    Sphere({0, 0, 0}, 20.0f);
    Activate();
    TestEntity* e = Walker({0, 0, 0});
    Name(e, "e");
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"enter 1 e"}));
    // The rebuild clears the entity's state, as its cell belonged to the old grid. The next update
    // therefore treats the standing entity as new and enters it a second time.
    ProximityActivateAll();
    EXPECT_EQ(e->m_proximity.cell, nullptr);
    Update(e);
    EXPECT_EQ(Notices(), (Lines{"enter 1 e"}));
    // Activate unregistered the span, so the new extent comes from the sphere alone: 0 - 20 = -20
    // instead of -200.
    EXPECT_EQ(ProximityGrid().MinX(), -20.0f) << "built over the triggers of now";
}

TEST_F(ProximityTest, ContainsIsStrictForEveryVolume) {
    FakeProximityTrigger* sphere = Sphere({10, 0, 0}, 5.0f);
    FakeProximityTrigger* box = Box({0, 0, 0}, 2.0f, 3.0f, 4.0f);
    FakeProximityTrigger cyl;
    // For a cylinder a is the radius and b half the height: (3, 101.9, 3) is about 4.24 from the
    // axis and 1.9 above the centre, so inside 5 and 2.
    cyl.volume.kind = eVolumeCylinder;
    cyl.volume.a = 5.0f;
    cyl.volume.b = 2.0f;
    cyl.volume.matrix.pos = {0, 100, 0};
    FakeProximityTrigger* cylinder = Register(cyl);
    FakeProximityTrigger odd;
    odd.volume.kind = 3;
    FakeProximityTrigger* other = Register(odd);
    struct Case {
        FakeProximityTrigger* t;
        RwV3d p;
        int inside;
    };
    const Case cases[] = {
        {sphere, {14.9f, 0, 0}, 1}, {sphere, {15, 0, 0}, 0},    {sphere, {10, 5, 0}, 0},
        {box, {1.9f, 2.9f, 3.9f}, 1}, {box, {2, 0, 0}, 0},       {box, {0, 0, -4}, 0},
        {cylinder, {3, 101.9f, 3}, 1}, {cylinder, {0, 102, 0}, 0}, {cylinder, {5, 100, 0}, 0},
        {other, {0, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProximityContains(&c.p, c.t->AsTrigger()), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
    EXPECT_EQ(ProximityContains(&cases[0].p, nullptr), 0);
}

TEST_F(ProximityTest, SlotTableRefusesTheTwoThousandAndFirst) {
    for (int k = 0; k < kProximitySlots; ++k) ASSERT_EQ(Sphere({0, 0, 0}, 1.0f)->slot, k);
    FakeProximityTrigger* late = Sphere({0, 0, 0}, 1.0f);
    EXPECT_EQ(late->slot, -1);
    EXPECT_EQ(ProximityLastSlot(), kProximitySlots - 1);
    // A trigger that was refused can still be unregistered; its slot of -1 must not cost another
    // trigger its entry.
    ProximityTriggerUnregister(late->AsTrigger());
    EXPECT_NE(ProximityTriggerAt(0), nullptr);
    // Slots are not reused within one start.
    ProximityTriggerUnregister(ProximityTriggerAt(5));
    EXPECT_EQ(ProximityTriggerAt(5), nullptr);
    EXPECT_EQ(Sphere({0, 0, 0}, 1.0f)->slot, -1);
}

TEST_F(ProximityTest, WhichTriggersTakePart) {
    ProximityMessageTable* table = ProximityMessageAlloc();
    ASSERT_NE(table, nullptr);
    ProximityMessageList* list = ProximityMessageListAlloc();
    for (int type : {4, 9, 10, 11, 12, 13, 14, 15, 16, 23, 28, 32, 34, 36, 38}) {
        FakeProximityTrigger t;
        t.type = type;
        EXPECT_EQ(ProximityTriggerNeedsGrid(t.AsTrigger()), 1) << type;
    }
    for (int type : {0, 1, 26, 39}) {
        FakeProximityTrigger t;
        t.type = type;
        EXPECT_EQ(ProximityTriggerNeedsGrid(t.AsTrigger()), 0) << type;
        t.table = table;
        for (int k = 0; k < kProximityListCount; ++k) {
            *table = ProximityMessageTable{};
            // The table is wiped on each pass so that one list at a time decides. Any list but the
            // entity-event one brings in a type that otherwise stays out; that one is not enough
            // on its own.
            table->lists[k] = list;
            EXPECT_EQ(ProximityTriggerNeedsGrid(t.AsTrigger()), k == eListEntityEvent ? 0 : 1) << type << " list " << k;
        }
    }
    ProximityMessageListFree(list);
    ProximityMessageFreeRecord(table);
}

TEST_F(ProximityTest, ReactionsFollowTheTypeAndThePlayerRule) {
    struct Case {
        int type;
        Lines playerEnter, playerLeave, soldierEnter, soldierLeave;
    };
    // Enter and leave are reported for both entities in each row; the type decides what is added.
    // Type 12 is triggered by the player alone and 15 by the soldier too; likewise 36 adds its
    // class notices for the player only and 23 for both.
    const Case cases[] = {
        {9, {"enter 0 p", "confined 6 p"}, {"leave 0 p", "confined 0 p"}, {"enter 0 s"}, {"leave 0 s"}},
        {10, {"enter 0 p", "class-enter 0 p"}, {"leave 0 p"}, {"enter 0 s"}, {"leave 0 s"}},
        {12, {"enter 0 p", "triggered 0"}, {"leave 0 p"}, {"enter 0 s"}, {"leave 0 s"}},
        {15, {"enter 0 p", "triggered 0"}, {"leave 0 p"}, {"enter 0 s", "triggered 0"}, {"leave 0 s"}},
        {23, {"enter 0 p", "class-enter 0 p"}, {"leave 0 p", "class-leave 0 p"}, {"enter 0 s", "class-enter 0 s"},
         {"leave 0 s", "class-leave 0 s"}},
        {36, {"enter 0 p", "class-enter 0 p"}, {"leave 0 p", "class-leave 0 p"}, {"enter 0 s"}, {"leave 0 s"}},
        {38, {"enter 0 p", "class-enter 0 p"}, {"leave 0 p"}, {"enter 0 s"}, {"leave 0 s"}},
        {11, {"enter 0 p"}, {"leave 0 p"}, {"enter 0 s"}, {"leave 0 s"}},
    };
    TestEntity* player = MakePlayer({0, 0, 0});
    player->EnableProximityTest(1);
    TestEntity* soldier = Walker({0, 0, 0});
    Name(player, "p");
    Name(soldier, "s");
    for (const Case& c : cases) {
        // Each case starts the system anew, so its trigger gets slot 0 again. The entities outlive
        // the restart, and their states must be reset by hand, since a kept cell would belong to
        // the old grid.
        m_proximityTriggers.clear();
        ProximityShutdown();
        ProximityInit();
        player->m_proximity = soldier->m_proximity = ProximityState{};
        MoveTo(player, {0, 0, 0});
        MoveTo(soldier, {0, 0, 0});
        FakeProximityTrigger* t = Sphere({0, 0, 0}, 10.0f, c.type);
        t->words[0] = 6;
        t->table = ProximityMessageAlloc();  // lists make 38 take part
        t->table->lists[eListPlayerEnter] = ProximityMessageListAlloc();
        ProximityActivateAll();
        Update(player);
        EXPECT_EQ(Notices(), c.playerEnter) << c.type;
        Update(soldier);
        EXPECT_EQ(Notices(), c.soldierEnter) << c.type;
        MoveTo(player, {50, 0, 0});
        MoveTo(soldier, {50, 0, 0});
        Update(player);
        EXPECT_EQ(Notices(), c.playerLeave) << c.type;
        Update(soldier);
        EXPECT_EQ(Notices(), c.soldierLeave) << c.type;
        ProximityMessageListFree(t->table->lists[eListPlayerEnter]);
        ProximityMessageFreeRecord(t->table);
    }
}

TEST_F(ProximityTest, PlaySoundReactsToAnyoneOnlyWhenItsWordSaysSo) {
    TestEntity* soldier = Walker({0, 0, 0});
    Name(soldier, "s");
    FakeProximityTrigger* quiet = Sphere({0, 0, 0}, 10.0f, 13);
    FakeProximityTrigger* loud = Sphere({0, 0, 0}, 10.0f, 13);
    loud->words[0] = 1;
    ProximityActivateAll();
    Update(soldier);
    EXPECT_EQ(Notices(), (Lines{"enter 0 s", "enter 1 s", "triggered 1"}));
    (void)quiet;
}

TEST_F(ProximityTest, PoolsRunOutAndMovedRecordsAreFoundBySlot) {
    std::vector<MovedTriggerRecord*> moved;
    for (int k = 0; k < kMovedTriggers; ++k) {
        MovedTriggerRecord* r = MovedTriggerAlloc();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->slot, -1);
        moved.push_back(r);
    }
    EXPECT_EQ(MovedTriggerAlloc(), nullptr);
    moved[10]->slot = 33;
    moved[10]->x = 4.0f;
    EXPECT_EQ(MovedTriggerFind(33), moved[10]);
    EXPECT_EQ(MovedTriggerFind(-1), nullptr) << "a free record never matches";
    MovedTriggerFree(moved[10]);
    EXPECT_EQ(MovedTriggerFind(33), nullptr);
    MovedTriggerFree(nullptr);
    // With just this one record free, the pool can only hand out the same one, so the vector again
    // holds the whole pool and the loop below frees each record once.
    EXPECT_EQ(MovedTriggerAlloc(), moved[10]);
    for (MovedTriggerRecord* r : moved) MovedTriggerFree(r);

    std::vector<ProximityMessageTable*> tables;
    for (int k = 0; k < kProximityMessageTables; ++k) tables.push_back(ProximityMessageAlloc());
    EXPECT_EQ(ProximityMessageAlloc(), nullptr);
    for (ProximityMessageTable* t : tables) {
        for (ProximityMessageList* l : t->lists) EXPECT_EQ(l, nullptr);
        ProximityMessageFreeRecord(t);
    }
}

TEST_F(ProximityTest, SectionTriggersReleaseAndQueueByTheirSlots) {
    struct Slot {
        int section, loaded, loading;
    };
    // In the fourth row, 8 and 9 are not among the kept sections and both are loaded. The search
    // passes slot 0 and settles on the later slot 2, which turns from 9 to 4 and is marked
    // unloaded.
    struct Case {
        const char* what;
        // slotNumber counts from 1 and goes into the trigger's fifth word, so 2 names slots[1]. It
        // has a say only when flag is 1.
        int flag, slotNumber;
        Slot slots[4];
        bool queued;
        int changedSlot;  // -1: no slot changes
        int loadingAfter;
    };
    // Keep 1, 2, 3; load 4.
    const Case cases[] = {
        {"search: the slot of another section", 0, 0, {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {5, 1, 0}}, true, 3, 0},
        {"search: already there", 0, 0, {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}}, false, -1, 0},
        {"search: an empty slot is not released", 0, 0, {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {-1, 0, 0}}, true, -1, 0},
        {"search: the last other slot wins", 0, 0, {{8, 1, 0}, {2, 1, 0}, {9, 1, 0}, {1, 1, 0}}, true, 2, 0},
        {"explicit: the named slot", 1, 2, {{1, 1, 0}, {7, 1, 0}, {3, 1, 0}, {2, 1, 0}}, true, 1, 1},
        {"explicit: an idle slot is only queued", 1, 2, {{1, 1, 0}, {7, 0, 0}, {3, 1, 0}, {2, 1, 0}}, true, -1, 0},
        {"explicit: a kept section stays", 1, 2, {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {8, 1, 0}}, false, -1, 0},
        {"explicit: on its way already", 1, 2, {{1, 1, 0}, {4, 0, 1}, {3, 1, 0}, {8, 1, 0}}, false, -1, 1},
        {"explicit: loaded elsewhere", 1, 2, {{4, 1, 0}, {7, 1, 0}, {3, 1, 0}, {8, 1, 0}}, false, -1, 0},
        {"explicit without the flag searches", 0, 2, {{1, 1, 0}, {7, 1, 0}, {3, 1, 0}, {2, 1, 0}}, true, 1, 0},
        {"explicit: a slot that does not exist changes nothing", 1, 7, {{1, 1, 0}, {7, 1, 0}, {3, 1, 0}, {8, 1, 0}}, false, -1, 0},
        {"explicit: nor does a negative one", 1, -1, {{1, 1, 0}, {7, 1, 0}, {3, 1, 0}, {8, 1, 0}}, false, -1, 0},
        {"no such slot without the flag searches", 0, 7, {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {5, 1, 0}}, true, 3, 0},
    };
    TestEntity* player = MakePlayer({0, 0, 0});
    player->EnableProximityTest(1);
    TestEntity* soldier = Walker({0, 0, 0});
    FakeProximityTrigger* t = Sphere({0, 0, 0}, 10.0f, 4);
    t->words[0] = 1;
    t->words[1] = 2;
    t->words[2] = 3;
    t->words[3] = 4;
    ProximityActivateAll();
    const int none[4] = {-99, -99, -99, -99};
    for (const Case& c : cases) {
        SectionFlag() = c.flag;
        t->words[4] = c.slotNumber;
        for (int k = 0; k < 4; ++k) {
            SectionSlot& s = GetSectionSlot(k);
            s.sectionId = static_cast<std::int16_t>(c.slots[k].section);
            s.slotIndex = static_cast<std::int16_t>(k);
            s.loaded = c.slots[k].loaded;
            s.loading = c.slots[k].loading;
        }
        // Both entities stand still throughout, so without a cleared state the system would see
        // them as still inside and the trigger would not fire for the next row.
        player->m_proximity = soldier->m_proximity = ProximityState{};
        Update(soldier);  // not the player: nothing happens
        EXPECT_FALSE(IsLoadRequestQueued(eSection, "", 4)) << c.what;
        Update(player);
        EXPECT_EQ(IsLoadRequestQueued(eSection, "", 4), c.queued) << c.what;
        for (int k = 0; k < 4; ++k) {
            const SectionSlot& s = GetSectionSlot(k);
            if (k == c.changedSlot) {
                EXPECT_EQ(s.sectionId, 4) << c.what;
                EXPECT_EQ(s.loaded, 0) << c.what;
                EXPECT_EQ(s.loading, c.loadingAfter) << c.what;
            } else {
                EXPECT_EQ(s.sectionId, c.slots[k].section) << c.what << " slot " << k;
                EXPECT_EQ(s.loaded, c.slots[k].loaded) << c.what << " slot " << k;
            }
        }
        // A request left over would fail the next row's check on the soldier, so the queue is
        // emptied between rows. None of the sections used is -99, so the list spares nothing.
        LoaderDropSectionRequests(none);
        ASSERT_FALSE(IsLoadRequestQueued(eSection, "", 4));
    }
    for (int k = 0; k < 4; ++k) GetSectionSlot(k) = SectionSlot{};
}
