#pragma once
// The IOP modules the network start-up loads and unloads by name ("NETCNF.IRX"
// and so on, from the network module folder). The module table lies above
// the network library: the game installs it here.

struct NetModuleServices {
    // Loads the module with its arguments; true when it is then loaded.
    bool (*load)(const char* name, int argLength, const char* args) = nullptr;
    bool (*isLoaded)(const char* name) = nullptr;
    // Stops and unloads it; true when it is then not loaded.
    bool (*unload)(const char* name) = nullptr;
    void (*markNotLoaded)(const char* name) = nullptr;
};

void SetNetModuleServices(const NetModuleServices& services);
const NetModuleServices& GetNetModuleServices();
// Through the services; without them nothing loads.
bool NetLoadModule(const char* name, int argLength = 0, const char* args = nullptr);
bool NetModuleIsLoaded(const char* name);
bool NetUnloadModule(const char* name);
void NetMarkModuleNotLoaded(const char* name);
