// Frames per second of the headless render of the demo level at 512x448
// from a fixed view: the game's frame renderer (sky passes, sections texture
// by texture, clones, sorted entities, effects, fade, flip) beside Mesa's
// software renderer drawing the triangles that frame fills; a plain
// baseline that draws the same worlds' triangles through RpWorldRender into
// the same camera, with no passes, no sorting and no present; the
// rasterisers alone on the same caught triangles (ours and Mesa's, at two
// scales of the screen, for the cost a pixel and the fixed cost); and the
// whole game frame (game, script, HUD and drawing) on one thread.
// --size=N sets the sections' floor tiles a side (default 24).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench_size.h"
#include "demo_level_scene.h"
#include "framework/level_camera.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_software_renderer.h"
#include "render/frame_renderer.h"
#include "render/host_view.h"

#ifdef GAME_HAVE_OSMESA
#include "mesa_reference.h"
#endif

namespace {

// The fixed view (scripts/play's): above the middle section's near edge,
// looking along +z over the sections and a little down.
constexpr HostView kView{600, 180, -150, 0, -18};

// The demo level started in this process, its sections in and its fade-in over.
DemoLevelOptions SizedLevel() {
    DemoLevelOptions options;
    options.tilesPerSide = static_cast<int>(bench::Size(options.tilesPerSide));
    return options;
}

struct DemoScene {
    DemoLevelScene level{"bench-demo", 300, &kView, SizedLevel()};
    RwCamera* camera = nullptr;  // the level's
    bool ready = false;
    long worldTriangles = 0;

    DemoScene() {
        if (!level.Started()) return;
        camera = GetLevelCamera();
        if (camera == nullptr || RwCameraGetRaster(camera) == nullptr) {
            std::fprintf(stderr, "bench: the demo level has no camera\n");
            return;
        }
        ready = IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3);
        if (!ready) std::fprintf(stderr, "bench: the demo level's sections did not load\n");
        ForAllWorlds([this](RpWorld* w) {
            for (RwInt32 i = 0; i < w->numWorldSectors; ++i) worldTriangles += w->sectors[i]->numTriangles;
        });
    }
    // The worlds the frame renderer draws, in its order: sky, sky alpha,
    // opaque sections, extra sections, alpha sections.
    template <typename F>
    void ForAllWorlds(F&& f) const {
        for (int which : {0, 1}) {
            if (RpWorld* w = GetSkyWorld(which)) f(w);
        }
        for (int i = 0; i < 4; ++i) {
            const SectionSlot& s = GetSectionSlot(i);
            if (s.loaded && s.opaque) f(s.opaque);
        }
        for (int i = 0; i < 4; ++i) {
            const SectionSlot& s = GetSectionSlot(i);
            if (s.loaded && s.extra) f(s.extra);
        }
        for (int i = 0; i < 4; ++i) {
            const SectionSlot& s = GetSectionSlot(i);
            if (s.loaded && s.alpha) f(s.alpha);
        }
    }
};

DemoScene& Scene() {
    static DemoScene scene;
    return scene;
}

void FramesPerSecond(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["size"] = static_cast<double>(bench::Size(DemoLevelOptions{}.tilesPerSide));
    state.counters["world_triangles"] = static_cast<double>(Scene().worldTriangles);
}

void BM_DemoRenderFrame(benchmark::State& state) {
    DemoScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError("the demo level is not loaded");
        return;
    }
    for (auto _ : state) {
        RenderFrame(0);
        benchmark::ClobberMemory();
    }
    FramesPerSecond(state);
}

// The same frame drawn in horizontal bands by the renderer's worker threads
// (the argument: threads in all), which give the pixels of one thread.
void BM_DemoRenderFrameBands(benchmark::State& state) {
    DemoScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError("the demo level is not loaded");
        return;
    }
    const RwSoftwareRendererSettings saved = RwSoftwareGetRendererSettings();
    RwSoftwareRendererSettings banded = saved;
    banded.threads = static_cast<int>(state.range(0));
    RwSoftwareSetRendererSettings(banded);
    for (auto _ : state) {
        RenderFrame(0);
        benchmark::ClobberMemory();
    }
    RwSoftwareSetRendererSettings(saved);
    FramesPerSecond(state);
}

void BM_DemoPlainWorldRender(benchmark::State& state) {
    DemoScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError("the demo level is not loaded");
        return;
    }
    const RwRGBA black{0, 0, 0, 0};
    ApplyHostView(scene.camera);
    for (auto _ : state) {
        RwCameraClear(scene.camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        if (RwCameraBeginUpdate(scene.camera)) {
            scene.ForAllWorlds([](RpWorld* w) { RpWorldRender(w); });
            RwCameraEndUpdate(scene.camera);
        }
        benchmark::ClobberMemory();
    }
    FramesPerSecond(state);
}

#ifdef GAME_HAVE_OSMESA
// What the Mesa side is not asked to do, for the label.
constexpr const char* kMesaLeavesOut = "; rasterises our screen triangles only: no transforms, lighting, "
                                       "clipping, culling, sorting or passes";

// One frame of ours caught, and Mesa's context made on it, once; false when
// there is no Mesa context. Mesa's picture of the caught frame must match
// ours (mean difference under 1/255 a colour channel), or the pair is not
// comparing like with like: `error` says so.
bool CaughtFrame(std::string* error) {
    static int state = 0;  // 0 not tried, 1 ready, 2 failed
    static std::string failure;
    if (state == 0) {
        DemoScene& scene = Scene();
        MesaReferenceCaptureBegin();
        RenderFrame(0);
        MesaReferenceCaptureEnd();
        if (!MesaReferencePrepare()) {
            failure = "no OSMesa context";
        } else {
            // Untimed: Mesa builds its shaders on a context's first frame.
            MesaReferenceDrawFrame();
            const double difference = MesaReferenceMeanDifference(RwCameraGetRaster(scene.camera));
            std::fprintf(stderr, "bench: Mesa's picture differs from ours by %.3f a channel (mean)\n", difference);
            if (!(difference < 1.0)) {
                char line[160];
                std::snprintf(line, sizeof line,
                              "Mesa's picture differs from ours by %.3f a channel (mean; 1 allowed)", difference);
                failure = line;
            }
        }
        state = failure.empty() ? 1 : 2;
    }
    *error = failure;
    return state == 1;
}

void BM_DemoMesaFrame(benchmark::State& state) {
    DemoScene& scene = Scene();
    std::string error;
    if (!scene.ready) {
        state.SkipWithError("the demo level is not loaded");
        return;
    }
    if (!CaughtFrame(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    MesaReferenceDrawFrame();
    for (auto _ : state) {
        MesaReferenceDrawFrame();
        benchmark::ClobberMemory();
    }
    FramesPerSecond(state);
    state.counters["triangles"] = static_cast<double>(MesaReferenceTriangles());
    state.counters["lit_pixels"] = static_cast<double>(MesaReferenceLitPixels());
    state.SetLabel(std::string(MesaReferenceRenderer()) + kMesaLeavesOut);
}

// The rasterisers alone on the caught triangles, their screen positions
// scaled by the argument (percent): the time at two scales gives the cost a
// pixel (the counter "pixels" is the triangles' area on screen) and the
// fixed cost of the frame's triangles.
void RasterCounters(benchmark::State& state, float scale) {
    FramesPerSecond(state);
    state.counters["triangles"] = static_cast<double>(MesaReferenceTriangles());
    state.counters["pixels"] = MesaReferenceScreenArea(scale);
}

// The caught triangles drawn by one rasteriser at the benchmark's scale,
// after one untimed draw; false when there is nothing to draw.
template <class Draw>
bool RasterRun(benchmark::State& state, Draw draw) {
    DemoScene& scene = Scene();
    std::string error;
    if (!scene.ready || !CaughtFrame(&error)) {
        state.SkipWithError(scene.ready ? error.c_str() : "the demo level is not loaded");
        return false;
    }
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    draw(scene, scale);
    for (auto _ : state) {
        draw(scene, scale);
        benchmark::ClobberMemory();
    }
    RasterCounters(state, scale);
    return true;
}

void BM_RasterOurs(benchmark::State& state) {
    RasterRun(state, [](DemoScene& scene, float scale) { MesaReferenceDrawOurs(scene.camera, scale); });
}

void BM_RasterMesa(benchmark::State& state) {
    if (RasterRun(state, [](DemoScene&, float scale) { MesaReferenceDrawFrame(scale); }))
        state.SetLabel(std::string(MesaReferenceRenderer()) + kMesaLeavesOut);
}
BENCHMARK(BM_DemoMesaFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterOurs)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterMesa)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
#endif

// The whole frame of the running demo level, as the program's loop runs
// it: the game's tick (entities, scripts, HUD, the frame's drawing) between
// the platform's frame begin and end, on the caller's thread. The level goes
// on from frame to frame; it runs last, after the frames above.
void BM_DemoGameFrame(benchmark::State& state) {
    DemoScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError("the demo level is not loaded");
        return;
    }
    for (auto _ : state) {
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
        benchmark::ClobberMemory();
    }
    FramesPerSecond(state);
}

}  // namespace

BENCHMARK(BM_DemoPlainWorldRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRenderFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRenderFrameBands)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DemoGameFrame)->Unit(benchmark::kMillisecond);

BENCH_SIZED_MAIN()
