#include "script/script_blobs.h"

#include "core/host_log.h"

#include <cstring>

namespace {

constexpr std::size_t kBlobHeaderSize = 8;
constexpr unsigned kHighestKind = 4;
constexpr int kDataFiles = 50;

void* g_dataFiles[kDataFiles] = {};
int g_dataFileCount = 0;

std::uint32_t BlobId(const void* blob) {
    std::uint32_t id;
    std::memcpy(&id, static_cast<const unsigned char*>(blob) + 4, sizeof id);
    return id;
}

}  // namespace

void* RelocateScriptBlob(void* blob, std::size_t size) {
    if (!blob || size < kBlobHeaderSize) return nullptr;
    if (static_cast<const unsigned char*>(blob)[3] > kHighestKind) return nullptr;
    return blob;
}

void RegisterScriptClass(void*) {}
void* FindScriptDataFile(std::uint32_t id) {
    for (int i = 0; i < g_dataFileCount; ++i)
        if (BlobId(g_dataFiles[i]) == id) return g_dataFiles[i];
    return nullptr;
}

void RegisterScriptDataFile(void* blob) {
    if (!blob || FindScriptDataFile(BlobId(blob))) return;
    if (g_dataFileCount == kDataFiles) {
        HostLog("script: the data-file table is full; data file %08x not registered\n", BlobId(blob));
        return;
    }
    g_dataFiles[g_dataFileCount++] = blob;
}

void UnregisterScriptDataFile(void* blob) {
    for (int i = 0; i < g_dataFileCount; ++i) {
        if (g_dataFiles[i] == blob) {
            g_dataFiles[i] = g_dataFiles[--g_dataFileCount];
            return;
        }
    }
}
void RegisterTaskDef(void*) {}
void RegisterPerformanceDef(void*) {}
