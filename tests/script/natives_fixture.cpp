/*
 * Brings up the script run-time for one test over an image listing the natives, and puts fakes
 * behind the services those natives call. A test builds entities, triggers and named records, then
 * runs a native through Call or Run, which return the cells left on the script's stack. The fakes
 * reach their data through file-level lists, because their callbacks capture nothing: triggers are
 * found in g_liveTriggers, and requests are logged in g_serviceLog. SetUp clears these lists and
 * starts the systems; TearDown releases the test's objects before it stops the tables and pools
 * they depend on.
 */
#include "natives_fixture.h"

#include "framework/level_load.h"
#include "framework/rw_object_plugins.h"
#include "god/god_database.h"
#include "god/god_named_object.h"
#include "god/god_named_point.h"
#include "god/god_set.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_frame.h"
#include "script/messaging/message_trigger_services.h"
#include "script/natives/services/native_services.h"
#include "script/objects/script_action_queue.h"
#include "script/image/script_image.h"
#include "script/objects/script_objects.h"
#include "script/image/script_resources.h"
#include "script/vm/script_vm.h"
#include "script/messaging/tavimessman.h"
#include "script/messaging/tavitimer.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_services.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace {

// Every native the tests call, at its index in the image.
const char* const kNatives[] = {
    // script objects, triggers and spawning
    "CreateThread", "GetThisStateMachinePointer", "GetMyAIObjectPointer", "GetTaskReturnRegister",
    "GetWakeUpMessageID", "GetEntityHandle", "DestroySelf", "CreateMyChild", "CreateSoldier", "CreateTank",
    "GetMyTriggerPointer", "GetMyTriggerMetric", "GetMyTriggerVectorComponent", "SetMyTriggerActionIcon",
    "SetMyTriggerPosition", "RestoreMyTriggerPosition",
    // sections, clump banks, checkpoints, spawn pools
    "IsLevelSectionLoaded", "RequestClumpBankLoad", "IsClumpBankLoaded", "SetDefaultClumpBank",
    "SetCheckPointRegister", "GetCheckPointRegister", "SetStartingSections", "TakeCheckpointSnapshot",
    "SpecialCCESSPoolCreation", "ClearCCESSPoolTriggers",
    // hit points, damage, movement, collision, trigger volumes
    "GetHitPoints", "SetHitPoints", "IncrementHitPoints", "GetDamageLevel", "SetDamageLevel", "GetDestructionID",
    "SetGravity", "SetNoFallThroughWorld", "SetEnvCollisionNotification", "SetCollisionNotifyFlag",
    "SetWallCollisionNotification", "SetGroundCollisionNotification", "SetCollideWithFlags",
    "ClearCollideWithFlags", "SetJiggleReactionOnNamedEntity", "SetJiggleReactionOnEntity", "SetVelocity",
    "ScaleVelocity", "GetVelocityMagnitude", "SetCollision", "SetEnvironmentCollision", "SetEntityCollision",
    "SetNoRender", "SetTriggerCollision", "SetTriggerProximityChecks", "IsNamedEntityInTrigger",
    "GetNumberOfObjectsInTrigger", "SetDeadFlag", "SendFlying", "SwapToDestroyedVersion",
    // names, positions, teleports, task commands
    "GetEntityFromName", "IsNameValid", "GetPositionXFromName", "GetPositionYFromName", "GetPositionZFromName",
    "GetOrientationXFromName", "GetOrientationYFromName", "GetOrientationZFromName", "GetOrientationXFromAIObj",
    "GetOrientationYFromAIObj", "GetOrientationZFromAIObj", "GetAttachPointXFromNamedEntity",
    "GetAttachPointYFromNamedEntity", "GetAttachPointZFromNamedEntity", "GetAttachPointOrientationXFromNamedEntity",
    "GetAttachPointOrientationYFromNamedEntity", "GetAttachPointOrientationZFromNamedEntity", "SetupGotoPoint",
    "SetupMatchOrientation", "SetMyPosition", "SetMyOrientation", "RotateMyOrientation", "TeleportToNamedObject",
    "TeleportNamedObjectToNamedPoint", "SetTaskCommand_GoToAttachPoint", "SetTaskCommand_TurnToAttachPoint",
    "SetTaskCommand_TeleportToAttachPoint", "CompareGodalls", "ReturnNegGodID",
    // timers, random numbers and the rest
    "GetUniqueNumber", "RandRange", "RandRangeFloat", "RegisterTimer", "UnregisterTimerByMessage",
    "ToggleCCESSPoolCreation", "SetCCESSPoolManager", "SetCCESSPoolManagerState", "ChangeCCESSPoolSize",
    "SetNumSpawnableEntities", "PlaySound", "DropPickup", "SetPickup", "LockPlayerMovement", "SetPlayerState",
    "SetPlayerBuddy", "SetBuddyHealthType", "Custom_GetStartMessage", "Custom_GetSceneID", "Custom_SendMessages",
    "Custom_SetObject", "Custom_SetAnimatedObject", "GetStartState", "EnableColorCodedName",
    // level flow, scenes, global registers, hooks
    "RequestSaveGame", "RestartLevel", "QuitLevel", "QuitAndLoadNextLevel", "GetGameFrame", "GetNumberOfRestarts",
    "GetGameDifficulty", "GetNumberOfActiveObjects", "EnableEndLevelTrigger", "DoesSceneHaveTranstion",
    "GetTransitionDistance", "DoesNameHaveOrientation", "GetLastPerformanceTypePlayed", "Breakpoint",
    "SetUpdateCallBack", "RemoveInterrupt", "EnableFrustumCheck", "GetGlobalRegister_AsInt",
    "GetGlobalRegister_AsFloat", "GetGlobalRegister_AsOther", "GetGlobalRegister_AsGodName",
    "SetGlobalRegister_AsInt", "SetGlobalRegister_AsFloat", "SetGlobalRegister_AsOther",
    "SetGlobalRegister_AsGodName",
    // printing
    "PrintInt",
    // presentation and the owner's look
    "ControllerShake", "TimeScale", "RenderFadeOut", "RenderFadeIn", "SetMotionBlur", "SetFogDistance",
    "SetClipDistance", "SetFogType", "SetPriorityCollision", "SetFadeOut", "SetFadeLevel", "SetRenderPartState",
    "GetRenderPartState", "SetRenderPriority", "SetEntityScale", "SetMyWidthHeight", "SetRenderPartStateByName",
    "SwitchToDestroyedClump",
    // the player's inventory
    "GivePlayerInventoryItem",
    // the player, the camera and the HUD
    "SetPlayerPosture", "GetPlayerPosture", "GetPlayerEntity", "GetPlayerAIObject", "SetPlayerHealthPercentage",
    "DisablePlayerDamage", "CameraShake", "PlayerShock", "SetCameraMode", "SetCameraAlignTargetFromNamedPoint",
    "SetHudVisible",
    // particles and explosions
    "SpawnParticle", "SpawnParticleAtPosition", "SpawnParticleSpawner", "KillParticleSpawner",
    "PlayParticleSystemAtXYZ", "CreateExplosionZone",
    // objectives and help messages
    "AddObjective", "GetObjectiveFlags", "GetObjectiveCounter", "SetFailMessage", "SetObjectiveTarget",
    "SetObjectiveSplinePath", "AddSubObjectiveTarget", "DisplayHelpMessage", "ClearAllHelpMessages",
    // animated background objects
    "SetAnimatedBGEntityType", "AttachPlayerToAnimatedBGEntity", "AnimatedBGEntityAttachPlayerToMountedWeapon",
    "AnimatedBGEntityMountedWeaponGetAttachedPlayer",
};
// Derived from the array, so a name added above reaches the image, the defines and the index
// search together. Adding one in the middle shifts later indices, which is harmless to callers
// that go by name.
constexpr int kNativeCount = static_cast<int>(sizeof kNatives / sizeof kNatives[0]);

// The indices must agree with the NativesMessage enum in the header and with the message defines
// in Defines(); args is the number of cells a message carries.
const char* const kMessages = R"(message Tick index=0 args=1
message Initialize index=1
message TaskCompleted index=2 args=1
message SetTaskCommand_GoToPoint index=3 args=4
message SetTaskCommand_TurnToPoint index=4 args=4
message SetTaskCommand_TeleportToPoint index=5 args=3
message TargetDestroyed index=6
message TimerUp index=7 args=1
message Run index=8
message Custom index=9 args=1
)";

// Produces the message lines followed by one line per native, the first being "native CreateThread
// index=0".
std::string ImageSource() {
    std::string image = std::string("image\n") + kMessages;
    for (int i = 0; i < kNativeCount; ++i) image += "native " + std::string(kNatives[i]) + " index=" + std::to_string(i) + "\n";
    return image;
}

// What blobs may name: messages and natives by name.
std::string Defines() {
    // Five of the ten messages get a define. Script code that wants to name another one, such as
    // Custom, needs it added here with the index from kMessages.
    std::string d = "define Tick 0\ndefine Initialize 1\ndefine TaskCompleted 2\ndefine TimerUp 7\ndefine Run 8\n";
    for (int i = 0; i < kNativeCount; ++i) d += "define " + std::string(kNatives[i]) + " " + std::to_string(i) + "\n";
    return d;
}

// The match is exact, case included. An unknown name records a failure but still returns 0, so the
// test carries on and calls the first native, CreateThread; look at this failure before any that
// follow it.
int NativeIndex(const std::string& name) {
    for (int i = 0; i < kNativeCount; ++i)
        if (name == kNatives[i]) return i;
    ADD_FAILURE() << name << " is not in the test image";
    return 0;
}

// File-level because the service callbacks have no object to hang on to. SetUp empties all three,
// so nothing carries over between tests. The trigger pointers are borrowed from the fixture's
// m_triggers.
std::vector<std::string> g_serviceLog;
std::vector<FakeTrigger*> g_liveTriggers;
std::vector<std::string> g_deliveryOrder;

// A Trigger pointer here is really a FakeTrigger's address, so it is matched against the live ones
// before being used as such. Anything else gives null; callbacks below that use the result without
// a check need a trigger made by NewTrigger in the running test.
FakeTrigger* Fake(const Trigger* trigger) {
    for (FakeTrigger* t : g_liveTriggers)
        if (t->AsTrigger() == trigger) return t;
    return nullptr;
}

// Every value travels as a double, so formats may use only floating conversions such as %g; an int
// 3 then prints as "3". Formats with fewer than four conversions are fine, since printf ignores
// surplus arguments. Text beyond 159 characters is cut.
std::string Fmt(const char* format, double a = 0, double b = 0, double c = 0, double d = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

// A script object that acts for an AI object, under a handle of its own.
class OwnedScript : public TestScriptObject {
public:
    OwnedScript(const std::string& code, AIObject* ai) : TestScriptObject(code), m_ai(ai) {
        // The handle lets code that knows the script only by handle find it, also after the run
        // has ended, because the fixture keeps the object until TearDown.
        m_handle = AllocHandle(static_cast<ScriptObject*>(this), eHandleTask);
    }
    // The slot is left to the table's restart: freeing it would hand this
    // object to the task pool.
    AIObject* GetAIObject() const override { return m_ai; }

private:
    // Borrowed and possibly null: a script run without an owner reports no AI object.
    AIObject* m_ai;
};

// Fills two service tables, the natives' and the messaging code's, from the same FakeTrigger
// records, so a change made through one is seen through the other.
void InstallTriggerServices() {
    NativeTriggerServices t;
    t.type = [](const Trigger* tr) { return Fake(tr) ? Fake(tr)->type : 0; };
    t.boxSize = [](const Trigger* tr, int axis) { return Fake(tr)->box[axis]; };
    t.matrix = [](const Trigger* tr) -> const RwMatrix* { return Fake(tr) ? &Fake(tr)->matrix : nullptr; };
    t.setActionIcon = [](Trigger* tr, std::uint8_t icon) { Fake(tr)->icon = icon; };
    t.setPosition = [](Trigger* tr, float x, float y, float z) {
        FakeTrigger* f = Fake(tr);
        // The position is saved on the first move only. Moving from 0 to 5 and then to 9 still
        // restores to 0.
        if (!f->moved) f->saved = f->matrix.pos;
        f->moved = true;
        f->matrix.pos = RwV3d{x, y, z};
    };
    t.restorePosition = [](Trigger* tr) {
        FakeTrigger* f = Fake(tr);
        // Without an earlier move there is nothing saved, so the position stays. Clearing the flag
        // lets the next move save afresh.
        if (f->moved) f->matrix.pos = f->saved;
        f->moved = false;
    };
    t.spawnEntity = [](Trigger* tr) -> GameEntity* { return Fake(tr)->spawns; };
    t.setProximityChecksOff = [](Trigger* tr, bool off) { Fake(tr)->checksOff = off; };
    // The box holds half extents along the world axes, and the matrix's rotation plays no part.
    // The comparison is strict: with the default box of 100 around the origin, x = 99 is inside
    // and x = 100 is not.
    t.contains = [](const Trigger* tr, const RwV3d* p) {
        const FakeTrigger* f = Fake(tr);
        const RwV3d& c = f->matrix.pos;
        return std::abs(p->x - c.x) < f->box[0] && std::abs(p->y - c.y) < f->box[1] && std::abs(p->z - c.z) < f->box[2];
    };
    t.enableEndLevel = [](Trigger* tr, int enable) { Fake(tr)->endLevel = enable; };
    // Finds the trigger by the name NameTrigger stored in it. Clearing a trigger's alive flag
    // makes its name lead nowhere while the record itself stays.
    t.namedObjectTrigger = [](const GodNamedObject* named) -> Trigger* {
        for (FakeTrigger* f : g_liveTriggers)
            if (f->alive && f->name == named->id) return f->AsTrigger();
        return nullptr;
    };
    SetNativeTriggerServices(t);

    MessageTriggerServices m;
    m.proximitySlot = [](const Trigger* tr) { return Fake(tr) ? Fake(tr)->slot : -1; };
    // When two triggers share a slot, the one made first is returned. Unlike the lookup by name,
    // this one does not look at the alive flag.
    m.triggerOfSlot = [](int slot) -> Trigger* {
        for (FakeTrigger* f : g_liveTriggers)
            if (f->slot == slot) return f->AsTrigger();
        return nullptr;
    };
    m.aiObject = [](const Trigger* tr) { return Fake(tr) ? AIObject::Resolve(Fake(tr)->ai) : nullptr; };
    SetMessageTriggerServices(m);
}

// Requests are logged as the service's name followed by its arguments, which tests compare as
// text, so changing a format here changes what they must expect. Queries return fixed values
// instead, such as 3 for the difficulty.
void InstallRecordingServices() {
    ScriptNativeServices s;
    // The null return tells the calling native that no entity was made; the log line is the proof
    // that the request arrived.
    s.createSoldier = [](Trigger*) -> GameEntity* {
        g_serviceLog.push_back("createSoldier");
        return nullptr;
    };
    s.createTank = [](Trigger*) -> GameEntity* {
        g_serviceLog.push_back("createTank");
        return nullptr;
    };
    s.soldierSendFlying = [](SoldierEntity*, const RwV3d* d, float speed) {
        g_serviceLog.push_back(Fmt("soldierSendFlying %g %g %g %g", d->x, d->y, d->z, speed));
    };
    s.gimpSendFlying = [](GimpEntity*, const RwV3d* d, float speed) {
        g_serviceLog.push_back(Fmt("gimpSendFlying %g %g %g %g", d->x, d->y, d->z, speed));
    };
    s.swapToDestroyedMesh = [](MeshSwapDestructableEntity*) { g_serviceLog.push_back("swapToDestroyedMesh"); };
    s.gimpSetupGotoPoint = [](GimpEntity*, const RwV3d* p) {
        g_serviceLog.push_back(Fmt("gimpSetupGotoPoint %g %g %g", p->x, p->y, p->z));
    };
    s.gimpVehicleSetGotoPoint = [](GimpVehicleEntity*, const RwV3d* p) {
        g_serviceLog.push_back(Fmt("gimpVehicleSetGotoPoint %g %g %g", p->x, p->y, p->z));
    };
    s.firstWeaponAnimClass = [](SoldierEntity*) { return 2; };
    s.gameDifficulty = [] { return 3; };
    s.aiSetGoalPoint = [](AIData*, const RwV3d* p, float r) {
        g_serviceLog.push_back(Fmt("aiSetGoalPoint %g %g %g %g", p->x, p->y, p->z, r));
    };
    s.aiSetMatchOrientation = [](AIData*, const RwV3d* d) {
        g_serviceLog.push_back(Fmt("aiSetMatchOrientation %g %g %g", d->x, d->y, d->z));
    };
    s.addConsoleMessage = [](const char* text, int level, int flag) {
        g_serviceLog.push_back(std::string("addConsoleMessage ") + text + Fmt(" %g %g", level, flag));
    };
    s.checkpointText = [] { return "Checkpoint reached"; };
    s.requestQuitLevel = [] { g_serviceLog.push_back("requestQuitLevel"); };
    s.requestQuitAndLoadNextLevel = [](int next) { g_serviceLog.push_back(Fmt("requestQuitAndLoadNextLevel %g", next)); };
    SetScriptNativeServices(s);

    // Starts from the table already in place, so entries not set below keep their current
    // functions.
    EntityServices e = GetEntityServices();
    // Entity messages go through the real message manager rather than the log, so they can reach a
    // RecordingAIObject like messages sent by scripts.
    e.postMessage = [](const char* name, AIObject* target, const std::uint32_t* args, int count) {
        tavimessman::PostMessage(name, target, nullptr, nullptr, args, count, true, false);
    };
    // Undoes the cast in NativeEntity::GetAIController, which hands out the entity itself as its
    // controller. A pointer from elsewhere must not be passed here.
    e.aiTargetHandle = [](const AIData* controller) {
        return reinterpret_cast<const NativeEntity*>(controller)->targetHandle;
    };
    // Logs whether the entity's AI object can still be resolved at this moment, which lets a test
    // check the order in which an entity is taken apart.
    e.killParticleSpawners = [](GameEntity* entity) {
        g_serviceLog.push_back(entity->GetAIObject() ? "killParticleSpawners (AI object alive)"
                                                     : "killParticleSpawners");
    };
    SetEntityServices(e);
}

// Builds a record in the asset pool's memory and registers it under its id. Nobody deletes it: the
// memory belongs to the pools, which TearDown shuts down. Running out of pool memory gives a
// recorded failure and null, so callers check the result. A failed registration is also recorded,
// but the record is still returned.
template <typename T>
T* MakeRecord(GodID id) {
    void* memory = GodAssetPoolAlloc(static_cast<int>(sizeof(T)));
    EXPECT_NE(memory, nullptr);
    if (!memory) return nullptr;
    T* record = new (memory) T(id);
    EXPECT_TRUE(GodAssetRegister(record));
    return record;
}

}  // namespace

std::vector<std::string>& ServiceLog() { return g_serviceLog; }
std::vector<FakeTrigger*>& LiveTriggers() { return g_liveTriggers; }

std::vector<std::string>& DeliveryOrder() { return g_deliveryOrder; }

RecordingAIObject::RecordingAIObject(std::string l) : label(std::move(l)) {
    // The handle is what entities and triggers keep in their ai field; AIObject::Resolve leads
    // from it back to this object.
    m_handle = AllocHandle(this, eHandleAIObject);
}

void RecordingAIObject::DeliverMessage(ScriptMessage* message, MessageRegistration* scratch) {
    Received r;
    // A message without a definition or a name is still recorded, under "?".
    r.name = message->definition && message->definition->name ? message->definition->name : "?";
    // The cells are copied, so the record stays readable whatever becomes of the message
    // afterwards.
    if (message->args) r.args.assign(message->args, message->args + message->argCount);
    received.push_back(r);
    g_deliveryOrder.push_back(label);
    // The base class handles the message after it has been recorded. If that handling delivers
    // further messages, they appear later in the delivery order, as they should.
    AIObject::DeliverMessage(message, scratch);
}

// Plug-ins add their data to RenderWare objects when these are created, so they must be attached
// before the first clump or frame exists.
void NativesTest::AttachPlugins() {
    ASSERT_TRUE(ClumpLinkPluginAttach());
    ASSERT_TRUE(FrameLinkPluginAttach());
}

// The order matters: the engine comes first because frames need it, and the handle table must run
// before anything allocates a handle. The fakes are in place before the script systems start, and
// the image goes in last, once the VM and its resources are up.
void NativesTest::SetUp() {
    RwEngineTest::SetUp();
    HandleTableStart();
    ScriptVMStart();
    ScriptResourcesStart();
    GodAssetPoolsInit();
    EntityHandleTableClear();
    for (int i = 0; i < kEntityListCount; ++i) GetEntityList(i).Init(i);
    g_serviceLog.clear();
    g_liveTriggers.clear();
    g_deliveryOrder.clear();
    InstallTriggerServices();
    InstallRecordingServices();
    ScriptObjectsStart();
    tavimessman::Start();
    ScriptActionQueue::Start();
    tavitimer::Start();
    ScriptObjectsCreatePools();
    // A global that outlives the test, so it is put back to a known value here.
    LevelRunning = 0;
    // A fatal failure here makes gtest skip the test body, but TearDown still runs.
    ASSERT_TRUE(InstallImage(ImageSource()));
}

// Releases in stages: entities and scripts while the systems they use still run, then those
// systems, then blobs, AI objects and triggers. The VM, the handle table and the engine stop last.
void NativesTest::TearDown() {
    for (NativeEntity* e : m_entities) {
        // The list would otherwise keep a pointer to an entity that is deleted below.
        if (e->m_listIndex != kEntityListNone) GameEntity::RemoveFromList(e);
        // Read now because the slot is freed after the entity is gone, when the entity can no
        // longer be asked.
        const EntityHandle handle = e->GetHandle();
        if (RwFrame* frame = e->GetRootFrame()) {
            // The entity lets go of the frame before it is destroyed, so its destructor finds no
            // reference to a dead frame.
            e->m_rootFrameRef.Set(nullptr);
            RwFrameDestroy(frame);
        }
        delete e;
        EntityHandleTableSlotFree(handle);
    }
    m_entities.clear();
    m_scripts.clear();
    tavitimer::Stop();
    ScriptActionQueue::Stop();
    tavimessman::Stop();
    ScriptObjectsStop();
    // Drop has to be called for each blob; by now the scripts that might run their code are gone.
    for (RegisteredBlob& r : m_blobs) r.Drop();
    m_blobs.clear();
    m_aiObjects.clear();
    m_triggers.clear();
    g_liveTriggers.clear();
    GodAssetPoolsShutdown();
    // Empty tables replace the fakes, whose callbacks would look for triggers that no longer
    // exist.
    SetNativeTriggerServices(NativeTriggerServices{});
    SetScriptNativeServices(ScriptNativeServices{});
    SetMessageTriggerServices(MessageTriggerServices{});
    EntityServices e = GetEntityServices();
    e.postMessage = [](const char* name, AIObject* target, const std::uint32_t* args, int count) {
        tavimessman::PostMessage(name, target, nullptr, nullptr, args, count, true, false);
    };
    e.aiTargetHandle = [](const AIData* controller) {
        return reinterpret_cast<const NativeEntity*>(controller)->targetHandle;
    };
    e.killParticleSpawners = nullptr;
    e.postMessage = nullptr;
    e.aiTargetHandle = nullptr;
    SetEntityServices(e);
    CheckpointClear();
    ScriptResourcesStop();
    ScriptVMStop();
    HandleTableStop();
    RwEngineTest::TearDown();
}

// Call("PrintInt", {I(5)}) runs "push 0x5", then the call by index, then "stop". Arguments go on
// the stack in the order given, and without arguments the push line is left out.
Cells NativesTest::Call(const std::string& native, const Cells& args, AIObject* owner) {
    std::string code;
    if (!args.empty()) {
        code = "push";
        for (ScriptCell a : args) {
            // Room for the longest cell: a space, "0x", eight hex digits and the terminator make
            // 12 characters.
            char cell[16];
            // Hex keeps the cell's bits whatever its type, so I(-1) becomes 0xFFFFFFFF and floats
            // pass unrounded.
            std::snprintf(cell, sizeof cell, " 0x%X", static_cast<unsigned>(a));
            code += cell;
        }
        code += "\n";
    }
    code += "call " + std::to_string(NativeIndex(native)) + "\nstop";
    auto* object = new OwnedScript(code, owner);
    RunScript(object);
    // The whole stack from the bottom up, so arguments the native did not take show up beside its
    // results.
    Cells left(object->stack, object->stack + object->Depth());
    // Its handle slot points here until the table stops.
    m_scripts.emplace_back(object);
    return left;
}

// The defines go in front, so the code can write "call PrintInt". Unlike Call, nothing is added at
// the end: the code brings its own stop.
Cells NativesTest::Run(const std::string& code, AIObject* owner) {
    auto* object = new OwnedScript(Defines() + code, owner);
    RunScript(object);
    Cells left(object->stack, object->stack + object->Depth());
    m_scripts.emplace_back(object);
    return left;
}

// The position counts only with withFrame set; otherwise the entity has no frame to hold it. A
// negative list leaves the entity out of the entity lists. The fixture owns the result and deletes
// it in TearDown, so a test must not.
NativeEntity* NativesTest::NewEntity(std::uint32_t kind, int list, bool withFrame, RwV3d position) {
    auto* e = new NativeEntity();
    e->SetKindWord(kind);
    if (withFrame) {
        RwFrame* frame = RwFrameCreate();
        // Replacing rather than combining makes the position absolute and leaves the frame without
        // rotation.
        RwFrameTranslate(frame, &position, rwCOMBINEREPLACE);
        e->m_rootFrameRef.Set(frame);
    }
    if (list >= 0) GameEntity::AddToList(e, list);
    m_entities.push_back(e);
    return e;
}

RecordingAIObject* NativesTest::NewRecordingAIObject(const std::string& label) {
    m_aiObjects.push_back(std::make_unique<RecordingAIObject>(label));
    // The pointer stays valid as more are added: the vector may move its unique_ptrs, but the
    // objects stay where they are.
    return m_aiObjects.back().get();
}

// Links both ways: the AI object learns its owner, and the entity keeps the handle that its
// GetAIObject resolves. With one half missing, one of the two could not find the other.
RecordingAIObject* NativesTest::GiveAIObject(NativeEntity* entity, const std::string& label) {
    RecordingAIObject* ai = NewRecordingAIObject(label);
    ai->SetOwner(entity, eAIOwnerEntity);
    entity->ai = ai->m_handle;
    return ai;
}

FakeTrigger* NativesTest::NewTrigger(int slot, RwV3d position) {
    m_triggers.push_back(std::make_unique<FakeTrigger>());
    FakeTrigger* t = m_triggers.back().get();
    RwMatrixSetIdentity(&t->matrix);
    // Set after the identity, which would reset the position to zero.
    t->matrix.pos = position;
    t->slot = slot;
    // From here on the trigger services can find it; a FakeTrigger missing from this list is
    // unknown to them.
    g_liveTriggers.push_back(t);
    return t;
}

// The AI object gets an empty label, so its deliveries show up as empty strings in DeliveryOrder.
RecordingAIObject* NativesTest::GiveAIObject(FakeTrigger* trigger) {
    RecordingAIObject* ai = NewRecordingAIObject();
    ai->SetOwner(trigger->AsTrigger(), eAIOwnerTrigger);
    trigger->ai = ai->m_handle;
    return ai;
}

GodNamedObject* NativesTest::NameEntity(GodID name, NativeEntity* entity) {
    auto* named = MakeRecord<GodSet>(name);
    if (!named) return nullptr;
    named->flags = GodNamedObject::kEntity;
    // The record refers to the entity by handle, not by pointer. A null entity gives 0, a name
    // that exists but has no entity behind it.
    named->target = entity ? entity->GetHandle() : 0;
    return named;
}

GodNamedObject* NativesTest::NameTrigger(GodID name, FakeTrigger* trigger) {
    auto* named = MakeRecord<GodSet>(name);
    if (!named) return nullptr;
    named->flags = 0x1;
    // The link runs the other way from NameEntity: the trigger holds the name and the record holds
    // no target. A trigger has room for one name, so naming it again replaces the first.
    trigger->name = name;
    return named;
}

GodNamedPoint* NativesTest::NamePoint(GodID name, RwV3d position, RwV3d at) {
    auto* point = MakeRecord<GodNamedPoint>(name);
    // A point that has no matrix is returned as it is, with position and direction not stored.
    // Otherwise just pos and at are written, and the other axes stay as the record set them up.
    if (!point || !point->matrix) return point;
    point->matrix->pos = position;
    point->matrix->at = at;
    return point;
}

const ScriptBlob* NativesTest::Register(const std::string& source) {
    // The blob joins m_blobs, which keeps it registered until TearDown drops it.
    return RegisteredBlob::Register(source, Defines(), m_blobs);
}

// Messages sent through the postMessage service are queued, so a test calls this before it looks
// at what a RecordingAIObject received.
void NativesTest::Drain() { ScriptActionQueue::Tick(1.0f); }
