/*
 * Brings the whole run-time up before each level-object test and takes it down afterwards, with a
 * small assembled script image whose messages are all listened to. A test writes a packet, Create
 * replays it as a command stream and looks the new instance up by the id in the packet. Messages
 * that the object posts wait in the script action queue until Delivered ticks it; a broadcast
 * callback or a LoggingAIObject then writes them to one shared log, which Delivered hands over and
 * empties. Services are started in order of dependence, and instances are removed first at the
 * end.
 */
#include "level_object_fixture.h"

#include "core/heap_layer.h"
#include "framework/atomic_flag_plugin.h"
#include "framework/flow_events.h"
#include "framework/rw_object_plugins.h"
#include "framework/framework_start.h"
#include "framework/instance_registry.h"
#include "framework/level_record_stream.h"
#include "god/god_database.h"
#include "levelobjects/trigger/level_object_catalogue.h"
#include "levelobjects/trigger/trigger.h"
#include "world/proximity/proximity.h"
#include "world/proximity/proximity_trigger_services.h"
#include "levelobjects/trigger/trigger_services.h"
#include "script/objects/handle_table.h"
#include "script/messaging/message_trigger_services.h"
#include "script/objects/script_action_queue.h"
#include "script/image/script_image.h"
#include "script/messaging/script_message.h"
#include "script/objects/script_objects.h"
#include "script/image/script_resources.h"
#include "script/vm/script_vm.h"
#include "script/messaging/tavimessman.h"
#include "scriptasm/script_assembler.h"
#include "support/framework_fixture.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_services.h"

#include <cstring>

namespace {

// The indices are what callbacks are registered by and the ids are what packets name. They must
// agree with the kMsg constants and with the message indices that suites define for themselves.
const char* const kImage = R"(image
message Enter index=0 id=0x10,1 args=1
message Leave index=1 id=0x10,2 args=1
message AIEnter index=2 id=0x10,3 args=1
message AILeave index=3 id=0x10,4 args=1
message Other index=4 id=0x10,5 args=1
message Ended index=5 id=0x10,6 args=1
message Use index=6 id=0x10,7 args=1
message AddTaskToObject index=7 id=0x10,8 args=2
)";

// Must equal the number of message lines in the image, since SetUp registers one listener for each
// index below it.
constexpr int kImageMessages = 8;

std::vector<std::string> g_delivered;

// Writes the first argument as a signed number, so 0xFFFFFFFF reads as -1. A second argument, as
// AddTaskToObject has, is not shown.
std::string Describe(const ScriptMessage* message, const std::string& to) {
    std::string name = message && message->definition && message->definition->name ? message->definition->name : "?";
    std::string arg = message->args ? std::to_string(static_cast<std::int32_t>(message->args[0])) : "";
    return name + "(" + arg + ")->" + to;
}

int Broadcast(void*, ScriptMessage* message) {
    g_delivered.push_back(Describe(message, "all"));
    return 1;
}

}  // namespace

// The handle lives as long as the object, so one of these must be made after HandleTableStart and
// be gone before HandleTableStop. Locals of a test body meet both.
LoggingAIObject::LoggingAIObject(std::string n) : name(std::move(n)) { m_handle = AllocHandle(this, eHandleAIObject); }

LoggingAIObject::~LoggingAIObject() { FreeHandle(m_handle); }

void LoggingAIObject::DeliverMessage(ScriptMessage* message, MessageRegistration*) {
    g_delivered.push_back(Describe(message, name));
}

// Built in place in a 976-byte entity record, which the class must therefore fit. Null when no
// record can be had.
KindEntity* KindEntity::Create(std::uint32_t kind, AIObject* ai) {
    void* memory = GameEntity::Allocate(976, 0, 0);
    if (!memory) return nullptr;
    auto* e = new (memory) KindEntity();
    e->SetKindWord(kind);
    e->m_ai = ai;
    return e;
}

// RenderWare plugins enlarge the objects they extend, so they have to be attached before the first
// object of the type is made.
void LevelObjectTest::AttachPlugins() {
    ASSERT_TRUE(RegisterAtomicSpareWordPlugin());
    ASSERT_TRUE(RegisterAtomicFlagPlugin());
    ASSERT_TRUE(AtomicLinkPluginAttach());
    ASSERT_TRUE(ClumpLinkPluginAttach());
    ASSERT_TRUE(WorldLinkPluginAttach());
    ASSERT_TRUE(LightLinkPluginAttach());
    ASSERT_TRUE(FrameLinkPluginAttach());
    ASSERT_TRUE(MaterialSurfacePluginAttach());
}

void LevelObjectTest::SetUp() {
    RwEngineTest::SetUp();
    ASSERT_TRUE(RegisterLevelObjectClasses());
    FrameworkStart(512, 448, 32);
    RegisterFlowEvents();
    HandleTableStart();
    ScriptVMStart();
    ScriptResourcesStart();
    ScriptObjectsStart();
    ScriptObjectsCreatePools();
    tavimessman::Start();
    ScriptActionQueue::Start();
    GodAssetPoolsInit();
    LevelDataInit();
    ProximityInit();
    InstallTriggerServices();
    TriggerServices services;
    // The cast holds because entities used as vehicles in these suites are KindEntity objects;
    // another entity class here would be read wrongly.
    services.vehicleDriver = [](GameEntity* vehicle) { return static_cast<KindEntity*>(vehicle)->m_driver; };
    SetTriggerServices(services);
    // Shut down first, so the pools start empty with the default sizes.
    EntitySystemShutdown();
    GameEntityPoolsInit();
    ASSERT_TRUE(PreallocateInstanceBlock(2 * 1024 * 1024));
    scriptasm::Output out;
    std::string error;
    ASSERT_TRUE(scriptasm::Assemble(kImage, out, error)) << error;
    // The assembler's output dies with this function, so the image is loaded from a block of its
    // own.
    void* block = MemAllocRaw(out.bytes.size());
    std::memcpy(block, out.bytes.data(), out.bytes.size());
    ASSERT_TRUE(LoadScriptImage(block, static_cast<std::uint32_t>(out.bytes.size())));
    // Needs both the message manager and the loaded image, hence its place near the end.
    for (int i = 0; i < kImageMessages; ++i) tavimessman::RegisterCallback(nullptr, Broadcast, i, 0, 0);
    g_delivered.clear();
}

void LevelObjectTest::TearDown() {
    // Instances go while the message manager, database and handle table still run, because their
    // destructors may call on them.
    InstanceRegistryClear();
    FreeInstanceBlocks();
    EntitySystemShutdown();
    SetTriggerServices(TriggerServices{});
    SetEntityServices(EntityServices{});
    ProximityShutdown();
    SetProximityTriggerServices(ProximityTriggerServices{});
    SetMessageTriggerServices(MessageTriggerServices{});
    GodAssetPoolsShutdown();
    ScriptActionQueue::Stop();
    tavimessman::Stop();
    UnloadScriptImage();
    ScriptObjectsStop();
    ScriptResourcesStop();
    ScriptVMStop();
    HandleTableStop();
    UnregisterFlowEvents();
    FrameworkStop();
    LevelDataInit();
    RwEngineTest::TearDown();
}

// Null when the packet carries no instance id or when replaying it made no object, as for a path
// node.
CBehavior* LevelObjectTest::Create(const LevelObjectWriter& writer) {
    const CmdBytes packet = writer.Bytes();
    Replay(CommandStreamWriter().CreateInstance(false, packet));
    AttributePacket view{packet.data(), static_cast<std::uint32_t>(packet.size())};
    InstanceId id;
    if (!view.FindInstanceId(&id)) return nullptr;
    return InstanceRegistryFind(id);
}

std::vector<std::string> LevelObjectTest::Delivered() {
    // A delivered message can post another, so the queue is ticked until empty, but at most four
    // times so that messages which keep posting cannot hang a test.
    for (int i = 0; i < 4 && ScriptActionQueue::QueuedCount() > 0; ++i) ScriptActionQueue::Tick(1.0f);
    std::vector<std::string> out;
    out.swap(g_delivered);
    return out;
}

void LevelObjectTest::SendFlow(int flowEvent) { SendFlowEvent(static_cast<FlowEvent>(flowEvent)); }
