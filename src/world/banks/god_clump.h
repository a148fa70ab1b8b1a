#pragma once
// Type 3: a model. The record holds no engine data itself, only references:
// loading it pulls in its model record, texture dictionary and two DFF
// clumps (drawn and collided with). From level data these arrive as
// requested records; inside a bank the four follow the model in the stream
// and are made on the spot, inside the bank's memory window.

#include "god/god_asset.h"
#include "god/god_ref_entry.h"
#include "platform/rw/rw_types.h"

#include <cstdint>

struct BankWindow;
struct RpClump;
struct RtDict;

class GodClump final : public GodAsset {
public:
    static constexpr int kType = 3;
    static constexpr int kBodyEntries = 6;
    // The bank's note of a sub-record the model is about to make; false
    // when the bank's record table has no room for it (it is then not made).
    using SubRecordCallback = bool (*)(std::uintptr_t user, GodID id, int type);

    explicit GodClump(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    // Unloads the model record the model named (a bank model's only when
    // it made it).
    void Release() override;
    int GetType() const override { return kType; }

    // Inside a bank, after the body's entries: the two values and the four
    // sub-records (model record, texture dictionary, geometry DFF,
    // collision DFF). Each one already loaded is passed over.
    void ReadBankParts(GodStream& stream, const GodRefEntry (&body)[kBodyEntries]);
    // The bank table entries a model of this body would take: itself and
    // each of its texture dictionary and DFFs that is not loaded yet.
    static int BankEntriesNeeded(const GodRefEntry (&body)[kBodyEntries]);

    // 0 geometry DFF, 1 collision DFF, 2 texture dictionary, 3 model record; none otherwise.
    GodID GetSubAssetId(int k) const;
    RpClump* GetClump() const;
    RpClump* GetCollisionClump() const;
    const RwSphere* GetCollision() const;
    RtDict* GetUVAnimDictionary() const;

    BankWindow* memoryWindow = nullptr;  // set: a bank model
    // A bank model made the model record its kind-6 entry names.
    bool madeModelRecord = false;
    std::uintptr_t subRecordUser = 0;
    SubRecordCallback subRecordCallback = nullptr;
    GodRefEntry geometryEntry;     // kind 1
    GodRefEntry collisionEntry;    // kind 4
    GodRefEntry texDictionaryEntry;  // kind 2
    std::uint32_t value5 = 0xFFFFFFFFu;  // through the kind-5 reference
    GodRefEntry modelRecordEntry;  // kind 6
    std::uint32_t value3 = 0;      // the kind-3 value
};

GodClump* GodAsClump(GodAsset* record);
// The clump of the model an entry names, directly or through a model
// reference (type 8); none when it is not loaded.
RpClump* GetClumpOfRef(const GodRefEntry& entry);
RpClump* GetClumpOfRefRef(const GodRefEntry& entry);
// The loaded model an entry names through a model reference, or none.
GodClump* GetModelOfRefRef(const GodRefEntry& entry);
