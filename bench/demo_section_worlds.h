#pragma once
// The benchmarks that move things through the demo level: the engine
// started with the game's collision plug-ins, and the level's section
// collision worlds in their slots, as the level's streaming leaves them.

#include "disctool/demo_level.h"
#include "framework/level_sections.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_stream.h"

#include <cstdint>
#include <string>
#include <vector>

inline void StartCollisionEngine() {
    RwEngineInit(nullptr, 0, 0);
    RpCollisionPluginAttach();
    FrameLinkPluginAttach();
    AtomicLinkPluginAttach();
    MaterialSurfacePluginAttach();
    const RwEngineOpenParams params{0};
    RwEngineOpen(&params);
    RwEngineStart();
}

// The worlds read, each in the next section slot; the caller destroys them.
inline std::vector<RpWorld*> LoadDemoSectionWorlds(const DemoLevelOptions& options = {}) {
    std::vector<RpWorld*> worlds;
    for (const DemoLevelFile& f : BuildDemoLevel(options)) {
        if (f.path.find("SECTIONS") == std::string::npos) continue;
        const std::vector<std::uint8_t> world = LevelRecordPayloads(f.bytes, 2).at(0);
        RwMemory memory{const_cast<RwUInt8*>(world.data()), static_cast<RwUInt32>(world.size())};
        RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        RwUInt32 length = 0;
        RwStreamFindChunk(stream, rwID_WORLD, &length, nullptr);
        RpWorld* w = RpWorldStreamRead(stream, nullptr, length);
        RwStreamClose(stream, nullptr);
        if (w == nullptr) continue;
        SectionSlot& slot = GetSectionSlot(static_cast<int>(worlds.size()));
        slot.collision = w;
        slot.loaded = 1;
        worlds.push_back(w);
    }
    return worlds;
}

// A triangle of the worlds, with its normal, as the references that test
// every triangle take it.
struct SectionTriangle {
    RwV3d v[3];
    RwV3d normal;
};

// Every triangle of the worlds' sectors.
inline std::vector<SectionTriangle> SectionTriangles(const std::vector<RpWorld*>& worlds) {
    std::vector<SectionTriangle> triangles;
    for (const RpWorld* w : worlds) {
        for (RwInt32 s = 0; s < w->numWorldSectors; ++s) {
            const RpWorldSector* sector = w->sectors[s];
            for (RwInt32 t = 0; t < sector->numTriangles; ++t) {
                const RpTriangle& tri = sector->triangles[t];
                SectionTriangle out;
                for (int k = 0; k < 3; ++k) out.v[k] = sector->vertices[tri.vertIndex[k]];
                out.normal = RpCollisionTriangleNormal(&out.v[0], &out.v[1], &out.v[2]);
                triangles.push_back(out);
            }
        }
    }
    return triangles;
}

// Destroys the first `sections` slots' worlds and closes the engine.
inline void StopDemoSectionWorlds(int sections) {
    for (int i = 0; i < sections; ++i) {
        SectionSlot& slot = GetSectionSlot(i);
        RpWorldDestroy(slot.collision);
        slot.collision = nullptr;
        slot.loaded = 0;
    }
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
}
