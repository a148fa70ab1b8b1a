/*
 * Keeps key, size and object entries in a fixed pool and finds them through a hash table over the
 * same memory, so that a record whose file key and size were met before can take the object
 * already read. The pool and the table must exist before the first add. Key 0 means unshared: add,
 * find, lookup and remove each turn it away before touching the table.
 */
#include "god/god_file_info.h"

#include "core/fixed_pool.h"
#include "core/host_log.h"
#include "core/tavihash.h"

#include <new>

namespace {

constexpr int kBuckets = 100;

// The database's one file table, reached through free functions by the loaders.
FixedPool m_fileInfoPool;
tavihash g_fileInfoTable;

// Hashes the key alone, because a probe with the any-size value must land in the same bucket as
// the entry it looks for.
std::uint32_t FileInfoHash(const void* item) { return static_cast<const GodFileInfo*>(item)->key; }

// Within one key the sizes decide, unless either is the any-size value; then the objects do. A
// stored {7, 100, A} equals {7, 100, B} and {7, any, A}, but not {7, 200, A}.
bool FileInfoEqual(const void* a, const void* b) {
    auto* x = static_cast<const GodFileInfo*>(a);
    auto* y = static_cast<const GodFileInfo*>(b);
    if (x->key != y->key) return false;
    if (x->size == kGodFileInfoAnySize || y->size == kGodFileInfoAnySize) return x->object == y->object;
    return x->size == y->size;
}

}  // namespace

void GodFileInfoPoolCreate() {
    m_fileInfoPool.Create(kGodFileInfoEntries, static_cast<int>(sizeof(GodFileInfo)), "m_fileInfoPool",
                          static_cast<int>(alignof(GodFileInfo)), false);
}

void GodFileInfoPoolDestroy() { m_fileInfoPool.Destroy(false); }

void GodFileInfoTableCreate() {
    g_fileInfoTable.Create(kGodFileInfoEntries, kBuckets, FileInfoHash, FileInfoEqual, "god file info");
}

void GodFileInfoTableDestroy() { g_fileInfoTable.Destroy(); }

void* GodAssetFileInfoAdd(const GodRecordHeader& header, void* object, std::uint32_t size) {
    if (header.fileKey == 0) return object;
    void* memory = m_fileInfoPool.Alloc();
    if (!memory) {
        HostLog("god: file-info table full; (%x,%x) under key %x is not shared\n", header.id.first, header.id.second,
                header.fileKey);
        return object;
    }
    auto* entry = new (memory) GodFileInfo{header.fileKey, size, object};
    // An entry the table refuses, such as a duplicate, goes back to the pool at once, or its slot
    // would be lost.
    if (!g_fileInfoTable.Insert(entry)) m_fileInfoPool.Free(entry);
    return object;
}

void* GodAssetFileInfoFind(const GodRecordHeader& header, std::uint32_t size) {
    if (header.fileKey == 0) return nullptr;
    GodFileInfo key{header.fileKey, size, nullptr};
    auto* entry = static_cast<GodFileInfo*>(g_fileInfoTable.Find(&key));
    return entry ? entry->object : nullptr;
}

std::uint32_t GodAssetFileInfoLookup(std::uint32_t key, const void* object) {
    if (key == 0) return kGodFileInfoAnySize;
    GodFileInfo probe{key, kGodFileInfoAnySize, const_cast<void*>(object)};
    auto* entry = static_cast<GodFileInfo*>(g_fileInfoTable.Find(&probe));
    return entry ? entry->size : kGodFileInfoAnySize;
}

void GodAssetFileInfoRemove(std::uint32_t key, std::uint32_t size, const void* object) {
    if (key == 0) return;
    GodFileInfo probe{key, size, const_cast<void*>(object)};
    auto* entry = static_cast<GodFileInfo*>(g_fileInfoTable.Find(&probe));
    if (!entry) return;
    // Unlinked before it is freed, so the table never points at memory the pool may hand out
    // again.
    g_fileInfoTable.Remove(entry);
    m_fileInfoPool.Free(entry);
}

int GodAssetFileInfoCount() { return g_fileInfoTable.Count(); }
