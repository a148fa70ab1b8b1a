// Model records from level data: every record of the input is asked for as
// the type its first header word's low byte chooses, in the state bit 8
// names, unless bit 9 leaves it to the records that name it (the database
// does not read that word); then the records are delivered as level data
// and the loaded models are looked at. No reader leaves its body, and the database's shutdown
// gives back every engine object and byte the records took.

#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "input_balance.h"
#include "model_engine.h"
#include "world/banks/god_clump.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kMaxRequests = 64;
constexpr std::uint32_t kLeftToOthers = 0x200;
// The types of the models and what they ask for, and the definitions that name models.
constexpr int kTypes[] = {3, 4, 5, 6, 7, 8, 9, 26, 39, 48, 58, 1, 2};

std::vector<GodID> RequestEveryRecord(const std::uint8_t* data, std::size_t size) {
    std::vector<GodID> ids;
    GodMemoryStream walk(data, size);
    GodRecordHeader h;
    for (int n = 0; n < kMaxRequests && GodReadRecordHeader(walk, &h); ++n) {
        const int type = kTypes[(h.kind & 0xFF) % (sizeof kTypes / sizeof kTypes[0])];
        ids.push_back(h.id);
        if (!(h.kind & kLeftToOthers)) {
            GodAsset* r = GodAssetRequest(h.id, type, nullptr, nullptr, nullptr);
            if (r && !GodAssetLookup(h.id)) r->state = (h.kind >> 8) & 1;
        }
        if (!walk.SkipExact(h.BodyLength())) break;
    }
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = StartModelEngine();
    if (!started) return 0;
    const InputBalance balance;
    {
        ModelInput input;
        const std::vector<GodID> ids = RequestEveryRecord(data, size);
        GodMemoryStream stream(data, size);
        GodRecordHeader header;
        while (GodReadRecordHeader(stream, &header)) {
            if (!GodAssetReadRecords(stream, header)) break;
            if (stream.Position() > size) std::abort();
        }
        for (const GodID& id : ids) {
            if (GodClump* model = GodAsClump(GodAssetFind(id))) {
                (void)model->GetClump();
                (void)model->GetCollisionClump();
                (void)model->GetCollision();
                (void)model->GetUVAnimDictionary();
            }
        }
    }
    return 0;
}
