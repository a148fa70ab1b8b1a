#pragma once
// The instructions that belong to one kind of script object: performance
// instructions (22-28) of the performance player, state instructions (29,
// 31, 33, 35) of state machines, task instructions (37 for a task, 39-44,
// 47), and the sound instruction (46). Each stops the run with a report
// when the running object is not of its kind.

#include "script/vm/script_vm.h"

// Puts them into the opcode table.
void ScriptInstallObjectInstructions(ScriptOpHandler table[kScriptOpcodeCount]);
// Instruction 37 with type bit 1: the running task ends with the top cell
// and is destroyed.
void ScriptOpTaskReturn();
