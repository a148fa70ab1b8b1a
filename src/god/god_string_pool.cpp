/*
 * Hands out text entries of one fixed size from a single shared pool. The pool must be created
 * before the first entry is taken.
 */
#include "god/god_string_pool.h"

#include "core/fixed_pool.h"
#include "core/host_log.h"

namespace {

// The database's one string pool, made and destroyed with it.
FixedPool GodAssetStringPool;

}  // namespace

void GodAssetStringPoolCreate() {
    GodAssetStringPool.Create(kGodAssetStringEntries, static_cast<int>(kGodAssetStringSize), "GodAssetStringPool", 4,
                              false);
}

void GodAssetStringPoolDestroy() { GodAssetStringPool.Destroy(false); }

char* GodAssetStringAlloc() {
    auto* entry = static_cast<char*>(GodAssetStringPool.Alloc());
    if (!entry) {
        HostLog("god: all %d database strings are taken\n", GodAssetStringPool.Capacity());
        return nullptr;
    }
    // A reused entry could still show its former text, so it starts as an empty string.
    entry[0] = '\0';
    return entry;
}

void GodAssetStringFree(char* entry) {
    // Null and pointers from elsewhere are ignored.
    if (entry && GodAssetStringPool.Contains(entry)) GodAssetStringPool.Free(entry);
}

int GodAssetStringFreeCount() { return GodAssetStringPool.FreeCount(); }
