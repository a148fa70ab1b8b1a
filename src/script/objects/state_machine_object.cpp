/*
 * Runs state machines whose states, handlers and functions come from tables in a script blob. A
 * message is offered to the current state and then to its parents, and the first state with an
 * entry for it takes it. A change of state left pending by a run is carried out afterwards by
 * ProcessPendingStates: exit code, handlers swapped, arguments copied into the locals, entry code.
 * All machines share one stack, so sp and frame must be right before each RunAt, and function
 * calls and exit code restore both. Changes over a frame's allowance are carried to the next Tick.
 */
#include "script/objects/state_machine_object.h"

#include "core/host_log.h"
#include "script/objects/ai_object.h"
#include "script/objects/script_action_queue.h"
#include "script/messaging/message_trigger_services.h"
#include "script/image/script_image.h"
#include "script/messaging/script_message.h"
#include "script/objects/script_objects.h"
#include "script/image/script_resources.h"
#include "script/vm/script_vm.h"
#include "script/messaging/tavimessman.h"
#include "script/messaging/tavitimer.h"

#include <cstring>

// The one stack every state machine runs on, one at a time.
ScriptCell SharedStateMachineStack::cells[SharedStateMachineStack::kCells] = {};
ScriptCell* SharedStateMachineStack::sp = SharedStateMachineStack::cells;
ScriptCell* SharedStateMachineStack::frame = SharedStateMachineStack::cells;

namespace {

// A handler entry with this code runs nothing, yet it still counts as found: DeliverMessage stops
// at it, so a parent's handler for the same message does not run.
constexpr std::uint16_t kNoCode = 0xFFFF;

// One queue shared by every machine, drained by the action queue's next frame.
// Machines with a state change waiting for the next frame.
ObjectHandle g_carried[StateMachineObject::kCarriedMachines];
int g_carriedCount = 0;

// Keeps each machine once, so a second call for a listed one succeeds even when the list is full.
bool Carry(ObjectHandle machine) {
    for (int i = 0; i < g_carriedCount; ++i)
        if (g_carried[i] == machine) return true;
    if (g_carriedCount == StateMachineObject::kCarriedMachines) return false;
    g_carried[g_carriedCount++] = machine;
    return true;
}

struct HandlerEntry {
    std::uint16_t message;
    std::uint16_t code;
    std::uint8_t match;
    std::uint8_t filter;
};

// Entries lie 8 bytes apart and the first 6 are read; memcpy works whatever the entry's alignment.
HandlerEntry ReadHandler(const unsigned char* entry) {
    HandlerEntry h;
    std::memcpy(&h.message, entry, 2);
    std::memcpy(&h.code, entry + 2, 2);
    h.match = entry[4];
    h.filter = entry[5];
    return h;
}

struct FunctionEntry {
    std::uint16_t index;
    std::uint16_t code;
};

FunctionEntry ReadFunction(const unsigned char* entry) {
    FunctionEntry f;
    std::memcpy(&f.index, entry, 2);
    std::memcpy(&f.code, entry + 2, 2);
    return f;
}

// The handler entry of a message in a state's sorted table; null if none.
const unsigned char* FindHandler(const ScriptStateRecord* state, int messageIndex) {
    // Binary search, so the entries must ascend by message. With messages 3, 7, 9, 12, 20 and 12
    // wanted, mid is 2 (message 9), then lo is 3 and mid 3 hits. An empty table starts with hi at
    // -1 and gives null.
    int lo = 0, hi = state->handlerCount - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        const unsigned char* entry = state->handlerEntries + 8 * mid;
        int key = ReadHandler(entry).message;
        if (key == messageIndex) return entry;
        if (key < messageIndex)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

StateMachineObject* Machine(ObjectHandle handle) {
    ScriptObject* object = ResolveScriptObject(handle, eHandleStateMachine);
    return object ? object->AsStateMachine() : nullptr;
}

ScriptCell* SharedEnd() { return SharedStateMachineStack::cells + SharedStateMachineStack::kCells; }

}  // namespace

void SharedStateMachineStack::Reset() {
    // The new run starts at the top the VM reports for this stack, above the cells of a run still
    // active, or at the first cell when there is none.
    ScriptCell* top = ScriptVMActiveTopIn(Span());
    sp = frame = top ? top : cells;
}

StateMachineObject::StateMachineObject() { m_kind = eHandleStateMachine; }

void StateMachineObject::InitKind(int kind, std::int32_t serial) {
    m_currentIndex = -1;
    Init(kind);
    m_serial = serial;
    m_handle = 0;
    m_currentState = nullptr;
    m_budgetFrame = ScriptActionQueue::Frame();
    m_frameChanges = m_framePosts = 0;
    m_overran = m_overrunLogged = false;
}

// Renews the allowance on first use in a new frame. After an overrun in frame 10, a refresh in
// frame 11 keeps m_overrunLogged, so a steady overrun is logged once; if the next refresh is in
// frame 12, the flag is cleared and a new overrun is logged.
void StateMachineObject::RefreshFrameBudget() {
    const std::uint32_t frame = ScriptActionQueue::Frame();
    if (frame == m_budgetFrame) return;
    // A frame within the bounds between two overruns: the next one is told.
    if (!m_overran || frame != m_budgetFrame + 1) m_overrunLogged = false;
    m_budgetFrame = frame;
    m_frameChanges = m_framePosts = 0;
    m_overran = false;
}

void StateMachineObject::NoteOverrun(const char* what, int bound) {
    m_overran = true;
    if (m_overrunLogged) return;
    m_overrunLogged = true;
    HostLog("script: state machine %08x made %d %s in one frame; the rest wait for the next frame\n", m_handle, bound,
            what);
}

bool StateMachineObject::TakeFramePost() {
    RefreshFrameBudget();
    if (m_framePosts >= kFramePosts) {
        NoteOverrun("posts", kFramePosts);
        return false;
    }
    ++m_framePosts;
    return true;
}

void StateMachineObject::ForgetCarriedStates() { g_carriedCount = 0; }

void StateMachineObject::ProcessCarriedStates() {
    // Worked on as a copy with the list already emptied, because a machine that uses up its
    // allowance again goes back into g_carried. ScriptActionQueue::Tick raises the frame number
    // before this call, so the allowances are fresh.
    ObjectHandle carried[kCarriedMachines];
    const int n = g_carriedCount;
    for (int i = 0; i < n; ++i) carried[i] = g_carried[i];
    g_carriedCount = 0;
    for (int i = 0; i < n; ++i) {
        if (StateMachineObject* m = Machine(carried[i])) m->ProcessPendingStates();
    }
}

AIObject* StateMachineObject::GetAIObject() const { return AIObject::Resolve(m_aiObject); }

ScriptCodeSpan StateMachineObject::GetCodeSpan() const { return m_blob ? m_blob->Code() : ScriptCodeSpan{}; }

ScriptCellSpan StateMachineObject::GetDataRecord() const { return Locals(); }

ScriptCellSpan StateMachineObject::GetObjectVariables() const {
    AIObject* ai = GetAIObject();
    return ai ? ai->Variables() : ScriptCellSpan{};
}

int StateMachineObject::IndexOf(const ScriptStateRecord* state) const {
    return state && m_blob ? static_cast<int>(state - m_blob->states) : -1;
}

void StateMachineObject::Setup(const ScriptBlob* blob, int threadKey, int localsBytes, AIObject* aiObject,
                               std::uint32_t classId, bool start) {
    ScriptRunGuard guard;
    // A blob without states counts as none, which makes Start do nothing.
    m_blob = blob && blob->states && blob->stateCount > 0 ? blob : nullptr;
    SharedStateMachineStack::Reset();
    m_currentIndex = -1;
    if (localsBytes > 0) {
        m_locals = static_cast<ScriptCell*>(ScriptAllocBlock(localsBytes));
        m_localsSize = m_locals ? localsBytes : 0;
    }
    m_classId = classId;
    // Keeps the low 8 bits, so keys 1 and 257 name the same thread; FindThread narrows its key the
    // same way.
    m_threadKey = static_cast<std::uint8_t>(threadKey);
    m_aiObject = aiObject ? aiObject->m_handle : 0;
    if (start) Start();
}

// The offset counts 32-bit words from the state's own code. The caller must have placed sp and
// frame.
void StateMachineObject::RunAt(const ScriptStateRecord* state, int offset) {
    m_ip = state->code + offset;
    RunScript(this);
}

void StateMachineObject::Start() {
    if (!m_blob || Released()) return;
    ScriptRunGuard guard;
    m_currentIndex = 0;
    RegisterStateHandlers(0);
    m_currentState = &m_blob->states[0];
    if (m_currentState->entryOffset != -1) {
        RunAt(m_currentState, m_currentState->entryOffset);
        ProcessPendingStates();
    }
}

void StateMachineObject::DeliverMessage(ScriptMessage* message, MessageRegistration* scratch) {
    ScriptRunGuard guard;
    // Innermost first, so a state's own entry hides its parents' for the same message.
    for (const ScriptStateRecord* state = m_currentState; state; state = state->parent) {
        const unsigned char* entry = FindHandler(state, message->index);
        if (!entry) continue;
        scratch->owner = m_handle;
        scratch->context = const_cast<ScriptStateRecord*>(state);
        scratch->handlerRecord = entry;
        scratch->objectNext = scratch->shadowed = -1;
        HandleMessage(message, scratch);
        break;
    }
    // The threads get it whether or not this machine had a handler.
    for (StateMachineObject* thread = Machine(m_firstThread); thread;) {
        // The thread passes it on to its own threads in turn. The guard keeps its memory valid for
        // reading the next link even if its handler released it.
        thread->DeliverMessage(message, scratch);
        thread = Machine(thread->m_nextThread);
    }
}

void StateMachineObject::HandleMessage(ScriptMessage* message, MessageRegistration* registration) {
    if (!message || !registration || !registration->context || !registration->handlerRecord || Released()) return;
    const auto* state = static_cast<const ScriptStateRecord*>(registration->context);
    HandlerEntry entry = ReadHandler(registration->handlerRecord);
    if (entry.code == kNoCode || !state->code) return;
    ScriptRunGuard guard;
    Trigger* trigger = TriggerOfProximitySlot(message->triggerSlot);
    AIObject* source = AIObject::Resolve(message->source);
    ObjectHandle sourceHandle = source ? source->m_handle : 0;
    if (!source) {
        AIObject* triggerObject = TriggerAIObject(trigger);
        sourceHandle = triggerObject ? triggerObject->m_handle : 0;
    }
    ObjectHandle subject = ResolveHandle(message->subject) ? message->subject : 0;
    int argCount = message->args ? message->argCount : 0;

    SharedStateMachineStack::Reset();
    ScriptCell* frame = SharedStateMachineStack::frame;
    // Three fixed cells come before the arguments: with 2 arguments, cells 0 to 4 are used and sp
    // ends at frame + 5.
    if (frame + 3 + argCount > SharedEnd()) {
        HostLog("script: no room on the state machines' stack for the handler of message %d\n", message->index);
        return;
    }
    frame[0] = IntToCell(message->triggerSlot);
    frame[1] = sourceHandle;
    frame[2] = subject;
    for (int i = 0; i < argCount; ++i) frame[3 + i] = message->args[i];
    SharedStateMachineStack::sp = frame + 3 + argCount;
    RunAt(state, entry.code);
    ProcessPendingStates();
}

// Looks from the current state outwards, so an inner state's function overrides a parent's of the
// same index. Returns 1 if it ran the function and 0 otherwise.
int StateMachineObject::CallFunction(const ScriptFunctionDef* function, const ScriptCell* argTop) {
    if (!function || Released()) return 0;
    const ScriptStateRecord* found = nullptr;
    int offset = 0;
    for (const ScriptStateRecord* state = m_currentState; state && !found; state = state->parent) {
        for (int i = 0; i < state->functionCount; ++i) {
            FunctionEntry f = ReadFunction(state->functionEntries + 4 * i);
            // The entries must ascend by index: a larger one ends the search of this state.
            if (f.index > function->index) break;
            if (f.index == function->index) {
                found = state;
                offset = f.code;
                break;
            }
        }
    }
    if (!found || !found->code) return 0;
    ScriptRunGuard guard;
    // The call may nest in a run of this machine, which needs its ip, frame and sp back as they
    // were.
    const std::uint32_t* savedIp = m_ip;
    ScriptCell* savedFrame = SharedStateMachineStack::frame;
    ScriptCell* base = SharedStateMachineStack::sp;
    int n = function->argCount;
    if (base < SharedStateMachineStack::cells || base + n > SharedEnd()) {
        HostLog("script: no room on the state machines' stack for function %d\n", function->index);
        return 0;
    }
    // argTop is one past the last argument: with 2 of them, base[0] takes argTop[-2] and base[1]
    // takes argTop[-1].
    for (int i = 0; i < n; ++i) base[i] = argTop[i - n];
    SharedStateMachineStack::frame = base;
    SharedStateMachineStack::sp = base + n;
    RunAt(found, offset);
    m_ip = savedIp;
    SharedStateMachineStack::sp = base;
    SharedStateMachineStack::frame = savedFrame;
    return 1;
}

void StateMachineObject::ProcessPendingStates() {
    ScriptRunGuard guard;
    // Loops because entry or exit code may leave another change pending. Refused states use up
    // allowance too.
    while (m_pendingState != -1 && !Released()) {
        RefreshFrameBudget();
        if (m_frameChanges >= kFrameStateChanges) {
            NoteOverrun("state changes", kFrameStateChanges);
            // m_pendingState is kept for ProcessCarriedStates to take up; the change is dropped
            // only when the list is full.
            if (!Carry(m_handle)) {
                HostLog("script: state machine %08x: no room to carry its change to state %d; it stays in state %d\n",
                        m_handle, m_pendingState, m_currentIndex);
                m_pendingState = -1;
            }
            break;
        }
        ++m_frameChanges;
        int t = m_pendingState;
        // Cleared before any code runs, so that a change asked for by the exit or entry code is
        // kept for the next turn.
        m_pendingState = -1;
        if (!m_blob || t < 0 || t >= m_blob->stateCount) {
            HostLog("script: state machine %08x refused state %d (it has %d)\n", m_handle, t,
                    m_blob ? m_blob->stateCount : 0);
            continue;
        }
        // Entering a child of the current state leaves no state, so no exit code runs.
        if (m_currentState != m_blob->states[t].parent) RunExitCode(t);
        if (!Released()) ChangeState(t);
    }
}

void StateMachineObject::RunExitCode(int targetIndex) {
    if (!m_blob || targetIndex < 0 || targetIndex >= m_blob->stateCount) return;
    ScriptRunGuard guard;
    const ScriptStateRecord* target = &m_blob->states[targetIndex];
    // From the current state outwards, stopping before the target's parent, which is not left.
    // With C inside B inside A and a target whose parent is A, the exit code of C and B runs and
    // A's does not.
    for (const ScriptStateRecord* q = m_currentState; q && q != target->parent && !Released(); q = q->parent) {
        if (q->exitOffset == -1) continue;
        ScriptCell* sp = SharedStateMachineStack::sp;
        ScriptCell* frame = SharedStateMachineStack::frame;
        // The frame starts above the cells in use, and sp is put back after the run, because the
        // target's arguments lie just below sp and ChangeState has yet to read them.
        SharedStateMachineStack::frame = sp;
        RunAt(q, q->exitOffset);
        SharedStateMachineStack::sp = sp;
        SharedStateMachineStack::frame = frame;
    }
}

void StateMachineObject::ChangeState(int index) {
    if (!m_blob || index < 0 || index >= m_blob->stateCount) return;
    ScriptRunGuard guard;
    const ScriptStateRecord* target = &m_blob->states[index];
    // Entering a child only adds handlers. Naming the current state again matches neither branch:
    // its handlers stay and its entry code, if any, runs once more.
    if (m_currentState == target->parent) {
        RegisterStateHandlers(index);
    } else if (index != m_currentIndex) {
        for (const ScriptStateRecord* q = m_currentState;; q = q->parent) {
            // The parent's handlers are still registered, so only the target's are added. A target
            // without a parent ends here too, once q is null.
            if (q == target->parent) {
                RegisterStateHandlers(index);
                break;
            }
            // The target encloses the state being left, so its handlers are still registered.
            if (q == target) break;
            if (!q) {
                // No common parent: the target's ancestors from the outermost
                // in, then the target.
                const ScriptStateRecord* chain[256];
                // This order puts the innermost state's handlers at the head of the list, where
                // UnregisterStateHandlers looks for them.
                int n = 0;
                for (const ScriptStateRecord* p = target->parent; p && n < 256; p = p->parent) chain[n++] = p;
                while (n > 0) RegisterStateHandlers(IndexOf(chain[--n]));
                RegisterStateHandlers(index);
                break;
            }
            UnregisterStateHandlers(q->stateId);
        }
    }
    // Taken before Reset moves sp: the arguments are the cells just below it.
    ScriptCell* top = SharedStateMachineStack::sp;
    m_currentIndex = static_cast<std::int16_t>(index);
    m_currentState = target;
    SharedStateMachineStack::Reset();
    // With argCount 2 and argLocal 5, top[-2] goes to local 5 and top[-1] to local 6. Cells
    // outside the locals or the stack are passed over one by one.
    for (int i = 0; i < target->argCount; ++i) {
        int cell = target->argLocal + i;
        ScriptCell* from = top + (i - target->argCount);
        if (cell < 0 || cell >= m_localsSize / 4 || from < SharedStateMachineStack::cells || from >= SharedEnd()) continue;
        m_locals[cell] = *from;
    }
    if (target->entryOffset != -1) RunAt(target, target->entryOffset);
}

void StateMachineObject::RegisterStateHandlers(int index) {
    if (!m_blob || index < 0 || index >= m_blob->stateCount) return;
    const ScriptStateRecord* state = &m_blob->states[index];
    for (int i = 0; i < state->handlerCount; ++i) {
        const unsigned char* entry = state->handlerEntries + 8 * i;
        HandlerEntry h = ReadHandler(entry);
        if (!tavimessman::IsMessageIndex(h.message)) continue;
        if (GetScriptMessageDef(h.message)->deliveryClass == 2) continue;
        int r = tavimessman::RegisterScriptHandler(this, const_cast<ScriptStateRecord*>(state), entry, h.message,
                                                   h.match, h.filter);
        if (r != tavimessman::kNoRegistration) AddActiveHandler(r);
    }
}

namespace {

// A registration of this machine's list; null when the list no longer
// holds (the registrations were all dropped by a restart).
MessageRegistration* OwnRegistration(int index, ObjectHandle owner) {
    MessageRegistration* r = tavimessman::GetRegistration(index);
    if (!r || r->kind != eRegistrationHandler || r->owner != owner) return nullptr;
    return r;
}

}  // namespace

// The list runs from newest to oldest through objectNext. A new handler hides the nearest older
// one for the same message and remembers it in shadowed, so that its removal can bring the older
// one back.
void StateMachineObject::AddActiveHandler(int registration) {
    MessageRegistration* r = OwnRegistration(registration, m_handle);
    if (!r) return;
    for (int i = m_activeHandlers; i >= 0;) {
        MessageRegistration* p = OwnRegistration(i, m_handle);
        if (!p) break;
        if (p->messageIndex == r->messageIndex && !(p->flags & eRegistrationRemovePending)) {
            // One waiting to be reactivated still has its inactive flag, so dropping the mark is
            // enough to keep it hidden.
            if (p->flags & eRegistrationReactivate)
                p->flags &= static_cast<std::uint8_t>(~eRegistrationReactivate);
            else
                p->flags |= eRegistrationInactive;
            r->shadowed = static_cast<std::int16_t>(i);
            break;
        }
        i = p->objectNext;
    }
    r->objectNext = m_activeHandlers;
    m_activeHandlers = static_cast<std::int16_t>(registration);
}

// The registration must be the head of the list, because the head moves to its successor without a
// search.
void StateMachineObject::RemoveActiveHandler(int registration) {
    MessageRegistration* r = OwnRegistration(registration, m_handle);
    if (!r) {
        m_activeHandlers = -1;
        return;
    }
    if (r->shadowed >= 0) {
        if (MessageRegistration* hidden = OwnRegistration(r->shadowed, m_handle)) {
            // During a delivery of this same message the hidden handler is only marked, so it does
            // not become active in the middle of that delivery.
            if (tavimessman::DeliveryIndex() == r->messageIndex)
                hidden->flags |= eRegistrationReactivate;
            else
                hidden->flags &= static_cast<std::uint8_t>(~eRegistrationInactive);
        }
        r->shadowed = -1;
    }
    m_activeHandlers = r->objectNext;
    r->objectNext = -1;
}

// Stops at the first handler of another state, so states have to be unregistered from the
// innermost outwards.
void StateMachineObject::UnregisterStateHandlers(int stateId) {
    while (m_activeHandlers >= 0) {
        int head = m_activeHandlers;
        MessageRegistration* r = OwnRegistration(head, m_handle);
        if (!r) {
            m_activeHandlers = -1;
            break;
        }
        const auto* state = static_cast<const ScriptStateRecord*>(r->context);
        if (!state || state->stateId != stateId) break;
        RemoveActiveHandler(head);
        tavimessman::Unregister(head);
    }
}

StateMachineObject* StateMachineObject::CreateThread(std::uint32_t dataFileId, int key) {
    const ScriptBlob* file = FindScriptDataFile(dataFileId);
    if (!file || Released()) return nullptr;
    ScriptRunGuard guard;
    // A key names one thread at a time. The file was looked up before, so a missing one leaves the
    // old thread running.
    if (StateMachineObject* old = FindThread(key)) RemoveThread(old);
    auto* thread = static_cast<StateMachineObject*>(CreateScriptObject(eHandleStateMachine));
    if (!thread) return nullptr;
    // Linked before Setup, whose Start runs the thread's entry code at once: the thread then
    // already has its parent and siblings.
    AddThread(thread);
    thread->Setup(file, key, file->localsWords * 4, GetAIObject(), dataFileId, true);
    return thread;
}

StateMachineObject* StateMachineObject::FindThread(int key) const {
    for (StateMachineObject* thread = Machine(m_firstThread); thread; thread = Machine(thread->m_nextThread)) {
        if (thread->m_threadKey == static_cast<std::uint8_t>(key)) return thread;
    }
    return nullptr;
}

void StateMachineObject::AddThread(StateMachineObject* thread) {
    if (!thread) return;
    thread->m_nextThread = m_firstThread;
    m_firstThread = thread->m_handle;
    thread->m_parent = m_handle;
}

void StateMachineObject::RemoveThread(StateMachineObject* thread) {
    if (!thread) return;
    if (m_firstThread == thread->m_handle) {
        m_firstThread = thread->m_nextThread;
    } else {
        for (StateMachineObject* t = Machine(m_firstThread); t; t = Machine(t->m_nextThread)) {
            if (t->m_nextThread == thread->m_handle) {
                t->m_nextThread = thread->m_nextThread;
                break;
            }
        }
    }
    // Its later siblings stay: releasing it would take its next link along.
    thread->m_nextThread = 0;
    ReleaseThread(thread);
}

void StateMachineObject::ReleaseThread(StateMachineObject* thread) {
    if (thread) FreeHandle(thread->m_handle);
}

void StateMachineObject::Shutdown() {
    // A second call returns here, since the first leaves the serial at -1 and no blob.
    if (m_serial == -1 && !m_blob) return;
    m_serial = -1;
    m_pendingState = -1;
    tavitimer::CancelOwner(this);
    // The links are cleared before the handles are freed. Freeing the next sibling takes the rest
    // of the list along, as each sibling does the same.
    ObjectHandle first = m_firstThread, next = m_nextThread;
    m_firstThread = m_nextThread = 0;
    FreeHandle(first);
    FreeHandle(next);
    ScriptFreeBlock(m_locals);
    m_locals = nullptr;
    m_localsSize = 0;
    // Innermost first, the order the handler list needs. The state records are read here, so
    // m_blob and m_currentState are cleared only afterwards.
    for (const ScriptStateRecord* state = m_currentState; state; state = state->parent) {
        UnregisterStateHandlers(state->stateId);
    }
    m_blob = nullptr;
    m_currentState = nullptr;
}
