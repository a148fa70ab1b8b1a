#pragma once
// Base of every record of the game object database. Records live in the
// database's size-class pools, are filled by Read when their bytes arrive
// and give back what they hold in Release; no destructor ever runs.

#include "god/god_id.h"
#include "god/god_record_header.h"
#include "god/god_stream.h"

#include <cstdint>

// The part of a record that the loaded-asset table hashes and compares.
struct GodAssetKey {
    GodID id;
};

class GodAsset : public GodAssetKey {
public:
    explicit GodAsset(GodID assetId) { id = assetId; }

    // Reads the body (the stream ends with it). Non-zero keeps the record
    // loaded after its delivery, 0 discards it.
    virtual int Read(GodStream& stream, const GodRecordHeader& header);
    // Frees what the record holds.
    virtual void Release();
    virtual int GetType() const;

    // 0 from level data, 1 for a weapon definition wanted only as a
    // reference, 2 made inside a bank or as a sub-record of a model.
    std::uint16_t state = 0;
    // Some requester wants the record kept.
    std::uint16_t referenced = 0;

protected:
    ~GodAsset() = default;
};

// Runs when a requested record arrives (or at once when it is loaded).
// Non-zero asks for the record to stay loaded.
using GodAssetCallback = int (*)(GodAsset* record, void* user1, void* user2);
