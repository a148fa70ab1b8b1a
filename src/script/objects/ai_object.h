#pragma once
// The scripted identity of a trigger or an entity: messages are addressed
// to it, scripts post as it, and its state machine and task tree carry its
// owner's behaviour, with a block of object variables they share. AI
// objects come from the script objects' pool and are named by handles of
// kind 4.

#include "script/objects/handle_table.h"
#include "script/image/script_blobs.h"
#include "script/objects/script_object.h"

#include <cstdint>

class GameEntity;
class StateMachineObject;
class TaskObject;
class Trigger;
struct MessageRegistration;
struct ScriptMessage;

enum AIObjectOwnerKind : std::int32_t {
    eAIOwnerNone = 0,
    eAIOwnerTrigger = 1,
    eAIOwnerEntity = 2,
};

class AIObject {
public:
    AIObject() = default;
    virtual ~AIObject() = default;
    AIObject(const AIObject&) = delete;
    AIObject& operator=(const AIObject&) = delete;

    // A new AI object from the pool with its serial; its handle, 0 when the
    // pool or the handle table is exhausted.
    static ObjectHandle Create();
    static AIObject* Resolve(ObjectHandle handle);

    void Init(std::int32_t serial);
    // Frees the handle, which releases the object.
    void Destroy();
    // Lets go of the variable block, the state machine (with its threads)
    // and the task tree.
    void Cleanup();

    void SetOwner(void* owner, AIObjectOwnerKind kind);
    AIObjectOwnerKind GetOwnerKind() const { return m_ownerKind; }
    // The trigger itself, or the trigger that created the entity.
    Trigger* GetOwnerTrigger() const;
    GameEntity* GetOwnerEntity() const;
    // The filter list of the owner trigger; null without one.
    const std::uint8_t* GetFilterList() const;
    // The script's DestroySelf: a trigger's own AI object is destroyed; an
    // entity is marked dead and destroyed after delay frames.
    void DestroyOwner(int delay);

    // Replaces the state machine by one running the script class (entered
    // in state 0 at once); posts "Initialize" when asked and there is no
    // task. A class that is not registered changes nothing.
    void SetStateMachine(std::uint32_t classId, bool postInitialize);
    // Replaces the whole task tree by one task of the definition, run at
    // once; posts "Initialize" when asked and there is no state machine.
    // A definition that is not registered changes nothing.
    void SetTask(std::uint32_t taskId, bool postInitialize);
    // The task becomes the root of a new tree.
    void SetTaskObject(TaskObject* task);
    // Destroys the whole task tree.
    void ClearTask();
    void SetRootTask(TaskObject* task);
    void SetCurrentTask(TaskObject* task);
    TaskObject* GetRootTask() const;
    StateMachineObject* GetStateMachine() const;
    const ScriptBlob* ScriptClass() const { return m_scriptClass; }
    ScriptCellSpan Variables() const;
    std::int32_t Serial() const { return m_serial; }

    // Offers a targeted message to the state machine and each machine along
    // its thread chain; each fills the scratch registration with the handler
    // it finds and runs it.
    virtual void DeliverMessage(ScriptMessage* message, MessageRegistration* scratch);
    // The task now in charge; null when none.
    virtual ScriptObject* GetCurrentTask() const;

    ObjectHandle m_handle = 0;

private:
    void PostInitialize();

    const ScriptBlob* m_scriptClass = nullptr;
    ScriptCell* m_variables = nullptr;
    void* m_owner = nullptr;
    AIObjectOwnerKind m_ownerKind = eAIOwnerNone;
    ObjectHandle m_currentTask = 0;
    ObjectHandle m_rootTask = 0;
    ObjectHandle m_stateMachine = 0;
    std::int32_t m_serial = -1;
};
