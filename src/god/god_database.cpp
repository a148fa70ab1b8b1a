/*
 * Carries records from request to release. A request takes a record from a size-class pool and
 * puts an entry on the pending list; when the bytes arrive, GodAssetDeliver finds the entry by id,
 * lets the record read its body, moves it to the loaded table and runs the callbacks. Records that
 * nobody keeps go back to their pool. Freeing one also cancels requests that would write into it,
 * so one release can set off others, and loops here restart or look up again after such calls.
 * GodAssetPoolsInit has to run before the first request.
 */
#include "god/god_database.h"

#include "core/fixed_pool.h"
#include "core/host_log.h"
#include "core/tavihash.h"
#include "god/god_asset_factory.h"
#include "god/god_body_stream.h"
#include "god/god_file_info.h"
#include "god/god_ref.h"
#include "god/god_stream_sound_alias.h"
#include "god/god_string_pool.h"
#include "god/god_uniform_sound_alias.h"
#include "god/god_value_alias_container.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <new>

std::int32_t PendingLoadSteps = 0;

namespace {

struct SizeClass {
    int entries;
    int size;  // -1 until the first start replaces it by the largest record size
};

// The sizes must ascend, because GodAssetPoolAlloc takes the first class that fits and moves on to
// later ones when it is full.
SizeClass g_sizeClasses[kGodAssetSizeClasses] = {
    {2000, 20}, {2600, 28}, {850, 36}, {2050, 52}, {850, 72}, {175, -1},
};

FixedPool m_freeGodAssetPools[kGodAssetSizeClasses];
FixedPool m_requestPool;
tavihash g_loadedAssets;
// The newest request comes first. Several entries may point to the same record, one for each
// queued request.
GodAssetRequestEntry* g_pendingHead = nullptr;

// Just the first half of the id is hashed; ids that share it are told apart by AssetEqual.
std::uint32_t AssetHash(const void* item) { return static_cast<const GodAssetKey*>(item)->id.first; }

bool AssetEqual(const void* a, const void* b) {
    return static_cast<const GodAssetKey*>(a)->id == static_cast<const GodAssetKey*>(b)->id;
}

// The table stores pointers to the GodAssetKey base, which may lie at another address than the
// record itself, so the cast has to go through that base.
GodAsset* AsRecord(void* item) { return static_cast<GodAsset*>(static_cast<GodAssetKey*>(item)); }

void CreateRequestPool(int entries) {
    m_requestPool.Create(entries, static_cast<int>(sizeof(GodAssetRequestEntry)), "m_requestPool",
                         static_cast<int>(alignof(GodAssetRequestEntry)), false);
}

// Our pool entries must hold every record type the class may receive: all
// types whose console size fits, since a full class spills into larger ones.
int StorageStride(int sizeClass) {
    std::size_t stride = static_cast<std::size_t>(g_sizeClasses[sizeClass].size);
    for (int t = 1; t < kGodAssetTypeCount; ++t) {
        if (GodAssetTypeSize(t) <= g_sizeClasses[sizeClass].size) stride = std::max(stride, GodAssetStorageSize(t));
    }
    constexpr std::size_t a = alignof(std::max_align_t);
    // Rounding up keeps every entry of the pool aligned: with an alignment of 16, a need of 20
    // bytes becomes 32.
    return static_cast<int>((stride + a - 1) / a * a);
}

// Releases the records one by one; a release may unload others with it, so
// the walk starts again whenever more than the visited record went.
int ReleaseVisited(void* item, void*) {
    int before = g_loadedAssets.Count();
    GodAssetRelease(AsRecord(item)->id);
    return g_loadedAssets.Count() == before - 1 ? 1 : 0;
}

// Every pass releases at least the record it visits first, so the loop ends even when walks are
// broken off.
void ReleaseAllLoaded() {
    while (g_loadedAssets.Count() > 0) g_loadedAssets.ForEach(ReleaseVisited, nullptr);
}

bool ReadGroup(GodStream& stream, const GodRecordHeader& header, int depth) {
    if (!header.HasValidLength()) {
        HostLog("god: record (%x,%x) has a length of %u, below its header; its group is dropped\n", header.id.first,
                header.id.second, header.length);
        return false;
    }
    // The outermost record has depth 0, so a record at exactly kGodAssetMaxGroupDepth is still
    // read.
    if (depth > kGodAssetMaxGroupDepth) {
        HostLog("god: record (%x,%x) is nested more than %d deep; its group is dropped\n", header.id.first,
                header.id.second, kGodAssetMaxGroupDepth);
        return false;
    }
    // Delivery leaves the stream at the end of this body even when nobody asked for the record,
    // which is where the first nested header starts.
    GodAssetDeliver(stream, header);
    std::uint32_t n = header.GroupCount();
    // The group count includes the record itself: 3 means two nested records follow, while 0 and 1
    // mean none.
    for (std::uint32_t i = 1; i < n; ++i) {
        GodRecordHeader nested;
        if (!GodReadRecordHeader(stream, &nested)) {
            HostLog("god: record (%x,%x) announces %u nested records; the stream ends after %u\n", header.id.first,
                    header.id.second, n - 1, i - 1);
            return false;
        }
        // After a failure the start of the next record is unknown, so the whole group is given up;
        // records delivered before that stay.
        if (!ReadGroup(stream, nested, depth + 1)) return false;
    }
    return true;
}

}  // namespace

bool GodAssetPoolsExist() { return g_loadedAssets.IsCreated(); }

void GodAssetPoolsInit() {
    // A repeated start first releases everything from the previous one, pending requests included.
    if (g_loadedAssets.IsCreated()) GodAssetPoolsShutdown();
    g_pendingHead = nullptr;
    // Later starts find the size already set, so the largest size is looked up once.
    if (g_sizeClasses[kGodAssetSizeClasses - 1].size < 0) {
        g_sizeClasses[kGodAssetSizeClasses - 1].size = GodAssetLargestSize();
    }
    int total = 0;
    for (int c = 0; c < kGodAssetSizeClasses; ++c) {
        char label[40];
        std::snprintf(label, sizeof label, "m_freeGodAssetPools[%d]", c);
        m_freeGodAssetPools[c].Create(g_sizeClasses[c].entries, StorageStride(c), label,
                                      static_cast<int>(alignof(std::max_align_t)), false);
        total += g_sizeClasses[c].entries;
    }
    GodFileInfoPoolCreate();
    CreateRequestPool(kGodAssetRequestsWhileLoading);
    // The table has room for every pool entry: the classes add up to 8525, with a quarter of that,
    // 2131, as the second argument.
    g_loadedAssets.Create(total, total / 4, AssetHash, AssetEqual, "god loaded assets");
    GodFileInfoTableCreate();
    GodAssetStringPoolCreate();
}

void GodAssetStampTime() {}

void GodAssetPoolsShutdown() {
    // The releases need the pools and the string pool, so these are destroyed further down.
    ReleaseAllLoaded();
    // Records still waiting were never read, but may hold what their
    // creation allocated: release each once (registering them finds the
    // repeats), then drop the requests without their callbacks.
    for (GodAssetRequestEntry* r = g_pendingHead; r;) {
        GodAssetRequestEntry* next = r->next;
        GodAssetRegister(r->record);
        r = next;
    }
    // The list is emptied before the second round of releases, so GodAssetFreeRecord finds no
    // request to drop and no record is released by both routes. The entries themselves go with
    // their pool.
    g_pendingHead = nullptr;
    ReleaseAllLoaded();
    m_requestPool.Destroy(false);
    for (FixedPool& pool : m_freeGodAssetPools) pool.Destroy(false);
    GodFileInfoPoolDestroy();
    g_loadedAssets.Destroy();
    GodFileInfoTableDestroy();
    GodAssetStringPoolDestroy();
}

void GodAssetRequestPoolReset() {
    // Pending entries live in this pool; destroying it would leave the list pointing at freed
    // memory.
    if (g_pendingHead) {
        HostLog("god: request pool kept at %d entries: requests are still pending\n", m_requestPool.Capacity());
        return;
    }
    m_requestPool.Destroy(false);
    CreateRequestPool(kGodAssetRequestsAfterLoad);
}

int GodAssetPendingCount() { return 0; }

void GodAssetFirstPending(GodID* out) {
    if (!out) return;
    *out = g_pendingHead ? g_pendingHead->record->id : GodID{};
}

GodAsset* GodAssetFind(GodID id) { return id.IsNone() ? nullptr : GodAssetLookup(id); }

GodAsset* GodAssetLookup(GodID id) {
    GodAssetKey key{id};
    void* item = g_loadedAssets.Find(&key);
    return item ? AsRecord(item) : nullptr;
}

GodAssetRequestEntry* GodAssetFindRequest(GodID id) {
    // The search is linear and finds the newest request for the id, since new ones are put in
    // front.
    for (GodAssetRequestEntry* r = g_pendingHead; r; r = r->next) {
        if (r->record->id == id) return r;
    }
    return nullptr;
}

GodAsset* GodAssetFindPending(GodID id) {
    GodAssetRequestEntry* r = GodAssetFindRequest(id);
    return r ? r->record : nullptr;
}

// Answers the loaded record, a record still waiting for its bytes, or none. The caller cannot tell
// the first two apart from the pointer, so fields that Read fills are to be used from the
// callback.
GodAsset* GodAssetRequest(GodID id, int type, GodAssetCallback callback, void* user1, void* user2) {
    if (id.IsNone()) return nullptr;
    if (GodAsset* loaded = GodAssetLookup(id)) {
        if (callback) {
            // The callback's answer is not used here: a record that is already loaded neither
            // gains nor loses its referenced mark.
            callback(loaded, user1, user2);
        } else {
            loaded->referenced = 1;
        }
        return loaded;
    }
    GodAsset* record = GodAssetFindPending(id);
    if (record && !callback) {
        // No entry is queued, because the one already pending will bring the record; the mark
        // makes it stay after delivery.
        record->referenced = 1;
        return record;
    }
    bool created = false;
    // The type matters just for a new record. One already waiting under the id is shared whatever
    // type is asked for now.
    if (!record) {
        record = GodAssetCreate(id, type);
        if (!record) return nullptr;
        created = true;
    }
    if (!GodAssetQueueRequest(record, callback, user1, user2)) {
        HostLog("god: no request entry free (%d in use); (%x,%x) is not requested\n", m_requestPool.InUseCount(),
                id.first, id.second);
        // A record that was already waiting belongs to its earlier requests and must survive this
        // failure.
        if (created) {
            record->Release();
            GodAssetFreeRecord(record);
        }
        return nullptr;
    }
    return record;
}

GodAsset* GodAssetFindByName(const char* key) { return GodAssetLookup(GodNameToId(key)); }

GodAsset* GodAssetRequestByName(const char* key, int type, GodAssetCallback callback, void* user1, void* user2) {
    return GodAssetRequest(GodNameToId(key), type, callback, user1, user2);
}

bool GodAssetReadRecords(GodStream& stream, const GodRecordHeader& header) { return ReadGroup(stream, header, 0); }

void GodAssetDeliver(GodStream& stream, const GodRecordHeader& header) {
    // The window is set up before the search, so its destructor skips the body on the early return
    // as well.
    GodBodyStream body(stream, header.BodyLength());
    GodAssetRequestEntry* first = GodAssetFindRequest(header.id);
    if (!first) return;  // nobody asked: the body is skipped
    GodAsset* record = first->record;
    // The record is still pending while it reads, so a request for its own id made during Read
    // joins the list and is answered below.
    int kept = record->Read(body, header);
    if (!body.Finish()) {
        HostLog("god: record (%x,%x) is cut short: %zu of %u body bytes\n", header.id.first, header.id.second,
                body.Position(), header.BodyLength());
    }
    // Newest request first; the record is registered before the first
    // callback, so what the callbacks call finds it loaded.
    while (GodAssetRequestEntry* r = GodAssetFindRequest(header.id)) {
        GodAssetTakeRequest(r);
        // The fields are copied and the entry freed before the call, so the callback can already
        // reuse that entry for a request of its own.
        GodAssetCallback callback = r->callback;
        void* user1 = r->user1;
        void* user2 = r->user2;
        *r = GodAssetRequestEntry{};
        m_requestPool.Free(r);
        // A request without a callback counts as a wish to keep the record.
        int keep = callback ? callback(record, user1, user2) : 1;
        // The lookup comes before the write because the callback may have released the record,
        // whose memory is then back in the pool.
        if (keep && GodAssetLookup(header.id) == record) record->referenced = 1;
    }
    GodAsset* loaded = GodAssetLookup(header.id);
    if (loaded == record) {
        // To stay loaded, a record needs both a non-zero answer from Read and the referenced mark.
        // When Read answers 1 but all callbacks answer 0 and nobody set the mark, it is released
        // here.
        if (kept == 0 || !record->referenced) GodAssetRelease(header.id);
    } else if (!loaded) {
        // A callback already unloaded it.
    } else {
        // Another record of the id was loaded first: this one is not kept.
        record->Release();
        GodAssetFreeRecord(record);
    }
}

int GodAssetReadSetBody(GodAsset* record, GodStream& stream, const GodRecordHeader& header) {
    if (!record) {
        // The window's destructor skips the body, so the stream stands at the next record even
        // without a target.
        GodBodyStream skip(stream, header.BodyLength());
        return 0;
    }
    // The types with a ReadSet receive the outer stream itself; the others read through a window
    // that cannot run past the body.
    switch (record->GetType()) {
        case 27:
        case 28:
        case 29:
            return static_cast<GodValueAliasContainer*>(record)->ReadSet(stream, header);
        case 30:
            return static_cast<GodUniformSoundAlias*>(record)->ReadSet(stream, header);
        case 42:
            return static_cast<GodStreamSoundAlias*>(record)->ReadSet(stream, header);
        default: {
            GodBodyStream body(stream, header.BodyLength());
            return record->Read(body, header);
        }
    }
}

void GodAssetRelease(GodID id) {
    GodAsset* record = GodAssetLookup(id);
    if (!record) return;
    GodAssetKey key{id};
    // The record leaves the table before Release runs, so a nested release of the same id finds
    // nothing and cannot free it twice.
    g_loadedAssets.Remove(&key);
    record->Release();
    GodAssetFreeRecord(record);
}

void GodAssetFreeRecord(GodAsset* record) {
    if (!record) return;
    for (FixedPool& pool : m_freeGodAssetPools) {
        if (pool.Contains(record)) {
            // This has to come before the entry is freed: afterwards a new record could occupy the
            // block and receive data meant for the old one.
            GodAssetDropRequestsInto(record, static_cast<std::size_t>(pool.Size()));
            pool.Free(record);
            return;
        }
    }
    HostLog("god: record (%x,%x) lies in no size-class pool\n", record->id.first, record->id.second);
}

void GodAssetDropRequestsInto(const void* block, std::size_t bytes) {
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    auto inside = [&](const void* p) {
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        // The end is exclusive: for a block at 0x1000 of 0x40 bytes, 0x103F is inside and 0x1040
        // is not. A null block matches nothing.
        return block && at >= begin && at - begin < bytes;
    };
    // A drop may release records, and their drops change the list: start
    // again after each.
    for (GodAssetRequestEntry* r = g_pendingHead; r;) {
        if (!inside(r->user1) && !inside(r->user2)) {
            r = r->next;
            continue;
        }
        GodAsset* record = r->record;
        HostLog("god: the request for (%x,%x) is dropped: what it would fill was released\n", record->id.first,
                record->id.second);
        // Unlinking comes first because clearing the entry wipes the links it needs.
        GodAssetUnlinkRequest(r);
        *r = GodAssetRequestEntry{};
        m_requestPool.Free(r);
        // Being delivered, it is loaded already and stays.
        if (!GodAssetFindRequest(record->id) && GodAssetLookup(record->id) != record) {
            record->Release();
            GodAssetFreeRecord(record);
        }
        r = g_pendingHead;
    }
    // Deferred references still to come that are set up to fill the block
    // forget what they were to ask for.
    for (GodAssetRequestEntry* r = g_pendingHead; r; r = r->next) {
        if (r->record->GetType() != GodRef::kType) continue;
        auto* ref = static_cast<GodRef*>(r->record);
        if (!inside(ref->user1) && !inside(ref->user2)) continue;
        ref->SetCallback(nullptr, nullptr, nullptr);
        ref->requestType = 0;
    }
}

int GodAssetDropPending(void (*missing)(const GodAsset* record)) {
    int records = 0;
    while (g_pendingHead) {
        GodAsset* record = g_pendingHead->record;
        // The record is reported while it is still pending and intact; its callbacks are not run.
        if (missing) missing(record);
        // All requests for the id go before the record is freed, so no entry keeps pointing to it.
        // A record with two requests still counts once in the answer.
        for (GodAssetRequestEntry* r = GodAssetFindRequest(record->id); r; r = GodAssetFindRequest(record->id)) {
            GodAssetUnlinkRequest(r);
            *r = GodAssetRequestEntry{};
            m_requestPool.Free(r);
        }
        ++records;
        if (GodAssetLookup(record->id) != record) {
            record->Release();
            GodAssetFreeRecord(record);
        }
    }
    return records;
}

bool GodAssetRegister(GodAsset* record) {
    if (!record) return false;
    // The pointer is converted to the key base before it becomes an untyped one, matching the cast
    // back in AsRecord.
    return g_loadedAssets.Insert(static_cast<GodAssetKey*>(record));
}

void* GodAssetPoolAlloc(int typeSize) {
    for (int c = 0; c < kGodAssetSizeClasses; ++c) {
        if (g_sizeClasses[c].size < typeSize) continue;
        // A full class passes the request on to the next larger one: a 24-byte type tries the
        // 28-byte class first, then 36, 52 and so on.
        if (void* entry = m_freeGodAssetPools[c].Alloc()) return entry;
    }
    return nullptr;
}

GodAssetRequestEntry* GodAssetQueueRequest(GodAsset* record, GodAssetCallback callback, void* user1, void* user2) {
    void* memory = m_requestPool.Alloc();
    // Nothing has been linked yet, so the caller still decides what happens to the record.
    if (!memory) return nullptr;
    auto* r = new (memory) GodAssetRequestEntry{record, callback, g_pendingHead, nullptr, user1, user2};
    if (g_pendingHead) g_pendingHead->previous = r;
    g_pendingHead = r;
    return r;
}

void GodAssetUnlinkRequest(GodAssetRequestEntry* request) {
    if (request->previous) {
        // An entry without a predecessor moves the head only when it is the head, so unlinking an
        // entry that is no longer in the list changes nothing.
        request->previous->next = request->next;
    } else if (g_pendingHead == request) {
        g_pendingHead = request->next;
    }
    if (request->next) request->next->previous = request->previous;
    request->next = nullptr;
    request->previous = nullptr;
}

void GodAssetTakeRequest(GodAssetRequestEntry* request) {
    GodAssetUnlinkRequest(request);
    // The result is not checked here; GodAssetDeliver later compares the table's record with its
    // own.
    GodAssetRegister(request->record);
}

// The class is found by address and may be larger than the type needs, when the record spilled
// over from a full class. Foreign memory gives -1.
int GodAssetSizeClassOf(const GodAsset* record) {
    for (int c = 0; c < kGodAssetSizeClasses; ++c) {
        if (m_freeGodAssetPools[c].Contains(record)) return c;
    }
    return -1;
}

int GodAssetSizeClassFree(int sizeClass) {
    // An index outside the classes answers 0, the same as a full class.
    return sizeClass >= 0 && sizeClass < kGodAssetSizeClasses ? m_freeGodAssetPools[sizeClass].FreeCount() : 0;
}

int GodAssetRequestPoolCapacity() { return m_requestPool.Capacity(); }
