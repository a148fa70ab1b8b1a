// Frames per second of the headless render of the demo level at 512x448
// from a fixed view: the game's frame renderer (sky passes, sections texture
// by texture, clones, sorted entities, effects, fade, flip) beside a plain
// baseline that draws the same worlds' triangles through RpWorldRender into
// the same camera, with no passes, no sorting and no present.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "demo_level_scene.h"
#include "framework/level_camera.h"
#include "framework/level_sections.h"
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
struct DemoScene {
    DemoLevelScene level{"bench-demo", 300, &kView};
    RwCamera* camera = nullptr;  // the level's
    bool ready = false;

    DemoScene() {
        if (!level.Started()) return;
        camera = GetLevelCamera();
        if (camera == nullptr || RwCameraGetRaster(camera) == nullptr) {
            std::fprintf(stderr, "bench: the demo level has no camera\n");
            return;
        }
        ready = IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3);
        if (!ready) std::fprintf(stderr, "bench: the demo level's sections did not load\n");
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
void BM_DemoMesaFrame(benchmark::State& state) {
    DemoScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError("the demo level is not loaded");
        return;
    }
    MesaReferenceCaptureBegin();
    RenderFrame(0);
    MesaReferenceCaptureEnd();
    const bool prepared = MesaReferencePrepare();
    if (!prepared) {
        state.SkipWithError("no OSMesa context");
        return;
    }
    for (auto _ : state) {
        MesaReferenceDrawFrame();
        benchmark::ClobberMemory();
    }
    FramesPerSecond(state);
    state.counters["triangles"] = static_cast<double>(MesaReferenceTriangles());
    state.counters["lit_pixels"] = static_cast<double>(MesaReferenceLitPixels());
    state.SetLabel(MesaReferenceRenderer());
    MesaReferenceShutdown();
}
BENCHMARK(BM_DemoMesaFrame)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK(BM_DemoPlainWorldRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRenderFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemoRenderFrameBands)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
