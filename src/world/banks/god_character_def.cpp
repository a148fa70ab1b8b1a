/*
 * Reads a character definition by turning its body's reference entries into requests for models
 * and values. The model getters follow the stored entries afresh at each call, so they answer none
 * until the reference and its model are loaded.
 */
#include "world/banks/god_character_def.h"

#include "god/god_copy_callbacks.h"
#include "god/god_database.h"
#include "god/god_model_ref.h"
#include "god/god_ref.h"
#include "god/god_semaphore.h"
#include "god/god_value.h"
#include "world/banks/god_clump.h"

namespace {

constexpr int kEntries = 8;

}  // namespace

int GodCharacterDef::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entries[kEntries];
    GodReadRefEntries(stream, header.BodyLength(), entries, kEntries);
    GodAssetSemaphoreLock lock(state != 0);
    GodRefEntry* models[3] = {&model0, &model1, &model2};
    for (std::uint32_t kind = 1; kind <= 3; ++kind) {
        GodRefEntry& entry = *models[kind - 1];
        entry = GodRefEntryOfKind(entries, kEntries, kind);
        GodAsset* ref = GodAssetRequest(entry.id, GodModelRef::kType, nullptr, nullptr, nullptr);
        // A reference that lookup does not yet find under its id is still pending and takes over
        // this record's state.
        if (ref && GodAssetLookup(ref->id) != ref) ref->state = state;
    }
    // The order here sets the slots: kind 7 goes to values[0] and kind 4 to values[1].
    const std::uint32_t valueKinds[4] = {7, 4, 5, 6};
    for (int i = 0; i < 4; ++i)
        GodAssetRequest(GodRefEntryOfKind(entries, kEntries, valueKinds[i]).id, GodValue::kType, GodValueCopy, nullptr,
                        &values[i]);
    GodRef::RequestConfigured(GodRefEntryOfKind(entries, kEntries, 8).id, GodValue::kType, GodValueCopy, nullptr,
                              &values[4]);
    return 1;
}

GodClump* GodCharacterDef::GetModel0() const { return GetModelOfRefRef(model0); }
GodClump* GodCharacterDef::GetModel1() const { return GetModelOfRefRef(model1); }
GodClump* GodCharacterDef::GetModel2() const { return GetModelOfRefRef(model2); }
