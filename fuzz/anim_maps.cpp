// An animation map record body from a file: the first byte chooses the map
// (0 hit/death, 1 performance, 2 scene, 3 transition), the rest is the body.
// The map is read, sorted where it sorts, and looked up with queries made
// from the body's own bytes.

#include "god/god_memory_stream.h"
#include "input_balance.h"
#include "world/animation/anim_maps.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const InputBalance balance;
    GodMemoryStream in(data + 1, size - 1);
    std::uint8_t query[12] = {};
    for (std::size_t i = 0; i < 12 && i + 1 < size; ++i) query[i] = data[size - 1 - i];
    switch (data[0] & 3) {
        case 0: {
            HitDeathMap map{};
            map.Read(in);
            for (int type = 5; type <= 8; ++type) HitDeathMapLookup(&map, query, type, type & 1);
            map.Destroy();
            break;
        }
        case 1: {
            PerformanceMap map{};
            map.Read(in);
            map.Sort();
            for (int k = -1; k < 40; k += 3) PerformanceMapLookup(&map, query, k, k & 1);
            for (int j = 6; j < 12; ++j) query[j] = 1;
            PerformanceMapLookup(&map, query, 13, 0);
            map.Destroy();
            break;
        }
        case 2: {
            SceneMap map{};
            map.Read(in);
            map.Sort();
            std::int16_t second = 0;
            SceneMapLookup(&map, SceneMapQuery{static_cast<std::int16_t>(query[0]), static_cast<std::int16_t>(query[1]), 1, 1},
                           &second);
            map.Destroy();
            break;
        }
        default: {
            TransitionMap map{};
            map.Read(in);
            map.FindA(static_cast<std::int16_t>(query[0]), static_cast<std::int16_t>(query[1]));
            map.FindB(query[2], static_cast<std::int16_t>(query[3]));
            TransitionMapChoose(&map, query[4], query[5], query[6]);
            for (std::uint32_t t = 1; t <= 100; t += 33) map.Draw(map.SubEntryA(static_cast<std::int16_t>(query[0]), 0), t);
            map.Destroy();
            break;
        }
    }
    return 0;
}
