/*
 * Brings the TCP/IP stack and its interface driver up and takes them down again. Starting loads
 * the base modules, hands the stack one aligned memory block, initialises the stack and then its
 * control layer; the interface driver chosen by connection type follows. StopEENet runs the other
 * way: interface, control layer, stack, memory, modules. The functions share one piece of state,
 * the memory block, and report through an int in which 0 means success.
 */
#include "tnet/eenet_load.h"

#include "core/host_log.h"
#include "platform/netstack/net_stack.h"
#include "tnet/net_config_list.h"
#include "tnet/net_modules.h"

#include <cstdlib>
#include <initializer_list>

namespace {

// File scope: the network stack's one memory block, held from its start to its stop.
void* g_memory = nullptr;

}  // namespace

bool EENetMemoryHeld() { return g_memory != nullptr; }

int StartEENet() {
    // All three loads are tried before the results are tested, so one failure does not keep the
    // others from loading.
    bool netcnf = NetLoadModule("NETCNF.IRX", cNetConfigList::kArgBlockBytes, NetConfigArgBlock());
    bool devm = NetLoadModule("ENT_DEVM.IRX");
    bool ctl = NetLoadModule("EENETCTL.IRX");
    if (!netcnf || !devm || !ctl) {
        HostLog("%s> Some modules did not start\n", kEENetUnit);
        return -1;
    }
    // A block left by an earlier start that failed is used again instead of being allocated twice.
    // aligned_alloc wants a size that is a multiple of the alignment: 307200 is 64 * 4800.
    if (!g_memory) g_memory = std::aligned_alloc(64, kEENetMemoryBytes);
    if (!g_memory) {
        HostLog("%s> Failed to allocate memory for libeenet\n", kEENetUnit);
        return -1;
    }
    int result = sceEENetInit(g_memory, static_cast<int>(kEENetMemoryBytes), 32, 8192, 48);
    if (result != 0) {
        HostLog("%s> sceEENetInit failed with %d\n", kEENetUnit, result);
        return result;
    }
    result = sceEENetCtlInit(8192, 48, 8192, 48, 8192, 48, 0, 1);
    if (result != 0) {
        HostLog("%s> sceEENetCtlInit failed with %d\n", kEENetUnit, result);
        return result;
    }
    return 0;
}

int StartSmapInterface() {
    bool dev9 = NetLoadModule("DEV9.IRX");
    bool smap = NetLoadModule("ENT_SMAP.IRX");
    if (!dev9 || !smap) return -1;
    return sceEENetSmapStart(8192, 8192);
}

int StartPppInterface() { return -1; }

int StartNetInterfaces(const ezNetCnfProperties& properties) {
    // The results are OR-ed, so the interface is tried even after the stack failed, and a non-zero
    // result of either step survives: -1 | 0 is still -1.
    int result = StartEENet();
    switch (properties.connectionType) {
        case 3:
            result |= StartSmapInterface();
            break;
        case 2:
            result |= StartPppInterface();
            break;
        default:
            result |= 1;
            break;
    }
    if (result) HostLog("%s> Some modules did not start\n", kEENetUnit);
    return result;
}

int StopEENet() {
    // This flag only decides whether the log line is written; the teardown goes on and the return
    // value does not show it.
    int detach = 0;
    if (NetModuleIsLoaded("ENT_ETH.IRX")) detach |= 1;
    if (NetModuleIsLoaded("ENT_SMAP.IRX") && sceEENetSmapStop() != 0) detach |= 1;
    if (NetModuleIsLoaded("ENT_PPP.IRX")) detach |= 1;
    if (detach) HostLog("%s> Some interfaces did not detach\n", kEENetUnit);
    int result = sceEENetCtlTerm();
    if (result < 0) HostLog("%s> sceEENetCtlTerm() failed %d\n", kEENetUnit, result);
    result = sceEENetTerm();
    if (result < 0) HostLog("%s> sceEENetTerm() failed %d\n", kEENetUnit, result);
    // Freed only after sceEENetTerm, since the stack was given this block to work in. The null
    // makes EENetMemoryHeld answer false and lets the next start allocate again.
    std::free(g_memory);
    g_memory = nullptr;
    bool unloaded = true;
    // The interface drivers go first and NETCNF.IRX, loaded first, goes last. One failed unload
    // does not stop the loop.
    for (const char* name : {"ENT_SMAP.IRX", "ENT_ETH.IRX", "EENETCTL.IRX", "ENT_DEVM.IRX", "NETCNF.IRX"}) {
        if (NetModuleIsLoaded(name) && !NetUnloadModule(name)) unloaded = false;
    }
    if (!unloaded) {
        HostLog("%s> Some modules did not unload\n", kEENetUnit);
        return -1;
    }
    return result;
}
