#include "ai_script_fixture.h"

#include "core/heap_layer.h"
#include "framework/level_load.h"
#include "script/handle_table.h"
#include "script/message_trigger_services.h"
#include "script/script_action_queue.h"
#include "script/natives/script_core_natives.h"
#include "script/script_image.h"
#include "script/script_objects.h"
#include "script/script_resources.h"
#include "script/script_vm.h"
#include "script/tavimessman.h"
#include "script/tavitimer.h"
#include "scriptasm/script_assembler.h"

#include <cstring>

namespace {

const char* const kImage = R"(image
message Tick index=0 args=1
message AStar_PathFound index=1
message AStar_PathNotFound index=2
message FoundTarget index=3
message LostTarget index=4
message TargetSeen index=5
native PrintInt index=0
)";

const char* const kReporter = R"(blob class id=0x300
define AStar_PathFound 1
define AStar_PathNotFound 2
define FoundTarget 3
define LostTarget 4
define Print 0
state 0
  handler AStar_PathFound found
  handler AStar_PathNotFound notfound
  handler FoundTarget foundtarget
  handler LostTarget losttarget
found:
  push 1
  call Print
  stop
notfound:
  push 2
  call Print
  stop
foundtarget:
  push 3
  call Print
  stop
losttarget:
  push 4
  call Print
  stop
)";

std::vector<int> g_printed;

void* Block(const std::vector<std::uint8_t>& bytes) {
    void* block = MemAllocRaw(bytes.size() ? bytes.size() : 1);
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

std::vector<std::uint8_t> Assemble(const char* source) {
    scriptasm::Output out;
    std::string error;
    EXPECT_TRUE(scriptasm::Assemble(source, out, error)) << error;
    return out.bytes;
}

}  // namespace

std::vector<int>& ScriptedAITest::Printed() { return g_printed; }

void ScriptedAITest::SetUp() {
    AITest::SetUp();
    g_printed.clear();
    HandleTableStart();
    ScriptVMStart();
    ScriptResourcesStart();
    SetScriptPrintHook([](ObjectHandle, bool, ScriptCell value) { g_printed.push_back(CellToInt(value)); });
    ScriptObjectsStart();
    tavimessman::Start();
    ScriptActionQueue::Start();
    tavitimer::Start();
    ScriptObjectsCreatePools();
    LevelRunning = 0;
    // As the chunk reader hands them over: the image, then the class blob.
    const std::vector<std::uint8_t> image = Assemble(kImage);
    ASSERT_TRUE(LoadScriptImage(Block(image), static_cast<std::uint32_t>(image.size())));
    const std::vector<std::uint8_t> reporter = Assemble(kReporter);
    Blob b;
    b.block = Block(reporter);
    b.blob = std::make_unique<ScriptBlob>();
    ASSERT_TRUE(RelocateScriptBlob(*b.blob, b.block, static_cast<std::uint32_t>(reporter.size()), "reporter"));
    ASSERT_EQ(RegisterScriptClass(b.blob.get()), b.blob.get());
    m_blobs.push_back(std::move(b));
}

void ScriptedAITest::TearDown() {
    for (auto& e : m_entities) {
        if (e->ai.GetOwner()) e->ai.Detach();
        e->aiObject = nullptr;
    }
    for (AIObject* object : m_objects) object->Destroy();
    m_objects.clear();
    tavitimer::Stop();
    ScriptActionQueue::Stop();
    tavimessman::Stop();
    ScriptObjectsStop();
    for (Blob& b : m_blobs) {
        UnregisterScriptBlob(b.blob.get());
        ReleaseScriptBlob(*b.blob);
        MemFreeRaw(b.block);
    }
    m_blobs.clear();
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
    if (!ai) return e;
    ai->SetOwner(e, eAIOwnerEntity);
    ai->SetStateMachine(0x300, false);
    e->aiObject = ai;
    m_objects.push_back(ai);
    return e;
}

void ScriptedAITest::Drain() { ScriptActionQueue::Tick(1.0f); }
