/*
 * Runs script tasks kept in a tree, where the siblings of a level run one after another and their
 * parent goes on after the last. A task stops by opening an input, a group of message
 * registrations with the code address to continue at, and Run picks it up there once the input is
 * complete. Interrupt inputs borrow the task for a side run and then put its place back. The tasks
 * of a tree share one counted record whose current handle decides which task may take a message.
 * End passes control and a return value onward, and Link, Unlink and DestroyTree keep the chains
 * of handles consistent.
 */
#include "script/objects/task_object.h"

#include "script/objects/ai_object.h"
#include "script/messaging/message_trigger_services.h"
#include "script/messaging/script_message.h"
#include "script/objects/script_objects.h"
#include "script/image/script_resources.h"
#include "script/vm/script_vm.h"
#include "script/messaging/tavimessman.h"
#include "script/messaging/tavitimer.h"

namespace {

// Links between tasks are handles looked up again at each use, so one that no longer resolves to a
// task reads as null and simply ends the chain.
TaskObject* Task(ObjectHandle handle) {
    ScriptObject* object = ResolveScriptObject(handle, eHandleTask);
    return object ? object->AsTask() : nullptr;
}

}  // namespace

TaskObject::TaskObject() { m_kind = eHandleTask; }

// Drops the input list without freeing it, so a reused object must have been through Shutdown,
// which frees the inputs, before it comes here.
void TaskObject::InitKind(int kind, std::int32_t serial) {
    m_handle = 0;
    Init(kind);
    m_serial = serial;
    m_suspended = 1;
    m_waiting = 0;
    m_inputs = nullptr;
}

AIObject* TaskObject::GetAIObject() const { return AIObject::Resolve(m_aiObject); }
TaskObject* TaskObject::ParentTask() const { return Task(m_parent); }
TaskObject* TaskObject::NextSibling() const { return Task(m_nextSibling); }
TaskObject* TaskObject::FirstChild() const { return Task(m_firstChild); }

ScriptCodeSpan TaskObject::GetCodeSpan() const { return m_definition ? m_definition->Code() : ScriptCodeSpan{}; }

ScriptCellSpan TaskObject::GetDataRecord() const { return m_definition ? m_definition->TaskData() : ScriptCellSpan{}; }

// With no definition for the id, the instruction pointer ends up null and the code and data spans
// empty.
void TaskObject::SetTask(std::uint32_t id) {
    m_definition = FindTaskDef(id);
    m_taskId = id;
    Reset();
}

// Puts the task back at the start of its code with no children, inputs or wait. Parent, sibling
// and tree links stay, which lets Next reset a sibling in place.
void TaskObject::Reset() {
    // The cells below the stack pointer are kept for the message values that Run writes at the
    // bottom of the frame.
    m_sp = m_cells + kMessageFrameCells;
    m_frame = m_cells;
    m_ip = m_definition ? m_definition->code : nullptr;
    if (TaskObject* child = FirstChild()) {
        // Cleared before the teardown so that this task never points at a subtree that is half
        // destroyed.
        m_firstChild = 0;
        child->DestroyTree();
    }
    // Also clears a handle that no longer resolved to a task above.
    m_firstChild = 0;
    FreeInputs();
    m_waiting = 0;
    m_suspended = 1;
}

TaskInput* TaskObject::NewInput(TaskInputMode mode) {
    TaskInput* input = ScriptAllocTaskInput();
    if (!input) return nullptr;
    *input = TaskInput{-1, m_inputs, nullptr, 0, 0, 0, static_cast<std::uint8_t>(mode)};
    m_inputs = input;
    return input;
}

// The mode counts just when an input is opened; joining the newest one leaves that input's mode as
// it was.
TaskInput* TaskObject::InputFor(TaskInputMode mode, bool newInput) {
    // Registering into the newest input when there is none opens one.
    if (newInput || !m_inputs) return NewInput(mode);
    return m_inputs;
}

void TaskObject::Register(TaskInput* input, int messageIndex, int matchParam, int filterMode) {
    int r = tavimessman::RegisterObject(this, messageIndex, matchParam, filterMode);
    if (r == tavimessman::kNoRegistration) return;
    if (!input) {
        tavimessman::Unregister(r);
        return;
    }
    MessageRegistration* registration = tavimessman::GetRegistration(r);
    // Prepends to the input's chain. The context marks the owner, and FreeInput and Completes stop
    // at a registration that carries a different one.
    registration->objectNext = input->registrations;
    registration->context = input;
    input->registrations = static_cast<std::int16_t>(r);
}

void TaskObject::WaitForMessage(int messageIndex, int matchParam, int filterMode, bool newInput) {
    m_waiting = 1;
    m_suspended = 1;
    TaskInput* input = InputFor(eTaskInputWait, newInput);
    Register(input, messageIndex, matchParam, filterMode);
    if (input) input->interruptNumber = 0;
}

// Leaves the waiting flags alone, so the task's own code carries on. Joining an existing input
// gives it a fresh number in place of the one it had.
void TaskObject::AddInterrupt(int messageIndex, int matchParam, int filterMode, bool newInput) {
    TaskInput* input = InputFor(eTaskInputInterrupt, newInput);
    Register(input, messageIndex, matchParam, filterMode);
    if (input) input->interruptNumber = ScriptTakeInterruptNumber();
}

// Applies to the newest input, so it has to follow the call that opened that input and come before
// another is opened.
void TaskObject::SetContinuation(const std::uint32_t* address) {
    if (m_inputs) m_inputs->continuation = address;
}

std::int32_t TaskObject::GetInterruptNumber() const { return m_inputs ? m_inputs->interruptNumber : 0; }

void TaskObject::RemoveInterrupt(std::int32_t number) {
    for (TaskInput* input = m_inputs; input; input = input->next) {
        if (input->mode == eTaskInputInterrupt && input->interruptNumber == number) {
            RemoveInput(input);
            // The input has been freed, so the loop must not go on to read its next link.
            return;
        }
    }
}

void TaskObject::FreeInput(TaskInput* input) {
    for (int r = input->registrations; r >= 0;) {
        MessageRegistration* registration = tavimessman::GetRegistration(r);
        // A restart may have dropped them all: the chain ends there.
        if (!registration || registration->kind != eRegistrationTask || registration->context != input) break;
        // Read before Unregister, after which the record no longer belongs to this chain.
        int next = registration->objectNext;
        registration->context = nullptr;
        tavimessman::Unregister(r);
        r = next;
    }
    input->registrations = -1;
    ScriptFreeTaskInput(input);
}

void TaskObject::RemoveInput(TaskInput* input) {
    // Walking the links rather than the inputs lets the head and a middle entry be cut out the
    // same way.
    for (TaskInput** link = &m_inputs; *link; link = &(*link)->next) {
        if (*link == input) {
            *link = input->next;
            FreeInput(input);
            return;
        }
    }
}

void TaskObject::FreeInputs() {
    while (m_inputs) {
        TaskInput* input = m_inputs;
        m_inputs = input->next;
        FreeInput(input);
    }
}

int TaskObject::InputCount() const {
    int n = 0;
    for (const TaskInput* input = m_inputs; input; input = input->next) ++n;
    return n;
}

// Tells whether the input is satisfied by this message. Without anyMessage, an input registered
// for messages 5 and 9 loses the registration for 5 when that arrives and returns false; when 9
// arrives the chain is empty and it returns true.
bool TaskObject::Completes(TaskInput* input, int messageIndex) {
    if (input->anyMessage) return true;
    // Every registered message must arrive: this one's registration goes.
    int previous = -1;
    for (int r = input->registrations; r >= 0;) {
        MessageRegistration* registration = tavimessman::GetRegistration(r);
        if (!registration || registration->context != input) break;
        int next = registration->objectNext;
        if (registration->messageIndex == messageIndex) {
            if (previous < 0)
                input->registrations = static_cast<std::int16_t>(next);
            else
                tavimessman::GetRegistration(previous)->objectNext = static_cast<std::int16_t>(next);
            registration->context = nullptr;
            tavimessman::Unregister(r);
            break;
        }
        previous = r;
        r = next;
    }
    return input->registrations < 0;
}

// Lets a parent's interrupts fire while a descendant runs. With A over B over C and C current, all
// three qualify; with A current, B and C do not. The step bound ends the walk should the links
// form a loop.
bool TaskObject::IsOnCurrentChain() const {
    if (!m_tree) return false;
    // This task or one down its chain of first children is current.
    int steps = 0;
    for (const TaskObject* t = this; t && steps <= ScriptTaskPool().Capacity(); t = t->FirstChild(), ++steps) {
        if (t->m_handle == m_tree->current) return true;
    }
    return false;
}

// Resumes the task, either where it stopped or, given an input, at that input's continuation. A
// waiting task is skipped unless force is set, and a released one is always skipped.
void TaskObject::Run(int force, void* inputPointer, ScriptMessage* message) {
    if ((!force && m_waiting) || m_serial == -1) return;
    ScriptRunGuard guard;
    std::int32_t serial = m_serial;
    const std::uint32_t* savedIp = m_ip;
    ScriptCell* savedSp = m_sp;
    ScriptCell* savedFrame = m_frame;
    bool interrupt = false;
    if (inputPointer) {
        auto* input = static_cast<TaskInput*>(inputPointer);
        bool known = false;
        // The pointer is compared with the live inputs before it is read, since the input may have
        // been freed before the message got here.
        for (const TaskInput* i = m_inputs; i; i = i->next) known |= i == input;
        if (!known) return;
        if (input->mode == eTaskInputInterrupt) {
            if (!IsOnCurrentChain()) return;
            interrupt = true;
        } else if (!m_tree || m_tree->current != m_handle) {
            return;
        }
        if (!Completes(input, message ? message->index : -1)) return;
        // Taken before the input is removed, because RemoveInput frees it.
        m_ip = input->continuation;
        // A wait is used up by one completion. An interrupt with count 3 drops to 2, then 1, and
        // is removed on the third; count 0, which a new input starts with, keeps it until it is
        // removed explicitly.
        if (!interrupt || input->count == 1) {
            RemoveInput(input);
        } else if (input->count > 1) {
            --input->count;
        }
    }
    // An interrupt skips this, so a task that was waiting is still waiting afterwards.
    if (!interrupt) {
        m_suspended = 0;
        m_waiting = 0;
        if (AIObject* ai = GetAIObject()) ai->SetCurrentTask(this);
    }
    if (message) {
        m_lastMessage = message->index;
        AIObject* source = AIObject::Resolve(message->source);
        ObjectHandle sourceHandle = source ? source->m_handle : 0;
        // Without a resolvable source, the AI object of the trigger in the message's slot stands
        // in, or 0 when there is none.
        if (!source) {
            AIObject* triggerObject = TriggerAIObject(TriggerOfProximitySlot(message->triggerSlot));
            sourceHandle = triggerObject ? triggerObject->m_handle : 0;
        }
        m_cells[0] = IntToCell(message->triggerSlot);
        m_cells[1] = sourceHandle;
        m_cells[2] = ResolveHandle(message->subject) ? message->subject : 0;
    } else {
        m_lastMessage = -1;
    }
    RunScript(this);
    // The interrupted code goes on later exactly where it was.
    if (interrupt && m_serial == serial) {
        m_ip = savedIp;
        m_sp = savedSp;
        m_frame = savedFrame;
    }
}

void TaskObject::MakeCurrent() {
    if (m_tree) m_tree->current = m_handle;
    if (AIObject* ai = GetAIObject()) ai->SetCurrentTask(this);
}

// Places task beside or under anchor, sharing its AI object and taking a reference on its tree.
// Returns the task when it was put in front or below, and the anchor when it was appended at the
// end.
TaskObject* TaskObject::Link(TaskObject* anchor, TaskObject* task, bool asChild, bool asFirstSibling) {
    if (!anchor || !task) return anchor;
    task->m_aiObject = anchor->m_aiObject;
    task->m_tree = anchor->m_tree;
    if (task->m_tree) ++task->m_tree->refCount;
    if (asChild) {
        // A child already running goes with its subtree.
        if (TaskObject* old = anchor->FirstChild()) {
            anchor->m_firstChild = 0;
            old->DestroyTree();
        }
        anchor->m_firstChild = task->m_handle;
        task->m_parent = anchor->m_handle;
        return task;
    }
    task->m_parent = anchor->m_parent;
    if (asFirstSibling) {
        if (TaskObject* parent = anchor->ParentTask()) {
            task->m_nextSibling = parent->m_firstChild;
            parent->m_firstChild = task->m_handle;
        } else {
            // At the top level there is no parent to hold the head, so the tree record and the AI
            // object do. With A then B at the top, linking C first gives C, A, B.
            task->m_nextSibling = task->m_tree ? task->m_tree->first : anchor->m_handle;
            if (task->m_tree) task->m_tree->first = task->m_handle;
            if (AIObject* ai = task->GetAIObject()) ai->SetRootTask(task);
        }
        return task;
    }
    TaskObject* last = anchor;
    int steps = 0;
    while (TaskObject* next = last->NextSibling()) {
        // Ends the walk if the sibling links form a loop.
        if (++steps > ScriptTaskPool().Capacity()) break;
        last = next;
    }
    last->m_nextSibling = task->m_handle;
    return anchor;
}

// A sibling starts from the beginning of its code, while a parent is returned untouched so that it
// continues where it stopped.
TaskObject* TaskObject::Next() {
    if (TaskObject* sibling = NextSibling()) {
        sibling->Reset();
        return sibling;
    }
    return ParentTask();
}

// Expects the task to be first in its level, since the one after it becomes the new head.
void TaskObject::Unlink() {
    if (TaskObject* parent = ParentTask()) {
        parent->m_firstChild = m_nextSibling;
    } else {
        if (AIObject* ai = GetAIObject()) {
            ai->SetRootTask(NextSibling());
        }
        if (m_tree && m_tree->first == m_handle) m_tree->first = m_nextSibling;
    }
    m_nextSibling = 0;
}

void TaskObject::End(std::int32_t value) {
    ScriptRunGuard guard;
    // Must come before Unlink, which clears the sibling link this relies on.
    TaskObject* next = Next();
    Unlink();
    if (next) {
        next->MakeCurrent();
        next->m_returnRegister = value;
        // Without force, a parent that is waiting for a message stays put until it arrives, but it
        // is already current and can receive it.
        next->Run(0, nullptr, nullptr);
    } else {
        ReleaseTree();
        if (AIObject* ai = GetAIObject()) ai->SetCurrentTask(nullptr);
    }
}

// Takes the later siblings as well as the children, so callers first clear their own link to this
// task. Called on the first of C1, C2, C3, it destroys C3, then C2, then C1.
void TaskObject::DestroyTree() {
    ScriptRunGuard guard;
    if (TaskObject* child = FirstChild()) {
        m_firstChild = 0;
        child->DestroyTree();
    }
    if (TaskObject* sibling = NextSibling()) {
        m_nextSibling = 0;
        sibling->DestroyTree();
    }
    m_firstChild = m_nextSibling = 0;
    Destroy();
}

void TaskObject::Destroy() { FreeHandle(m_handle); }

// Makes this task both first and current with one reference. If the pool is exhausted the task has
// no tree, and Run then refuses its inputs.
void TaskObject::NewTree() {
    ReleaseTree();
    TaskTreeData* tree = ScriptAllocTaskTree();
    if (!tree) return;
    *tree = TaskTreeData{m_handle, m_handle, 1};
    m_tree = tree;
}

void TaskObject::ReleaseTree() {
    if (!m_tree) return;
    if (--m_tree->refCount <= 0) ScriptFreeTaskTree(m_tree);
    m_tree = nullptr;
}

// Can be called again without effect. The serial of -1 stops later runs and tells a Run still in
// progress not to restore its saved position.
void TaskObject::Shutdown() {
    if (m_serial == -1 && !m_inputs) return;
    tavitimer::CancelOwner(this);
    FreeInputs();
    m_serial = -1;
}
