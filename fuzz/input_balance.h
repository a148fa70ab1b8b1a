#pragma once
// What every harness checks after each input, when its balance goes out of
// scope: the heap layer has every byte back, and the engine has no more
// live objects of any kind than it had before. The heap layer's memory lies in one region of its own, where
// the leak checker sees no allocation, and engine objects made inside it
// are counted by their kind's registry only; what a harness sets up once
// for all inputs is made before the balance is taken.

#include "core/general_heap.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rp_world_sector.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_texture.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

class InputBalance {
public:
    InputBalance() : m_heapBytes(GeneralHeapBytesInUse()) {
        for (int k = 0; k < kKinds; ++k) m_live[k] = Registry(k).LiveObjects();
    }
    // Aborts, naming what differs, when the input left bytes or objects.
    ~InputBalance() {
        for (int k = 0; k < kKinds; ++k) {
            const RwInt32 now = Registry(k).LiveObjects();
            if (now == m_live[k]) continue;
            std::fprintf(stderr, "engine: %d %s objects alive before the input, %d after\n", m_live[k], Name(k), now);
            std::abort();
        }
        const std::size_t after = GeneralHeapBytesInUse();
        if (after == m_heapBytes) return;
        std::fprintf(stderr, "heap layer: %zu bytes in use before the input, %zu after\n", m_heapBytes, after);
        std::abort();
    }
    InputBalance(const InputBalance&) = delete;
    InputBalance& operator=(const InputBalance&) = delete;

private:
    static constexpr int kKinds = 9;
    static RwPluginRegistry& Registry(int k) {
        switch (k) {
            case 0: return RwFrameGetRegistry();
            case 1: return RpAtomicGetRegistry();
            case 2: return RpGeometryGetRegistry();
            case 3: return RpMaterialGetRegistry();
            case 4: return RpLightGetRegistry();
            case 5: return RpClumpGetRegistry();
            case 6: return RpWorldGetRegistry();
            case 7: return RpWorldSectorGetRegistry();
            default: return RwTextureGetRegistry();
        }
    }
    static const char* Name(int k) {
        constexpr const char* kNames[kKinds] = {"frame", "atomic",   "geometry",     "material", "light",
                                                "clump", "world",    "world sector", "texture"};
        return kNames[k];
    }

    std::size_t m_heapBytes;
    RwInt32 m_live[kKinds] = {};
};
