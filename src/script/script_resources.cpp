#include "script/script_resources.h"

#include "core/host_log.h"

namespace {
constexpr int kDataFiles = 50;
const ScriptBlobHeader* g_dataFiles[kDataFiles] = {};
int g_count = 0;
}  // namespace

void ScriptResourcesStart() { g_count = 0; }
void ScriptResourcesClear() {}
void ScriptResourcesStop() { g_count = 0; }

const ScriptBlobHeader* FindScriptDataFile(std::uint32_t id) {
    for (int i = 0; i < g_count; ++i)
        if (g_dataFiles[i]->id == id) return g_dataFiles[i];
    return nullptr;
}

const ScriptBlobHeader* RegisterScriptDataFile(ScriptBlobHeader* blob) {
    if (const ScriptBlobHeader* known = FindScriptDataFile(blob->id)) return known;
    if (g_count == kDataFiles) {
        HostLog("script: the data-file table is full; data file %08x not registered\n", blob->id);
        return nullptr;
    }
    g_dataFiles[g_count++] = blob;
    return blob;
}

void UnregisterScriptDataFile(const ScriptBlobHeader* blob) {
    for (int i = 0; i < g_count; ++i) {
        if (g_dataFiles[i] == blob) {
            g_dataFiles[i] = g_dataFiles[--g_count];
            return;
        }
    }
}

int ScriptDataFileCount() { return g_count; }
