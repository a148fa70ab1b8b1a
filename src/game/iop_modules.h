#pragma once
// Start-up and shut-down of the IOP: the reboot with the replacement image,
// the fixed module groups, and the list of network-side modules that load
// on demand by name.

#include <cstddef>

constexpr const char* kIopImageName = "TNETMODS\\IOPRP.IMG";

// The multiplayer program's forms (network_modules.cpp): the reboot and
// the network modules.
int StartIop();
void StopIop();
// The single-player program's forms: no reboot and no network modules.
int StartIopWithoutReboot();
void StopIopModules();
// The start's first steps in both forms: an empty module table and the SIF
// services; and the SIF services again after a reboot.
void IopStartBegin();
void IopStartSif();
// 1 when the IOP accepted the image and rebooted.
int RebootIop(const char* image);
void LoadIopModule(const char* path, int argLength, const char* args);
bool UnloadIopModule(int moduleId);
void LoadPadModules();
void LoadMemoryCardModules();
void LoadSoundAndFileModules();

// Builds a module path into out (outSize bytes); false when it does not fit.
bool BuildModulePath(const char* device, const char* folder, const char* name, char* out, std::size_t outSize);
void SetModuleFolder(const char* folder);
void SetModuleDevice(const char* device);

class cIrxModule {
public:
    enum State { eLoaded = 0, eNotLoaded = 3, eUnloadFailed = 4 };

    cIrxModule() = default;
    explicit cIrxModule(const char* name);

    int Load(int argLength, const char* args);
    int LoadNoArgs() { return Load(0, nullptr); }
    int Unload();
    bool IsLoaded() const { return m_state < 3; }
    bool IsNotLoaded() const { return m_state == 3; }
    void MarkNotLoaded() { m_state = 3; }

    int moduleId() const { return m_moduleId; }
    int state() const { return m_state; }
    const char* name() const { return m_name; }

private:
    int m_moduleId = -1;
    int m_state = eNotLoaded;
    char m_name[32] = {};
};

class cIrxModuleList {
public:
    static constexpr int kModules = 20;
    cIrxModuleList();
    cIrxModule* Find(const char* name);
    cIrxModule& at(int i) { return m_modules[i]; }

private:
    cIrxModule m_modules[kModules];
};

cIrxModuleList& GetIrxModuleList();
bool LoadUsbDriver(cIrxModuleList& list);
void NetworkModulesStart();
void NetworkModulesStop();

// The loaded-module table (tests).
int LoadedIopModuleCount();
