/*
 * Brings the framework up and down and runs its tick. FrameworkStart opens the cameras, the 2D
 * layer, the events, the commands and the resource handlers, and selects running mode;
 * FrameworkStop takes them down. Between the two, FrameworkTick sends whichever three events the
 * mode functions have put in the tick pointers, then destroys the handlers queued for deletion.
 * Ticking starts switched off, so ticks do nothing until SetFrameworkTickingEnabled turns it on.
 */
#include "framework/framework_start.h"

#include "framework/camera_setup.h"
#include "framework/cevent.h"
#include "framework/delete_events.h"
#include "framework/framework_commands.h"
#include "framework/instance_commands.h"
#include "framework/instance_registry.h"
#include "framework/pending_engine.h"
#include "platform/rw/rt2d_device.h"
#include "framework/pre_clump_destroy_event.h"
#include "framework/render_events.h"
#include "framework/resource_registry.h"
#include "framework/rw_object_resource_handler.h"
#include "framework/send_event_command.h"
#include "framework/spline_resource_handler.h"
#include "framework/system_commands.h"
#include "platform/rw/rw_camera.h"

// Indexed by FrameworkEvent, so the order here must match the enum.
const char* const kFrameworkEventNames[eFwEventCount] = {
    "iMsgStartSystem",     "iMsgStopSystem",      "iMsgSetRunningMode", "iMsgSetPausedMode",
    "iMsgSetFrozenMode",   "iMsgRunningPreTick",  "iMsgRunningTick",    "iMsgRunningPostTick",
    "iMsgPausedPreTick",   "iMsgPausedTick",      "iMsgPausedPostTick",
};

namespace {

// The framework's named events and its run state: one framework per program, driven by free calls.
CEvent g_events[eFwEventCount];
bool g_ticking = false;
bool g_systemStarted = false;
// Neither start nor stop resets it, so the count carries on across a restart; it wraps at 2^32.
std::uint32_t g_tickCounter = 0;

// Of the one framework's running mode.
// The current tick messages: none, or the running mode's three events.
CEvent* g_preTick = nullptr;
CEvent* g_tick = nullptr;
CEvent* g_postTick = nullptr;

// The two tick events are declared with a 32-bit value, such as the counter FrameworkTick passes;
// the others declare no data.
const char* FormatOf(int event) {
    return event == eFwRunningTick || event == eFwPausedTick ? "RwUInt32" : nullptr;
}

void Send(CEvent* e, std::uintptr_t data) {
    // The pointer is null in frozen mode, where the tick has no events to send.
    if (e && e->HasLinks()) e->Send(data);
}

}  // namespace

CEvent& FrameworkEventHandle(FrameworkEvent event) { return g_events[event]; }

bool FrameworkTickingEnabled() { return g_ticking; }
void SetFrameworkTickingEnabled(bool on) { g_ticking = on; }
bool FrameworkSystemStarted() { return g_systemStarted; }
void SetFrameworkSystemStarted(bool on) { g_systemStarted = on; }
std::uint32_t FrameworkTickCounter() { return g_tickCounter; }

void SetRunningMode() {
    Send(&g_events[eFwSetRunningMode], 0);
    g_preTick = &g_events[eFwRunningPreTick];
    g_tick = &g_events[eFwRunningTick];
    g_postTick = &g_events[eFwRunningPostTick];
}

// Ticks go on in this mode: the counter still rises and deferred deletions still happen, but no
// tick event is sent.
void SetFrozenMode() {
    Send(&g_events[eFwSetFrozenMode], 0);
    g_preTick = g_tick = g_postTick = nullptr;
}

void FrameworkTick() {
    if (!g_ticking) return;
    Send(g_preTick, 0);
    // Post-increment: the first tick sends 0 and leaves the counter at 1.
    std::uint32_t tick = g_tickCounter++;
    Send(g_tick, tick);
    Send(g_postTick, 0);
    // Deferred deletions happen here, after the post-tick.
    DeleteEntityEvent().DestroyLinkedHandlers();
}

void FrameworkStart(unsigned width, unsigned height, unsigned rasterDepth) {
    // A game's framework starts with ticking and rendering off until its
    // level's first start command.
    g_ticking = false;
    g_systemStarted = false;
    SetRenderEnabled(false);

    SetMainCamera(CameraCreate(static_cast<int>(width), static_cast<int>(height), static_cast<int>(rasterDepth)));
    CameraViewRect whole{0, 0, static_cast<int>(width), static_cast<int>(height)};
    RwCamera* directors = CameraCreateSubView(&whole);
    if (directors) RwCameraSetNearClipPlane(directors, 1.0f);
    SetDirectorsCamera(directors);
    Rt2dOpen(directors);
    Rt2dAnimOpen();

    // Creates the free lists for event links and records, so it precedes the other event
    // registrations.
    RegisterDeleteEvents(0, 0);
    RegisterSendEventCommand();
    RegisterPreallocateCommand();
    SetInstanceCreationHook(InstanceCreatedHook);
    RegisterInstanceCommands();
    SystemCommandRegister(eCmdDiscard, CmdDiscard);

    // The framework's own handlers live in their own files; naming them
    // here keeps them in the program (the game names the script's).
    (void)SplineResourceHandler();
    (void)GetRwObjectResourceHandler();
    OpenResourceHandlers();
    RegisterResourceCommands();

    RegisterPreClumpDestroyEvent();

    // The start and stop events sit below this range in the enum and are registered on their own
    // at the end.
    for (int i = eFwSetRunningMode; i <= eFwPausedPostTick; ++i)
        g_events[i].Register(kFrameworkEventNames[i], FormatOf(i));
    SystemCommandRegister(eCmdFrozenMode, CmdFrozenMode);
    SystemCommandRegister(eCmdRunningMode, CmdRunningMode);
    // Comes after the loop above, since it sends an event that the loop registers.
    SetRunningMode();

    RegisterRenderEvents();
    SystemCommandRegister(eCmdStartSystem, CmdStartSystem);
    SystemCommandRegister(eCmdStopSystem, CmdStopSystem);
    SystemCommandRegister(eCmdReset, CmdReset);
    SystemCommandRegister(eCmdClearLevel, CmdClearLevel);
    g_events[eFwStartSystem].Register(kFrameworkEventNames[eFwStartSystem], nullptr);
    g_events[eFwStopSystem].Register(kFrameworkEventNames[eFwStopSystem], nullptr);
}

void FrameworkStop() {
    g_events[eFwStopSystem].Unregister();
    g_events[eFwStartSystem].Unregister();
    SystemCommandUnregister(eCmdDiscard);
    SystemCommandUnregister(eCmdFrozenMode);
    SystemCommandUnregister(eCmdRunningMode);
    for (int i = eFwSetRunningMode; i <= eFwPausedPostTick; ++i) g_events[i].Unregister();
    // The tick pointers may still aim at events that are now unregistered, so they are cleared.
    g_preTick = g_tick = g_postTick = nullptr;
    UnregisterRenderEvents();
    UnregisterPreClumpDestroyEvent();
    UnregisterInstanceCommands();
    // Handler destructors send iMsgOnDeleteEntity, so the delete events stay registered until
    // after this.
    DeleteNonPersistentInstances();
    SetInstanceCreationHook(nullptr);
    UnregisterResourceCommands();
    CloseResourceHandlers();
    UnregisterSendEventCommand();
    // Block memory can go only once the instances built inside it have been destroyed.
    FreeInstanceBlocks();
    UnregisterPreallocateCommand();
    UnregisterDeleteEvents();
    // The 2D layer was opened on the directors' camera and closes before that camera is destroyed.
    Rt2dAnimClose();
    Rt2dClose();
    if (RwCamera* main = GetMainCamera()) CameraDestroy(main);
    SetMainCamera(nullptr);
    if (RwCamera* directors = GetDirectorsCamera()) CameraDestroy(directors);
    SetDirectorsCamera(nullptr);
    SystemCommandUnregister(eCmdStartSystem);
    SystemCommandUnregister(eCmdStopSystem);
    SystemCommandUnregister(eCmdReset);
    SystemCommandUnregister(eCmdClearLevel);
}
