/*
 * Keeps extra tables on clumps as plug-in data: attach points, default translations and a value
 * list. ModelExtPluginAttach has to run before the clumps that will carry them are made.
 * AttachPointsStreamRead then reads a container, the clump first and the table chunks after it,
 * and hangs the tables on the clump for the getters. The clump they were read for owns them and
 * must outlive its clones, which only point to them.
 */
#include "world/banks/model_ext_plugin.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_matrix_stream.h"
#include "platform/rw/rw_stream.h"
#include "world/banks/model_helpers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A plug-in offset the engine hands out once per attach, for every clump.
RwInt32 g_offset = -1;

// Lowest byte first, at any alignment: the bytes 10 02 00 00 give 0x210.
std::uint32_t LoadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void FreeTables(ModelExtData* d) {
    if (d->attachPoints) {
        MemFree(d->attachPoints->entries);
        MemFree(d->attachPoints);
    }
    MemFree(d->defaultTranslations);
    MemFree(d->list);
}

void* Construct(void* object, RwInt32 offset, RwInt32) {
    *RwPluginData<ModelExtData>(object, offset) = ModelExtData{};
    return object;
}

void* Destruct(void* object, RwInt32 offset, RwInt32) {
    ModelExtData* d = RwPluginData<ModelExtData>(object, offset);
    // Only a clump filled by AttachPointsStreamRead has owns set to 1.
    if (d->owns == 1) FreeTables(d);
    *d = ModelExtData{};
    return object;
}

// A clone shares the tables of its source and leaves them to it.
void* Copy(void* dst, const void* src, RwInt32 offset, RwInt32) {
    ModelExtData copy = *RwPluginData<ModelExtData>(src, offset);
    // With 1 left in both, source and clone would each free the same tables.
    copy.owns = 0;
    *RwPluginData<ModelExtData>(dst, offset) = copy;
    return dst;
}

// In pieces, so that a chunk that claims more than the stream holds takes
// no more memory than the stream gives.
bool ReadPayload(RwStream* stream, std::uint32_t length, std::vector<std::uint8_t>& out) {
    constexpr std::uint32_t kPiece = 0x10000;
    out.clear();
    while (out.size() < length) {
        // A length of 150000 is read as 65536, 65536 and 18928 bytes.
        const std::uint32_t n = std::min<std::uint32_t>(kPiece, length - static_cast<std::uint32_t>(out.size()));
        const std::size_t at = out.size();
        out.resize(at + n);
        if (RwStreamRead(stream, out.data() + at, n) != n) {
            HostLog("model: a chunk of %u bytes is cut short\n", static_cast<unsigned>(length));
            // On a short read the caller gets an empty buffer, not the part that came.
            out.clear();
            return false;
        }
    }
    return true;
}

// Count, then entries of tag, node and an optional matrix chunk.
AttachPointTable* ParseAttachPoints(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 4) return nullptr;
    std::uint32_t count = LoadU32(bytes.data());
    // An entry takes at least 8 bytes after the 4 of the count, so a chunk of 44 bytes holds at
    // most 5 and a count of 9 is cut to 5. This bounds the allocation; entries with a matrix are
    // longer, so the loop checks the size again.
    const std::size_t most = (bytes.size() - 4) / 8;
    if (count > most) {
        HostLog("model: %u attach points do not fit their chunk; %u read\n", static_cast<unsigned>(count),
                static_cast<unsigned>(most));
        count = static_cast<std::uint32_t>(most);
    }
    auto* table = static_cast<AttachPointTable*>(MemAlloc(sizeof(AttachPointTable)));
    if (!table) return nullptr;
    // Counts up as entries are read, so it is right even when the loop stops early.
    table->count = 0;
    table->entries = count ? static_cast<AttachPoint*>(MemAlloc(sizeof(AttachPoint) * count)) : nullptr;
    if (count && !table->entries) {
        MemFree(table);
        return nullptr;
    }
    std::size_t at = 4;
    for (std::uint32_t i = 0; i < count && at + 8 <= bytes.size(); ++i) {
        AttachPoint& p = table->entries[table->count++];
        p.tag = LoadU32(&bytes[at]);
        p.node = LoadU32(&bytes[at + 4]);
        at += 8;
        RwMatrixSetIdentity(&p.offset);
        // Looks ahead at a 12-byte chunk header without moving on. If it is no matrix, the same
        // bytes are the next entry's tag and node, and the offset stays the identity.
        if (at + 12 > bytes.size() || LoadU32(&bytes[at]) != rwID_MATRIX) continue;
        const std::uint32_t length = LoadU32(&bytes[at + 4]);
        // The test above makes sure the subtraction cannot go below zero, and a huge length cannot
        // wrap as it could in a sum. The entry is already counted and stays, with the identity.
        if (length > bytes.size() - at - 12) {
            HostLog("model: attach point %u has a matrix beyond its chunk\n", static_cast<unsigned>(i));
            break;
        }
        RwMemory memory{const_cast<std::uint8_t*>(&bytes[at + 12]), length};
        RwStream* m = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        // A failed read may have written part of the matrix, so the identity is set again.
        if (!m || !RwMatrixStreamRead(m, &p.offset, length)) RwMatrixSetIdentity(&p.offset);
        if (m) RwStreamClose(m, nullptr);
        // Moves on by the stated length, however much the matrix reader took.
        at += 12 + length;
    }
    return table;
}

}  // namespace

bool ModelExtPluginAttach() {
    // A second attach takes over the offset already registered instead of adding the data to
    // clumps twice.
    const RwInt32 existing = RpClumpGetPluginOffset(kModelContainerChunk);
    if (existing >= 0) {
        g_offset = existing;
        return true;
    }
    g_offset = RpClumpRegisterPlugin(sizeof(ModelExtData), kModelContainerChunk, Construct, Destruct, Copy);
    return g_offset >= 0;
}

ModelExtData* ClumpModelExtData(const RpClump* clump) {
    // The stored offset is used only while the engine still reports the same one for this plug-in,
    // so one from an earlier engine start is not applied to clumps laid out differently.
    if (!clump || g_offset < 0 || RpClumpGetPluginOffset(kModelContainerChunk) != g_offset) return nullptr;
    return RwPluginData<ModelExtData>(const_cast<RpClump*>(clump), g_offset);
}

RpClump* AttachPointsStreamRead(RwStream* stream, bool* ok) {
    if (ok) *ok = false;
    std::uint32_t word;
    // The container begins with one word that is read only to get past it; its value is not used.
    if (!stream || RwStreamRead(stream, &word, sizeof word) != sizeof word) return nullptr;
    RwUInt32 length = 0;
    if (!RwStreamFindChunk(stream, rwID_CLUMP, &length, nullptr)) return nullptr;
    RpClump* clump = RpClumpStreamRead(stream, length);
    if (!clump) return nullptr;
    // Counts the chunks found, the clump and three tables making 4. A container without its value
    // list gives 3: ok is then false, but the clump is still returned.
    int found = 1;
    ModelExtData* d = ClumpModelExtData(clump);
    std::vector<std::uint8_t> bytes;

    // The search only goes forward and passes over what does not match, so the three chunks must
    // come in the order they are asked for here. A missing one uses up the stream, and those after
    // it are not found either.
    if (RwStreamFindChunk(stream, kModelAttachPointsChunk, &length, nullptr)) {
        ++found;
        // The payload is read before d is tested, so the stream moves past the chunk even when the
        // clump has no plug-in data.
        if (ReadPayload(stream, length, bytes) && d) d->attachPoints = ParseAttachPoints(bytes);
    }
    if (RwStreamFindChunk(stream, kModelDefaultTranslationsChunk, &length, nullptr)) {
        ++found;
        // The chunk is passed over whole in any case, so that the next search starts after it.
        const bool read = ReadPayload(stream, length, bytes);
        const RpHAnimHierarchy* h = ClumpGetAnimHierarchy(clump);
        const std::size_t nodes = h ? static_cast<std::size_t>(h->numNodes) : 0;
        if (read && d && nodes > 0) {
            // Each node takes 12 bytes, three floats, so 20 nodes need 240. The hierarchy gives
            // the number, not the chunk: fewer bytes keep nothing, extra ones are ignored.
            if (bytes.size() < nodes * 12) {
                HostLog("model: %u bytes of default translations for %u nodes; none kept\n",
                        static_cast<unsigned>(bytes.size()), static_cast<unsigned>(nodes));
            } else if (auto* t = static_cast<float*>(MemAlloc(nodes * 12))) {
                std::memcpy(t, bytes.data(), nodes * 12);
                d->defaultTranslations = t;
                d->defaultTranslationCount = static_cast<std::uint32_t>(nodes);
            }
        }
    }
    if (RwStreamFindChunk(stream, kModelValueListChunk, &length, nullptr)) {
        ++found;
        if (ReadPayload(stream, length, bytes) && d && bytes.size() >= 4) {
            std::uint32_t count = LoadU32(bytes.data());
            // Four bytes for the count and four for each value: a chunk of 24 bytes holds 5, so a
            // count of 8 becomes 5.
            const std::size_t most = (bytes.size() - 4) / 4;
            if (count > most) count = static_cast<std::uint32_t>(most);
            if (count && (d->list = static_cast<std::uint32_t*>(MemAlloc(count * 4u)))) {
                std::memcpy(d->list, bytes.data() + 4, count * 4u);
                // Set only once the list exists, so a failed allocation leaves no count without a
                // list.
                d->listCount = count;
            }
        }
    }
    // From here on destroying the clump frees the tables.
    if (d) d->owns = 1;
    if (ok) *ok = found == 4;
    return clump;
}

// Three floats for each node, borrowed from the clump that owns the tables.
const float* ClumpGetDefaultTranslations(const RpClump* clump) {
    const ModelExtData* d = ClumpModelExtData(clump);
    return d ? d->defaultTranslations : nullptr;
}

int ClumpGetDefaultTranslationCount(const RpClump* clump) {
    const ModelExtData* d = ClumpModelExtData(clump);
    return d && d->defaultTranslations ? static_cast<int>(d->defaultTranslationCount) : 0;
}

std::uint32_t ClumpGetExtraListCount(const RpClump* clump) {
    const ModelExtData* d = ClumpModelExtData(clump);
    return d ? d->listCount : 0;
}
