// One frame of the campaign's entity scan and entity pass with 1000 boxed
// entities (--size=N for N), half of them ahead of a 512x448 camera and half
// behind it:
// - ours: `GameEntity::ScanLists` with the campaign's view culling (the
//   test it makes once the view is the player's camera), then each scanned
//   entity drawn by its own Render;
// - the reference: every entity's clump drawn, nothing culled, as a renderer
//   without a scan would.
// Both run on the same entities and camera and must leave the same frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <random>

#include "bench_engine.h"
#include "bench_level_data.h"
#include "bench_size.h"
#include "frame_share.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_software_renderer.h"
#include "singleplayer/entities/entity_forms.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_variants.h"
#include "world/entity/game_entity.h"

namespace {

class BenchEntity : public GameEntity {
public:
    int UsesAsset(GodID) override { return 0; }
};

const EntityClassSizeRegistrar kBenchEntitySize("ScanBenchEntity", 976, sizeof(BenchEntity));

constexpr int kDefaultEntities = 1000;
const RwRGBA kClearColour{20, 30, 40, 255};

RwCamera* g_camera = nullptr;

int CampaignScan(GameEntity* entity, void* camera) {
    return SinglePlayer::FrameScanAtView(entity, static_cast<RwCamera*>(camera));
}

struct Scene {
    explicit Scene(int entities) {
        StartProjectileEngine();
        camera = RwCameraCreate();
        RwCameraSetFrame(camera, RwFrameCreate());
        RwCameraSetRaster(camera, RwRasterCreate(512, 448, 32, rwRASTERTYPECAMERA));
        RwCameraSetZRaster(camera, RwRasterCreate(512, 448, 32, rwRASTERTYPEZBUFFER));
        RwCameraSetNearClipPlane(camera, 1.0f);
        RwCameraSetFarClipPlane(camera, 5000.0f);
        const RwV2d window{0.5f, 0.4375f};
        RwCameraSetViewWindow(camera, &window);
        // At the origin looking along +z.
        RwFrameUpdateObjects(RwCameraGetFrame(camera));
        RwCameraUpdatePlanes(camera);
        g_camera = camera;

        const std::int32_t counts[kEntityPoolCount] = {entities, 0, 0, 0, 0, 0, 0, 0, 0};
        GameEntityPoolsInit(counts);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> across(-1.0f, 1.0f), deep(200.0f, 2000.0f);
        for (int i = 0; i < entities; ++i) {
            // Within the view's pyramid ahead, or the same place mirrored behind.
            const float z = deep(random);
            const RwV3d at{across(random) * 0.4f * z, across(random) * 0.35f * z, i % 2 ? -z : z};
            RpClump* box = ReadBenchBox(12.0f, at);
            if (!box) return;
            auto* e = new (GameEntity::Allocate(976, 0, 0)) BenchEntity();
            e->m_renderClump.Set(box);
            e->m_rootFrameRef.Set(RpClumpGetFrame(box));
            e->SetKindWord(0x20 | 1);
            GameEntity::AddToList(e, eListSoldiers);
        }
        GetEntityVariants().frameScan = CampaignScan;
        ready = true;
    }
    ~Scene() {
        GetEntityVariants().frameScan = nullptr;
        EntitySystemShutdown();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    RwCamera* camera = nullptr;
    bool ready = false;
};

Scene& TheScene() {
    static Scene scene(static_cast<int>(bench::Size(kDefaultEntities)));
    return scene;
}

// The frame's pixels folded into one word.
std::uint64_t FrameHash(RwCamera* camera) {
    RwSoftwareFlush();
    const RwRaster* r = RwCameraGetRaster(camera);
    const RwUInt8* p = RwRasterGetPixels(r);
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width * 4; ++x) h = (h ^ p[y * r->stride + x]) * 1099511628211ull;
    return h;
}

// Ours: the scan culls, the pass draws what it kept.
int ScanAndDraw(RwCamera* camera) {
    int drawn = 0;
    RwCameraClear(camera, &kClearColour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    GameEntity::ScanLists(camera);
    if (!RwCameraBeginUpdate(camera)) return 0;
    for (GameEntity* e = GetEntityList(eListSoldiers).head; e; e = e->m_next)
        if (e->HasState(eEntityScanned)) {
            e->Render(camera);
            ++drawn;
        }
    RwCameraEndUpdate(camera);
    return drawn;
}

// The reference: every entity's clump, nothing culled.
int DrawEverything(RwCamera* camera) {
    int drawn = 0;
    RwCameraClear(camera, &kClearColour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    if (!RwCameraBeginUpdate(camera)) return 0;
    for (GameEntity* e = GetEntityList(eListSoldiers).head; e; e = e->m_next)
        if (RpClump* clump = e->m_renderClump.Get()) {
            RpClumpRender(clump);
            ++drawn;
        }
    RwCameraEndUpdate(camera);
    return drawn;
}

// Both leave the same frame, and ours kept about the half ahead.
bool SameFrame(Scene& scene, benchmark::State& state) {
    const int kept = ScanAndDraw(scene.camera);
    const std::uint64_t ours = FrameHash(scene.camera);
    DrawEverything(scene.camera);
    if (FrameHash(scene.camera) != ours) {
        state.SkipWithError("the culled frame differs from the frame of every entity");
        return false;
    }
    const long entities = bench::Size(kDefaultEntities);
    if (kept <= 0 || kept > entities / 2 + entities / 20) {
        state.SkipWithError("the scan did not leave out what lies behind the camera");
        return false;
    }
    return true;
}

// Frames of one way of drawing, on the scene both ways share.
void DrawFrames(benchmark::State& state, int (*draw)(RwCamera*)) {
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("the scene did not build");
        return;
    }
    if (!SameFrame(scene, state)) return;
    int drawn = 0;
    for (auto _ : state) {
        drawn = draw(scene.camera);
        RwSoftwareFlush();
        benchmark::ClobberMemory();
    }
    state.counters["size"] = static_cast<double>(bench::Size(kDefaultEntities));
    state.counters["drawn"] = drawn;
    bench::FrameShare(state);
}

void BM_ScanListsCulled(benchmark::State& state) { DrawFrames(state, ScanAndDraw); }
void BM_DrawEveryEntity(benchmark::State& state) { DrawFrames(state, DrawEverything); }

}  // namespace

BENCHMARK(BM_ScanListsCulled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawEveryEntity)->Unit(benchmark::kMicrosecond);

BENCH_SIZED_MAIN()
