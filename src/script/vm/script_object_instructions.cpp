/*
 * Carries out the instructions that act on script objects: performances, state machines, tasks and
 * sounds. Most handlers first ask the running object for the kind they need and fault when it is
 * another. Some run a second object from inside the instruction, so ip is moved on and the
 * caller's position stored before that where it matters. VM::stop and VM::finished then tell the
 * VM whether the current run goes on. ScriptInstallInstructions calls the installer at the end
 * after filling its own slots.
 */
#include "script/vm/script_object_instructions.h"

#include "god/god_database.h"
#include "god/god_sound_alias.h"
#include "script/objects/ai_object.h"
#include "script/objects/pobject.h"
#include "script/image/script_image.h"
#include "script/vm/script_instructions.h"
#include "script/objects/script_objects.h"
#include "script/vm/script_op_support.h"
#include "script/image/script_resources.h"
#include "script/natives/services/script_sound_services.h"
#include "script/objects/state_machine_object.h"
#include "script/objects/task_object.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

namespace {

using namespace script_ops;

// Raises the fault itself, so a caller that gets null has only to return.
PObject* RunningPObject() {
    PObject* p = VM::running ? VM::running->AsPObject() : nullptr;
    if (!p) VM::Fault(eScriptFaultOperand, "a performance instruction outside a performance player");
    return p;
}

StateMachineObject* RunningMachine() {
    StateMachineObject* m = VM::running ? VM::running->AsStateMachine() : nullptr;
    if (!m) VM::Fault(eScriptFaultOperand, "a state instruction outside a state machine");
    return m;
}

TaskObject* RunningTask() {
    TaskObject* t = VM::running ? VM::running->AsTask() : nullptr;
    if (!t) VM::Fault(eScriptFaultOperand, "a task instruction outside a task");
    return t;
}

TaskObject* ResolveTask(ObjectHandle handle) {
    ScriptObject* object = ResolveScriptObject(handle, eHandleTask);
    return object ? object->AsTask() : nullptr;
}

AIObject* RunningAIObject() { return VM::running ? VM::running->GetAIObject() : nullptr; }

// Drops the sign extension, so a top flag bit reads as 0x8000 and not as a negative number.
std::uint32_t FlagsOperand() { return static_cast<std::uint16_t>(Operand()); }

// --- Performance player ---

void ScriptOpPlayPerformanceLoop() {
    PObject* p = RunningPObject();
    int n = Type();
    if (!p) return;
    if (n < 0) return VM::Fault(eScriptFaultOperand, "a negative animation count");
    if (!Words(2 + n) || !CanPop(1)) return;
    // The top cell counts the plays left and stays on the stack between runs. Starting at 2, the
    // list is played at 2 and at 1; the third run finds 0, pops it and moves on.
    std::int32_t remaining = CellToInt(VM::sp[-1]);
    if (remaining <= 0) {
        Pop();
        Next(2 + n);
        return;
    }
    // A type byte of 0 still plays one animation, as the list has n + 1 entries.
    int r = p->PlayAnimList(n + 1, VM::ip + 1, FlagsOperand(), 1, 1.0f);
    // When nothing was played the performance is finished here, and r is forced to 1 so that the
    // run still stops.
    if (!r) {
        p->FinishPerformance(1, 0);
        r = 1;
    }
    VM::sp[-1] = IntToCell(remaining - 1);
    // ip stays: the next run of the player plays the list again.
    VM::stop = r;
}

void ScriptOpPlayPerformanceList() {
    PObject* p = RunningPObject();
    int n = Type();
    if (!p) return;
    if (n < 0) return VM::Fault(eScriptFaultOperand, "a negative animation count");
    if (!Words(1 + n)) return;
    p->PlayAnimList(n, VM::ip + 1, FlagsOperand(), 0, 1.0f);
    // Unlike the loop form, this one does not set VM::stop, so the code after the list runs on at
    // once.
    Next(1 + n);
}

void ScriptOpPlayPerformance() {
    PObject* p = RunningPObject();
    if (!p) return;
    p->RequestPerformance(Operand(), nullptr, nullptr, 0, 0, 0, 0, 0);
    VM::finished = 1;
    VM::stop = 1;
}

void ScriptOpEndPerformance() {
    PObject* p = RunningPObject();
    if (!p) return;
    // Type 1 ends the performance and leaves ip in place; type 2 only resets the repeat counters;
    // other types just step on.
    if (Type() == 1) {
        p->FinishPerformance(1, 0);
        VM::stop = 1;
        return;
    }
    if (Type() == 2) p->ResetRepeatCounters();
    Next();
}

void ScriptOpChoose() {
    PObject* p = RunningPObject();
    if (!p || !CanPop(1) || !p->Definition()) return;
    std::int32_t value = CellToInt(Pop());
    int offset = p->ChooseBranch(Type(), B2(), value);
    // The chosen offset counts from the start of the definition's code, not from this instruction
    // as in JumpBy.
    JumpFrom(p->Definition()->code, offset, "a branch outside its blob");
}

void ScriptOpRepeatRandom() {
    PObject* p = RunningPObject();
    if (!p || !Words(2)) return;
    int k = Type();
    // The counters are an array in the player, so the index is checked before a reference into it
    // is taken.
    if (k < 0 || k >= PObject::kRepeatCounters) return VM::Fault(eScriptFaultOperand, "a repeat counter outside 0-3");
    std::int8_t& counter = p->RepeatCounter(k);
    // -1 marks a counter not yet drawn. A draw of 2 jumps twice, leaving 1 and then 0; the third
    // pass finds 0, sets -1 for the next use and goes on.
    if (counter == -1) counter = static_cast<std::int8_t>(ScriptRandRange(B2(), B3()));
    if (counter != 0) {
        counter = static_cast<std::int8_t>(counter - 1);
        JumpBy(static_cast<std::int32_t>(VM::ip[1]));
    } else {
        counter = -1;
        Next(2);
    }
}

// --- State machines ---

void ScriptOpGotoState() {
    StateMachineObject* m = RunningMachine();
    if (!m) return;
    // The new state is only noted here and the run is stopped; the change itself is not made
    // inside this handler.
    m->SetPendingState(Operand());
    VM::stop = 1;
}

void ScriptOpSendToObject() {
    const ScriptFunctionDef* function = GetScriptFunction(Operand());
    if (!function) return VM::Fault(eScriptFaultOperand, "a function outside the image's table");
    // The handle and the arguments are checked together, so a short stack is found before anything
    // is popped.
    if (!CanPop(1 + static_cast<std::int64_t>(function->argCount))) return;
    ObjectHandle handle = Pop();
    StateMachineObject* target = nullptr;
    // With bit 0 the handle names a state machine itself; without it, an AI object whose state
    // machine is used.
    if (Type() & 1) {
        ScriptObject* object = ResolveScriptObject(handle, eHandleStateMachine);
        target = object ? object->AsStateMachine() : nullptr;
    } else if (AIObject* ai = AIObject::Resolve(handle)) {
        target = ai->GetStateMachine();
    }
    int done = 0;
    if (target) {
        if (VM::running && VM::running->AsStateMachine()) {
            // The callee's frame lies above the caller's cells.
            SharedStateMachineStack::sp = SharedStateMachineStack::frame = VM::sp;
        } else {
            SharedStateMachineStack::Reset();
        }
        // sp now points just past the arguments, as the handle above them has been popped.
        done = target->CallFunction(function, VM::sp);
    }
    VM::sp -= function->argCount;
    if (function->hasResult) {
        if (!CanPush(function->resultCount)) return;
        // A missing target or a failed call still pushes the declared number of cells, all 0, so
        // the script's stack depth does not depend on the call's success.
        for (int i = 0; i < function->resultCount; ++i) Push(done ? VM::returnBuffer[i] : 0);
    }
    Next();
}

void ScriptOpStoreObjectVar() {
    StateMachineObject* m = RunningMachine();
    if (!m) return;
    ScriptCellSpan vars = m->GetObjectVariables();
    ScriptCell* to = SpanCells(vars, vars.cells, Operand(), 1, "a variable outside the AI object's block");
    // Both checks come before the pop, so a bad index leaves the value on the stack.
    if (!to || !CanPop(1)) return;
    *to = Pop();
    Next();
}

void ScriptOpLoadObjectVar() {
    StateMachineObject* m = RunningMachine();
    if (!m) return;
    ScriptCellSpan vars = m->GetObjectVariables();
    ScriptCell* from = SpanCells(vars, vars.cells, Operand(), 1, "a variable outside the AI object's block");
    if (!from || !CanPush(1)) return;
    Push(*from);
    Next();
}

// --- Tasks ---

void ScriptOpTaskWait() {
    TaskObject* t = RunningTask();
    if (!t) return;
    // Bits 0 and 1 take a message from the stack, bit 1 winning: it adds an interrupt where bit 0
    // alone waits. Bit 2 asks for a new record. With neither low bit set the task is suspended.
    int flags = Type();
    // The casts keep the bytes in 0-255, so 0xFF arrives as 255 and not -1.
    int match = static_cast<std::uint8_t>(B2());
    int filter = static_cast<std::uint8_t>(B3());
    bool newRecord = (flags & 4) != 0;
    if (flags & 3) {
        if (!CanPop(1)) return;
        int message = CellToInt(VM::sp[-1]);
        if (flags & 2)
            t->AddInterrupt(message, match, filter, newRecord);
        else
            t->WaitForMessage(message, match, filter, newRecord);
        Pop();
    } else {
        t->SetWaiting(false);
        t->SetSuspended(true);
    }
    Next();
}

void ScriptOpTaskYield() {
    TaskObject* t = RunningTask();
    if (!t) return;
    if (TaskInput* input = t->NewestInput()) {
        input->anyMessage = static_cast<std::uint8_t>(B2() & 1);
        // The input resumes at the word after this one, the same place ip is moved to below.
        input->continuation = VM::ip + 1;
    }
    // A plain yield goes on after itself too.
    Next();
    VM::stop = 1;
}

void ScriptOpResumeTask() {
    if (!CanPop(1)) return;
    TaskObject* t = ResolveTask(Pop());
    // Moved on before the other task runs, so this instruction is already behind the caller during
    // the nested run.
    Next();
    // A handle that is no task, the running task itself or a task that is not suspended is passed
    // over silently.
    if (t && t != VM::running && t->Suspended()) t->Run(0, nullptr, nullptr);
}

void ScriptOpStartTask() {
    if (!Words(2)) return;
    // Bit 3 takes the task id from the stack, bit 0 an AI object's handle below it; bit 1 links
    // the new task as a child and bit 2 as first.
    int flags = Type();
    std::uint32_t id = VM::ip[1];
    if (flags & 8) {
        if (!CanPop(1)) return;
        id = Pop();
    }
    TaskObject* runningTask = VM::running ? VM::running->AsTask() : nullptr;
    AIObject* ai = nullptr;
    TaskObject* anchor = nullptr;
    bool forItself = true;
    if (flags & 1) {
        if (!CanPop(1)) return;
        ai = AIObject::Resolve(Pop());
        if (!ai) return Next(2);
        // For its own AI object the new task is linked to the current task; for another, to the
        // first task of that object's tree.
        if (ai == RunningAIObject()) {
            ScriptObject* current = ai->GetCurrentTask();
            anchor = current ? current->AsTask() : nullptr;
        } else {
            forItself = false;
            ScriptObject* current = ai->GetCurrentTask();
            TaskObject* currentTask = current ? current->AsTask() : nullptr;
            if (currentTask && currentTask->Tree()) anchor = ResolveTask(currentTask->Tree()->first);
        }
    } else {
        ai = RunningAIObject();
        if (runningTask) {
            anchor = runningTask;
        } else if (ai) {
            ScriptObject* current = ai->GetCurrentTask();
            anchor = current ? current->AsTask() : nullptr;
        }
    }
    // A definition that is not registered starts nothing.
    if (!FindTaskDef(id)) return Next(2);
    auto* task = static_cast<TaskObject*>(CreateScriptObject(eHandleTask));
    if (!task) return Next(2);
    task->SetTask(id);
    bool child = (flags & 2) != 0, first = (flags & 4) != 0;
    // With an anchor the task joins an existing tree. Without one it becomes the AI object's task
    // directly.
    if (anchor) {
        TaskObject::Link(anchor, task, child, first);
    } else if (ai) {
        ai->SetTaskObject(task);
    } else {
        // Nobody would ever run it.
        task->Destroy();
        return Next(2);
    }
    // Done before the caller's registers are stored below, so the saved ip already lies past both
    // words.
    Next(2);
    // A task linked neither as child nor as first is not run here; the caller carries on.
    if (anchor && !child && !first) return;
    if (!runningTask) {
        task->MakeCurrent();
        task->Run(0, nullptr, nullptr);
        return;
    }
    // The VM has one set of registers, so the caller's position is stored in its own object before
    // another task runs.
    runningTask->SetIP(VM::ip);
    runningTask->SetStackPointer(VM::sp);
    runningTask->SetFrame(VM::frame);
    task->MakeCurrent();
    task->Run(0, nullptr, nullptr);
    // Read only after the nested run, which may have changed the tree or which task is current.
    TaskTreeData* tree = runningTask->Tree();
    bool current = tree && tree->current == runningTask->m_handle;
    VM::finished = forItself || !current ? 1 : 0;
    // The caller goes on only if it is still its tree's current task and not suspended. Started
    // for another AI object, that gives finished 0 and stop 0; started for its own, finished 1 and
    // stop 0.
    VM::stop = !tree || !current || runningTask->Suspended() ? 1 : 0;
}

// The AI object instructions 43 and 44 work on, and whether the running
// object is a task of it.
AIObject* TaskOwner(bool fromStack, bool* ok) {
    *ok = true;
    if (!fromStack) return RunningAIObject();
    // A false *ok means the handle's cell was missing. Null with *ok true means only that there is
    // no such AI object, and the callers step on.
    if (!CanPop(1)) {
        *ok = false;
        return nullptr;
    }
    return AIObject::Resolve(Pop());
}

void StopIfOwnTask(AIObject* ai) {
    TaskObject* t = VM::running ? VM::running->AsTask() : nullptr;
    // A task whose own AI object was just cleared or given another task must not run on, so the
    // run ends without moving ip.
    if (ai && t && t->AIObjectHandle() == ai->m_handle) {
        VM::finished = 1;
        VM::stop = 1;
    } else {
        Next();
    }
}

void ScriptOpStopTask() {
    bool ok;
    AIObject* ai = TaskOwner(Type() != 0, &ok);
    if (!ok) return;
    if (ai) ai->ClearTask();
    StopIfOwnTask(ai);
}

void ScriptOpReplaceTask() {
    bool ok;
    AIObject* ai = TaskOwner(Type() != 0, &ok);
    if (!ok) return;
    // The id is the unsigned half word: 0xFFFF looks up 65535, not -1.
    std::uint32_t id = static_cast<std::uint32_t>(static_cast<std::uint16_t>(Operand()));
    if (!ai || !FindTaskDef(id)) return Next();
    auto* task = static_cast<TaskObject*>(CreateScriptObject(eHandleTask));
    if (!task) return Next();
    task->SetTask(id);
    // The old task is cleared only once the definition is found and the new object exists, so a
    // failure before this leaves it in place.
    ai->ClearTask();
    ai->SetTaskObject(task);
    task->MakeCurrent();
    task->Run(0, nullptr, nullptr);
    StopIfOwnTask(ai);
}

void ScriptOpTaskInterrupt() {
    TaskObject* t = RunningTask();
    if (!t || !CanPush(1)) return;
    TaskInput* input = t->NewestInput();
    if (input) {
        input->anyMessage = static_cast<std::uint8_t>(B2() & 1);
        input->count = static_cast<std::uint8_t>(B3());
        // After the jump over the interrupt's code, or two words on.
        input->continuation = VM::ip + 2;
    }
    // Without an input record 0 is pushed, so the code that follows finds its cell either way.
    Push(IntToCell(input ? input->interruptNumber : 0));
    Next();
}

// --- Sound ---

void ScriptOpPlaySound() {
    if (!Words(3)) return;
    // The two words after the instruction together form the alias's id.
    GodID alias{VM::ip[1], VM::ip[2]};
    GameEntity* target = nullptr;
    // Type 2 plays on the entity that owns the running AI object, other types on level global 0.
    if (Type() == 2) {
        AIObject* ai = RunningAIObject();
        target = ai ? ai->GetOwnerEntity() : nullptr;
    } else {
        target = LevelGlobalGet(0);
    }
    // Without a target entity or a matching sound alias nothing plays, and ip still moves past all
    // three words.
    if (target) {
        if (GodSoundAlias* sound = GodAsSoundAlias(GodAssetFind(alias))) {
            sound->Play(ScriptEntityVoiceSet(target), target, 0, target->GetPosition(), 0, 0);
        }
    }
    Next(3);
}

}  // namespace

void ScriptOpTaskReturn() {
    TaskObject* t = RunningTask();
    if (!t) return;
    // The task's result is the top cell, or 0 when the stack is empty.
    std::int32_t value = VM::sp > VM::stack.cells ? CellToInt(VM::sp[-1]) : 0;
    t->End(value);
    // Destroys the running object itself, so t is not used after this and the flags below end the
    // run.
    t->Destroy();
    VM::finished = 1;
    VM::stop = 1;
}

// Writes only its own slots; clearing the table and filling the others is left to
// ScriptInstallInstructions.
void ScriptInstallObjectInstructions(ScriptOpHandler table[kScriptOpcodeCount]) {
    table[eOpPlayPerformanceLoop] = ScriptOpPlayPerformanceLoop;
    table[eOpPlayPerformanceList] = ScriptOpPlayPerformanceList;
    table[eOpPlayPerformance] = ScriptOpPlayPerformance;
    table[eOpEndPerformance] = ScriptOpEndPerformance;
    table[eOpChoose] = ScriptOpChoose;
    table[eOpRepeatRandom] = ScriptOpRepeatRandom;
    table[eOpGotoState] = ScriptOpGotoState;
    table[eOpSendToObject] = ScriptOpSendToObject;
    table[eOpStoreObjectVar] = ScriptOpStoreObjectVar;
    table[eOpLoadObjectVar] = ScriptOpLoadObjectVar;
    table[eOpTaskWait] = ScriptOpTaskWait;
    table[eOpTaskYield] = ScriptOpTaskYield;
    table[eOpResumeTask] = ScriptOpResumeTask;
    table[eOpStartTask] = ScriptOpStartTask;
    table[eOpStopTask] = ScriptOpStopTask;
    table[eOpReplaceTask] = ScriptOpReplaceTask;
    table[eOpPlaySound] = ScriptOpPlaySound;
    table[eOpTaskInterrupt] = ScriptOpTaskInterrupt;
}
