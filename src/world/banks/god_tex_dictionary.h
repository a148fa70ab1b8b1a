#pragma once
// Type 7: a model's texture dictionary. From level data it is merged into
// the level's dictionary (which owns it); inside a bank it is read into the
// bank's memory window and destroyed when the bank unloads. Either way it
// then makes the model's geometry DFF load with it.

#include "god/god_asset.h"
#include "god/god_ref_entry.h"

struct BankWindow;
struct RtDict;
struct RwTexDictionary;

class GodTexDictionary final : public GodAsset {
public:
    static constexpr int kType = 7;
    explicit GodTexDictionary(GodID assetId);

    int Read(GodStream& stream, const GodRecordHeader& header) override;
    // Nothing: the level's dictionary, or the bank's unload, owns it.
    void Release() override {}
    int GetType() const override { return kType; }

    BankWindow* memoryWindow = nullptr;  // the bank model's
    RtDict* uvAnimDictionary = nullptr;
    RwTexDictionary* dictionary = nullptr;
    GodRefEntry geometryEntry;  // given by the model record
};

GodTexDictionary* GodAsTexDictionary(GodAsset* record);
