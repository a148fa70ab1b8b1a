#pragma once
// What the four animation map records share: Read builds the map on the
// heap, sorts it where the map kind sorts, makes it the level's current map
// of its kind and counts one load step done; Release frees it, and the
// kind's current map becomes none whichever record's map it was.

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "god/god_asset.h"
#include "god/god_database.h"

#include <new>

// SetCurrent: void (Map*), the kind's setter of its current map.
template <typename Map, auto SetCurrent>
class GodMapRecord : public GodAsset {
public:
    explicit GodMapRecord(GodID assetId) : GodAsset(assetId) {}

    int Read(GodStream& stream, const GodRecordHeader&) override {
        Free();
        if (void* memory = MemAlloc(sizeof(Map))) {
            map = new (memory) Map{};
            map->Read(stream);
            if constexpr (requires(Map& m) { m.Sort(); }) map->Sort();
        } else {
            HostLog("god: no memory for the map (%x,%x)\n", id.first, id.second);
        }
        SetCurrent(map);
        --PendingLoadSteps;
        return 1;
    }

    void Release() override {
        Free();
        SetCurrent(nullptr);
    }

    // GetType stays the base's 0.

    Map* map = nullptr;

protected:
    ~GodMapRecord() = default;

private:
    void Free() {
        if (!map) return;
        map->Destroy();
        MemFree(map);
        map = nullptr;
    }
};
