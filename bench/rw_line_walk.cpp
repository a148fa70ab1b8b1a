// Line walks over a world of 3200 triangles in sectors of at most 64, with
// collision trees: every crossing, and the nearest crossing by clipped walks.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_stream.h"
#include "rwwriter/world_writer.h"

namespace {

// Times two ways of finding where line segments cross a bumpy ground mesh. The fixture starts the
// engine, writes a 40 by 40 grid of cells to a world stream in memory, reads it back and prepares
// 1024 segments; Shared builds it once for both benchmarks. One benchmark lets the library report
// each crossing to a callback. The other steps through sectors and then tree leaves itself,
// shortening both walks as nearer hits turn up.
struct Fixture {
    RpWorld* world = nullptr;
    std::vector<RwLine> lines;

    Fixture() {
        RwEngineInit(nullptr, 0, 0);
        // Plugins have to be attached between RwEngineInit and RwEngineOpen, since opening the
        // engine fixes the object layouts.
        RpCollisionPluginAttach();
        const RwEngineOpenParams params{0};
        RwEngineOpen(&params);
        RwEngineStart();

        rwwriter::WorldDesc desc;
        const int n = 40;
        const float size = 25.0f;
        std::mt19937 random(11);
        std::uniform_real_distribution<float> bump(-4.0f, 4.0f);
        for (int z = 0; z <= n; ++z) {
            for (int x = 0; x <= n; ++x) {
                desc.vertices.push_back(RwV3d{-500.0f + size * x, bump(random), -500.0f + size * z});
            }
        }
        // Row-major index with n + 1 = 41 vertices per row, so at(2, 1) is 43.
        auto at = [n](int x, int z) { return static_cast<std::uint32_t>(z * (n + 1) + x); };
        for (int z = 0; z < n; ++z) {
            for (int x = 0; x < n; ++x) {
                // Both halves of a cell are wound the same way, with edge cross products pointing
                // towards +y.
                desc.triangles.push_back({{at(x, z), at(x, z + 1), at(x + 1, z)}, 0});
                desc.triangles.push_back({{at(x + 1, z), at(x, z + 1), at(x + 1, z + 1)}, 0});
            }
        }
        desc.materials.resize(1);
        desc.maxTrianglesPerSector = 64;
        const std::vector<std::uint8_t> bytes = rwwriter::WriteWorld(desc);
        // The stream reads straight from bytes, so the vector has to outlive it; the cast only
        // satisfies the non-const field.
        RwMemory memory{const_cast<RwUInt8*>(bytes.data()), static_cast<RwUInt32>(bytes.size())};
        RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        RwUInt32 length = 0;
        RwStreamFindChunk(stream, rwID_WORLD, &length, nullptr);
        world = RpWorldStreamRead(stream, nullptr, length);
        RwStreamClose(stream, nullptr);

        // Bullet-like segments: 300 units long, slanting down through the ground.
        std::uniform_real_distribution<float> coord(-450.0f, 450.0f);
        std::uniform_real_distribution<float> dir(-1.0f, 1.0f);
        for (int i = 0; i < 1024; ++i) {
            // Height falls from 60 to -40, so a segment meets the ±4 bumps between fractions 0.56
            // and 0.64. Some miss: from x = 450 with a shift of +300, x is already 630 at fraction
            // 0.6, past the edge at 500.
            const RwV3d start{coord(random), 60.0f, coord(random)};
            const RwV3d end{start.x + 300.0f * dir(random), -40.0f, start.z + 300.0f * dir(random)};
            lines.push_back(RwLine{start, end});
        }
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

RpCollisionTriangle* Count(RpIntersection*, RpWorldSector*, RpCollisionTriangle* triangle, RwReal, void* data) {
    ++*static_cast<int*>(data);
    // Returning the triangle keeps the walk going; null would end it at the first hit.
    return triangle;
}

void BM_LineWalkAllIntersections(benchmark::State& state) {
    Fixture& f = Shared();
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        RpIntersection in{};
        in.type = rpINTERSECTLINE;
        in.t.line = f.lines[i++ % f.lines.size()];
        RpCollisionWorldForAllIntersections(f.world, &in, Count, &hits);
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits/walk"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LineWalkAllIntersections);

void BM_LineWalkNearestClipped(benchmark::State& state) {
    Fixture& f = Shared();
    std::size_t i = 0;
    double found = 0;
    for (auto _ : state) {
        const RwLine& line = f.lines[i++ % f.lines.size()];
        // Hits lie at fractions from 0 to 1 along the line, so 2 means nothing found yet and loses
        // to any hit.
        RwReal best = 2.0f;
        RpWorldSectorLineIterator sectors{};
        RpWorldSectorLineIteratorInit(&sectors, f.world, &line);
        while (RpWorldSector* sector = RpWorldSectorLineIteratorNext(&sectors)) {
            const RpCollTree* tree = RpCollisionWorldSectorGetCollTree(sector);
            RpCollTreeLineIterator leaves{};
            RpCollTreeLineIteratorInit(&leaves, tree, &line);
            RwUInt32 first = 0;
            RwUInt32 count = 0;
            while (RpCollTreeLineIteratorNext(&leaves, &first, &count)) {
                for (RwUInt32 e = 0; e < count; ++e) {
                    // Leaves give ranges of tree entries, which must be mapped to the sector's own
                    // triangle numbers first.
                    const RpTriangle& t = sector->triangles[RpCollTreeTriangleIndex(tree, first + e)];
                    RwReal at = 0;
                    if (RpCollisionLineTriangleTest(&line, &sector->vertices[t.vertIndex[0]],
                                                    &sector->vertices[t.vertIndex[1]],
                                                    &sector->vertices[t.vertIndex[2]], &at) &&
                        at < best) {
                        best = at;
                        // Leaves lying wholly beyond this hit can now be passed over.
                        RpCollTreeLineIteratorClip(&leaves, at);
                    }
                }
            }
            // Each sector's leaf walk starts on the whole line again, but best carries over and
            // shortens the sector walk. It is left alone while best is still 2.
            if (best <= 1.0f) {
                RpWorldSectorLineIteratorClip(&sectors, best);
            }
        }
        found += best <= 1.0f ? 1 : 0;
    }
    state.counters["hit rate"] = found / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LineWalkNearestClipped);

}  // namespace
