// The zone record of the level stream on arbitrary bytes: what is read is
// listed in the sectors of a small world and asked about points.

#include "core/host_log.h"
#include "input_balance.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_stream.h"
#include "rwwriter/world_shapes.h"
#include "rwwriter/world_writer.h"
#include "world/collision/zones.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Runs once per process and returns the small floor world that later inputs share. The result is
// null when the written stream holds no world chunk or the read fails, and the entry point then
// ignores its input.
RpWorld* Setup() {
    HostLogOpen("/dev/null");
    RwLogSetSink([](const char*) {});
    RwEngineInit(nullptr, 0, 0x10000);
    RpCollisionPluginAttach();
    const RwEngineOpenParams params{0};
    RwEngineOpen(&params);
    RwEngineStart();
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddFloor(w, -200, -200, 200, 200, 0, 4);
    w.maxTrianglesPerSector = 4;
    // An RwBBox takes its upper corner first, then its lower one.
    w.box = RwBBox{{200, 200, 200}, {-200, -200, -200}};
    std::vector<std::uint8_t> bytes = rwwriter::WriteWorld(w);
    // The stream reads straight out of the vector, so the vector has to live until the stream is
    // closed.
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    RwUInt32 length = 0;
    RpWorld* world = RwStreamFindChunk(s, rwID_WORLD, &length, nullptr) ? RpWorldStreamRead(s, nullptr, length) : nullptr;
    RwStreamClose(s, nullptr);
    return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RpWorld* world = Setup();
    if (!world) return 0;
    const InputBalance balance;
    RwMemory memory{const_cast<RwUInt8*>(data), static_cast<RwUInt32>(size)};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ZoneData zones;
    const bool read = ZonesRead(&zones, s);
    RwStreamClose(s, nullptr);
    // A refused record is never looked at, but ZonesFree below still runs for it.
    if (read) {
        ZonesAssignToSectors(&zones, world);
        // The world's centre, a point inside the floor's 200 unit reach, and one so far out that
        // squaring a coordinate overflows a float.
        const RwV3d points[] = {{0, 0, 0}, {150, 10, -150}, {-1e30f, 0, 1e30f}};
        for (std::uint32_t i = 0; i < zones.count; ++i) {
            const ZoneRecord* zone = ZoneAt(&zones, static_cast<int>(i));
            for (const RwV3d& p : points) ZoneContainsPoint(zone, &p);
        }
        int list[kZonesPerSector];
        for (int i = 0; i < world->numWorldSectors; ++i) {
            // The list holds kZonesPerSector indices, and each one is turned back into a record of
            // this table.
            const int n = SectorZoneList(world->sectors[i], list);
            for (int k = 0; k < n; ++k) ZoneAt(&zones, list[k]);
        }
        ZoneTracker tracker;
        for (std::uint32_t i = 0; i < zones.count && i < 8; ++i) {
            ZoneTrackerSetZone(&tracker, ZoneAt(&zones, static_cast<int>(i)));
            ZoneTrackerUpdate(&tracker);
        }
        ZoneLightList lights;
        ZoneBlendForRender(&tracker, &lights);
        // The world outlives this input's zones, so its sectors must drop them before ZonesFree
        // releases the records.
        ZonesClearFromSectors(&zones, world);
    }
    ZonesFree(&zones);
    return 0;
}
