#pragma once
// The script objects module: the fixed pools every performance player,
// state machine, task, task tree, task input and AI object comes from, the
// small blocks of object variables and state-machine locals, the serial
// counter all of them take their serial from, the counter of task
// interrupt numbers, and the check of objects still held at restart and
// shutdown.
//
// An object released while script code runs (a script that destroys its
// own AI object, a task that ends itself) stops resolving at once, but
// what it holds is let go, and its memory returned to the pool, only when
// the outermost run (the outermost ScriptRunGuard) ends: the code and the
// callers still on the stack keep valid objects under them.

#include "core/fixed_pool.h"
#include "script/objects/script_object.h"

#include <cstdint>

struct TaskInput;
struct TaskTreeData;

// A new object of kind 1 (PObject), 2 (StateMachineObject) or 3
// (TaskObject) with its serial and handle; null for another kind, an
// exhausted pool or a full handle table.
ScriptObject* CreateScriptObject(int kind);
// Frees the handle of an object of kinds 1-3 (which releases it); other
// kinds nothing.
void DestroyScriptObject(ScriptObject* object);

// The next serial (every kind of script object takes one).
std::int32_t ScriptTakeSerial();
// The next task interrupt number (from 1 since the start or restart).
std::int32_t ScriptTakeInterruptNumber();

// Memory of the AI objects, trees and inputs; null when exhausted.
void* ScriptAllocAIObject();
void ScriptFreeAIObject(void* entry);
TaskTreeData* ScriptAllocTaskTree();
void ScriptFreeTaskTree(TaskTreeData* tree);
TaskInput* ScriptAllocTaskInput();
void ScriptFreeTaskInput(TaskInput* input);

// A block of at least bytes (cleared, for replayable runs) from the first
// of the three block pools that is not exhausted and whose entries are
// large enough; null above 384 bytes or when none can give one.
void* ScriptAllocBlock(int bytes);
// Back to the pool whose memory holds it; other memory is left alone.
void ScriptFreeBlock(void* block);

// Reports "CheckAllocations" when any pool has entries in use.
void CheckAllocations();

// Sets the task pool size N and the inputs per task M before the pools
// are made (the level's pool-size object); a size that is not a number or
// below 0 counts as 0.
void ScriptObjectsSetTaskPoolSizes(int tasks, float inputsPerTask);

// While one is alive, releases of script objects and AI objects wait for
// the outermost one to end.
class ScriptRunGuard {
public:
    ScriptRunGuard();
    ~ScriptRunGuard();
    ScriptRunGuard(const ScriptRunGuard&) = delete;
    ScriptRunGuard& operator=(const ScriptRunGuard&) = delete;
    static bool Active();
};
// Releases what waits now (restart and shutdown, with no run alive).
void ScriptFlushReleases();
// Objects waiting for the outermost run to end.
int ScriptPendingReleases();

// The pools, for tests and checks.
const FixedPool& ScriptPObjectPool();
const FixedPool& ScriptAIObjectPool();
const FixedPool& ScriptStateMachinePool();
const FixedPool& ScriptTaskPool();
const FixedPool& ScriptTaskTreePool();
const FixedPool& ScriptTaskInputPool();
const FixedPool& ScriptBlockPool(int index);

// Module start hook: the 101 global registers cleared, task pool size 125
// with 3 inputs per task, serial and interrupt counters 1, the releases of
// kinds 1-4 installed in the handle table.
void ScriptObjectsStart();
// Creates the nine pools (after the start hooks and the level's pool-size
// object).
void ScriptObjectsCreatePools();
// Module restart hook: the check, registers cleared, counters 1.
void ScriptObjectsClear();
// Module stop hook: the check, the nine pools destroyed.
void ScriptObjectsStop();
