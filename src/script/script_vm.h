#pragma once
// The script virtual machine's module hooks. (Placeholder until the VM is
// built: its stop unloads the installed script image.)

// Module start hook: the opcode table, the image globals cleared.
void ScriptVMStart();
void ScriptVMClear();
// Module stop hook: unloads the current script image.
void ScriptVMStop();
