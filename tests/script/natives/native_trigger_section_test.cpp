// The script-object, trigger and spawning natives, and the section, clump
// bank and checkpoint natives.
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "god/god_named_object.h"
#include "script/natives_fixture.h"
#include "script/objects/script_objects.h"
#include "script/objects/state_machine_object.h"
#include "support/temp_disc.h"
#include "world/banks/clump_banks.h"

#include <cmath>

namespace {

// Checks natives that reach objects through the running script's owner, and natives that work on
// level-wide tables. The trigger tests give an AI object to a fake trigger or entity, call a
// native as that object and look at the returned cells and the changed trigger. Two of them run
// registered script classes on real AI objects to check what threads and self-destruction leave in
// the pools. The section tests fill global section slots, the load queue and the checkpoint state,
// and so need their own TearDown.
class TriggerNativesTest : public NativesTest {};

TEST_F(TriggerNativesTest, GetEntityHandleGivesTheHandleOfANamedLiveEntityOnly) {
    NativeEntity* entity = NewEntity();
    NameEntity({1, 1}, entity);
    NameEntity({1, 2}, entity)->flags = 0;  // the entity flag is clear
    // The upper 16 bits of a handle are its generation, so adding 0x10000 names the same slot one
    // generation later, which does not match the live entity.
    NameEntity({1, 3}, entity)->target = entity->GetHandle() + 0x10000;  // a stale handle
    NamePoint({1, 4}, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 1.0f});
    // Besides the live entity, the names cover the null name, an entry without the entity flag, a
    // stale handle, a point with no entity behind it and a name that was not registered. Each of
    // these gives 0.
    const struct {
        GodID name;
        ScriptCell handle;
    } cases[] = {
        {{0, 0}, 0}, {{1, 1}, entity->GetHandle()}, {{1, 2}, 0}, {{1, 3}, 0}, {{1, 4}, 0}, {{9, 9}, 0},
    };
    for (const auto& c : cases) {
        // Two cells in, one out: the stack ends one cell lower.
        EXPECT_EQ(Call("GetEntityHandle", {c.name.first, c.name.second}), (Cells{c.handle}))
            << c.name.first << "," << c.name.second;
    }
}

TEST_F(TriggerNativesTest, CreateThreadTwiceWithOneIdLeavesOneThread) {
    Register(R"(blob class id=0x300
state 0
  entry start
start:
  push 0x301 5
  call CreateThread
  pop
  push 0x301 5
  call CreateThread
  pop
  stop
)");
    Register(R"(blob datafile id=0x301
state 0
  entry idle
idle:
  stop
)");
    AIObject* ai = AIObject::Resolve(AIObject::Create());
    ASSERT_NE(ai, nullptr);
    // The class's entry code runs within this call, so both CreateThread calls are done when it
    // returns.
    ai->SetStateMachine(0x300, false);
    ASSERT_NE(ai->GetStateMachine(), nullptr);
    EXPECT_NE(ai->GetStateMachine()->FindThread(5), nullptr);
    // One machine is the object's own and the other is thread 5. Had the first thread lived on,
    // three would be in use.
    EXPECT_EQ(ScriptStateMachinePool().InUseCount(), 2) << "the first thread of id 5 was ended by the second";
    // Destroying the object also ends its machine and the thread, so the pool is empty again.
    ai->Destroy();
    EXPECT_EQ(ScriptStateMachinePool().InUseCount(), 0);
}

TEST_F(TriggerNativesTest, TriggerRowsReachTheOwnerTriggerOrTheEntitysCreatingTrigger) {
    FakeTrigger* trigger = NewTrigger(7, {5.0f, 6.0f, 7.0f});
    trigger->box[0] = 10.0f, trigger->box[1] = 20.0f, trigger->box[2] = 30.0f;
    // Turned 90 degrees about y: right (0, 0, -1), up (0, 1, 0), at (1, 0, 0);
    // the at row is twice as long, which the natives' orthonormal form undoes.
    trigger->matrix.right = {0.0f, 0.0f, -1.0f};
    // The length of 2 shows up in the results if the row is not normalised: axis 0, component 0
    // would then give 2 instead of 1.
    trigger->matrix.at = {2.0f, 0.0f, 0.0f};
    RecordingAIObject* own = GiveAIObject(trigger);
    NativeEntity* made = NewEntity();
    // The second way to a trigger: the entity remembers the one that created it, and a script run
    // by the entity's AI object reaches that trigger.
    made->m_triggerRef.Set(trigger->AsTrigger());
    RecordingAIObject* madeAI = GiveAIObject(made);

    for (AIObject* owner : {static_cast<AIObject*>(own), static_cast<AIObject*>(madeAI)}) {
        EXPECT_EQ(Call("GetMyTriggerPointer", {}, owner), (Cells{I(7)}));
        // Metrics 0 to 2 are the three sizes of the box; numbers on either side give 0.
        const struct {
            Cells args;
            float value;
        } metrics[] = {{{I(0)}, 10.0f}, {{I(1)}, 20.0f}, {{I(2)}, 30.0f}, {{I(3)}, 0.0f}, {{I(-1)}, 0.0f}};
        for (const auto& m : metrics) EXPECT_EQ(Call("GetMyTriggerMetric", m.args, owner), (Cells{F(m.value)}));
        // Axis 0 is the at row, 1 is right and 2 is up, so {1, 2} reads right.z, which is -1. An
        // axis or component outside 0 to 2 gives 0.
        const struct {
            int axis, component;
            float value;
        } rows[] = {{0, 0, 1.0f}, {0, 2, 0.0f}, {1, 2, -1.0f}, {2, 1, 1.0f}, {3, 0, 0.0f}, {0, 3, 0.0f}, {-1, 0, 0.0f}};
        for (const auto& r : rows) {
            Cells left = Call("GetMyTriggerVectorComponent", {I(r.axis), I(r.component)}, owner);
            ASSERT_EQ(left.size(), 1u);
            EXPECT_NEAR(CellToFloat(left[0]), r.value, 1e-6f) << r.axis << "," << r.component;
        }
    }
    EXPECT_EQ(Call("SetMyTriggerActionIcon", {I(0x1205)}, own), Cells{});
    EXPECT_EQ(trigger->icon, 0x05) << "the icon's low byte";
    // Called through the entity's AI object, yet it is the trigger that moves and not the entity.
    EXPECT_EQ(Call("SetMyTriggerPosition", {F(1.0f), F(2.0f), F(3.0f)}, madeAI), Cells{});
    EXPECT_EQ(trigger->matrix.pos.x, 1.0f);
    EXPECT_EQ(trigger->matrix.pos.z, 3.0f);
    // Goes back to the position the trigger was made with, (5, 6, 7), and not to the one set just
    // above.
    EXPECT_EQ(Call("RestoreMyTriggerPosition", {}, own), Cells{});
    EXPECT_EQ(trigger->matrix.pos.x, 5.0f);
    EXPECT_EQ(trigger->matrix.pos.z, 7.0f);
    made->m_triggerRef.Clear();
}

TEST_F(TriggerNativesTest, AMatrixWithAZeroRowGivesZerosNotNaN) {
    FakeTrigger* trigger = NewTrigger(3);
    // Normalising a row of length 0 would divide 0 by 0. The result is 0 for all nine components,
    // those of the right and up rows included, not just for the row that is zero.
    trigger->matrix.at = {0.0f, 0.0f, 0.0f};
    RecordingAIObject* own = GiveAIObject(trigger);
    for (int axis = 0; axis < 3; ++axis) {
        for (int component = 0; component < 3; ++component) {
            Cells left = Call("GetMyTriggerVectorComponent", {I(axis), I(component)}, own);
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(CellToFloat(left[0]), 0.0f) << axis << "," << component;
        }
    }
}

TEST_F(TriggerNativesTest, SpawnRowsAskTheTriggerAndTheCreators) {
    FakeTrigger* spawner = NewTrigger(1);
    RecordingAIObject* own = GiveAIObject(spawner);
    EXPECT_EQ(Call("CreateMyChild", {}, own), (Cells{0})) << "a trigger that spawns nothing";
    NativeEntity* child = NewEntity();
    spawner->spawns = child;
    EXPECT_EQ(Call("CreateMyChild", {}, own), (Cells{0})) << "a child without an AI object";
    RecordingAIObject* childAI = GiveAIObject(child);
    // The script gets the handle of the child's AI object, not the entity's own handle, which is
    // why a child without an AI object gave 0 above.
    EXPECT_EQ(Call("CreateMyChild", {}, own), (Cells{childAI->m_handle}));

    EXPECT_EQ(Call("CreateSoldier", {}, own), (Cells{0}));
    EXPECT_EQ(Call("CreateTank", {}, own), (Cells{0}));
    // An entity's script is not the trigger running the script.
    child->m_triggerRef.Set(spawner->AsTrigger());
    // GetMyTriggerPointer follows the entity's creating trigger, but CreateSoldier does not. The
    // log below still has a single createSoldier, from the trigger's own call.
    EXPECT_EQ(Call("CreateSoldier", {}, childAI), (Cells{0}));
    EXPECT_EQ(ServiceLog(), (std::vector<std::string>{"createSoldier", "createTank"}));
    child->m_triggerRef.Clear();
}

TEST_F(TriggerNativesTest, DestroySelfLeavesTheOwnerAloneOnceItIsDestroyed) {
    // The trigger's own machine destroys its AI object, and with it itself,
    // in its entry code; the run and the native end without touching them.
    Register(R"(blob class id=0x310
state 0
  entry start
start:
  push 0
  call DestroySelf
  push 7
  pop
  stop
)");
    FakeTrigger* trigger = NewTrigger(2);
    AIObject* ai = AIObject::Resolve(AIObject::Create());
    ASSERT_NE(ai, nullptr);
    // Kept aside because ai points at a destroyed object once SetStateMachine returns; from then
    // on the handle is the one thing that may be used.
    const ObjectHandle handle = ai->m_handle;
    // The link is made in both directions, object to trigger and trigger to object, before the
    // script starts, since the entry code destroys the object at once.
    ai->SetOwner(trigger->AsTrigger(), eAIOwnerTrigger);
    trigger->ai = handle;
    ai->SetStateMachine(0x310, false);
    EXPECT_EQ(AIObject::Resolve(handle), nullptr);
    EXPECT_EQ(ScriptStateMachinePool().InUseCount(), 0);
    EXPECT_EQ(ScriptAIObjectPool().InUseCount(), 0);
}

class SectionNativesTest : public NativesTest {
protected:
    // Slots, wanted sections, queued requests and the default bank are global. An empty slot has
    // loaded 0 and number -1, and -1 also stands for no default bank.
    void TearDown() override {
        for (int i = 0; i < kSectionSlots; ++i) {
            GetSectionSlot(i).loaded = 0;
            GetSectionSlot(i).sectionId = -1;
        }
        GetWantedSections().overrideSet = false;
        LoaderDropClumpBankRequests();
        ClumpBanks::DefaultClumpBank = -1;
        NativesTest::TearDown();
    }
};

TEST_F(SectionNativesTest, OnlyOccupiedSlotsCountAsLoadedSections) {
    GetSectionSlot(0).loaded = 1;
    GetSectionSlot(0).sectionId = 3;
    GetSectionSlot(1).loaded = 0;
    GetSectionSlot(1).sectionId = 4;  // a stale number in an empty slot
    // 0x10003 counts as section 3, so just the low 16 bits are compared. Section 4 shows that the
    // number in a slot means nothing while loaded is 0.
    const struct {
        std::int32_t section;
        ScriptCell loaded;
    } cases[] = {{3, 1}, {4, 0}, {0x10003, 1}, {5, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(Call("IsLevelSectionLoaded", {I(c.section)}), (Cells{c.loaded})) << c.section;
}

TEST_F(SectionNativesTest, AClumpBankTheLevelDoesNotHaveQueuesNothing) {
    TempDisc disc;
    // Bank 7 is the one bank on this disc. Its content does not matter, since the test stops at
    // the queue and nothing is loaded.
    disc.Write("LEVELS/L_NULL/CLUMPS/CBANK_07.BIN", std::string(16, '\0'));
    EXPECT_EQ(Call("RequestClumpBankLoad", {I(8)}), Cells{});
    EXPECT_FALSE(IsLoadRequestQueued(eClumpBank, "cbank_08.bin", 8)) << "no file, no request";
    // A negative bank number is taken off the stack like any other and leaves no cell.
    EXPECT_EQ(Call("RequestClumpBankLoad", {I(-3)}), Cells{});
    EXPECT_EQ(Call("RequestClumpBankLoad", {I(7)}), Cells{});
    EXPECT_TRUE(IsLoadRequestQueued(eClumpBank, "cbank_07.bin", 7));
    EXPECT_EQ(Call("IsClumpBankLoaded", {I(7)}), (Cells{0})) << "queued is not loaded";
    // Stores the number without asking whether the bank exists; the disc has no bank 4.
    EXPECT_EQ(Call("SetDefaultClumpBank", {I(4)}), Cells{});
    EXPECT_EQ(ClumpBanks::DefaultClumpBank, 4);
}

TEST_F(SectionNativesTest, TheCheckpointTextShowsOnEveryCallAndTheRegisterSurvivesASnapshot) {
    // The second call does not change the value but still shows the text, so the native does not
    // compare with the old value.
    EXPECT_EQ(Call("SetCheckPointRegister", {I(2)}), Cells{});
    EXPECT_EQ(Call("SetCheckPointRegister", {I(2)}), Cells{});
    EXPECT_EQ(ServiceLog(), (std::vector<std::string>{"addConsoleMessage Checkpoint reached 2 1",
                                                      "addConsoleMessage Checkpoint reached 2 1"}));
    EXPECT_EQ(Call("TakeCheckpointSnapshot", {}), Cells{});
    EXPECT_EQ(Call("GetCheckPointRegister", {}), (Cells{I(2)}));
    // The snapshot leaves the register at 2; it is this clearing that sets it back to 0.
    CheckpointClear();
    EXPECT_EQ(Call("GetCheckPointRegister", {}), (Cells{I(0)})) << "the next level starts at 0";

    // The four cells go into the override list in the order they were pushed, which the first and
    // last entries show, and the flag marks the list as set.
    EXPECT_EQ(Call("SetStartingSections", {I(5), I(6), I(7), I(8)}), Cells{});
    EXPECT_TRUE(GetWantedSections().overrideSet);
    EXPECT_EQ(GetWantedSections().overrideSections[0], 5);
    EXPECT_EQ(GetWantedSections().overrideSections[3], 8);
}

}  // namespace
