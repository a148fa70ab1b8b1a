/*
 * Reads a model that names its parts by id and finds them again through the record database. A
 * record in state 2 takes the bank route: its parts follow it in the stream, and ReadBankParts
 * creates, reads and registers them in turn. In other states Read requests separate records and
 * leaves them to arrive. The getters look the ids up at each call, so a part that is not loaded
 * gives null.
 */
#include "world/banks/god_clump.h"

#include "core/host_log.h"
#include "framework/loader_thread.h"
#include "god/god_asset_factory.h"
#include "god/god_body_stream.h"
#include "god/god_copy_callbacks.h"
#include "god/god_database.h"
#include "god/god_model_ref.h"
#include "god/god_ref.h"
#include "god/god_semaphore.h"
#include "god/god_value.h"
#include "platform/rw/rw_tex_dictionary.h"
#include "world/banks/bank_window.h"
#include "world/banks/god_dff_clump.h"
#include "world/banks/god_model_record.h"
#include "world/banks/god_tex_dictionary.h"

#include <initializer_list>

namespace {

// The tables are indexed by a part's place in the stream. The last two share a type, so geometry
// is told from collide by index, not by type.
constexpr int kBankParts = 4;
constexpr int kPartTypes[kBankParts] = {GodModelRecord::kType, GodTexDictionary::kType, GodDffClump::kType,
                                        GodDffClump::kType};
constexpr const char* kPartNames[kBankParts] = {"model record", "texture dictionary", "DFF geometry", "DFF collide"};
constexpr int kTexDictionaryPart = 1;
constexpr int kGeometryPart = 2;
constexpr std::uint32_t kYieldCountsPerPart = 512;

RpClump* ClumpOf(GodID dffId) {
    GodDffClump* dff = GodAsDffClump(GodAssetFind(dffId));
    return dff ? dff->GetClump() : nullptr;
}

// The dictionary of a loaded texture dictionary record, when the id names one.
RwTexDictionary* LoadedDictionary(GodID id) {
    GodTexDictionary* dict = GodAsTexDictionary(GodAssetFind(id));
    return dict ? dict->dictionary : nullptr;
}

}  // namespace

// The count starts at 1 for the model itself. With dictionary A, geometry B and collision B, none
// of them loaded, the answer is 3; with A loaded it is 2. Kind 6 is not counted, as that record
// goes with the model.
int GodClump::BankEntriesNeeded(const GodRefEntry (&body)[kBodyEntries]) {
    int needed = 1;
    GodID counted[3];
    int n = 0;
    for (std::uint32_t kind : {2u, 1u, 4u}) {
        const GodID id = GodRefEntryOfKind(body, kBodyEntries, kind).id;
        if (id.IsNone() || GodAssetLookup(id)) continue;
        bool seen = false;
        for (int i = 0; i < n; ++i) seen = seen || counted[i] == id;
        if (seen) continue;
        counted[n++] = id;
        ++needed;
    }
    return needed;
}

int GodClump::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry body[kBodyEntries];
    if (state == 2) {
        {
            // The inner scope ends the body stream before the parts behind it are read from the
            // outer stream.
            GodBodyStream entries(stream, header.BodyLength());
            GodReadRefEntries(entries, header.BodyLength(), body, kBodyEntries);
        }
        ReadBankParts(stream, body);
        return 1;
    }
    GodReadRefEntries(stream, header.BodyLength(), body, kBodyEntries);
    GodAssetSemaphoreLock lock(state != 0);
    texDictionaryEntry = GodRefEntryOfKind(body, kBodyEntries, 2);
    modelRecordEntry = GodRefEntryOfKind(body, kBodyEntries, 6);
    GodAsset* modelRecord = GodAssetRequest(modelRecordEntry.id, GodModelRecord::kType, nullptr, nullptr, nullptr);
    // The geometry, like the dictionary, is noted but not requested here; a model record still
    // pending receives both entries below.
    geometryEntry = GodRefEntryOfKind(body, kBodyEntries, 1);
    collisionEntry = GodRefEntryOfKind(body, kBodyEntries, 4);
    GodAssetRequest(collisionEntry.id, GodDffClump::kType, nullptr, nullptr, nullptr);
    GodRef::RequestConfigured(GodRefEntryOfKind(body, kBodyEntries, 5).id, GodValue::kType, GodValueCopy, nullptr,
                              &value5);
    GodAssetRequest(GodRefEntryOfKind(body, kBodyEntries, 3).id, GodValue::kType, GodValueCopy, nullptr, &value3);
    // The model record passes the two on while it waits for its bytes.
    if (GodModelRecord* r = GodAsModelRecord(modelRecord); r && GodAssetLookup(r->id) != r) {
        r->texDictionaryEntry = texDictionaryEntry;
        r->geometryEntry = geometryEntry;
    }
    return 1;
}

void GodClump::ReadBankParts(GodStream& stream, const GodRefEntry (&body)[kBodyEntries]) {
    {
        GodAssetSemaphoreLock lock;
        modelRecordEntry = GodRefEntryOfKind(body, kBodyEntries, 6);
        texDictionaryEntry = GodRefEntryOfKind(body, kBodyEntries, 2);
        geometryEntry = GodRefEntryOfKind(body, kBodyEntries, 1);
        collisionEntry = GodRefEntryOfKind(body, kBodyEntries, 4);
    }
    // In a bank the two values stand inline, value5 first, where the other route requests them as
    // records of kinds 5 and 3.
    if (!stream.ReadU32(&value5) || !stream.ReadU32(&value3)) {
        HostLog("god: bank model (%x,%x) is cut short before its values\n", id.first, id.second);
        return;
    }
    RwTexDictionary* dictionary = nullptr;
    for (int part = 0; part < kBankParts; ++part) {
        GodRecordHeader h;
        // Without a sound header the next part cannot be found, so the loop ends; parts already
        // registered stay.
        if (!GodReadRecordHeader(stream, &h) || !h.HasValidLength()) {
            HostLog("god: bank model (%x,%x): its %s is cut short or malformed; the rest of the model is passed over\n",
                    id.first, id.second, kPartNames[part]);
            break;
        }
        const int type = kPartTypes[part];
        GodBodyStream partBody(stream, h.BodyLength());
        // A model without a texture dictionary carries an empty place for it.
        if (h.id.IsNone()) continue;
        GodAsset* record = nullptr;
        bool loaded = false;
        bool ownRecord = false;
        {
            GodAssetSemaphoreLock lock;
            // Lookup, noting and creation share one lock. The callback is reached just for a part
            // neither loaded nor the model's own, so others take no table entry, and a refused
            // part is never created.
            loaded = GodAssetLookup(h.id) != nullptr;
            // The model record its kind-6 entry names goes with the model and
            // is not noted; one made under another id is noted as the others.
            ownRecord = part == 0 && h.id == modelRecordEntry.id;
            const bool noted =
                loaded || ownRecord || !subRecordCallback || subRecordCallback(subRecordUser, h.id, type);
            if (!loaded && !noted) {
                HostLog("god: bank model (%x,%x): no room in its bank's table for its %s (%x,%x); passed over\n",
                        id.first, id.second, kPartNames[part], h.id.first, h.id.second);
            } else if (!loaded) {
                record = GodAssetCreate(h.id, type);
                if (record) record->state = 2;
            }
        }
        if (loaded) {
            // The geometry that follows still needs a dictionary that was loaded earlier.
            if (part == kTexDictionaryPart) dictionary = LoadedDictionary(texDictionaryEntry.id);
            continue;
        }
        if (!record) continue;
        if (GodTexDictionary* dict = GodAsTexDictionary(record)) dict->memoryWindow = memoryWindow;
        if (GodDffClump* dff = GodAsDffClump(record); dff && part == kGeometryPart) dff->texDictionary = dictionary;
        // The dictionary's own reader reads into the window.
        const bool switched = part != kTexDictionaryPart;
        RwMemoryFunctions previous{};
        // The switch is engine-wide, so it lasts for this read alone. Without a window, the
        // install changes nothing and answers the functions in place, which the restore puts back.
        if (switched) previous = BankWindowInstall(memoryWindow);
        record->Read(partBody, h);
        partBody.Finish();
        {
            GodAssetSemaphoreLock lock;
            if (switched) BankWindowRestore(previous);
            // The lock was free during the read, so a record of this id may have been registered
            // meanwhile; the newcomer is then dropped.
            if (!GodAssetRegister(record)) {
                HostLog("god: bank model (%x,%x): its %s (%x,%x) arrived twice; the second is dropped\n", id.first,
                        id.second, kPartNames[part], h.id.first, h.id.second);
                record->Release();
                GodAssetFreeRecord(record);
                record = nullptr;
            }
            if (record && ownRecord) madeModelRecord = true;
        }
        if (GodTexDictionary* dict = GodAsTexDictionary(record)) {
            dict->geometryEntry = geometryEntry;
            if (dict->dictionary) {
                // RenderWare looks textures up in the current dictionary while it reads the
                // geometry.
                RwTexDictionarySetCurrent(dict->dictionary);
                dictionary = dict->dictionary;
            }
        }
        // By now the lock is released and the previous memory functions are back, so other work
        // can run here.
        LoaderYieldPoint(kYieldCountsPerPart);
    }
    // Later reads must not find textures in this model's dictionary, which can go when its bank
    // unloads.
    RwTexDictionarySetCurrent(nullptr);
}

void GodClump::Release() {
    // A bank model releases only the model record it made: one loaded
    // before it belongs to whoever made it.
    const bool owned = !memoryWindow || madeModelRecord;
    // The geometry, collision and dictionary are not released here; those a bank made are noted in
    // its table.
    if (owned && GodAssetLookup(modelRecordEntry.id)) GodAssetRelease(modelRecordEntry.id);
    madeModelRecord = false;
    // With the id cleared, a second Release no longer names a record to give back.
    modelRecordEntry.id = GodID{};
}

GodID GodClump::GetSubAssetId(int k) const {
    switch (k) {
        case 0: return geometryEntry.id;
        case 1: return collisionEntry.id;
        case 2: return texDictionaryEntry.id;
        case 3: return modelRecordEntry.id;
        default: return GodID{};
    }
}

RpClump* GodClump::GetClump() const { return ClumpOf(geometryEntry.id); }

RpClump* GodClump::GetCollisionClump() const { return ClumpOf(collisionEntry.id); }

const RwSphere* GodClump::GetCollision() const {
    GodDffClump* dff = GodAsDffClump(GodAssetFind(collisionEntry.id));
    return dff ? dff->GetBoundingSphere() : nullptr;
}

RtDict* GodClump::GetUVAnimDictionary() const {
    GodModelRecord* record = GodAsModelRecord(GodAssetFind(modelRecordEntry.id));
    return record ? record->uvAnimDictionary : nullptr;
}

GodClump* GodAsClump(GodAsset* record) {
    // The type number is checked before the cast, and null passes through, so the callers below
    // can hand in a lookup's result unchecked.
    return record && record->GetType() == GodClump::kType ? static_cast<GodClump*>(record) : nullptr;
}

RpClump* GetClumpOfRef(const GodRefEntry& entry) {
    GodClump* model = GodAsClump(GodAssetFind(entry.id));
    return model ? model->GetClump() : nullptr;
}

// The entry names a reference rather than a model, so its target is resolved first and then looked
// up.
GodClump* GetModelOfRefRef(const GodRefEntry& entry) { return GodAsClump(GodAssetFind(GodModelRefTarget(entry.id))); }

RpClump* GetClumpOfRefRef(const GodRefEntry& entry) {
    GodClump* model = GetModelOfRefRef(entry);
    return model ? model->GetClump() : nullptr;
}
