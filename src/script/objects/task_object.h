#pragma once
// A task: a script that runs from top to bottom, waits for messages,
// starts sub-tasks and returns a value. The tasks of one AI object form a
// tree: a root task (later roots queued behind it as siblings), each task
// with an ordered list of children of which the first runs, and a tree
// record that knows which task is current. A task suspends itself at a
// wait until the messages it registered for have arrived; interrupts are
// handlers that run in between and let the task go on where it was. When a
// task returns, its next sibling starts or, without one, its parent goes
// on with the returned value in its return register.

#include "script/image/script_blobs.h"
#include "script/objects/script_object.h"

#include <cstdint>

class TaskObject;

// Shared by the tasks of one tree.
struct TaskTreeData {
    ObjectHandle first;    // the tree's first root task
    ObjectHandle current;  // the task in charge
    std::int32_t refCount;
};

enum TaskInputMode : std::uint8_t {
    eTaskInputWait = 1,
    eTaskInputInterrupt = 2,
};

// One thing a task waits for, or an interrupt.
struct TaskInput {
    std::int16_t registrations;  // head of its registrations, linked by their objectNext
    TaskInput* next;             // the next (older) input
    const std::uint32_t* continuation;
    std::int32_t interruptNumber;  // interrupts: unique since the start; waits: 0
    std::uint8_t count;            // interrupts: firings left (1 the last; 0 no limit)
    std::uint8_t anyMessage;       // 1: one message completes it; 0: all must arrive
    std::uint8_t mode;             // TaskInputMode
};

class TaskObject final : public ScriptObject {
public:
    static constexpr int kMessageFrameCells = 3;
    static constexpr int kStackCells = 29;

    TaskObject();

    // ScriptObject.
    AIObject* GetAIObject() const override;
    int GetSerial() const override { return m_serial; }
    TaskObject* AsTask() override { return this; }
    void Shutdown() override;
    void SetReturnRegister(ScriptCell value) override { m_returnRegister = static_cast<std::int32_t>(value); }
    void Run(int force, void* input, ScriptMessage* message) override;
    ScriptCodeSpan GetCodeSpan() const override;
    ScriptCellSpan GetStackSpan() const override {
        return {const_cast<ScriptCell*>(m_cells) + kMessageFrameCells, kStackCells};
    }
    ScriptCellSpan GetFrameSpan() const override {
        return {const_cast<ScriptCell*>(m_cells), kMessageFrameCells + kStackCells};
    }
    ScriptCellSpan GetDataRecord() const override;

    void InitKind(int kind, std::int32_t serial);
    // Binds the definition of the id (none for an id not registered) and resets.
    void SetTask(std::uint32_t id);
    void Reset();
    void WaitForMessage(int messageIndex, int matchParam, int filterMode, bool newInput);
    void AddInterrupt(int messageIndex, int matchParam, int filterMode, bool newInput);
    // The newest input; null without one.
    TaskInput* NewestInput() const { return m_inputs; }
    void SetContinuation(const std::uint32_t* address);
    std::int32_t GetInterruptNumber() const;
    void RemoveInterrupt(std::int32_t number);
    void MakeCurrent();
    // The task that is to run next: the new one as a child or first
    // sibling, else the anchor.
    static TaskObject* Link(TaskObject* anchor, TaskObject* task, bool asChild, bool asFirstSibling);
    void End(std::int32_t value);
    TaskObject* Next();
    void Unlink();
    void DestroyTree();
    void Destroy();
    void NewTree();
    void ReleaseTree();

    TaskTreeData* Tree() const { return m_tree; }
    TaskObject* ParentTask() const;
    TaskObject* NextSibling() const;
    TaskObject* FirstChild() const;
    ObjectHandle AIObjectHandle() const { return m_aiObject; }
    void SetAIObjectHandle(ObjectHandle handle) { m_aiObject = handle; }
    const ScriptBlob* Definition() const { return m_definition; }
    std::uint32_t TaskId() const { return m_taskId; }
    bool Suspended() const { return m_suspended != 0; }
    bool Waiting() const { return m_waiting != 0; }
    void SetWaiting(bool on) { m_waiting = on ? 1 : 0; }
    void SetSuspended(bool on) { m_suspended = on ? 1 : 0; }
    std::int32_t LastMessage() const { return m_lastMessage; }
    std::int32_t ReturnRegister() const { return m_returnRegister; }
    const ScriptCell* MessageFrame() const { return m_cells; }
    int InputCount() const;

private:
    TaskInput* NewInput(TaskInputMode mode);
    TaskInput* InputFor(TaskInputMode mode, bool newInput);
    // Unregisters an input's registrations and returns it to its pool.
    void FreeInput(TaskInput* input);
    void RemoveInput(TaskInput* input);
    void FreeInputs();
    void Register(TaskInput* input, int messageIndex, int matchParam, int filterMode);
    bool Completes(TaskInput* input, int messageIndex);
    bool IsOnCurrentChain() const;

    const ScriptBlob* m_definition = nullptr;
    ScriptCell m_cells[kMessageFrameCells + kStackCells] = {};
    ObjectHandle m_parent = 0;
    ObjectHandle m_nextSibling = 0;
    ObjectHandle m_firstChild = 0;
    ObjectHandle m_aiObject = 0;
    std::uint32_t m_taskId = 0;
    std::int32_t m_suspended = 1;
    std::int32_t m_waiting = 0;
    std::int32_t m_serial = -1;
    TaskTreeData* m_tree = nullptr;
    TaskInput* m_inputs = nullptr;
    std::int32_t m_lastMessage = -1;
    std::int32_t m_returnRegister = 0;
};
