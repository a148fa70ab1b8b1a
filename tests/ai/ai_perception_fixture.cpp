/*
 * Runs the perception modules against real script objects and captures what they post instead of
 * letting it be delivered. Setup starts the script system, loads an image that names the messages
 * and a class that handles none of them, then starts perception. Each perceiver is tied to an AI
 * object of that class and linked into an entity list. A test lets perception run, takes the
 * queued messages and counts them by name. Teardown stops perception first, then unlinks the
 * entities and takes the script system down.
 */
#include "ai_perception_fixture.h"

#include "ai/perception/ai_distance_checks.h"
#include "ai/perception/ai_hearing.h"
#include "ai/perception/ai_line_of_fire.h"
#include "ai/perception/ai_vision.h"
#include "core/heap_layer.h"
#include "framework/level_load.h"
#include "script/objects/ai_object.h"
#include "script/objects/handle_table.h"
#include "script/objects/script_action_queue.h"
#include "script/image/script_image.h"
#include "script/messaging/script_message.h"
#include "script/objects/script_objects.h"
#include "script/image/script_resources.h"
#include "script/vm/script_vm.h"
#include "script/objects/state_machine_object.h"
#include "script/messaging/tavimessman.h"
#include "script/messaging/tavitimer.h"
#include "scriptasm/script_assembler.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"

#include <cstring>

namespace {

const char* const kImage = R"(image
message Tick index=0 args=1
message TargetInRange index=1 args=2
message TargetOutOfRange index=2 args=2
message AIAction_HearSound index=3 args=7
message TargetSeen index=4 args=1
message TargetLostLOS index=5 args=1
message CanPotentiallySeeTarget index=6 args=1
message CannotPotentiallySeeTarget index=7 args=1
message ShootingPathBlocked index=8 args=1
message MaybeThrowAGrenade index=9
message ScriptsOwn index=10 args=2
native PrintInt index=0
)";

// One state without handlers, so a message sent to such a machine sets off no script. The id 0x341
// must match the one NewPerceiver passes to SetStateMachine.
const char* const kQuiet = "blob class id=0x341\nstate 0\n";

std::vector<std::uint8_t> Assemble(const char* source) {
    scriptasm::Output out;
    std::string error;
    EXPECT_TRUE(scriptasm::Assemble(source, out, error)) << error;
    return out.bytes;
}

// Copies the bytes into the raw heap, since the vector ends with its scope while the script data
// must stay. TearDown frees the blob's block with MemFreeRaw. Empty input still gets a block of
// one byte.
void* Block(const std::vector<std::uint8_t>& bytes) {
    void* block = MemAllocRaw(bytes.size() ? bytes.size() : 1);
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

}  // namespace

void PerceptionTest::SetUp() {
    AITest::SetUp();
    HandleTableStart();
    ScriptVMStart();
    ScriptResourcesStart();
    ScriptObjectsStart();
    tavimessman::Start();
    ScriptActionQueue::Start();
    tavitimer::Start();
    ScriptObjectsCreatePools();
    LevelRunning = 0;
    const std::vector<std::uint8_t> image = Assemble(kImage);
    ASSERT_TRUE(LoadScriptImage(Block(image), static_cast<std::uint32_t>(image.size())));
    const std::vector<std::uint8_t> quiet = Assemble(kQuiet);
    Blob b;
    b.block = Block(quiet);
    // The ScriptBlob is registered by address. Held by a unique_ptr, it stays where it is when the
    // Blob is moved into m_blobs.
    b.blob = std::make_unique<ScriptBlob>();
    ASSERT_TRUE(RelocateScriptBlob(*b.blob, b.block, static_cast<std::uint32_t>(quiet.size()), "quiet"));
    ASSERT_EQ(RegisterScriptClass(b.blob.get()), b.blob.get());
    m_blobs.push_back(std::move(b));
    AIDistanceChecks::Start();
    AIHearing::Start();
    AIVision::Start();
    AILineOfFire::Start();
}

// Stops the modules in the reverse of their start order, with the entities and AI objects let go
// in between.
void PerceptionTest::TearDown() {
    AILineOfFire::Shutdown();
    AIVision::Shutdown();
    AIHearing::Shutdown();
    AIDistanceChecks::Shutdown();
    for (auto& e : m_entities) {
        // The lists must lose the entity before AITest::TearDown frees it.
        GameEntity::RemoveFromList(e.get());
        if (e->ai.GetOwner()) e->ai.Detach();
        // Cleared before the objects are destroyed below, so that GetAIObject cannot return a dead
        // one.
        e->aiObject = nullptr;
    }
    for (AIObject* object : m_objects) object->Destroy();
    m_objects.clear();
    tavitimer::Stop();
    ScriptActionQueue::Stop();
    tavimessman::Stop();
    ScriptObjectsStop();
    for (Blob& b : m_blobs) {
        // The class is withdrawn before its blob is released, and the block goes last because the
        // blob was relocated in it.
        UnregisterScriptBlob(b.blob.get());
        ReleaseScriptBlob(*b.blob);
        MemFreeRaw(b.block);
    }
    m_blobs.clear();
    ScriptResourcesStop();
    ScriptVMStop();
    HandleTableStop();
    AITest::TearDown();
}

Perceiver* PerceptionTest::NewPerceiver(const RwV3d& position, int side, bool player) {
    auto owned = std::make_unique<Perceiver>(position, side, player ? 0x10u : 0x20u);
    Perceiver* e = owned.get();
    e->isPlayer = player;
    e->isSoldier = !player;
    m_entities.push_back(std::move(owned));
    EntityHandleAllocate(e);
    // The size is taken after the push, so the serials in a test run 1, 2, 3 in order of creation.
    e->m_creationSerial = static_cast<std::int32_t>(m_entities.size());
    e->ai.Attach(e);
    AIObject* ai = AIObject::Resolve(AIObject::Create());
    EXPECT_NE(ai, nullptr);
    // EXPECT does not stop the function: if no AI object was created the test fails, but the
    // entity is still linked and returned.
    if (ai) {
        ai->SetOwner(e, eAIOwnerEntity);
        ai->SetStateMachine(0x341, false);
        e->aiObject = ai;
        m_objects.push_back(ai);
    }
    // The player check comes first, so a player on side 2 goes into the player list, not among the
    // soldiers of that side.
    GameEntity::AddToList(e, player ? eListPlayers : side == 2 ? eListSoldiersSide2 : eListSoldiers);
    return e;
}

ScriptObject* PerceptionTest::MachineOf(Perceiver* e) { return e->aiObject ? e->aiObject->GetStateMachine() : nullptr; }

std::vector<PostedMessage> PerceptionTest::TakePosted() {
    std::vector<PostedMessage> out;
    // Walks from the head, so the result keeps the queue's order. An action whose message no
    // longer resolves is left out.
    for (const ScriptAction* a = ScriptActionQueue::Head(); a; a = a->next) {
        const ScriptMessage* m = tavimessman::ResolveMessage(a->message);
        if (!m) continue;
        PostedMessage p;
        p.name = m->definition && m->definition->name ? m->definition->name : "";
        p.target = m->target;
        for (int i = 0; i < m->argCount && m->args; ++i) p.args.push_back(m->args[i]);
        out.push_back(p);
    }
    // Done only after names and arguments have been copied out. The actions are dropped without
    // being run.
    ScriptActionQueue::DiscardAll();
    return out;
}

int PerceptionTest::Count(const std::vector<PostedMessage>& posted, const char* name) {
    int n = 0;
    for (const PostedMessage& p : posted) n += p.name == name ? 1 : 0;
    return n;
}
