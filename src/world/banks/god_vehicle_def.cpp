/*
 * Turns the entries of a vehicle definition into requests whose results land in one heap block.
 * Read sorts the entries by kind: the model and the model references are stored and requested,
 * while the name and the values are written by callbacks that get an address inside the block. The
 * block must therefore stay in place until Release has dropped those requests.
 */
#include "world/banks/god_vehicle_def.h"

#include "core/heap_layer.h"
#include "god/god_copy_callbacks.h"
#include "god/god_database.h"
#include "god/god_model_lite.h"
#include "god/god_model_ref.h"
#include "god/god_ref.h"
#include "god/god_semaphore.h"
#include "god/god_sound_set.h"
#include "god/god_string.h"
#include "god/god_value.h"
#include "world/banks/god_clump.h"

namespace {

constexpr int kEntries = 31;

// The value kinds that arrive through a deferred reference.
bool ThroughReference(std::uint32_t kind) {
    switch (kind) {
        case 14: case 17: case 19: case 21: case 24: case 25: case 26: case 28: case 29:
            return true;
        default:
            return false;
    }
}

}  // namespace

GodVehicleDef::GodVehicleDef(GodID assetId) : GodAsset(assetId) {
    // Zeroed, so a value that never arrives reads as 0 and a missing name as null. The allocation
    // can fail, which is why the methods test block first.
    block = static_cast<GodVehicleDefBlock*>(MemCallocRaw(1, sizeof(GodVehicleDefBlock)));
}

int GodVehicleDef::RefIndexOfKind(std::uint32_t kind) {
    switch (kind) {
        case 7: return 0;
        case 11: return 1;
        case 12: return 2;
        case 30: return 3;
        default: return -1;
    }
}

int GodVehicleDef::Read(GodStream& stream, const GodRecordHeader& header) {
    GodRefEntry entries[kEntries];
    GodReadRefEntries(stream, header.BodyLength(), entries, kEntries);
    if (!block) return 1;
    GodAssetSemaphoreLock lock(state != 0);
    for (const GodRefEntry& e : entries) {
        const std::uint32_t kind = e.Kind();
        // values has the slots 0 to 30, so a kind of 31 would be written past its end.
        if (kind == 0 || kind > 30) continue;
        if (kind == 1) {
            block->model = e;
            GodAssetRequest(e.id, state == 0 ? GodClump::kType : GodModelLite::kType, nullptr, nullptr, nullptr);
        } else if (kind == 6) {
            // An id already asked for as something else is no sound set.
            GodAsset* set = GodAssetRequest(e.id, GodSoundSet::kType, nullptr, nullptr, nullptr);
            block->soundSet = set && set->GetType() == GodSoundSet::kType ? static_cast<GodSoundSet*>(set) : nullptr;
        } else if (const int ref = RefIndexOfKind(kind); ref >= 0) {
            block->refs[ref] = e;
            GodAssetRequest(e.id, GodModelRef::kType, nullptr, nullptr, nullptr);
        } else if (kind == 5) {
            GodAssetRequest(e.id, GodString::kType, GodStringDup, nullptr, &block->name);
        } else if (ThroughReference(kind)) {
            // Both ways end in the slot of the kind: kind 14 goes through a reference into
            // values[14], kind 13 directly into values[13].
            GodRef::RequestConfigured(e.id, GodValue::kType, GodValueCopy, nullptr, &block->values[kind]);
        } else {
            GodAssetRequest(e.id, GodValue::kType, GodValueCopy, nullptr, &block->values[kind]);
        }
    }
    return 1;
}

void GodVehicleDef::Release() {
    if (!block) return;
    // What is still to come would be written into the block.
    GodAssetDropRequestsInto(block, sizeof *block);
    // The name goes first, as its pointer lives in the block. The block came from MemCallocRaw and
    // so needs the raw free.
    MemFree(block->name);
    MemFreeRaw(block);
    block = nullptr;
}

// Found by id on each call; no pointer is kept that could outlive the model's record.
GodClump* GodVehicleDef::GetModel() const { return block ? GodAsClump(GodAssetFind(block->model.id)) : nullptr; }
