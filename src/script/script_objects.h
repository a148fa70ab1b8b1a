#pragma once
// The script objects: global registers, the object pools and the serial
// counter. (Placeholder until the run-time is built.)

// Module start hook: the 101 global registers cleared, task pool size 125, serial 1.
void ScriptObjectsStart();
// Creates the script object pools (objects, AI objects, state machines, tasks, ...).
void ScriptObjectsCreatePools();
void ScriptObjectsClear();
// Module stop hook: destroys the nine pools.
void ScriptObjectsStop();
