/*
 * Lets a script act on the objects behind its own handle and on the global registers. Handlers
 * resolve the owner handle on each call and fall back to 0 or to no action when the object is
 * missing or of another kind. Arguments are copied out before the stack is settled, because
 * results share the arguments' cells. Register access runs through two helpers that differ only by
 * a type number.
 */
#include "script/natives/core/script_object_natives.h"

#include "script/objects/ai_object.h"
#include "script/natives/services/native_owner.h"
#include "script/vm/script_global_registers.h"
#include "script/image/script_image.h"
#include "script/vm/script_vm.h"
#include "script/objects/state_machine_object.h"
#include "script/objects/task_object.h"
#include "world/entity/entity_services.h"
#include "world/entity/game_entity.h"

namespace {

// Null both when the handle resolves to nothing and when the object is not a task, so callers need
// one test.
TaskObject* OwnerTask(ObjectHandle owner) {
    ScriptObject* object = ResolveScriptObject(owner);
    return object ? object->AsTask() : nullptr;
}

// Return zeroes the result cells, so the register's words are copied in after it. The copy stops
// at the smaller of resultCount and 2: a native that declares one result gets out[0] alone, and
// any result past the second stays 0.
void GetRegister(const ScriptNativeRecord* record, int type) {
    NativeCall call(record);
    std::uint32_t out[2] = {0, 0};
    GetGlobalRegister(call.Int(0), type, out);
    call.Return();
    ScriptCell* results = ScriptVM::sp - record->resultCount;
    for (int i = 0; i < record->resultCount && i < 2; ++i) results[i] = out[i];
}

// Types other than 3 pass one word and a zero second word. Type 3 reads the value as a GodID,
// whose second half lies in the next cell.
void SetRegister(const ScriptNativeRecord* record, int type) {
    NativeCall call(record);
    int index = call.Int(0);
    std::uint32_t in[2] = {call.Word(1), 0};
    if (type == 3) {
        GodID name = call.God(1);
        in[0] = name.first;
        in[1] = name.second;
    }
    // Both the index and the value are local copies by now; Return may overwrite their cells with
    // zeros.
    call.Return();
    SetGlobalRegister(index, type, in);
}

}  // namespace

void NativeCreateThread(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    auto dataFile = static_cast<std::uint32_t>(call.Int(0));
    int key = call.Int(1);
    ScriptObject* object = ResolveScriptObject(owner);
    StateMachineObject* machine = object ? object->AsStateMachine() : nullptr;
    // The stack is settled before the thread starts, so code that runs inside CreateThread works
    // above this native's result cells and not over its arguments.
    call.Return();
    // The thread's entry code runs now; the result is written after it.
    StateMachineObject* thread = machine ? machine->CreateThread(dataFile, key) : nullptr;
    // The first result is found from sp again, which relies on the thread's code leaving sp as it
    // found it. With one result this is sp[-1].
    if (record->resultCount > 0) ScriptVM::sp[-record->resultCount] = thread ? thread->m_handle : 0;
}

void NativeGetThisStateMachinePointer(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall(record).ReturnWord(owner);
}

void NativeGetMyAIObjectPointer(ObjectHandle owner, const ScriptNativeRecord* record) {
    AIObject* ai = NativeOwnerAIObject(owner);
    NativeCall(record).ReturnWord(ai ? ai->m_handle : 0);
}

void NativeGetTaskReturnRegister(ObjectHandle owner, const ScriptNativeRecord* record) {
    TaskObject* task = OwnerTask(owner);
    NativeCall(record).ReturnInt(task ? task->ReturnRegister() : 0);
}

void NativeGetWakeUpMessageID(ObjectHandle owner, const ScriptNativeRecord* record) {
    TaskObject* task = OwnerTask(owner);
    NativeCall(record).ReturnInt(task ? task->LastMessage() : 0);
}

void NativeDestroySelf(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    int delay = call.Int(0);
    call.Return();
    AIObject* ai = NativeOwnerAIObject(owner);
    if (!ai) return;
    // Spawners are stopped while the entity can still be reached; after DestroyOwner it may not
    // be.
    if (GameEntity* entity = ai->GetOwnerEntity()) {
        if (GetEntityServices().killParticleSpawners) GetEntityServices().killParticleSpawners(entity);
    }
    // Nothing of the owner is touched after this.
    ai->DestroyOwner(delay);
}

void NativeRemoveInterrupt(ObjectHandle owner, const ScriptNativeRecord* record) {
    NativeCall call(record);
    std::int32_t key = call.Int(0);
    call.Return();
    if (TaskObject* task = OwnerTask(owner)) task->RemoveInterrupt(key);
}

// The last argument is the register type: 0 other, 1 int, 2 float, 3 GodID. The owner is ignored,
// so the registers don't depend on which object runs.
void NativeGetGlobalRegisterAsInt(ObjectHandle, const ScriptNativeRecord* record) { GetRegister(record, 1); }
void NativeGetGlobalRegisterAsFloat(ObjectHandle, const ScriptNativeRecord* record) { GetRegister(record, 2); }
void NativeGetGlobalRegisterAsOther(ObjectHandle, const ScriptNativeRecord* record) { GetRegister(record, 0); }
void NativeGetGlobalRegisterAsGodName(ObjectHandle, const ScriptNativeRecord* record) { GetRegister(record, 3); }
void NativeSetGlobalRegisterAsInt(ObjectHandle, const ScriptNativeRecord* record) { SetRegister(record, 1); }
void NativeSetGlobalRegisterAsFloat(ObjectHandle, const ScriptNativeRecord* record) { SetRegister(record, 2); }
void NativeSetGlobalRegisterAsOther(ObjectHandle, const ScriptNativeRecord* record) { SetRegister(record, 0); }
void NativeSetGlobalRegisterAsGodName(ObjectHandle, const ScriptNativeRecord* record) { SetRegister(record, 3); }
