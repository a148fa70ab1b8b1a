/*
 * Runs AI entities against a script class that reports the messages it receives by printing their
 * numbers. One table of names yields both the script image and the reporter class, so an index
 * means the same message in both. The AI posts into the action queue, Drain ticks it, the
 * reporter's handlers print, and the print hook collects the numbers in a list shared by the whole
 * suite. Tests then look that list up by message name.
 */
#include "ai_script_fixture.h"

#include "core/heap_layer.h"
#include "framework/level_load.h"
#include "script/objects/handle_table.h"
#include "script/messaging/message_trigger_services.h"
#include "script/objects/script_action_queue.h"
#include "script/natives/core/script_core_natives.h"
#include "script/image/script_image.h"
#include "script/objects/script_objects.h"
#include "script/image/script_resources.h"
#include "script/vm/script_vm.h"
#include "script/messaging/tavimessman.h"
#include "script/messaging/tavitimer.h"
#include "scriptasm/script_assembler.h"

#include <cstring>
#include <string>

namespace {

// The messages the AI posts, by the number the reporter prints for each
// (index 0, "Tick", prints nothing).
const char* const kReported[] = {
    "Tick", "AStar_PathFound", "AStar_PathNotFound", "FoundTarget", "LostTarget", "TargetSeen",
    "AStar_ArrivedATDestination", "AStar_ArrivedATCoverPoint", "AStar_TargetMoved", "AStar_LostFollowTarget",
    "AIAction_Turn", "SplinePath_ArrivedATDestination", "MatchedOrientation", "VehicleCoverPointLost",
    "VehicleCoverPointInvalid", "VehicleCoverPointMoved", "PlayerAtCoverPoint", "DefendAreaCoverPointInvalid",
    "StopTask", "AIAction_AttackCover", "AIAction_AttackStand", "AIAction_PursueTarget", "AIAction_Idle",
    "AIAction_GotoPathNode", "AIAction_KickDoorIn", "AIAction_EnterRoom", "AIAction_AlertAtDoor",
    "AIAction_VehicleIdle", "AIAction_VehicleGotoPathNode", "AIAction_VehiclePursue", "AIAction_VehicleAttack",
    "AIAction_TankIdle", "AIAction_TankLookAround", "AIAction_TankGotoPathNode", "AIAction_TankPursue",
    "AIAction_TankAttack", "AIAction_TankAttackCover", "AIAction_TankRunDown", "AIAction_RetreatFromTarget",
    "AIAction_AdvanceToPoint", "AIAction_AdvanceToCover", "AIAction_AttackFromCover", "AIAction_ThrowGrenadeAtDoor",
    "AIAction_SoundTheAlarm", "AIAction_GotoVehicleCoverPoint", "AIAction_AttackFromVehicleMMG",
    "AIAction_GotoDefendAreaPoint", "AIAction_GoGoGoToPoint", "CoverPointSearchTypeChanged",
    "AStar_PathBlocked", "AStar_PathUnBlocked", "BlockingEntity", "PlayerDidGoGoGo",
    "FollowEntityOnSpline_ArrivedAtDestination", "DefendAreaCoverPointFound", "LTA_StartAlertStand",
    "FireAndMovementFinished", "FireAndMovementCleared", "AttackPauseFinished", "LookOutEntityEmerged",
    "SetTaskCommand_GoToPoint", "FireWeaponCompleted", "VehicleCoverPointFound",
};
// Taken from the table itself, so a name added there reaches the image and the reporter without
// further changes.
constexpr int kReportedCount = static_cast<int>(sizeof(kReported) / sizeof(kReported[0]));

// Messages not named here carry no arguments. A name added to the table that does carry some needs
// an entry here too, or its image line is written without args.
int ArgumentCount(const std::string& name) {
    if (name == "SetTaskCommand_GoToPoint") return 4;
    return name == "AIAction_EnterRoom" || name == "AIAction_AlertAtDoor" || name == "AIAction_AdvanceToPoint" ||
                   name == "BlockingEntity" || name == "FireAndMovementCleared" || name == "AttackPauseFinished" ||
                   name == "LookOutEntityEmerged"
               ? 1
               : 0;
}

// Tick is written by hand because it takes an argument, so the loop starts at 1. Entry 25 becomes
// "message AIAction_EnterRoom index=25 args=1"; with no arguments the args part is left off.
std::string ImageText() {
    std::string s = "image\nmessage Tick index=0 args=1\n";
    for (int i = 1; i < kReportedCount; ++i) {
        s += "message " + std::string(kReported[i]) + " index=" + std::to_string(i);
        if (const int n = ArgumentCount(kReported[i])) s += " args=" + std::to_string(n);
        s += "\n";
    }
    return s + "native PrintInt index=0\n";
}

// Prints the number of each message it receives.
std::string ReporterText() {
    // Print is defined as 0, the index the image gives the native PrintInt. Each name is defined
    // as its table index, matching the image.
    std::string s = "blob class id=0x300\ndefine Print 0\n";
    for (int i = 1; i < kReportedCount; ++i) s += "define " + std::string(kReported[i]) + " " + std::to_string(i) + "\n";
    s += "state 0\n";
    // The handler table comes first and the code it points to after it. For entry 3, FoundTarget
    // is bound to h3, and h3 pushes 3, calls Print and stops.
    for (int i = 1; i < kReportedCount; ++i)
        s += "  handler " + std::string(kReported[i]) + " h" + std::to_string(i) + "\n";
    for (int i = 1; i < kReportedCount; ++i)
        s += "h" + std::to_string(i) + ":\n  push " + std::to_string(i) + "\n  call Print\n  stop\n";
    return s;
}

// Kept at file scope because the print hook captures nothing and so has no fixture to write to.
std::vector<int> g_printed;

// Copies the bytes into the raw heap so that they outlast the vector. At least one byte is
// allocated, even for empty input.
void* BlockAiScriptFixture(const std::vector<std::uint8_t>& bytes) {
    void* block = MemAllocRaw(bytes.size() ? bytes.size() : 1);
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

std::vector<std::uint8_t> AssembleAiScriptFixture(const char* source) {
    scriptasm::Output out;
    std::string error;
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. A
    // failed assembly is reported and whatever bytes there are get returned.
    EXPECT_TRUE(scriptasm::Assemble(source, out, error)) << error;
    return out.bytes;
}

}  // namespace

// Returned by reference so that a test can clear the list halfway and count only what follows.
std::vector<int>& ScriptedAITest::Printed() { return g_printed; }

// Gives -1 for an unknown name and also for Tick, which the search skips because the reporter has
// no handler for it.
int ScriptedAITest::Reported(const char* name) {
    for (int i = 1; i < kReportedCount; ++i)
        if (std::strcmp(kReported[i], name) == 0) return i;
    return -1;
}

int ScriptedAITest::CountPrinted(const char* name) {
    const int n = Reported(name);
    int count = 0;
    // The reporter prints numbers from 1 up, so a name that resolved to -1 counts as 0.
    for (int v : g_printed) count += v == n ? 1 : 0;
    return count;
}

void ScriptedAITest::SetUp() {
    AITest::SetUp();
    // The list outlives each fixture object, so numbers from the previous test have to be removed
    // here.
    g_printed.clear();
    HandleTableStart();
    ScriptVMStart();
    ScriptResourcesStart();
    // The hook ignores which object printed, so the reports of all entities land in one list. A
    // count therefore covers every scripted entity in the test.
    SetScriptPrintHook([](ObjectHandle, bool, ScriptCell value) { g_printed.push_back(CellToInt(value)); });
    ScriptObjectsStart();
    tavimessman::Start();
    ScriptActionQueue::Start();
    tavitimer::Start();
    ScriptObjectsCreatePools();
    LevelRunning = 0;
    // As the chunk reader hands them over: the image, then the class blob.
    const std::vector<std::uint8_t> image = AssembleAiScriptFixture(ImageText().c_str());
    ASSERT_TRUE(LoadScriptImage(BlockAiScriptFixture(image), static_cast<std::uint32_t>(image.size())));
    const std::vector<std::uint8_t> reporter = AssembleAiScriptFixture(ReporterText().c_str());
    Blob b;
    b.block = BlockAiScriptFixture(reporter);
    // Registration keeps to the blob's address, which the unique_ptr holds steady while the Blob
    // moves into m_blobs.
    b.blob = std::make_unique<ScriptBlob>();
    ASSERT_TRUE(RelocateScriptBlob(*b.blob, b.block, static_cast<std::uint32_t>(reporter.size()), "reporter"));
    ASSERT_EQ(RegisterScriptClass(b.blob.get()), b.blob.get());
    m_blobs.push_back(std::move(b));
}

void ScriptedAITest::TearDown() {
    for (auto& e : m_entities) {
        // Controllers are detached while the script system is still running. AITest::TearDown
        // makes the same owner check later.
        if (e->ai.GetOwner()) e->ai.Detach();
        // The entity lives on until AITest::TearDown, so it must not keep a pointer to an object
        // destroyed below.
        e->aiObject = nullptr;
    }
    for (AIObject* object : m_objects) object->Destroy();
    m_objects.clear();
    tavitimer::Stop();
    ScriptActionQueue::Stop();
    tavimessman::Stop();
    ScriptObjectsStop();
    // Blobs go after the script objects have stopped, so no state machine is left running their
    // code. Within each, the block is freed last.
    for (Blob& b : m_blobs) {
        UnregisterScriptBlob(b.blob.get());
        ReleaseScriptBlob(*b.blob);
        MemFreeRaw(b.block);
    }
    m_blobs.clear();
    // Stops later prints from reaching this suite's list.
    SetScriptPrintHook(nullptr);
    ScriptResourcesStop();
    ScriptVMStop();
    HandleTableStop();
    AITest::TearDown();
}

AIEntity* ScriptedAITest::NewScriptedEntity(const RwV3d& position, int side) {
    AIEntity* e = NewEntity(position, side);
    AIObject* ai = AIObject::Resolve(AIObject::Create());
    EXPECT_NE(ai, nullptr);
    // The EXPECT above has already failed the test; returning the bare entity spares the caller a
    // null pointer.
    if (!ai) return e;
    ai->SetOwner(e, eAIOwnerEntity);
    // The id 0x300 is the one ReporterText declares; the two have to change together.
    ai->SetStateMachine(0x300, false);
    e->aiObject = ai;
    // The fixture destroys the object in TearDown; the entity only points to it.
    m_objects.push_back(ai);
    return e;
}

// Posted messages reach the reporter when the queue is ticked, so Printed and CountPrinted show
// them only after this call.
void ScriptedAITest::Drain() { ScriptActionQueue::Tick(1.0f); }
