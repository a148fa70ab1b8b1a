/*
 * Reads a texture dictionary and passes it on to the geometry DFF. A record with a body in state 2
 * is read by the engine's own reader, into the bank window when one is set, and requests nothing;
 * in other states the dictionary is read first and the geometry requested after it. That order
 * matters, because RequestGeometry copies the dictionary pointer into the DFF record.
 */
#include "world/banks/god_tex_dictionary.h"

#include "core/host_log.h"
#include "framework/tex_dict_list.h"
#include "god/god_database.h"
#include "god/god_semaphore.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "world/banks/bank_window.h"
#include "world/banks/god_dff_clump.h"
#include "world/banks/god_rw_body.h"

namespace {

// The geometry DFF, asked for with what it is to be read with.
void RequestGeometry(const GodTexDictionary& record) {
    GodAssetSemaphoreLock lock(record.state != 0);
    GodDffClump* dff = GodAsDffClump(GodAssetRequest(record.geometryEntry.id, GodDffClump::kType, nullptr, nullptr, nullptr));
    if (!dff || GodAssetLookup(dff->id) == dff) return;
    // This may be null when the dictionary could not be read; the DFF then reads with whichever
    // dictionary is current.
    dff->texDictionary = record.dictionary;
    dff->uvAnimDictionary = record.uvAnimDictionary;
}

}  // namespace

GodTexDictionary::GodTexDictionary(GodID assetId) : GodAsset(assetId) { geometryEntry.kindWord = 255; }

int GodTexDictionary::Read(GodStream& stream, const GodRecordHeader& header) {
    if (header.BodyLength() == 0) {
        RequestGeometry(*this);
        return 1;
    }
    GodRwBody body;
    RwChunkHeaderInfo chunk{};
    // Only the first chunk is looked at: a dictionary behind another chunk counts as none.
    if (!body.Open(stream) || !RwStreamReadChunkHeaderInfo(body.Stream(), &chunk) || chunk.type != rwID_TEXDICTIONARY) {
        HostLog("god: texture dictionary (%x,%x) holds no dictionary chunk\n", id.first, id.second);
        if (state != 2) RequestGeometry(*this);
        return 1;
    }
    if (state == 2) {
        if (memoryWindow) {
            RwMemoryBlock block = BankWindowBlock(*memoryWindow);
            dictionary = RwTexDictionaryStreamRead(body.Stream(), &block);
            // The block goes back to the window whether or not a dictionary came out of the read.
            BankWindowTakeBlock(*memoryWindow, block);
        } else {
            dictionary = RwTexDictionaryStreamRead(body.Stream());
        }
        if (!dictionary)
            HostLog("god: texture dictionary (%x,%x) could not be read into its bank's window\n", id.first, id.second);
        return 1;
    }
    dictionary = TexDictionaryStreamRead(body.Stream(), false);
    if (!dictionary) HostLog("god: texture dictionary (%x,%x) could not be read\n", id.first, id.second);
    RequestGeometry(*this);
    return 1;
}

GodTexDictionary* GodAsTexDictionary(GodAsset* record) {
    return record && record->GetType() == GodTexDictionary::kType ? static_cast<GodTexDictionary*>(record) : nullptr;
}
