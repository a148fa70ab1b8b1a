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
inline std::vector<RpWorld*> LoadDemoSectionWorlds() {
    std::vector<RpWorld*> worlds;
    for (const DemoLevelFile& f : BuildDemoLevel()) {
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
