/*
 * Carries out the framework's system commands by driving the run state, the framework events and
 * the teardown of instances, handlers and resources. The start, stop and clear commands forward to
 * functions that can also be called without a stream. PendingLoadSteps drops by one on each start
 * and rises by one on each level clear.
 */
#include "framework/framework_commands.h"

#include "framework/cevent.h"
#include "framework/delete_events.h"
#include "framework/framework_hooks.h"
#include "framework/framework_start.h"
#include "framework/instance_registry.h"
#include "framework/level_load.h"
#include "framework/render_events.h"
#include "framework/resource_registry.h"
#include "framework/run_state.h"
#include "god/god_database.h"

namespace {
void SendIfLinked(FrameworkEvent event) {
    CEvent& e = FrameworkEventHandle(event);
    if (e.HasLinks()) e.Send(0);
}
}  // namespace

void FrameworkStartSystem() {
    // Sent before the started flag is set, so on a first start an instance created by a handler
    // here does not make InstanceCreatedHook send the event again.
    SendIfLinked(eFwStartSystem);
    --PendingLoadSteps;
    LevelStarted = 1;
    SetFrameworkSystemStarted(true);
    LoadStageActivate = 0;
    SetRenderEnabled(true);
    SetFrameworkTickingEnabled(true);
}

void FrameworkStopSystem() {
    SendIfLinked(eFwStopSystem);
    SetFrameworkSystemStarted(false);
    SetRenderEnabled(false);
    SetFrameworkTickingEnabled(false);
}

void FrameworkClearLevel() {
    InstanceRegistryClear();
    // Handlers go before the resources, so their destructors run while the resources are still
    // held.
    DeleteEventHandlerEvent().DestroyLinkedHandlers();
    ReleaseAllResources();
    LevelStarted = 0;
    LoadStageActivate = 0;
    ++PendingLoadSteps;
}

void CmdReset(const RwChunkHeaderInfo*, RwStream*) {
    if (LevelRunning) {
        const FrameworkHooks& hooks = GetFrameworkHooks();
        if (hooks.shutdownList) hooks.shutdownList();
        if (hooks.startList) hooks.startList();
    } else {
        DeleteEventHandlerEvent().DestroyLinkedHandlers();
        DeleteNonPersistentInstances();
        UnloadAllResources();
    }
}

void CmdFrozenMode(const RwChunkHeaderInfo*, RwStream*) { SetFrozenMode(); }
void CmdRunningMode(const RwChunkHeaderInfo*, RwStream*) { SetRunningMode(); }
void CmdStartSystem(const RwChunkHeaderInfo*, RwStream*) { FrameworkStartSystem(); }
void CmdStopSystem(const RwChunkHeaderInfo*, RwStream*) { FrameworkStopSystem(); }
void CmdClearLevel(const RwChunkHeaderInfo*, RwStream*) { FrameworkClearLevel(); }

// Skipped, not buffered: its size is never trusted with an allocation.
void CmdDiscard(const RwChunkHeaderInfo* header, RwStream* stream) { RwStreamSkip(stream, header->length); }

// The start event goes to every linked handler again, not just to the new instance, so handlers
// must accept repeated starts.
void InstanceCreatedHook(CBehavior*) {
    if (FrameworkSystemStarted()) SendIfLinked(eFwStartSystem);
    if (LevelStarted) LoadStageRunEvents = 1;
}
