/*
 * Runs the code of one script object at a time on a shared set of static registers. RunScript
 * loads them from the object, dispatches one handler per instruction until something sets stop,
 * and writes them back so that the object can go on later. A handler may start another run: the
 * interrupted registers are saved in the C++ frame of the nested RunScript and linked into a
 * chain. Faults stop only the run they occur in, and the last one and their count stay readable
 * until the next ScriptVMStart.
 */
#include "script/script_vm.h"

#include "core/host_log.h"
#include "script/script_debug.h"
#include "script/script_image.h"
#include "script/script_instructions.h"
#include "script/script_objects.h"

#include <cstdio>

const std::uint32_t* ScriptVM::ip = nullptr;
ScriptCell* ScriptVM::sp = nullptr;
ScriptCell* ScriptVM::frame = nullptr;
int ScriptVM::stop = 0;
ScriptObject* ScriptVM::running = nullptr;
int ScriptVM::finished = 0;
ScriptCell ScriptVM::returnBuffer[kScriptReturnCells] = {};
ScriptOpHandler ScriptVM::opcodeTable[kScriptOpcodeCount] = {};
ScriptCodeSpan ScriptVM::code;
ScriptCellSpan ScriptVM::stack;
ScriptCellSpan ScriptVM::frameCells;
ScriptCellSpan ScriptVM::data;
bool ScriptVM::faulted = false;

namespace {

ScriptFault g_lastFault = eScriptFaultNone;
int g_faultCount = 0;

// Indexed by the ScriptFault value, so the order must follow that enum and a new fault needs a
// name here.
constexpr const char* kFaultNames[] = {
    "no fault",           "invalid opcode",          "operand out of range",  "instruction pointer outside its blob",
    "stack overflow",     "stack underflow",         "instruction cap reached"
};

// What a nested run saves of the run it interrupts.
struct SavedRun {
    const std::uint32_t* ip;
    ScriptCell* sp;
    ScriptCell* frame;
    int stop;
    ScriptObject* running;
    ScriptCodeSpan code;
    ScriptCellSpan stack;
    ScriptCellSpan frameCells;
    ScriptCellSpan data;
    bool faulted;
    const SavedRun* outer;  // the run this one interrupted, for the chain of runs
};

// The registers of the interrupted runs, innermost first.
const SavedRun* g_interrupted = nullptr;

SavedRun SaveVMRegisters() {
    return SavedRun{ScriptVM::ip,    ScriptVM::sp,         ScriptVM::frame, ScriptVM::stop,
                    ScriptVM::running, ScriptVM::code, ScriptVM::stack, ScriptVM::frameCells,
                    ScriptVM::data,  ScriptVM::faulted, g_interrupted};
}

// The end itself counts as inside, because a stack pointer may stand one past the last cell.
bool Within(const ScriptCell* sp, const ScriptCellSpan& span) {
    return sp && span.cells && sp >= span.cells && sp <= span.cells + span.count;
}

void RestoreVMRegisters(const SavedRun& saved) {
    ScriptVM::ip = saved.ip;
    ScriptVM::sp = saved.sp;
    ScriptVM::frame = saved.frame;
    ScriptVM::stop = saved.stop;
    ScriptVM::running = saved.running;
    ScriptVM::code = saved.code;
    ScriptVM::stack = saved.stack;
    ScriptVM::frameCells = saved.frameCells;
    ScriptVM::data = saved.data;
    ScriptVM::faulted = saved.faulted;
    // Takes the finished run off the chain; its record is a local of RunScript and must not be
    // reachable after that returns.
    g_interrupted = saved.outer;
}

}  // namespace

// Does not unwind: it sets stop, and the loop ends once the current handler has returned. The
// faulted mark keeps the registers of the broken run from being stored in the object.
void ScriptVM::Fault(ScriptFault fault, const char* what) {
    stop = 1;
    faulted = true;
    g_lastFault = fault;
    ++g_faultCount;
    // The position is reported in words from the start of the blob, so an ip at code.words + 12
    // gives 12; -1 means there is no code or no ip.
    long word = code.words && ip ? static_cast<long>(ip - code.words) : -1;
    char text[160];
    std::snprintf(text, sizeof text, "run of object %08x stopped at word %ld: %s (%s)",
                  running ? running->m_handle : 0u, word, kFaultNames[fault], what ? what : "");
    HostLog("script: %s\n", text);
    ScriptDebugReport(text);
}

ScriptFault ScriptVM::LastFault() { return g_lastFault; }
int ScriptVM::FaultCount() { return g_faultCount; }

void RunScript(ScriptObject* object) {
    if (!object) return;
    // Objects released by the code wait for the outermost run to end.
    ScriptRunGuard guard;
    SavedRun saved = SaveVMRegisters();
    // Linked before the registers change, so that ScriptVMActiveTopIn can still find the
    // interrupted run's stack pointer.
    g_interrupted = &saved;
    ScriptVM::stop = 0;
    ScriptVM::finished = 0;
    ScriptVM::faulted = false;
    ScriptVM::ip = object->GetIP();
    ScriptVM::sp = object->GetStackPointer();
    ScriptVM::frame = object->GetFrame();
    ScriptVM::running = object;
    ScriptVM::code = object->GetCodeSpan();
    ScriptVM::stack = object->GetStackSpan();
    ScriptVM::frameCells = object->GetFrameSpan();
    ScriptVM::data = object->GetDataRecord();

    // A fault here sets stop, so the loop below does not execute a single instruction.
    if (ScriptVM::sp < ScriptVM::stack.cells || ScriptVM::sp > ScriptVM::stack.cells + ScriptVM::stack.count) {
        ScriptVM::Fault(eScriptFaultStackOverflow, "the stack pointer lies outside the object's stack");
    }
    const std::uint32_t* begin = ScriptVM::code.words;
    const std::uint32_t* end = begin + ScriptVM::code.count;
    std::uint32_t executed = 0;
    while (!ScriptVM::stop) {
        // Checked before every fetch, since a handler can move ip anywhere; ip equal to end is
        // already outside.
        if (!begin || ScriptVM::ip < begin || ScriptVM::ip >= end) {
            ScriptVM::Fault(eScriptFaultInstructionPointer, "");
            break;
        }
        // The count is local, so a nested run has its own allowance. Exactly the cap's number of
        // instructions may run; the next one faults.
        if (++executed > kScriptRunInstructionCap) {
            ScriptVM::Fault(eScriptFaultInstructionCap, "");
            break;
        }
        // The low byte is taken as signed, so 0x80 to 0xFF become negative, 0xFF being -1, and
        // fail the range test below instead of indexing the table.
        auto opcode = static_cast<std::int8_t>(*ScriptVM::ip & 0xFF);
        ScriptOpHandler handler = opcode >= 0 && opcode < kScriptOpcodeCount ? ScriptVM::opcodeTable[opcode] : nullptr;
        if (!handler) {
            ScriptVM::Fault(eScriptFaultOpcode, "");
            break;
        }
        handler();
    }
    // Only a suspended run is stored. After a fault or a finish the object keeps whatever
    // registers it already holds, not those of the VM.
    if (!ScriptVM::finished && !ScriptVM::faulted) {
        object->SetIP(ScriptVM::ip);
        object->SetStackPointer(ScriptVM::sp);
        object->SetFrame(ScriptVM::frame);
    }
    RestoreVMRegisters(saved);
}

bool ScriptVMRunning() { return ScriptVM::running != nullptr; }

// Finds the highest stack pointer that the active run or an interrupted one has inside the span,
// or null when none lies there. With two runs at cells + 5 and cells + 9 the result is cells + 9.
ScriptCell* ScriptVMActiveTopIn(const ScriptCellSpan& span) {
    ScriptCell* top = nullptr;
    if (ScriptVM::running && Within(ScriptVM::sp, span)) top = ScriptVM::sp;
    for (const SavedRun* run = g_interrupted; run; run = run->outer) {
        // The outermost record was saved while nothing ran, so its running is null and it is
        // passed over.
        if (run->running && Within(run->sp, span) && (!top || run->sp > top)) top = run->sp;
    }
    return top;
}

void ScriptVMStart() {
    // Must precede the first run: the table starts out all null, and a null entry faults as an
    // invalid opcode.
    ScriptInstallInstructions(ScriptVM::opcodeTable);
    UnloadScriptImage();
    ScriptVM::ip = nullptr;
    ScriptVM::sp = nullptr;
    ScriptVM::frame = nullptr;
    ScriptVM::stop = 0;
    ScriptVM::running = nullptr;
    g_interrupted = nullptr;
    g_lastFault = eScriptFaultNone;
    g_faultCount = 0;
}

void ScriptVMClear() {}

void ScriptVMStop() { UnloadScriptImage(); }
