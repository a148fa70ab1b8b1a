#pragma once
// The script virtual machine: runs compiled code for one script object at
// a time until an instruction stops it, then stores the object's registers
// back. Runs nest (a native may run another object); each saves and
// restores the registers of the run it interrupts.
//
// Every run is kept inside its bounds: an invalid opcode, an operand out of
// range, an instruction pointer outside the blob, a stack overflow or
// underflow, or more backward jumps, calls and table instructions than any
// compiled script runs at once, stops the run with a report; the object
// keeps the registers it had before the run.
//
// Code whose span carries checked kinds (blobs get them when relocated, see
// script_code_check.h) runs what the check proved without checking it
// again; every fault stays the same fault at the same word.

#include "script/vm/script_cell.h"
#include "script/objects/script_object.h"

#include <cstddef>
#include <cstdint>

enum ScriptFault {
    eScriptFaultNone = 0,
    eScriptFaultOpcode,
    eScriptFaultOperand,
    eScriptFaultInstructionPointer,
    eScriptFaultStackOverflow,
    eScriptFaultStackUnderflow,
    eScriptFaultInstructionCap,
};

using ScriptOpHandler = void (*)();

constexpr int kScriptOpcodeCount = 49;
constexpr int kScriptReturnCells = 4;
// Backward jumps, calls and table instructions in one run: far above what
// a compiled script runs without stopping.
constexpr std::uint32_t kScriptRunInstructionCap = 1u << 20;

class ScriptVM {
public:
    static const std::uint32_t* ip;
    static ScriptCell* sp;
    static ScriptCell* frame;
    static int stop;
    static ScriptObject* running;
    static int finished;
    static ScriptCell returnBuffer[kScriptReturnCells];
    static ScriptOpHandler opcodeTable[kScriptOpcodeCount];

    // The bounds of the run in progress.
    static ScriptCodeSpan code;
    static ScriptCellSpan stack;
    static ScriptCellSpan frameCells;
    static ScriptCellSpan data;
    static bool faulted;

    // Stops the run in progress with a report.
    static void Fault(ScriptFault fault, const char* what);
    // The fault of the last run that faulted (tests), and how many runs
    // have faulted since the start hook.
    static ScriptFault LastFault();
    static int FaultCount();
};

// Cells of the running object's data record were written: where they lie in
// the code it runs, the code's checked kinds are worked out again.
void ScriptVMCodeWritten(const void* at, std::size_t bytes);

// Runs the object until an instruction stops it.
void RunScript(ScriptObject* object);
// Whether a run is in progress.
bool ScriptVMRunning();
// The highest stack pointer of the runs in progress (the one running and
// those it interrupted) that lies in the span; null when none does.
ScriptCell* ScriptVMActiveTopIn(const ScriptCellSpan& span);

// Module hooks: start fills the opcode table and clears the image and the
// registers; clear does nothing; stop unloads the image.
void ScriptVMStart();
void ScriptVMClear();
void ScriptVMStop();
