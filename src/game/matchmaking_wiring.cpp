/*
 * Connects the network start-up to the game's module list, the matchmaking kit to its allocator
 * and the network stack to the log. Modules are looked up by name on each call, so no pointer is
 * kept between calls.
 */
#include "game/matchmaking_wiring.h"

#include "core/host_log.h"
#include "game/iop_modules.h"
#include "platform/matchmaking/mm_kit.h"
#include "platform/netstack/stack_log.h"
#include "tnet/net_kit_memory.h"
#include "tnet/net_modules.h"

namespace {

// The network modules load from their own folder.
cIrxModule* NetworkModule(const char* name) {
    SetModuleFolder("\\TNETMODS\\");
    return GetIrxModuleList().Find(name);
}

}  // namespace

void InstallMatchmakingWiring() {
    NetModuleServices modules;
    modules.load = [](const char* name, int argLength, const char* args) {
        cIrxModule* m = NetworkModule(name);
        if (!m) return false;
        // The result of the load is read back from the module's own state.
        m->Load(argLength, args);
        return m->IsLoaded();
    };
    modules.isLoaded = [](const char* name) {
        cIrxModule* m = GetIrxModuleList().Find(name);
        return m && m->IsLoaded();
    };
    modules.unload = [](const char* name) {
        cIrxModule* m = GetIrxModuleList().Find(name);
        // A name the list doesn't know counts as unloaded already.
        if (!m) return true;
        m->Unload();
        return m->IsNotLoaded();
    };
    modules.markNotLoaded = [](const char* name) {
        if (cIrxModule* m = GetIrxModuleList().Find(name)) m->MarkNotLoaded();
    };
    SetNetModuleServices(modules);
    MmSetMemoryHooks(NetKitAlloc, NetKitFree);
    // Passed as an argument, not as the format, so a percent sign in the line prints as it is.
    SetStackLogSink([](const char* line) { HostLog("%s", line); });
}
