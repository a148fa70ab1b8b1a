#pragma once
// A native of the table run as a script runs it, for the tests that call
// natives directly: the argument cells on a stack of their own, the record
// of the native's row, and the VM's stack pointer put back afterwards.

#include "script/objects/handle_table.h"
#include "script/vm/script_cell.h"

#include <vector>

// The cells the native leaves. The test fails when the table has no
// native of the name or the arguments do not fill its signature; a row
// without a handler leaves nothing.
std::vector<ScriptCell> CallNative(const char* name, ObjectHandle owner, const std::vector<ScriptCell>& args);

// The native's first result cell (0 for one that has none), its arguments
// filled up with zeros (or cut) to its signature. The test fails when the
// table has no built native of the name, which gives 0xDEAD.
ScriptCell CallNativeResult(const char* name, ObjectHandle owner, std::vector<ScriptCell> args = {});
