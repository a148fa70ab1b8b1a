#include "script/script_vm.h"

#include "script/script_image.h"

void ScriptVMStart() {}
void ScriptVMClear() {}
void ScriptVMStop() { UnloadScriptImage(); }
