/*
 * Reads a level's clone models and its visibility table, then draws the clones that the table's
 * lists name. ReadCloneClump files atomics into slots by id and ReadVisibilityTable keeps its
 * record as one block; the two meet only in DrawList, so either may be read first. RenderClones
 * sets the render states, then walks the last list and the list of each loaded section.
 * WorldRenderInit has to run before the reads, because it empties the table and the slots.
 */
#include "render/world_render.h"

#include <climits>
#include <cstring>
#include <new>

#include "core/host_log.h"
#include "framework/level_camera.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_user_data.h"
#include "platform/rw/rp_sky.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "render/mesh_batch.h"
#include "render/render_settings.h"

namespace {

constexpr std::uint32_t kEntryBytes = 64;
constexpr std::uint32_t kDmaChainVersion = 0x10001;
constexpr std::uint32_t kItemVersion = 0x10002;
constexpr std::uint32_t kItemHeaderBytes = 32;
constexpr std::uint32_t kDmaChainBytes = 3888;  // one version 0x10001 item
constexpr std::uint32_t kMaxItemQuadwords = 256;  // one unpack
constexpr RwUInt32 kClumpChunk = 16;

// File scope: the level's one world-render table and clone slots, with log-once flags and counters read by tests.
struct Table {
    // Owned block; FreeTable gives it back, and offsets in the record count from its first byte.
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t version = 0;
} g_table;

// Indexed by clone id, so slot 0 stays empty. The atomics belong to g_cloneClump and die with it.
RpAtomic* g_clones[kCloneSlots] = {};
int g_cloneCount = 0;
RpClump* g_cloneClump = nullptr;
bool g_clonesDisabled = false;
// This flag and the next fall back to false when a table is read, so each table can report once.
bool g_dmaChainsLogged = false;
bool g_longItemLogged = false;
CloneDrawStats g_stats;

void FreeTable() {
    // The block came from operator new[] with an alignment of 16, so it must go back through the
    // matching aligned delete.
    if (g_table.data != nullptr) ::operator delete[](g_table.data, std::align_val_t{16});
    g_table = Table{};
}

// Forgets the atomics without destroying them. Whoever destroys the clump must call this too, or
// the slots would dangle.
void ClearClones() {
    for (RpAtomic*& slot : g_clones) slot = nullptr;
    g_cloneCount = 0;
}

// Fields of the table, each read only when it lies inside the record.
bool Fits(std::uint64_t offset, std::uint64_t bytes) { return offset + bytes <= g_table.size; }
// Copies the bytes because an offset need not be a multiple of 4. There is no range check here:
// the caller asks Fits first.
std::uint32_t Word(std::uint32_t offset) {
    std::uint32_t v;
    std::memcpy(&v, g_table.data + offset, 4);
    return v;
}
std::uint16_t Half(std::uint32_t offset) {
    std::uint16_t v;
    std::memcpy(&v, g_table.data + offset, 2);
    return v;
}
void Floats(std::uint32_t offset, float* out, int n) {
    std::memcpy(out, g_table.data + offset, static_cast<std::size_t>(n) * 4);
}

// Callback of RpClumpForAllAtomics: returning the atomic keeps the walk going, so a model without
// a usable id does not stop the rest.
RpAtomic* RegisterOne(RpAtomic* atomic, void*) {
    RpGeometry* geometry = RpAtomicGetGeometry(atomic);
    if (geometry == nullptr) return atomic;
    const RwInt32 arrays = RpGeometryGetUserDataArrayCount(geometry);
    for (RwInt32 i = 0; i < arrays; ++i) {
        RpUserDataArray* array = RpGeometryGetUserDataArray(geometry, i);
        const char* name = array != nullptr ? RpUserDataArrayGetName(array) : nullptr;
        if (name == nullptr || std::strcmp(name, "CloneID") != 0) continue;
        const RwInt32 id = RpUserDataArrayGetInt(array, 0);
        // Id 0 is refused because DrawList takes it as the end of a list.
        if (id < 1 || id >= kCloneSlots) {
            HostLog("clones: clone id %d is outside 1 to %d; the model is not used\n", static_cast<int>(id),
                    kCloneSlots - 1);
            continue;
        }
        // A second model of an id takes its slot; the slot is counted once.
        if (g_clones[id] == nullptr) ++g_cloneCount;
        g_clones[id] = atomic;
        if (RwFrame* frame = RpAtomicGetFrame(atomic)) {
            // Drops the placement stored in the clump. RwFrameUpdateObjects has to follow, as it
            // marks the frame for a rebuild of its world matrix.
            RwMatrixSetIdentity(RwFrameGetMatrix(frame));
            RwFrameUpdateObjects(frame);
        }
    }
    return atomic;
}

// Matrices straight from the table go through a local copy: the table keeps
// no alignment promise.
void AddMatrices(std::uint32_t offset, std::uint32_t count) {
    RwMatrix local[kMeshBatchMaxInstances];
    // Splits a count above the batch limit: were the limit 32, 70 matrices would go as 32, 32 and
    // 6.
    while (count > 0) {
        const std::uint32_t n = count < kMeshBatchMaxInstances ? count : kMeshBatchMaxInstances;
        std::memcpy(local, g_table.data + offset, n * 64u);
        MeshBatchAdd(local, static_cast<int>(n));
        offset += n * 64u;
        count -= n;
    }
}

// Reads ambient from bytes 8 to 23 of the entry, colour from 24 to 39 and direction from 40 to 51.
// DrawList has already checked the entry's 64 bytes.
void BeginLit(RpAtomic* atomic, std::uint32_t entry) {
    float ambient[4], colour[4], direction[3];
    Floats(entry + 8, ambient, 4);
    Floats(entry + 24, colour, 4);
    Floats(entry + 40, direction, 3);
    MeshBatchBegin(atomic, eMeshBatchLit, nullptr, ambient, colour, direction);
}

// The item list of a long-form lit entry; false when a field of it lies past
// the record or a link goes backwards (the entry's list ends).
bool DrawItems(RpAtomic* atomic, std::uint32_t list) {
    if (!Fits(list, 16)) return false;
    const std::uint32_t count = Word(list);
    if (g_table.version == kDmaChainVersion) {
        // The programs follow the list one after another, inside the record.
        if (!Fits(std::uint64_t{list} + 16, std::uint64_t{count} * kDmaChainBytes)) return false;
        if (count > 0) {
            // The counter stops at INT_MAX instead of overflowing: with 10 already skipped, room
            // is 2147483637.
            const auto room = static_cast<std::uint32_t>(INT_MAX - g_stats.itemsSkipped);
            g_stats.itemsSkipped += static_cast<int>(count < room ? count : room);
            if (!g_dmaChainsLogged) {
                HostLog("clones: the visibility table's items are console DMA programs (version 0x10001); "
                        "they are not drawn\n");
                g_dmaChainsLogged = true;
            }
        }
        return true;
    }
    // With neither a level camera nor a current one, the sphere test below is left out and no item
    // is culled.
    RwCamera* camera = GetLevelCamera();
    if (camera == nullptr) camera = RwCameraGetCurrentCamera();
    // Version 0x10001 has returned above, so 0x10002 passes -1 and a higher version the lit
    // pipeline.
    const int pipeline = g_table.version > kItemVersion ? eMeshBatchPipeLit : -1;
    const MeshBatchBackend& backend = MeshBatchGetBackend();
    std::uint32_t item = list + 16;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!Fits(item, kItemHeaderBytes)) return false;
        const std::uint32_t sphereAt = Word(item + 4);
        const std::uint32_t next = Word(item + 8);
        const std::uint32_t n = Half(item + 16);
        // For an item at 1016 with n = 3 the data ends at 1016 + 32 + 48 = 1096. This comes before
        // the size test, so an item that runs past the record ends the list instead of being
        // skipped.
        if (!Fits(sphereAt, 16) || !Fits(std::uint64_t{item} + kItemHeaderBytes, std::uint64_t{n} * 16)) return false;
        if (n == 0 || n > kMaxItemQuadwords) {
            ++g_stats.itemsSkipped;
            if (!g_longItemLogged) {
                HostLog("clones: a visibility item of %u quadwords does not fit the data memory; skipped\n", n);
                g_longItemLogged = true;
            }
        } else {
            RwSphere sphere;
            Floats(sphereAt, &sphere.center.x, 3);
            Floats(sphereAt + 12, &sphere.radius, 1);
            if (camera != nullptr && RwCameraFrustumTestSphere(camera, &sphere) == rwSPHEREOUTSIDE) {
                ++g_stats.itemsCulled;
            } else {
                // One reference tag: n quadwords at the item's data, unpacked to the batch header.
                alignas(16) std::uint8_t packet[16];
                // For n = 3 the first word is 0x30000003 and the last 0x6c030000 with the batch
                // address set in its low bits. The count byte of 256 becomes 0, which an unpack
                // reads as 256; a larger n would not fit it. The second word is an offset into the
                // table, so the kick is handed g_table.data as well.
                const std::uint32_t words[4] = {0x30000000u | n, item + kItemHeaderBytes, 0x01000404u,
                                                0x6c000000u | ((n & 0xffu) << 16) | kMeshBatchAddress};
                std::memcpy(packet, words, 16);
                backend.kick(packet, 1, kMeshBatchChainFlags, g_table.data);
                backend.execute(pipeline, atomic);
                ++g_stats.itemsDrawn;
            }
        }
        // The last item's link is not judged, so it may hold any value.
        if (i + 1 == count) break;
        // Links must lead strictly forward, so a damaged chain cannot loop: from 2000, both 2000
        // and 1500 end the list.
        if (next <= item) return false;
        item = next;
    }
    return true;
}

// Draws one list, entry by entry, until an id of 0. Short-form entries are packed, each followed
// by its matrices; long-form entries hold offsets to their data and to the next entry. A cut list
// keeps what it drew before the cut.
void DrawList(std::int64_t start) {
    if (start < 0) return;
    const bool longForm = g_table.version != 0;
    auto p = static_cast<std::uint32_t>(start);
    for (;;) {
        // The closing 0 needs only its own 4 bytes, so a list may end in the record's last word.
        if (!Fits(p, 4) || (Word(p) != 0 && !Fits(p, kEntryBytes))) {
            ++g_stats.listsCut;
            return;
        }
        const std::uint32_t id = Word(p);
        if (id == 0) return;
        const std::uint32_t count = Word(p + 4);
        const std::int16_t mode = static_cast<std::int16_t>(Half(p + 56));
        const std::uint32_t data = longForm ? Word(p + 52) : p + kEntryBytes;
        const bool matrices = !longForm || mode == 0;
        // Checked before the slot is looked at, because the short form must step over the matrices
        // even when the model is missing. A lit long-form entry names an item list instead, which
        // DrawItems checks.
        if (matrices && !Fits(data, std::uint64_t{count} * 64)) {
            ++g_stats.listsCut;
            return;
        }
        RpAtomic* atomic = id < kCloneSlots ? g_clones[id] : nullptr;
        bool cut = false;
        if (atomic == nullptr) {
            ++g_stats.skipped;
        } else if (mode == 0) {
            MeshBatchBegin(atomic, eMeshBatchTinted, nullptr, nullptr, nullptr, nullptr);
            AddMatrices(data, count);
            MeshBatchFlush();
            ++g_stats.entries;
        } else {
            BeginLit(atomic, p);
            if (!longForm) {
                AddMatrices(data, count);
                MeshBatchFlush();
            } else if (data != 0) {
                // No flush follows, since DrawItems kicks and executes each item itself. A data
                // offset of 0 is an entry without items.
                cut = !DrawItems(atomic, data);
            }
            ++g_stats.entries;
        }
        if (cut) {
            ++g_stats.listsCut;
            return;
        }
        if (!longForm) {
            // A short entry at 100 with 2 matrices has data at 164 and the next entry at 292. The
            // Fits test above keeps this sum within the record's size.
            p = data + count * 64;
            continue;
        }
        const std::uint32_t next = Word(p + 60);
        if (next <= p) {
            ++g_stats.listsCut;
            return;
        }
        p = next;
    }
}

}  // namespace

void WorldRenderInit() {
    FreeTable();
    ClearClones();
    if (g_cloneClump != nullptr) RpClumpDestroy(g_cloneClump);  // one left by a level that did not end
    g_cloneClump = nullptr;
    // This is the one place that turns drawing on again after a second clump; WorldRenderLevelEnd
    // leaves the flag as it stands.
    g_clonesDisabled = false;
    MeshBatchCreatePipelines();
}

void WorldRenderLevelStart() {}

void WorldRenderLevelEnd() {
    FreeTable();
    ClearClones();
    if (g_cloneClump != nullptr) RpClumpDestroy(g_cloneClump);
    g_cloneClump = nullptr;
    MeshBatchDestroyPipelines();
}

void WorldRenderUpdate() {}

bool ReadVisibilityTable(RwStream* stream, std::uint32_t size) {
    // The old table goes first, so a failed read leaves no table instead of the previous level's.
    FreeTable();
    g_dmaChainsLogged = false;
    g_longItemLogged = false;
    if (size == 0) return false;
    auto* data = static_cast<std::uint8_t*>(::operator new[](size, std::align_val_t{16}, std::nothrow));
    if (data == nullptr) {
        HostLog("clones: no memory for a visibility table of %u bytes\n", static_cast<unsigned>(size));
        return false;
    }
    // Only the local block needs freeing here, as g_table is not filled until the whole record has
    // arrived.
    if (RwStreamRead(stream, data, size) != size) {
        ::operator delete[](data, std::align_val_t{16});
        HostLog("clones: the visibility table record is shorter than its %u bytes\n", static_cast<unsigned>(size));
        return false;
    }
    g_table.data = data;
    g_table.size = size;
    // The first word tells the forms apart. A 12 is the list count of a short table; 65537 is the
    // version of a long one, whose count follows in the next word. Data and size are set
    // beforehand because Fits and Word use them.
    const std::uint32_t first = Fits(0, 4) ? Word(0) : 0;
    g_table.version = first > 65536 ? first : 0;
    return true;
}

void ReadVisibilityEnd() {}

RpClump* ReadCloneClump(RwStream* stream) {
    if (g_cloneClump != nullptr) {
        HostLog("clones: a second clone clump in one level; clones are not drawn\n");
        // The second clump is still read and registered below, but this flag makes RenderClones
        // return before it draws.
        g_clonesDisabled = true;
        ClearClones();
        RpClumpDestroy(g_cloneClump);
        g_cloneClump = nullptr;
    }
    RwUInt32 length = 0;
    if (!RwStreamFindChunk(stream, kClumpChunk, &length, nullptr)) return nullptr;
    // Must precede the clump read, during which materials look up their textures by name in the
    // current dictionary.
    if (RwTexDictionary* dict = GetLevelTexDictionary()) RwTexDictionarySetCurrent(dict);
    RpClump* clump = RpClumpStreamRead(stream, length);
    if (clump == nullptr) {
        HostLog("clones: the clone clump does not read\n");
        return nullptr;
    }
    g_cloneClump = clump;
    RpClumpForAllAtomics(clump, RegisterOne, nullptr);
    return clump;
}

std::uint32_t VisibilityVersion() { return g_table.version; }

int VisibilityListCount() {
    if (g_table.data == nullptr) return 0;
    const std::uint32_t at = g_table.version != 0 ? 4 : 0;
    if (!Fits(at, 4)) return 0;
    const std::uint32_t n = Word(at);
    // A count that an int cannot hold is taken as no lists.
    return n > 0x7fffffffu ? 0 : static_cast<int>(n);
}

std::int64_t VisibilityLookup(int index) {
    const int n = VisibilityListCount();
    if (index == -1) index = n;
    if (index < 1 || index > n) return -1;
    // The offsets follow the count, and index counts from 1: index 3 of a long table is read at 8
    // + 4 * 2 = 16. Without lists, -1 became 0 above and was refused.
    const std::uint64_t slot = (g_table.version != 0 ? 8u : 4u) + 4u * static_cast<std::uint64_t>(index - 1);
    if (!Fits(slot, 4)) return -1;
    const std::uint32_t offset = Word(static_cast<std::uint32_t>(slot));
    return offset < g_table.size ? std::int64_t{offset} : -1;
}

RpAtomic* CloneSlot(int id) { return id > 0 && id < kCloneSlots ? g_clones[id] : nullptr; }
int CloneCount() { return g_cloneCount; }
bool ClonesDisabled() { return g_clonesDisabled; }
const CloneDrawStats& LastCloneDrawStats() { return g_stats; }

void RenderClones() { RenderClones(GetRenderSettings().fogType); }

void RenderClones(int fogType) {
    // Reset before the early return, so a frame that draws nothing reports zeros.
    g_stats = CloneDrawStats{};
    if (g_clonesDisabled || g_table.data == nullptr || g_cloneCount == 0) return;
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, reinterpret_cast<void*>(std::uintptr_t{0}));
    if (fogType >= 0) RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(std::uintptr_t{fogType != 0}));
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(std::uintptr_t{rwCULLMODECULLBACK}));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, reinterpret_cast<void*>(std::uintptr_t{rwBLENDSRCALPHA}));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, reinterpret_cast<void*>(std::uintptr_t{rwBLENDINVSRCALPHA}));
    RwRenderStateSet(rwRENDERSTATEZTESTENABLE, reinterpret_cast<void*>(std::uintptr_t{1}));
    RwRenderStateSet(rwRENDERSTATEZWRITEENABLE, reinterpret_cast<void*>(std::uintptr_t{1}));
    RpSkySelectTrueTSClipper(false);
    RpSkySelectTrueTLClipper(false);
    DrawList(VisibilityLookup(-1));
    for (int i = 0; i < kSectionSlots; ++i) {
        const SectionSlot& slot = GetSectionSlot(i);
        // An id above the list count gives -1, which DrawList takes as no list.
        if (slot.loaded != 0) DrawList(VisibilityLookup(slot.sectionId));
    }
}
