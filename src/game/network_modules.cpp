// The multiplayer program's IOP forms: the reboot with the replacement
// image and the network modules (the USB driver, DEV9 with the power-off
// handler, the keyboard). Only mpgame links them.

#include "game/iop_modules.h"

#include "core/host_log.h"
#include "input/keyboard.h"
#include "platform/iop/iop.h"
#include "tnet/net_adapter.h"

int StartIop() {
    IopStartBegin();
    if (!RebootIop(kIopImageName)) return 0;
    IopStartSif();
    sceFsReset();
    NetworkModulesStart();
    LoadPadModules();
    LoadMemoryCardModules();
    LoadSoundAndFileModules();
    return 1;
}

void StopIop() {
    NetworkModulesStop();
    StopIopModules();
}

void NetworkModulesStart() {
    HostLog("Loading USB module\n");
    cIrxModuleList& list = GetIrxModuleList();
    LoadUsbDriver(list);
    SetModuleFolder("\\TNETMODS\\");
    HostLog("Loading mdev9 module\n");
    cIrxModule* dev9 = list.Find("DEV9.IRX");
    if (dev9) {
        dev9->LoadNoArgs();
        if (dev9->IsLoaded()) NetAdapterStartPowerOffHandler();
    }
    HostLog("Starting keyboard\n");
    KeyboardInit();
    HostLog("Init exception handler\n");
}

void NetworkModulesStop() {
    KeyboardShutdown();
    if (NetConnectionGetStatus() == eNetConnectionUp) {
        NetConnectionStopInterface();
        // The stand-in's status never lags, so one look is enough to see it go down.
        for (int i = 0; i < 1000 && NetConnectionGetStatus() != eNetConnectionDown; ++i) {
        }
        NetConnectionDisconnect();
    }
    NetAdapterShutdown();
}

