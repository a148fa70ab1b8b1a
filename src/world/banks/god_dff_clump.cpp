/*
 * Fills a DFF record with a clump, either one already registered for the same header or one read
 * from the record's body. Read tries the shared clump first; otherwise it opens the body as an
 * engine stream, reads the first clump in it, lists its materials for texture animation, registers
 * the clump for later records and keeps a reference. texDictionary and uvAnimDictionary have to be
 * set before Read, because they are made current just before the clump is read. Read returns 1 on
 * every path, so success shows only in GetClump.
 */
#include "world/banks/god_dff_clump.h"

#include "core/host_log.h"
#include "framework/anim_textures.h"
#include "framework/rw_object_plugins.h"
#include "god/god_file_info.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "world/banks/god_rw_body.h"
#include "world/banks/model_ext_plugin.h"

#include <cstdio>

namespace {

// Goes by geometry and slot, so a material used in two slots is visited twice. Atomics without a
// geometry are passed over.
template <typename Visit>
void ForAllMaterials(RpClump* clump, Visit visit) {
    for (RpAtomic* a = clump->atomicFirst; a; a = a->clumpNext) {
        const RpGeometry* g = RpAtomicGetGeometry(a);
        if (!g) continue;
        for (RwInt32 i = 0; i < RpGeometryGetNumMaterials(g); ++i)
            if (RpMaterial* m = RpGeometryGetMaterial(g, i)) visit(m);
    }
}

// What is current is engine-wide state, so this runs right before the clump is read. A dictionary
// the record does not have leaves the earlier current one in place.
void MakeCurrent(const GodDffClump& record) {
    if (record.texDictionary) RwTexDictionarySetCurrent(record.texDictionary);
    if (record.uvAnimDictionary) {
        if (RtDictSchema* schema = RpUVAnimGetDictSchema()) RtDictSchemaSetCurrentDict(schema, record.uvAnimDictionary);
    }
}

// The first plain clump or model container among the body's chunks; the
// others are passed over by their length.
RpClump* ReadFirstClump(RwStream* stream, const GodDffClump& record) {
    RwChunkHeaderInfo info{};
    while (RwStreamReadChunkHeaderInfo(stream, &info)) {
        if (info.type == rwID_CLUMP) {
            MakeCurrent(record);
            // The first clump chunk decides: if it cannot be read the result is null and no later
            // chunk is tried.
            return RpClumpStreamRead(stream, info.length);
        }
        if (info.type == kModelContainerChunk) {
            MakeCurrent(record);
            bool whole = false;
            RpClump* clump = AttachPointsStreamRead(stream, &whole);
            if (!whole) {
                // Kept for a debugger; nothing shows it.
                char note[160];
                std::snprintf(note, sizeof note,
                              "***********************************************\n"
                              "***God ID: %x,%x is not a valid .sdf file!***\n"
                              "***********************************************\n",
                              record.id.first, record.id.second);
                (void)note;
            }
            // A container that lacks one of its parts still gives its clump; whole decides only
            // about the note.
            return clump;
        }
        // Reading the header left the stream at the chunk's data, so skipping its length lands on
        // the next header.
        if (!RwStreamSkip(stream, info.length)) break;
    }
    return nullptr;
}

}  // namespace

int GodDffClump::Read(GodStream& stream, const GodRecordHeader& header) {
    if (header.BodyLength() == 0) return 1;
    // A hit ends the read here, and the body's bytes are never looked at.
    if (void* shared = GodAssetFileInfoFind(header, header.length)) {
        clump.Set(static_cast<RpClump*>(shared));
        return 1;
    }
    GodRwBody body;
    if (!body.Open(stream)) {
        HostLog("god: DFF (%x,%x): no stream for its body\n", id.first, id.second);
        return 1;
    }
    RpClump* read = ReadFirstClump(body.Stream(), *this);
    if (!read) {
        HostLog("god: DFF (%x,%x) holds no clump that could be read\n", id.first, id.second);
        return 1;
    }
    // The reference lives in the game's record on the clump; an engine
    // started without the game's plug-ins has none to keep it by.
    if (RpClumpGetPluginOffset(kClumpLinkPluginId) < 0 || !ClumpGameData(read)) {
        HostLog("god: DFF (%x,%x): the engine has no game records on clumps; the clump is not kept\n", id.first,
                id.second);
        // Nothing else refers to the clump yet, so it has to be destroyed here. It is registered
        // for sharing only further down, so no other record can find a clump that goes this way.
        RpClumpDestroy(read);
        return 1;
    }
    ForAllMaterials(read, [read](RpMaterial* m) { AnimTextureAdd(m, read); });
    GodAssetFileInfoAdd(header, read, header.length);
    clump.Set(read);
    ClumpSetSharedKey(read, header.fileKey);
    for (RpAtomic* a = read->atomicFirst; a; a = a->clumpNext) {
        const RpGeometry* g = RpAtomicGetGeometry(a);
        if (!g || RpGeometryGetNumVertices(g) <= 0) continue;
        // Each atomic with vertices overwrites the sphere, it is not a union: with atomics of 0,
        // 40 and 12 vertices the sphere is that of the third.
        sphere = *RpGeometryGetBoundingSphere(g);
        hasSphere = 1;
    }
    return 1;
}

void GodDffClump::Release() {
    if (RpClump* held = clump.Get()) {
        // The materials come off the list while the clump surely still exists; dropping the
        // reference afterwards may destroy it.
        ForAllMaterials(held, [held](RpMaterial* m) { AnimTextureRemove(m, held); });
        clump.Release();
    }
}

GodDffClump* GodAsDffClump(GodAsset* record) {
    return record && record->GetType() == GodDffClump::kType ? static_cast<GodDffClump*>(record) : nullptr;
}
