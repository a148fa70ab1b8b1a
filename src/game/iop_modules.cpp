/*
 * Starts, tracks and stops the modules of the IOP, the PlayStation 2's I/O processor, by two
 * separate routes. The fixed groups go through LoadIopModule, which records their ids in a table
 * that StopIopModules later empties. The named modules live in cIrxModuleList, where each keeps
 * its own id and state and builds its path from the shared device and folder, which must be set
 * before Load. RebootIop marks the named modules as not loaded.
 */
#include "game/iop_modules.h"

#include "core/host_log.h"
#include "game/platform_settings.h"
#include "platform/disc/disc_root.h"
#include "platform/iop/iop.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kTableSlots = 16;
constexpr int kRebootTries = 3;
constexpr std::size_t kPathSize = 256;

// File scope: the IOP's resident modules and where they load from, one for the console.
int g_table[kTableSlots];
// The number of slots in g_table that hold a module id; a negative slot is free.
int g_count = 0;
char g_moduleDevice[128] = "";
char g_moduleFolder[128] = "";

const char* const kListNames[cIrxModuleList::kModules] = {
    "SIO2MAN.IRX", "DBCMAN.IRX",   "SIO2D.IRX",    "MC2_D.IRX",    "MCMAN.IRX",
    "MCSERV.IRX",  "NETCNF.IRX",   "NETCNFIF.IRX", "EZNETCNF.IRX", "DEV9.IRX",
    "EZENTCTL.IRX", "ENT_DEVM.IRX", "EENETCTL.IRX", "USBD.IRX",     "ENT_ETH.IRX",
    "ENT_SMAP.IRX", "ENT_PPP.IRX",  "SPDUART.IRX",  "LGAUD.IRX",    "LGKBM.IRX",
};

// USB driver arguments: six terminated strings, zero-filled to 44 bytes.
const char kUsbArgs[44] = "hub=1\0dev=11\0ed=32\0gtd=64\0itd=64\0ioreq=128";

// Cuts a long source to fit, always terminates, and turns null into an empty string.
void CopyBounded(char* dst, std::size_t size, const char* src) {
    std::snprintf(dst, size, "%s", src ? src : "");
}

void StartSif() {
    sceSifInitRpc(0);
    sceSifInitIopHeap();
    sceCdInit(0);
    sceCdMmode(2);
}

}  // namespace

void IopStartBegin() {
    // Must run before the first LoadIopModule: the table starts out as zeros, and 0 counts as a
    // used slot.
    for (int& slot : g_table) slot = -1;
    g_count = 0;
    StartSif();
}

void IopStartSif() { StartSif(); }

int StartIopWithoutReboot() {
    IopStartBegin();
    LoadPadModules();
    LoadMemoryCardModules();
    LoadSoundAndFileModules();
    return 1;
}

void StopIopModules() {
    for (int& slot : g_table) {
        if (slot < 0) continue;
        int result = 0;
        // The results of stopping and unloading are not examined; the slot is freed either way, so
        // a second call finds nothing to do.
        sceSifStopModule(slot, 0, nullptr, &result);
        sceSifUnloadModule(slot);
        slot = -1;
        --g_count;
    }
}

int RebootIop(const char* image) {
    char path[kPathSize];
    // The ;1 is the file version that ISO 9660 names carry. With a prefix of cdrom0: the image
    // TNETMODS\IOPRP.IMG becomes cdrom0:\TNETMODS\IOPRP.IMG;1.
    std::snprintf(path, sizeof path, "%s%s%s;1", GetDevicePrefix(), "\\", image);
    // The console retries without end; a disc without the image would hang,
    // so the stand-in's refusal ends the start after a few tries.
    bool accepted = false;
    for (int i = 0; i < kRebootTries && !accepted; ++i) accepted = sceSifRebootIop(path) != 0;
    if (!accepted) {
        if (!DiscResolve(path))
            HostLog("iop: the replacement image %s is missing: the disc folder %s has no %s\n", path,
                    DiscRoot().c_str(), DiscNormalise(path).value_or(image).c_str());
        else
            HostLog("iop: the replacement image %s was not accepted\n", path);
        return 0;
    }
    // An accepted reboot is still under way here, so this spins until the IOP is back in step
    // before the file service is reset.
    while (!sceSifSyncIop()) {
    }
    sceFsReset();
    // The reboot leaves no module loaded, those of the list included.
    cIrxModuleList& list = GetIrxModuleList();
    for (int i = 0; i < cIrxModuleList::kModules; ++i) list.at(i).MarkNotLoaded();
    return 1;
}

void LoadIopModule(const char* path, int argLength, const char* args) {
    char full[kPathSize];
    int n = std::snprintf(full, sizeof full, "%s%s", GetDevicePrefix(), path);
    // A path that was cut short would name another file, so it is dropped without a load attempt.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof full) return;
    int result = 0;
    int id = sceSifLoadStartModule(full, argLength, args, &result);
    if (id < 0 && !DiscResolve(full))
        HostLog("iop: module %s is missing: the disc folder %s has no %s\n", full, DiscRoot().c_str(),
                DiscNormalise(full).value_or(path).c_str());
    if (id < 0 || g_count >= kTableSlots) return;
    for (int& slot : g_table) {
        if (slot < 0) {
            slot = id;
            ++g_count;
            return;
        }
    }
}

bool UnloadIopModule(int moduleId) {
    int result = 0;
    sceSifStopModule(moduleId, 0, nullptr, &result);
    return sceSifUnloadModule(moduleId) >= 0;
}

// SIO2MAN comes first because PADMAN works through it. MCMAN needs it too, which is why the pad
// group is loaded before the memory card group.
void LoadPadModules() {
    LoadIopModule("\\SIO2MAN.IRX;1", 0, nullptr);
    LoadIopModule("\\PADMAN.IRX;1", 0, nullptr);
}

void LoadMemoryCardModules() {
    LoadIopModule("\\MCMAN.IRX;1", 0, nullptr);
    LoadIopModule("\\MCSERV.IRX;1", 0, nullptr);
}

void LoadSoundAndFileModules() {
    LoadIopModule("\\LIBSD.IRX;1", 0, nullptr);
    LoadIopModule("\\SDRDRV.IRX;1", 0, nullptr);
    char path[64];
    std::snprintf(path, sizeof path, "%sRTFSSIOP.IRX;1", "\\");
    // The length of 2 counts the character and its terminator.
    LoadIopModule(path, 2, "0");
    LoadIopModule("\\RWA.IRX;1", 0, nullptr);
}

bool BuildModulePath(const char* device, const char* folder, const char* name, char* out, std::size_t outSize) {
    if (!out || outSize == 0) return false;
    out[0] = '\0';
    std::string path = std::string(device ? device : "") + (folder ? folder : "");
    bool cdrom = device && std::strncmp(device, "cdrom", 5) == 0;
    if (!cdrom) {
        char sep = path.find('\\') != std::string::npos ? '\\' : '/';
        if (!path.empty() && path.back() != ':' && path.back() != sep) path += sep;
        path += name ? name : "";
    } else {
        if (path.empty() || path.back() != '\\') path += '\\';
        path += name ? name : "";
        path += ";1";
        std::size_t colon = path.find(':');
        // Starts after the colon so that the device name keeps its lower case.
        for (std::size_t i = colon == std::string::npos ? 0 : colon + 1; i < path.size(); ++i)
            path[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[i])));
    }
    // Equal sizes fail as well, since the terminator needs one more byte.
    if (path.size() >= outSize) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

void SetModuleFolder(const char* folder) { CopyBounded(g_moduleFolder, sizeof g_moduleFolder, folder); }
void SetModuleDevice(const char* device) { CopyBounded(g_moduleDevice, sizeof g_moduleDevice, device); }

cIrxModule::cIrxModule(const char* name) { CopyBounded(m_name, sizeof m_name, name); }

int cIrxModule::Load(int argLength, const char* args) {
    // A module that is already loaded is not started again; its present state is the answer.
    if (m_state != eNotLoaded && m_state != eUnloadFailed) return m_state;
    char path[kPathSize];
    if (!BuildModulePath(g_moduleDevice, g_moduleFolder, m_name, path, sizeof path)) return m_state;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int result = 0;
        int id = sceSifLoadStartModule(path, argLength, args, &result);
        if (id >= 0) {
            m_moduleId = id;
            // The low two bits of the module's start result become its state: a result of 2 gives
            // state 2, which IsLoaded accepts. If all three attempts fail, the old state stays.
            m_state = result & 3;
            break;
        }
    }
    return m_state;
}

int cIrxModule::Unload() {
    // Just modules that declared themselves removable when they started can be taken out; for
    // others the state is returned unchanged.
    if (m_state != REMOVABLE_RESIDENT_END) return m_state;
    int result = 0;
    // The stored state is not touched here, so a later call can try the stop again.
    if (sceSifStopModule(m_moduleId, 0, nullptr, &result) < 0) return eUnloadFailed;
    m_state = eUnloadFailed;
    if (sceSifUnloadModule(m_moduleId) >= 0) m_state = eNotLoaded;
    return eNotLoaded;
}

cIrxModuleList::cIrxModuleList() {
    for (int i = 0; i < kModules; ++i) m_modules[i] = cIrxModule(kListNames[i]);
}

// The match is exact and case-sensitive, so callers use the upper-case names of kListNames; an
// unknown name gives null.
cIrxModule* cIrxModuleList::Find(const char* name) {
    for (cIrxModule& m : m_modules) {
        if (std::strcmp(m.name(), name) == 0) return &m;
    }
    return nullptr;
}

cIrxModuleList& GetIrxModuleList() {
    // File scope: the one module list of the console.
    static cIrxModuleList list;
    return list;
}

bool LoadUsbDriver(cIrxModuleList& list) {
    // The folder is shared by all list modules and stays set after this call.
    SetModuleFolder("\\TNETMODS\\");
    cIrxModule* usb = list.Find("USBD.IRX");
    if (!usb) return false;
    // sizeof passes all 44 bytes; a string length would end at the first terminator, after hub=1.
    usb->Load(sizeof kUsbArgs, kUsbArgs);
    return !usb->IsNotLoaded();
}

int LoadedIopModuleCount() { return g_count; }
