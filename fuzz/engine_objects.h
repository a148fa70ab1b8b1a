#pragma once
// The engine counts its live objects of each kind: a harness that starts
// and stops the engine checks that an input leaves none of them behind.

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rp_world_sector.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_texture.h"

#include <cstdio>
#include <cstdlib>

// Aborts, naming the kind, when an object of it is alive.
inline void CheckNoEngineObjectsAlive() {
    const struct {
        const char* kind;
        RwPluginRegistry& registry;
    } kinds[] = {
        {"frame", RwFrameGetRegistry()},       {"atomic", RpAtomicGetRegistry()},
        {"geometry", RpGeometryGetRegistry()}, {"material", RpMaterialGetRegistry()},
        {"light", RpLightGetRegistry()},       {"clump", RpClumpGetRegistry()},
        {"world", RpWorldGetRegistry()},       {"world sector", RpWorldSectorGetRegistry()},
        {"texture", RwTextureGetRegistry()},
    };
    for (const auto& k : kinds) {
        if (k.registry.LiveObjects() == 0) continue;
        std::fprintf(stderr, "engine: %d %s objects alive after the input\n", k.registry.LiveObjects(), k.kind);
        std::abort();
    }
}
