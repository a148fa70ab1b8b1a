// One frame of 500 shrimps on the demo level at 512x448: four back-and-
// forth paths ahead of the level camera with 125 birds each.
// - ours: the module's frame tick (each item's parameter step and end
//   test) and its render pass (one instanced lit batch per spawner, two
//   path points and a look-at matrix per item);
// - the baseline: the same items stepped the same way, each drawn as an
//   atomic of its own: its frame set to the same look-at matrix, updated
//   and the atomic rendered by the engine's default draw.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "bench_paths.h"
#include "cmdstream/command_stream_writer.h"
#include "core/math_routines.h"
#include "demo_level_scene.h"
#include "disctool/demo_scenery.h"
#include "framework/attribute_packet.h"
#include "framework/game_clock.h"
#include "framework/level_camera.h"
#include "god/god_database.h"
#include "godwriter/god_writer.h"
#include "levelobjects/scenery/shrimp_trigger.h"
#include "levelobjects/scenery/shrimps.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_spline.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_software_renderer.h"
#include "world/banks/god_clump.h"
#include "world/banks/model_helpers.h"

namespace {

// Both benchmarks share one scene, built on first use and kept until the program exits, and both
// skip with an error if any step of its set-up failed. The scene places the paths in front of the
// camera, fills one spawner per path and clones one atomic per item for the baseline. The baseline
// copies the items' positions and speeds out of the spawners on each call, so it starts from
// wherever the module's ticks have left them. Once its timed loop ends, each benchmark draws one
// more frame with draw records on, to report how many items were really drawn.
constexpr int kPaths = 4;
constexpr int kPerPath = 125;

struct ShrimpsScene {
    // Declared first, so the level is up before the rest of the scene and is torn down after the
    // destructor body has freed what was built on it.
    DemoLevelScene level{"bench-shrimps", 120, nullptr};
    RwCamera* camera = nullptr;
    RpAtomic* model = nullptr;
    SplinePath* paths[kPaths] = {};
    ShrimpTrigger* triggers[kPaths] = {};
    std::vector<RpAtomic*> atomics;
    // Set only as the constructor's last step, so each early return leaves it false.
    bool ready = false;
    // Level objects are built in place (the level's instance block holds them).
    alignas(SplinePath) unsigned char pathRoom[kPaths][sizeof(SplinePath)];
    // Raw storage filled by placement new, so no destructor runs by itself; the scene's destructor
    // calls them by hand.
    alignas(ShrimpTrigger) unsigned char triggerRoom[kPaths][sizeof(ShrimpTrigger)];

    ShrimpsScene() {
        if (!level.Started()) return;
        camera = GetLevelCamera();
        GodClump* bird = GodAsClump(GodAssetFind(GodKey(kDemoBirdModelKey)));
        model = bird && bird->GetClump() ? ClumpFirstAtomic(bird->GetClump()) : nullptr;
        if (!camera || !RwCameraGetRaster(camera) || !model) {
            std::fprintf(stderr, "bench: the demo level has no camera or no bird model\n");
            return;
        }
        // The demo's own flock gives its items back: the 500 are the bench's.
        for (ShrimpSpawner* s = Shrimps::FirstSpawner(); s; s = s->next) s->ClearItems();
        const RwMatrix* view = RwFrameGetLTM(RwCameraGetFrame(camera));
        for (int k = 0; k < kPaths; ++k) {
            // The paths lie 250, 310, 370 and 430 units along the camera's view. The height is
            // absolute, not taken from the camera: path 0 runs from 60 up to 100 and back to 60,
            // and path 3 is 75 higher.
            const float ahead = 250.0f + 60.0f * static_cast<float>(k);
            auto at = [&](float across, float up) {
                return RwV3d{view->pos.x + view->at.x * ahead + view->right.x * across, 60.0f + up + 25.0f * k,
                             view->pos.z + view->at.z * ahead + view->right.z * across};
            };
            const RwV3d points[3] = {at(-220.0f, 0.0f), at(0.0f, 40.0f), at(220.0f, 0.0f)};
            paths[k] = PlaceReversingPath(pathRoom[k], points);
            triggers[k] = new (triggerRoom[k]) ShrimpTrigger();
            triggers[k]->modelId = GodKey(kDemoBirdModelKey);
            triggers[k]->spawnChance = 100.0f;
            // Speeds differ by path: 0.002, 0.004, 0.006 and 0.008.
            triggers[k]->itemSpeed = 0.002f * static_cast<float>(k + 1);
            for (int i = 0; i < kPerPath; ++i)
                if (!triggers[k]->spawner.Spawn()) return;
            triggers[k]->spawner.path = paths[k];
            int i = 0;
            // Spreads the items evenly from t = 0 to 124/125 = 0.992, so none starts on the far
            // end.
            for (ShrimpItem* item = triggers[k]->spawner.items; item; item = item->next, ++i)
                item->t = static_cast<float>(i) / kPerPath;
        }
        // A frame for each clone, since each item needs a matrix of its own.
        for (int i = 0; i < kPaths * kPerPath; ++i) {
            RpAtomic* a = RpAtomicClone(model);
            RwFrame* f = RwFrameCreate();
            if (!a || !f) return;
            RpAtomicSetFrame(a, f);
            atomics.push_back(a);
        }
        // The baseline's step is worked out from this global, so it must be set before that
        // benchmark runs.
        FrameTime = 1.0f;
        ready = true;
    }
    // Also runs after a set-up that stopped half way, hence the null checks. Each frame is fetched
    // before it is detached, as the atomic no longer leads to it afterwards. Triggers go before
    // paths because their spawners point at the paths.
    ~ShrimpsScene() {
        for (RpAtomic* a : atomics) {
            RwFrame* f = RpAtomicGetFrame(a);
            RpAtomicSetFrame(a, nullptr);
            RpAtomicDestroy(a);
            if (f) RwFrameDestroy(f);
        }
        for (ShrimpTrigger* t : triggers)
            if (t) t->~ShrimpTrigger();
        for (SplinePath* p : paths) DestroyPlacedPath(p);
    }
};

// What one frame's draw sent: instances of batch runs, or atomics.
int DrawnInstances(const std::vector<RpAtomic*>& atomics, const RpAtomic* model) {
    // A pipeline record counts for all its instances, an atomic record for one: four batches of
    // 125 and 500 single atomics both give 500. The baseline draws clones, so their records are
    // matched against the list as well as the model.
    int drawn = 0;
    for (int i = 0; i < RwDrawRecordGetCount(); ++i) {
        const RwDrawRecord* r = RwDrawRecordGet(i);
        if (r->kind == rwDRAWPIPELINE && r->object == model) drawn += r->count;
        if (r->kind == rwDRAWATOMIC && (r->object == model || std::find(atomics.begin(), atomics.end(), r->object) != atomics.end()))
            ++drawn;
    }
    return drawn;
}

template <class Draw>
int CountDrawn(const ShrimpsScene& scene, Draw draw) {
    // Only the two kinds that are counted are recorded. The records must be read before the clear
    // at the end, which also leaves recording off and all kinds selected again.
    RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWPIPELINE) | RwDrawRecordKindBit(rwDRAWATOMIC));
    RwDrawRecordClear();
    RwDrawRecordEnable(true);
    draw();
    RwDrawRecordEnable(false);
    const int drawn = DrawnInstances(scene.atomics, scene.model);
    RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
    RwDrawRecordClear();
    return drawn;
}

ShrimpsScene& Scene() {
    static ShrimpsScene scene;
    return scene;
}

void BM_ShrimpsFrame(benchmark::State& state) {
    ShrimpsScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError("the demo level or the shrimps are not up");
        return;
    }
    for (auto _ : state) {
        Shrimps::Tick(1.0f);
        Shrimps::Render(scene.camera);
        RwSoftwareFlush();
        benchmark::ClobberMemory();
    }
    state.counters["items"] = static_cast<double>(Shrimps::ShrimpPool().InUseCount());
    // An extra render outside the timed loop, with no tick, so recording costs nothing in the
    // result.
    state.counters["drawn"] = CountDrawn(scene, [&] { Shrimps::Render(scene.camera); });
}

// The baseline's item, stepped as the module steps its own.
struct Item {
    // Position along the path, kept within 0 to 1; the sign of the speed gives the direction.
    float t;
    float speed;
};

void BM_ShrimpsAsAtomics(benchmark::State& state) {
    ShrimpsScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError("the demo level or the shrimps are not up");
        return;
    }
    std::vector<Item> items;
    std::vector<const SplinePath*> pathOf;
    // Flattens the spawners' lists in path order. Index n then means the same item in items,
    // pathOf and the scene's atomics.
    for (int k = 0; k < kPaths; ++k)
        for (const ShrimpItem* i = scene.triggers[k]->spawner.items; i; i = i->next) {
            items.push_back({i->t, i->speed});
            pathOf.push_back(scene.paths[k]);
        }
    // With FrameTime at 1 this is about 0.35, so an item of speed 0.002 moves t by about 0.0007 a
    // frame.
    const float step = FrameTime * 16.666666f / 1000.0f * 60.0f * 0.35f;
    auto drawAll = [&] {
        if (!RwCameraBeginUpdate(scene.camera)) return;
        for (std::size_t n = 0; n < items.size(); ++n) {
            const Item& item = items[n];
            // The heading comes from a second point one speed further on. Past an end, the point
            // behind is taken and the difference negated: t = 0.999 at speed 0.002 would give
            // 1.001, so 0.997 is sampled and the item still faces forwards.
            float b = item.t + item.speed;
            const bool flipped = b > 1.0f || b < 0.0f;
            if (flipped) b = item.t - item.speed;
            RwV3d p, q;
            pathOf[n]->GetPointAt(&p, nullptr, item.t);
            pathOf[n]->GetPointAt(&q, nullptr, b);
            RwV3d d{q.x - p.x, q.y - p.y, q.z - p.z};
            if (flipped) d = RwV3d{-d.x, -d.y, -d.z};
            RwFrame* frame = RpAtomicGetFrame(scene.atomics[n]);
            MatrixLookAt(RwFrameGetMatrix(frame), &p, &d);
            // The matrix was written in place, so the frame has to be told of the change before
            // the atomic is rendered.
            RwFrameUpdateObjects(frame);
            RpAtomicRender(scene.atomics[n]);
        }
        RwCameraEndUpdate(scene.camera);
    };
    for (auto _ : state) {
        for (Item& item : items) {
            item.t += step * item.speed;
            // Clamping puts the item exactly on the end before it turns. From 0.9995 at speed
            // 0.002 it reaches 1.0002, is set to 1 and reversed; the next step gives 0.9993,
            // inside the range, so it doesn't turn again.
            item.t = item.t < 0.0f ? 0.0f : item.t > 1.0f ? 1.0f : item.t;
            if (item.t >= 1.0f || item.t <= 0.0f) item.speed = -item.speed;
        }
        drawAll();
        RwSoftwareFlush();
        benchmark::ClobberMemory();
    }
    state.counters["items"] = static_cast<double>(items.size());
    state.counters["drawn"] = CountDrawn(scene, drawAll);
}

}  // namespace

BENCHMARK(BM_ShrimpsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShrimpsAsAtomics)->Unit(benchmark::kMicrosecond);
