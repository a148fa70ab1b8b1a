/*
 * Starts the loading of a model's parts in the order they depend on each other. Read takes the
 * UV-animation dictionary from the body, if there is one, then requests the texture dictionary or
 * the geometry DFF and writes into that record what it needs for its own read. Both entries must
 * therefore be set before Read. This record owns the UV-animation dictionary; the others only
 * borrow the pointer.
 */
#include "world/banks/god_model_record.h"

#include "core/host_log.h"
#include "god/god_database.h"
#include "god/god_semaphore.h"
#include "platform/rw/rp_uv_anim.h"
#include "platform/rw/rt_dict.h"
#include "platform/rw/rw_stream.h"
#include "world/banks/god_dff_clump.h"
#include "world/banks/god_rw_body.h"
#include "world/banks/god_tex_dictionary.h"

namespace {

// The texture dictionary, or the geometry DFF of a model without one, each
// given what it passes on before it arrives.
void RequestDictionaryOrGeometry(const GodModelRecord& record) {
    GodAssetSemaphoreLock lock(record.state != 0);
    if (record.texDictionaryEntry.id.IsNone()) {
        GodDffClump* dff = GodAsDffClump(GodAssetRequest(record.geometryEntry.id, GodDffClump::kType, nullptr, nullptr, nullptr));
        // A DFF the lookup already returns is left as it is, since the pointer is of use only
        // before its Read.
        if (dff && GodAssetLookup(dff->id) != dff) dff->uvAnimDictionary = record.uvAnimDictionary;
        return;
    }
    GodTexDictionary* dict = GodAsTexDictionary(
        GodAssetRequest(record.texDictionaryEntry.id, GodTexDictionary::kType, nullptr, nullptr, nullptr));
    if (!dict || GodAssetLookup(dict->id) == dict) return;
    dict->geometryEntry = record.geometryEntry;
    dict->uvAnimDictionary = record.uvAnimDictionary;
}

}  // namespace

int GodModelRecord::Read(GodStream& stream, const GodRecordHeader& header) {
    if (header.BodyLength() == 0) {
        RequestDictionaryOrGeometry(*this);
        return 1;
    }
    GodRwBody body;
    RtDictSchema* schema = RpUVAnimGetDictSchema();
    RwUInt32 length = 0;
    // The tests run in this order so that without a UV-animation schema the body is not even
    // opened.
    if (schema && body.Open(stream) && RwStreamFindChunk(body.Stream(), rwID_UVANIMDICT, &length, nullptr)) {
        uvAnimDictionary = RtDictSchemaStreamReadDict(schema, body.Stream(), length);
        if (uvAnimDictionary)
            RtDictSchemaSetCurrentDict(schema, uvAnimDictionary);
        else
            HostLog("god: model record (%x,%x): its UV-animation dictionary could not be read\n", id.first, id.second);
    }
    // After a body only state 0 makes the request; a record with an empty body makes it in any
    // state.
    if (state == 0) RequestDictionaryOrGeometry(*this);
    return 1;
}

void GodModelRecord::Release() {
    if (uvAnimDictionary) RtDictDestroy(uvAnimDictionary);
    uvAnimDictionary = nullptr;
}

GodModelRecord* GodAsModelRecord(GodAsset* record) {
    return record && record->GetType() == GodModelRecord::kType ? static_cast<GodModelRecord*>(record) : nullptr;
}
