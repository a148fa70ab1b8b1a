// A script class of outside bytes run as a state machine over several
// frames: it is relocated and registered, an AI object takes it as its
// machine, and the frames post "Ping" to it and drain the action queue.
// However its states enter each other and its handlers post, every frame
// ends, and the machine, the queue and the pools give back what they took.

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "framework/level_load.h"
#include "input_balance.h"
#include "script/objects/ai_object.h"
#include "script/objects/handle_table.h"
#include "script/objects/script_action_queue.h"
#include "script/image/script_blobs.h"
#include "script/image/script_image.h"
#include "script/objects/script_objects.h"
#include "script/image/script_resources.h"
#include "script/vm/script_vm.h"
#include "script/messaging/tavimessman.h"
#include "script/messaging/tavitimer.h"
#include "scriptasm/script_assembler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Message, native and function indices as the seeds use them.
constexpr const char* kImage = R"(image
message Tick index=0 args=1
message Ping index=1
message Pong index=2 args=1
message Initialize index=3
native PrintInt index=0
native GetMyAIObjectPointer index=1
native GetThisStateMachinePointer index=2
function Double index=0 args=1 results=1
)";

constexpr int kFrames = 4;

bool Start() {
    HostLogOpen("/dev/null");
    HandleTableStart();
    ScriptVMStart();
    ScriptResourcesStart();
    ScriptObjectsStart();
    tavimessman::Start();
    ScriptActionQueue::Start();
    tavitimer::Start();
    ScriptObjectsCreatePools();
    LevelRunning = 1;
    scriptasm::Output image;
    std::string error;
    if (!scriptasm::Assemble(kImage, image, error)) std::abort();
    void* block = MemAllocRaw(image.bytes.size());
    std::memcpy(block, image.bytes.data(), image.bytes.size());
    return LoadScriptImage(block, static_cast<std::uint32_t>(image.bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = Start();
    if (!started || size > 1 << 16) return 0;
    const InputBalance balance;
    void* block = MemAllocRaw(size ? size : 1);
    if (!block) return 0;
    if (size) std::memcpy(block, data, size);
    ScriptBlob blob;
    if (RelocateScriptBlob(blob, block, static_cast<std::uint32_t>(size)) && blob.type == eScriptBlobClass &&
        RegisterScriptClass(&blob) == &blob) {
        if (AIObject* ai = AIObject::Resolve(AIObject::Create())) {
            ai->SetStateMachine(blob.id, true);
            for (int frame = 0; frame < kFrames; ++frame) {
                tavimessman::PostMessageByIndex(1, ai, nullptr, nullptr, nullptr, 0, true, false);
                ScriptActionQueue::Tick(1.0f / 30.0f);
            }
            ai->Destroy();
        }
        ScriptActionQueue::DiscardAll();
        tavitimer::Stop();
        tavitimer::Start();
        UnregisterScriptBlob(&blob);
    }
    ReleaseScriptBlob(blob);
    MemFreeRaw(block);
    return 0;
}
