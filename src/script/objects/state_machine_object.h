#pragma once
// A hierarchical state machine compiled into a script class or a data
// file: it holds the current state, keeps the handlers of the current
// state and its parents registered with the message manager, runs a
// handler's code when its message arrives, runs exit and entry code when
// the script changes state, and serves synchronous function calls from
// other scripts. A machine may own threads, further machines made from
// data files, that receive the same targeted messages. All its code runs
// to completion within one run; every machine runs on one shared stack.

#include "script/image/script_blobs.h"
#include "script/objects/script_object.h"

#include <cstdint>

struct ScriptFunctionDef;

// The stack all state machines share.
class SharedStateMachineStack {
public:
    static constexpr int kCells = 31;
    static ScriptCell cells[kCells];
    static ScriptCell* sp;
    static ScriptCell* frame;

    // Both pointers to the first cell at top level; while a state-machine
    // run is active, to the highest cell it uses, so that a machine set up
    // or entered inside it never overwrites its cells.
    static void Reset();
    static ScriptCellSpan Span() { return {cells, kCells}; }
};

class StateMachineObject final : public ScriptObject {
public:
    // What one machine may do in a frame, far beyond what a script does in
    // answer to a frame's events: the state changes past it wait for the
    // next frame, and so do its posts into the pass being drained.
    static constexpr int kFrameStateChanges = 256;
    static constexpr int kFramePosts = 256;
    // Machines whose state change waits for the next frame.
    static constexpr int kCarriedMachines = 64;

    StateMachineObject();

    // ScriptObject.
    ScriptCell* GetStackPointer() const override { return SharedStateMachineStack::sp; }
    ScriptCell* GetFrame() const override { return SharedStateMachineStack::frame; }
    void SetStackPointer(ScriptCell* sp) override { SharedStateMachineStack::sp = sp; }
    void SetFrame(ScriptCell* frame) override { SharedStateMachineStack::frame = frame; }
    AIObject* GetAIObject() const override;
    int GetSerial() const override { return m_serial; }
    StateMachineObject* AsStateMachine() override { return this; }
    void Shutdown() override;
    void HandleMessage(ScriptMessage* message, MessageRegistration* registration) override;
    ScriptCodeSpan GetCodeSpan() const override;
    ScriptCellSpan GetStackSpan() const override { return SharedStateMachineStack::Span(); }
    ScriptCellSpan GetDataRecord() const override;

    void InitKind(int kind, std::int32_t serial);
    // Takes the blob's states, its locals block of localsBytes and its AI
    // object, and enters state 0 when start is set.
    void Setup(const ScriptBlob* blob, int threadKey, int localsBytes, AIObject* aiObject, std::uint32_t classId,
               bool start);
    void Start();
    // Targeted delivery: the handler of the current state or the nearest
    // parent, then every thread in chain order.
    void DeliverMessage(ScriptMessage* message, MessageRegistration* scratch);
    // 1 when a state on the current chain has the function and it ran.
    int CallFunction(const ScriptFunctionDef* function, const ScriptCell* argTop);

    void SetPendingState(int index) { m_pendingState = static_cast<std::int16_t>(index); }
    // Runs the pending state changes while the frame's allowance lasts; the
    // one left waits for the next frame.
    void ProcessPendingStates();
    // Frame start: the state changes carried from the frame before.
    static void ProcessCarriedStates();
    // The queue's start and stop: nothing is carried.
    static void ForgetCarriedStates();
    // Counts one of the machine's posts; false once the frame's are spent.
    bool TakeFramePost();
    // Refuses an index outside the state table.
    void ChangeState(int index);
    void RunExitCode(int targetIndex);

    void RegisterStateHandlers(int index);
    void UnregisterStateHandlers(int stateId);
    void AddActiveHandler(int registration);
    void RemoveActiveHandler(int registration);

    // The new thread, or null for a data file that is not registered (the
    // old thread of the key then stays) or exhausted pools.
    StateMachineObject* CreateThread(std::uint32_t dataFileId, int key);
    StateMachineObject* FindThread(int key) const;
    void AddThread(StateMachineObject* thread);
    // Out of the chain, its next link cleared, then released.
    void RemoveThread(StateMachineObject* thread);
    void ReleaseThread(StateMachineObject* thread);

    // The variable block of the AI object; none without one.
    ScriptCellSpan GetObjectVariables() const;

    int CurrentIndex() const { return m_currentIndex; }
    int PendingState() const { return m_pendingState; }
    const ScriptStateRecord* CurrentState() const { return m_currentState; }
    ObjectHandle FirstThread() const { return m_firstThread; }
    ObjectHandle NextThread() const { return m_nextThread; }
    ObjectHandle Parent() const { return m_parent; }
    int ThreadKey() const { return m_threadKey; }
    std::uint32_t ClassId() const { return m_classId; }
    ScriptCellSpan Locals() const { return {m_locals, static_cast<std::uint32_t>(m_localsSize / 4)}; }
    int ActiveHandlers() const { return m_activeHandlers; }

private:
    int IndexOf(const ScriptStateRecord* state) const;
    bool Released() const { return m_serial == -1; }
    void RunAt(const ScriptStateRecord* state, int offset);
    void RefreshFrameBudget();
    // One log line when the machine meets a bound, none while it keeps
    // meeting it frame after frame.
    void NoteOverrun(const char* what, int bound);

    const ScriptStateRecord* m_currentState = nullptr;
    std::int32_t m_serial = -1;
    ScriptCell* m_locals = nullptr;
    std::int32_t m_localsSize = 0;
    ObjectHandle m_aiObject = 0;
    ObjectHandle m_nextThread = 0;
    ObjectHandle m_firstThread = 0;
    ObjectHandle m_parent = 0;
    const ScriptBlob* m_blob = nullptr;
    std::int16_t m_currentIndex = -1;
    std::int16_t m_pendingState = -1;
    std::uint32_t m_classId = 0;
    std::uint8_t m_threadKey = 0;
    std::int16_t m_activeHandlers = -1;
    std::uint32_t m_budgetFrame = 0;
    std::uint16_t m_frameChanges = 0;
    std::uint16_t m_framePosts = 0;
    bool m_overran = false;        // met a bound in m_budgetFrame
    bool m_overrunLogged = false;  // said so, in that frame or the ones before it
};
