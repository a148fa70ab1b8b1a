/*
 * Hands out and takes back the memory of the script objects, and decides when a released one is
 * really torn down. CreateScriptObject builds an object in its pool and gives it a handle; freeing
 * that handle leads to the release functions installed by ScriptObjectsStart, which tear it down
 * at once or, while a ScriptRunGuard is alive, add it to a list. The end of the outermost guard
 * works through that list. The start hook comes first, then the task sizes, then
 * ScriptObjectsCreatePools, because the sizes are read when the pools are made.
 */
#include "script/objects/script_objects.h"

#include "core/heap_layer.h"
#include "script/objects/ai_object.h"
#include "script/objects/pobject.h"
#include "script/vm/script_cell.h"
#include "script/vm/script_debug.h"
#include "script/vm/script_global_registers.h"
#include "script/objects/state_machine_object.h"
#include "script/objects/task_object.h"

#include <cstring>
#include <new>

namespace {

// Host objects hold pointers: their entries are aligned for them.
constexpr int kObjectAlignment = 8;
constexpr int kPObjects = 100;
constexpr int kAIObjects = 1100;
constexpr int kStateMachines = 1000;
constexpr int kDefaultTasks = 125;
constexpr float kDefaultInputsPerTask = 3.0f;

struct BlockPoolSpec {
    int count;
    int bytes;
    const char* name;
};
// Sizes must rise, because ScriptAllocBlock takes the first pool that fits. A request of 100 bytes
// passes over the 32-byte pool and gets a 128-byte entry, or a 384-byte one once the 128 entries
// are used up.
constexpr BlockPoolSpec kBlockPools[3] = {
    {900, 32, "m_memPools[0]"},
    {128, 128, "m_memPools[1]"},
    {75, 384, "m_memPools[2]"},
};

// The console's fixed pools of script objects, sized by the level, reached through handles.
FixedPool g_pobjects;
FixedPool g_aiObjects;
FixedPool g_stateMachines;
FixedPool g_tasks;
FixedPool g_trees;
FixedPool g_inputs;
FixedPool g_blocks[3];

// Counters and sizes of those pools, set as the level's pool sizes say.
std::int32_t g_serial = 1;
std::int32_t g_interrupt = 1;
int g_taskPoolSize = kDefaultTasks;
float g_inputsPerTask = kDefaultInputsPerTask;

// Releases waiting for the outermost run to end.
struct PendingRelease {
    int kind;
    void* object;
};
// Releases held back while any object runs, across every object: one run chain at a time.
PendingRelease* g_pending = nullptr;
int g_pendingCapacity = 0;
int g_pendingCount = 0;
int g_guardDepth = 0;

template <class T>
void ReleaseInPool(FixedPool& pool, T* object) {
    // Construct made the object in place, so its destructor is called by hand before the entry is
    // free for reuse.
    object->~T();
    pool.Free(object);
}

// What releasing each kind does, now.
void ReleaseNow(int kind, void* object) {
    switch (kind) {
        case eHandlePObject: {
            // The handle table holds a ScriptObject pointer, so the void pointer goes back to that
            // type first and only then down to the real class; AI objects are stored as their own
            // type.
            auto* p = static_cast<PObject*>(static_cast<ScriptObject*>(object));
            p->Shutdown();
            p->m_handle = 0;
            ReleaseInPool(g_pobjects, p);
            break;
        }
        case eHandleStateMachine: {
            auto* m = static_cast<StateMachineObject*>(static_cast<ScriptObject*>(object));
            m->Shutdown();
            m->m_handle = 0;
            ReleaseInPool(g_stateMachines, m);
            break;
        }
        case eHandleTask: {
            auto* t = static_cast<TaskObject*>(static_cast<ScriptObject*>(object));
            t->ReleaseTree();
            t->Shutdown();
            t->m_handle = 0;
            ReleaseInPool(g_tasks, t);
            break;
        }
        case eHandleAIObject: {
            auto* a = static_cast<AIObject*>(object);
            a->Cleanup();
            a->m_handle = 0;
            ReleaseInPool(g_aiObjects, a);
            break;
        }
        default:
            break;
    }
}

void Release(int kind, const FixedPool& pool, void* object) {
    // Objects that are not ours (stand-ins of tests) are only unslotted.
    if (!object || !pool.Contains(object)) return;
    // Waiting objects keep their pool entry, so the memory cannot be handed out again during the
    // run. With no room in the list, as when its allocation failed and the capacity is 0, the
    // release happens at once.
    if (g_guardDepth > 0 && g_pendingCount < g_pendingCapacity) {
        g_pending[g_pendingCount++] = PendingRelease{kind, object};
        return;
    }
    ReleaseNow(kind, object);
}

void ReleasePObject(void* object) { Release(eHandlePObject, g_pobjects, object); }
void ReleaseStateMachine(void* object) { Release(eHandleStateMachine, g_stateMachines, object); }
void ReleaseTask(void* object) { Release(eHandleTask, g_tasks, object); }
void ReleaseAIObject(void* object) { Release(eHandleAIObject, g_aiObjects, object); }

void CreatePool(FixedPool& pool, int count, int bytes, const char* name, int alignment) {
    pool.Create(count, bytes, name, alignment, false);
}

// With the defaults, 125 * 3.0 gives 375 inputs.
int InputPoolSize() {
    float n = static_cast<float>(g_taskPoolSize) * g_inputsPerTask;
    std::int32_t size = ScriptFloatToInt(n);
    return size > 0 ? size : 0;
}

// The flush comes first because the waiting objects lie in these pools; it does nothing while a
// guard is alive, so no run may be going on here.
void DestroyPools() {
    ScriptFlushReleases();
    g_pobjects.Destroy(true);
    g_aiObjects.Destroy(true);
    g_stateMachines.Destroy(true);
    g_tasks.Destroy(true);
    g_trees.Destroy(true);
    g_inputs.Destroy(true);
    for (FixedPool& pool : g_blocks) pool.Destroy(true);
    MemFreeRaw(g_pending);
    g_pending = nullptr;
    g_pendingCapacity = 0;
    g_pendingCount = 0;
}

template <class T>
T* Construct(FixedPool& pool) {
    void* entry = pool.Alloc();
    return entry ? new (entry) T() : nullptr;
}

}  // namespace

ScriptObject* CreateScriptObject(int kind) {
    ScriptObject* object = nullptr;
    FixedPool* pool = nullptr;
    switch (kind) {
        case eHandlePObject:
            if (PObject* p = Construct<PObject>(g_pobjects)) {
                p->InitKind(kind, ScriptTakeSerial());
                object = p;
            }
            pool = &g_pobjects;
            break;
        case eHandleStateMachine:
            if (auto* m = Construct<StateMachineObject>(g_stateMachines)) {
                m->InitKind(kind, ScriptTakeSerial());
                object = m;
            }
            pool = &g_stateMachines;
            break;
        case eHandleTask:
            if (auto* t = Construct<TaskObject>(g_tasks)) {
                t->InitKind(kind, ScriptTakeSerial());
                object = t;
            }
            pool = &g_tasks;
            break;
        default:
            return nullptr;
    }
    if (!object) return nullptr;
    // Must follow InitKind, which for a state machine sets m_handle to 0. The table gets the
    // ScriptObject pointer that ResolveScriptObject casts back to.
    object->m_handle = AllocHandle(object, static_cast<HandleKind>(kind));
    if (!object->m_handle) {
        // Without a handle no release function would run for it, so it is undone here; the serial
        // it took stays used.
        object->~ScriptObject();
        pool->Free(object);
        return nullptr;
    }
    return object;
}

// Goes through the handle, so during a run the object's memory outlives this call until the
// outermost guard ends.
void DestroyScriptObject(ScriptObject* object) {
    if (!object) return;
    int kind = object->GetKind();
    if (kind >= eHandlePObject && kind <= eHandleTask) FreeHandle(object->m_handle);
}

std::int32_t ScriptTakeSerial() { return g_serial++; }
std::int32_t ScriptTakeInterruptNumber() { return g_interrupt++; }

void* ScriptAllocAIObject() { return g_aiObjects.Alloc(); }
void ScriptFreeAIObject(void* entry) {
    if (entry && g_aiObjects.Contains(entry)) g_aiObjects.Free(entry);
}

TaskTreeData* ScriptAllocTaskTree() { return static_cast<TaskTreeData*>(g_trees.Alloc()); }
void ScriptFreeTaskTree(TaskTreeData* tree) {
    if (tree && g_trees.Contains(tree)) g_trees.Free(tree);
}

TaskInput* ScriptAllocTaskInput() { return static_cast<TaskInput*>(g_inputs.Alloc()); }
void ScriptFreeTaskInput(TaskInput* input) {
    if (input && g_inputs.Contains(input)) g_inputs.Free(input);
}

void* ScriptAllocBlock(int bytes) {
    if (bytes <= 0) return nullptr;
    for (FixedPool& pool : g_blocks) {
        if (pool.IsExhausted() || pool.Size() < bytes) continue;
        void* block = pool.Alloc();
        // Clears just the bytes asked for: of a 128-byte entry given for 100 bytes, the last 28
        // keep their old contents.
        std::memset(block, 0, static_cast<std::size_t>(bytes));
        return block;
    }
    return nullptr;
}

void ScriptFreeBlock(void* block) {
    if (!block) return;
    for (FixedPool& pool : g_blocks) {
        if (pool.Contains(block)) {
            pool.Free(block);
            return;
        }
    }
}

// Reports once for each pool with entries in use and frees nothing.
void CheckAllocations() {
    const FixedPool* pools[] = {&g_pobjects, &g_aiObjects, &g_inputs,    &g_stateMachines, &g_tasks,
                                &g_trees,    &g_blocks[0], &g_blocks[1], &g_blocks[2]};
    for (const FixedPool* pool : pools) {
        if (pool->FreeCount() != pool->Capacity()) ScriptDebugReport("CheckAllocations");
    }
}

void ScriptObjectsSetTaskPoolSizes(int tasks, float inputsPerTask) {
    g_taskPoolSize = tasks > 0 ? tasks : 0;
    g_inputsPerTask = inputsPerTask > 0.0f ? inputsPerTask : 0.0f;  // NaN fails the test
}

ScriptRunGuard::ScriptRunGuard() { ++g_guardDepth; }

ScriptRunGuard::~ScriptRunGuard() {
    if (--g_guardDepth == 0) ScriptFlushReleases();
}

bool ScriptRunGuard::Active() { return g_guardDepth > 0; }

void ScriptFlushReleases() {
    if (g_guardDepth > 0 || g_pendingCount == 0) return;
    // What a release lets go of waits in the list too and goes in this loop.
    ++g_guardDepth;
    // The count is read again each turn: a machine's Shutdown frees its threads' handles, and with
    // the depth raised Release appends them, so a list of 1 may grow to 3 before the loop ends.
    for (int i = 0; i < g_pendingCount; ++i) {
        PendingRelease r = g_pending[i];
        ReleaseNow(r.kind, r.object);
    }
    // Reset after the loop, so that entries added meanwhile do not overwrite ones still to be
    // read.
    g_pendingCount = 0;
    --g_guardDepth;
}

int ScriptPendingReleases() { return g_pendingCount; }

const FixedPool& ScriptPObjectPool() { return g_pobjects; }
const FixedPool& ScriptAIObjectPool() { return g_aiObjects; }
const FixedPool& ScriptStateMachinePool() { return g_stateMachines; }
const FixedPool& ScriptTaskPool() { return g_tasks; }
const FixedPool& ScriptTaskTreePool() { return g_trees; }
const FixedPool& ScriptTaskInputPool() { return g_inputs; }
const FixedPool& ScriptBlockPool(int index) { return g_blocks[index < 0 ? 0 : index > 2 ? 2 : index]; }

void ScriptObjectsStart() {
    ClearGlobalRegisters();
    g_interrupt = 1;
    g_taskPoolSize = kDefaultTasks;
    g_inputsPerTask = kDefaultInputsPerTask;
    g_serial = 1;
    SetHandleRelease(eHandlePObject, ReleasePObject);
    SetHandleRelease(eHandleStateMachine, ReleaseStateMachine);
    SetHandleRelease(eHandleTask, ReleaseTask);
    SetHandleRelease(eHandleAIObject, ReleaseAIObject);
}

void ScriptObjectsCreatePools() {
    // Drops the pools of a former call, so a new level can have other task sizes.
    DestroyPools();
    int tasks = g_taskPoolSize;
    CreatePool(g_pobjects, kPObjects, sizeof(PObject), "m_pobjectPool", kObjectAlignment);
    CreatePool(g_aiObjects, kAIObjects, sizeof(AIObject), "m_aiObjectPool", kObjectAlignment);
    CreatePool(g_stateMachines, kStateMachines, sizeof(StateMachineObject), "m_stateMachineObjectPool",
               kObjectAlignment);
    CreatePool(g_tasks, tasks, sizeof(TaskObject), "m_taskObjectPool", kObjectAlignment);
    CreatePool(g_trees, tasks, sizeof(TaskTreeData), "m_taskTreeDataPool", kObjectAlignment);
    CreatePool(g_inputs, InputPoolSize(), sizeof(TaskInput), "m_inputListPool", kObjectAlignment);
    // Blocks hold script cells of 4 bytes, not host pointers.
    for (int i = 0; i < 3; ++i) CreatePool(g_blocks[i], kBlockPools[i].count, kBlockPools[i].bytes, kBlockPools[i].name, 4);
    // One slot for each object a release can hold back: 100 + 1100 + 1000 + 125 = 2325 with the
    // default tasks. Trees, inputs and blocks are freed directly and do not wait.
    g_pendingCapacity = kPObjects + kAIObjects + kStateMachines + tasks;
    g_pending = static_cast<PendingRelease*>(MemAllocRaw(sizeof(PendingRelease) * static_cast<std::size_t>(g_pendingCapacity)));
    if (!g_pending) g_pendingCapacity = 0;
    g_pendingCount = 0;
}

void ScriptObjectsClear() {
    // Before the check, or objects that merely wait would be counted as still held.
    ScriptFlushReleases();
    CheckAllocations();
    ClearGlobalRegisters();
    g_interrupt = 1;
    g_serial = 1;
}

void ScriptObjectsStop() {
    // Has to come before the pools go, since it reads their free counts.
    CheckAllocations();
    DestroyPools();
}
