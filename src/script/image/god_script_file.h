#pragma once
// Types 10 to 14: compiled script files handed to the script run-time
// (10 script class, 11 script data file, 12 task definition, 13 performance
// definition, 14 kept without registration).

#include "god/god_asset.h"
#include "script/image/script_blobs.h"

#include <cstdint>

class GodScriptFile final : public GodAsset {
public:
    GodScriptFile(GodID assetId, int typeCode) : GodAsset(assetId), type(typeCode) {}
    int Read(GodStream& stream, const GodRecordHeader& header) override;
    // Unregisters the blob (where the run-time holds this one) and frees it.
    void Release() override;
    int GetType() const override { return type; }

    int type;
    void* data = nullptr;
    std::uint32_t size = 0;
    ScriptBlob* blob = nullptr;  // its view, once relocated
    std::uint32_t fileId = 0xFFFFFFFF;  // the blob's id once registered
};

// The blob type each record type carries (raw for type 14).
int GodScriptFileBlobType(int recordType);

// Gives the database the maker of types 10 to 14; at start-up, before its
// pools exist.
bool ScriptRegisterGodRecords();

