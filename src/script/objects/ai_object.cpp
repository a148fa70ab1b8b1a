/*
 * Gives a trigger or entity its scripted behaviour: a state machine, a task tree and a block of
 * variables. An object is built in a pool entry and reached through a handle; its machine and
 * tasks are held as handles too and resolved on each use, so one that has ended reads as null.
 * Starting a machine or task runs script code at once, and that code may destroy the object, so
 * the start methods check their own handle again before touching members. Messages travel from the
 * current machine along its thread chain.
 */
#include "script/objects/ai_object.h"

#include "script/messaging/message_trigger_services.h"
#include "script/natives/services/native_services.h"
#include "script/objects/script_objects.h"
#include "script/image/script_resources.h"
#include "script/objects/state_machine_object.h"
#include "script/objects/task_object.h"
#include "script/messaging/tavimessman.h"
#include "world/entity/game_entity.h"

#include <new>

namespace {

// Kind bits whose entities lose their AI when the script destroys them:
// soldiers, vehicles and tanks (bits 37, 39 and 50 of the flags).
constexpr std::uint32_t kDestroySelfKinds = eKindSoldier | eKindVehicle | eKindTank;

}  // namespace

ObjectHandle AIObject::Create() {
    void* entry = ScriptAllocAIObject();
    if (!entry) return 0;
    auto* object = new (entry) AIObject();
    object->Init(ScriptTakeSerial());
    object->m_handle = AllocHandle(object, eHandleAIObject);
    // The object was built by placement new, so its destructor is run by hand before the entry
    // goes back to the pool; otherwise a full handle table would leak the entry.
    if (!object->m_handle) {
        object->~AIObject();
        ScriptFreeAIObject(entry);
        return 0;
    }
    return object->m_handle;
}

AIObject* AIObject::Resolve(ObjectHandle handle) {
    return static_cast<AIObject*>(ResolveHandleAs(handle, eHandleAIObject));
}

void AIObject::Init(std::int32_t serial) {
    m_serial = serial;
    m_handle = 0;
}

void AIObject::Destroy() { FreeHandle(m_handle); }

void AIObject::Cleanup() {
    m_serial = -1;
    ScriptFreeBlock(m_variables);
    m_variables = nullptr;
    // The member is cleared before the handle is freed, so code that runs during the release finds
    // no machine here instead of one being torn down.
    ObjectHandle machine = m_stateMachine;
    m_stateMachine = 0;
    FreeHandle(machine);
    ClearTask();
    m_scriptClass = nullptr;
}

// A null owner forces the kind to none, whatever was passed, so the getters that choose a cast by
// kind do not dereference a null owner.
void AIObject::SetOwner(void* owner, AIObjectOwnerKind kind) {
    m_owner = owner;
    m_ownerKind = owner ? kind : eAIOwnerNone;
}

Trigger* AIObject::GetOwnerTrigger() const {
    // The owner is stored as void*, so these casts hold only if SetOwner was given a pointer of
    // the very type its kind names.
    if (m_ownerKind == eAIOwnerTrigger) return static_cast<Trigger*>(m_owner);
    if (m_ownerKind == eAIOwnerEntity) return static_cast<GameEntity*>(m_owner)->m_triggerRef.Get();
    return nullptr;
}

GameEntity* AIObject::GetOwnerEntity() const {
    return m_ownerKind == eAIOwnerEntity ? static_cast<GameEntity*>(m_owner) : nullptr;
}

const std::uint8_t* AIObject::GetFilterList() const { return TriggerFilterList(GetOwnerTrigger()); }

// A trigger's object goes at once and ignores delay; for an entity the delay is passed on to
// GameEntity::Destroy. With no owner nothing happens.
void AIObject::DestroyOwner(int delay) {
    if (m_ownerKind == eAIOwnerTrigger) {
        Destroy();
    } else if (m_ownerKind == eAIOwnerEntity) {
        auto* entity = static_cast<GameEntity*>(m_owner);
        // One of the three kind bits is enough; other entities skip the control and state changes
        // and go straight to destruction.
        if (entity->KindWord() & kDestroySelfKinds) {
            // A dead character's controller must not drive it on until it goes.
            const ScriptNativeServices& s = GetScriptNativeServices();
            if (AIData* controller = entity->GetAIController(); controller && s.aiSetControl)
                s.aiSetControl(controller, 0);
            entity->SetState(eEntityDead);
        }
        GameEntity::Destroy(entity, delay);
    }
}

void AIObject::SetStateMachine(std::uint32_t classId, bool postInitialize) {
    const ScriptBlob* blob = FindScriptClass(classId);
    if (!blob) return;
    // The entry code may destroy this object: only the copy is read after it.
    const ObjectHandle self = m_handle;
    ObjectHandle old = m_stateMachine;
    m_stateMachine = 0;
    FreeHandle(old);
    ScriptFreeBlock(m_variables);
    m_variables = nullptr;
    m_scriptClass = blob;
    // The size is given in bytes at four per word, so a class with 6 variable words gets 24. A
    // class with none leaves the pointer null, and Variables then returns an empty span.
    if (blob->variableWords) m_variables = static_cast<ScriptCell*>(ScriptAllocBlock(blob->variableWords * 4));
    auto* machine = static_cast<StateMachineObject*>(CreateScriptObject(eHandleStateMachine));
    if (machine) {
        // The handle is stored before Setup because Setup enters state 0 at once, and entry code
        // that asks for this object's machine must find the new one.
        m_stateMachine = machine->m_handle;
        machine->Setup(blob, 0, blob->localsWords * 4, this, classId, true);
    }
    // If the entry code destroyed this object, its handle no longer resolves and the members read
    // below would be gone.
    if (!AIObject::Resolve(self)) return;
    if (!GetRootTask() && postInitialize) PostInitialize();
}

void AIObject::SetTask(std::uint32_t taskId, bool postInitialize) {
    if (!FindTaskDef(taskId)) return;
    const ObjectHandle self = m_handle;
    ClearTask();
    // ClearTask resets the root but not the current task, so the old handle is dropped here before
    // the new task runs.
    m_currentTask = 0;
    auto* task = static_cast<TaskObject*>(CreateScriptObject(eHandleTask));
    if (task) {
        task->SetTask(taskId);
        // The task has to be tied to this object and made root before Run, since the task's code
        // executes inside that call.
        SetTaskObject(task);
        task->Run(0, nullptr, nullptr);
    }
    if (!AIObject::Resolve(self)) return;
    if (!GetStateMachine() && postInitialize) PostInitialize();
}

void AIObject::PostInitialize() {
    tavimessman::PostMessage("Initialize", this, nullptr, nullptr, nullptr, 0, true, false);
}

void AIObject::SetTaskObject(TaskObject* task) {
    if (!task) return;
    task->SetAIObjectHandle(m_handle);
    m_rootTask = task->m_handle;
    task->NewTree();
}

void AIObject::ClearTask() {
    TaskObject* root = GetRootTask();
    // Cleared before the tree is released, so a lookup during the teardown does not return the
    // dying root.
    m_rootTask = 0;
    if (root) {
        root->ReleaseTree();
        root->DestroyTree();
    }
}

void AIObject::SetRootTask(TaskObject* task) { m_rootTask = task ? task->m_handle : 0; }
void AIObject::SetCurrentTask(TaskObject* task) { m_currentTask = task ? task->m_handle : 0; }

TaskObject* AIObject::GetRootTask() const {
    ScriptObject* object = ResolveScriptObject(m_rootTask, eHandleTask);
    return object ? object->AsTask() : nullptr;
}

ScriptObject* AIObject::GetCurrentTask() const { return ResolveScriptObject(m_currentTask, eHandleTask); }

StateMachineObject* AIObject::GetStateMachine() const {
    ScriptObject* object = ResolveScriptObject(m_stateMachine, eHandleStateMachine);
    return object ? object->AsStateMachine() : nullptr;
}

ScriptCellSpan AIObject::Variables() const {
    if (!m_variables || !m_scriptClass) return {};
    return {m_variables, m_scriptClass->variableWords};
}

void AIObject::DeliverMessage(ScriptMessage* message, MessageRegistration* scratch) {
    ScriptRunGuard guard;
    // Each link is read after the delivery before it: a handler may end
    // machines of the chain.
    for (StateMachineObject* machine = GetStateMachine(); machine;) {
        machine->DeliverMessage(message, scratch);
        // The next machine is looked up by handle, so the walk stops at a thread that has ended
        // instead of following a stale pointer.
        ScriptObject* next = ResolveScriptObject(machine->NextThread(), eHandleStateMachine);
        machine = next ? next->AsStateMachine() : nullptr;
    }
}
