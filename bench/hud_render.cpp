// Frames per second of what the display manager draws over the 3-D frame,
// on the demo level at 512x448:
// - the whole HUD's update and render, its element tree as the demo lays it
//   out with the console's 8 lines typed, beside a plain baseline that sends
//   the same quads and glyphs (one frame's 2D primitives, captured with their
//   textures and states) straight through RwIm2DRenderPrimitive;
// - the console alone with all 8 lines (the text printer fitting and cutting
//   each row, the glyphs as textured 2D quads), beside a plain baseline that
//   sends the same number of glyph quads, batched as the printer batches
//   them, over the same box of the screen, with the same texture and states.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "demo_level_scene.h"
#include "framework/level_camera.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_draw_record.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"
#include "platform/rw/rw_texture.h"
#include "shell/display_manager.h"
#include "shell/hud.h"
#include "shell/text_manager.h"

namespace {

// The demo level started in this process, past its staged start, with the
// console's eight lines typed.
struct HudScene {
    DemoLevelScene level{"bench-hud", 120, nullptr};
    RwCamera* camera = nullptr;
    ConsoleSettings settings;
    bool ready = false;

    HudScene() {
        if (!level.Started()) return;
        camera = GetLevelCamera();
        if (!camera || !RwCameraGetRaster(camera) || !textmanager::Initialised() || !textmanager::ConsoleFont()) {
            std::fprintf(stderr, "bench: the demo level has no camera or console\n");
            return;
        }
        // Visible white lines from the screen's left, near its top.
        settings.x = 20.0f;
        settings.y = 400.0f;
        for (RwRGBA& c : settings.colour) c = RwRGBA{255, 255, 255, 255};
        settings.typingDelay = 0.0f;
        textmanager::Clear();
        for (int i = 0; i < textmanager::kLines; ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "Objective %d: hold the crossroads until relieved", i + 1);
            // One at a time (the queue holds seven), a character a call, in
            // hardly any time, so that no line runs out while the rest type.
            textmanager::AddMessage(text, 0, 0);
            for (int step = 0; step < 400 && textmanager::QueuedCount() > 0; ++step)
                textmanager::Update(0.001f, settings, false);
        }
        int lines = 0;
        for (int i = 0; i < textmanager::kLines; ++i) lines += textmanager::Line(i) != nullptr;
        ready = lines == textmanager::kLines;
        if (!ready) std::fprintf(stderr, "bench: the console typed %d lines\n", lines);
    }
};

HudScene& Scene() {
    static HudScene scene;
    return scene;
}

void FramesPerSecond(benchmark::State& state, int quads) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quads"] = quads;
}

// What one render of the console sends: its 2D primitive calls (vertices
// each) and the texture they draw with.
struct Batches {
    std::vector<int> vertices;
    const RwRaster* texture = nullptr;
    int Quads() const {
        int n = 0;
        for (int v : vertices) n += v / 6;
        return n;
    }
};

Batches RecordConsoleRender(RwCamera* camera) {
    Batches out;
    RwDrawRecordClear();
    RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWIM2D));
    RwDrawRecordEnable(true);
    textmanager::Render(camera, false);
    RwDrawRecordEnable(false);
    for (int i = 0; i < RwDrawRecordGetCount(); ++i) {
        const RwDrawRecord* r = RwDrawRecordGet(i);
        if (r->primType != rwPRIMTYPETRILIST) continue;
        out.vertices.push_back(r->count);
        out.texture = static_cast<const RwRaster*>(r->object);
    }
    RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
    RwDrawRecordClear();
    return out;
}

void BM_HudConsoleFrame(benchmark::State& state) {
    HudScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError("the demo level's console is not up");
        return;
    }
    const int quads = RecordConsoleRender(scene.camera).Quads();
    for (auto _ : state) {
        // A thousandth of a frame of time: the lines stay up while measured.
        textmanager::Update(0.001f, scene.settings, false);
        textmanager::Render(scene.camera, false);
        RwSoftwareFlush();
        benchmark::ClobberMemory();
    }
    FramesPerSecond(state, quads);
}

void BM_PlainGlyphQuads(benchmark::State& state) {
    HudScene& scene = Scene();
    if (!scene.ready) {
        state.SkipWithError("the demo level's console is not up");
        return;
    }
    // Where the console's glyphs land: the box of the pixels its render
    // lights on a cleared frame.
    const RwRGBA black{0, 0, 0, 255};
    RwCameraClear(scene.camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    const Batches batches = RecordConsoleRender(scene.camera);
    RwSoftwareFlush();
    const RwRaster* frame = RwCameraGetRaster(scene.camera);
    int x0 = frame->width, y0 = frame->height, x1 = -1, y1 = -1;
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x) {
            const RwUInt8* p = frame->pixels + y * frame->stride + x * 4;
            if (p[0] || p[1] || p[2]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    int widest = 1;
    for (int v : batches.vertices) widest = std::max(widest, v / 6);
    // The same glyph count a row, in cells that fill that box.
    const float rowsCount = static_cast<float>(std::max<std::size_t>(batches.vertices.size(), 1));
    const float cellW = x1 >= x0 ? static_cast<float>(x1 - x0 + 1) / static_cast<float>(widest) : 6.0f;
    const float cellH = y1 >= y0 ? static_cast<float>(y1 - y0 + 1) / rowsCount : 8.0f;
    const float left = x1 >= x0 ? static_cast<float>(x0) : 20.0f;
    const float top = y1 >= y0 ? static_cast<float>(y0) : 48.0f;
    const RwRaster* texture = batches.texture;
    const float tw = texture ? static_cast<float>(RwRasterGetWidth(texture)) : 1.0f;
    const float th = texture ? static_cast<float>(RwRasterGetHeight(texture)) : 1.0f;
    std::vector<std::vector<RwIm2DVertex>> rows;
    for (std::size_t row = 0; row < batches.vertices.size(); ++row) {
        std::vector<RwIm2DVertex> v(static_cast<std::size_t>(batches.vertices[row]));
        for (int q = 0; q * 6 < batches.vertices[row]; ++q) {
            const float gx = left + cellW * static_cast<float>(q);
            const float gy = top + cellH * static_cast<float>(row);
            const float xs[6] = {gx, gx + cellW, gx, gx + cellW, gx + cellW, gx};
            const float ys[6] = {gy, gy, gy + cellH, gy, gy + cellH, gy + cellH};
            const int cell = q % 96;
            const float u0 = static_cast<float>(cell % 16) * 6.0f / tw;
            const float v0 = static_cast<float>(cell / 16) * 8.0f / th;
            const float us[6] = {u0, u0 + 5.0f / tw, u0, u0 + 5.0f / tw, u0 + 5.0f / tw, u0};
            const float vs[6] = {v0, v0, v0 + 7.0f / th, v0, v0 + 7.0f / th, v0 + 7.0f / th};
            for (int k = 0; k < 6; ++k) {
                RwIm2DVertex& out = v[static_cast<std::size_t>(q * 6 + k)];
                RwIm2DVertexSetScreenX(&out, xs[k]);
                RwIm2DVertexSetScreenY(&out, ys[k]);
                RwIm2DVertexSetScreenZ(&out, RwIm2DGetNearScreenZ());
                RwIm2DVertexSetRecipCameraZ(&out, 1.0f);
                RwIm2DVertexSetU(&out, us[k], 1.0f);
                RwIm2DVertexSetV(&out, vs[k], 1.0f);
                RwIm2DVertexSetIntRGBA(&out, 255, 255, 255, 255);
            }
        }
        rows.push_back(std::move(v));
    }
    const auto set = [](RwRenderState s, std::uintptr_t v) { RwRenderStateSet(s, reinterpret_cast<void*>(v)); };
    for (auto _ : state) {
        if (RwCameraBeginUpdate(scene.camera)) {
            set(rwRENDERSTATETEXTURERASTER, reinterpret_cast<std::uintptr_t>(texture));
            set(rwRENDERSTATETEXTUREADDRESS, rwTEXTUREADDRESSCLAMP);
            set(rwRENDERSTATETEXTUREFILTER, rwFILTERNEAREST);
            set(rwRENDERSTATEVERTEXALPHAENABLE, 1);
            set(rwRENDERSTATESRCBLEND, rwBLENDSRCALPHA);
            set(rwRENDERSTATEDESTBLEND, rwBLENDINVSRCALPHA);
            set(rwRENDERSTATEZTESTENABLE, 0);
            set(rwRENDERSTATEZWRITEENABLE, 0);
            for (std::vector<RwIm2DVertex>& v : rows)
                RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, v.data(), static_cast<RwInt32>(v.size()));
            RwCameraEndUpdate(scene.camera);
        }
        RwSoftwareFlush();
        benchmark::ClobberMemory();
    }
    FramesPerSecond(state, batches.Quads());
}

// One frame's 2D primitives as drawn, with the states that shape them.
struct CapturedPrimitive {
    RwPrimitiveType type;
    std::vector<RwIm2DVertex> vertices;
    const RwRaster* texture;
    std::uintptr_t states[7];
};

constexpr RwRenderState kReplayedStates[7] = {
    rwRENDERSTATESRCBLEND,        rwRENDERSTATEDESTBLEND,      rwRENDERSTATEVERTEXALPHAENABLE,
    rwRENDERSTATEZWRITEENABLE,    rwRENDERSTATEZTESTENABLE,    rwRENDERSTATETEXTUREFILTER,
    rwRENDERSTATETEXTUREADDRESS,
};

void Capture(void* context, RwPrimitiveType type, const RwIm2DVertex* vertices, RwInt32 count,
             const RwRaster* texture) {
    CapturedPrimitive p{type, std::vector<RwIm2DVertex>(vertices, vertices + count), texture, {}};
    for (int i = 0; i < 7; ++i) p.states[i] = RwRenderStateValue(kReplayedStates[i]);
    static_cast<std::vector<CapturedPrimitive>*>(context)->push_back(std::move(p));
}

int QuadsOf(const std::vector<CapturedPrimitive>& frame) {
    int quads = 0;
    for (const CapturedPrimitive& p : frame)
        quads += p.type == rwPRIMTYPETRILIST ? static_cast<int>(p.vertices.size()) / 6
                                             : static_cast<int>(p.vertices.size()) / 2 - 1;
    return quads;
}

// The HUD's frame as the frame renderer draws it: the tree, then the console.
std::vector<CapturedPrimitive> CaptureHudFrame() {
    std::vector<CapturedPrimitive> frame;
    DisplayManager& dm = DisplayManager::Get();
    dm.Update(0.001f);
    RwIm2DSetCapture(Capture, &frame);
    dm.Render();
    RwIm2DSetCapture(nullptr, nullptr);
    RwSoftwareFlush();
    return frame;
}

bool HudUp(benchmark::State& state, HudScene& scene) {
    Hud* hud = DisplayManager::Get().GetHud();
    if (!scene.ready || !hud || !hud->TexturesLoaded()) {
        state.SkipWithError("the demo level's HUD is not up");
        return false;
    }
    return true;
}

void BM_HudFrame(benchmark::State& state) {
    HudScene& scene = Scene();
    if (!HudUp(state, scene)) return;
    const int quads = QuadsOf(CaptureHudFrame());
    DisplayManager& dm = DisplayManager::Get();
    for (auto _ : state) {
        // A thousandth of a frame of time: the console's lines stay up.
        dm.Update(0.001f);
        dm.Render();
        RwSoftwareFlush();
        benchmark::ClobberMemory();
    }
    FramesPerSecond(state, quads);
}

void BM_PlainHudQuads(benchmark::State& state) {
    HudScene& scene = Scene();
    if (!HudUp(state, scene)) return;
    std::vector<CapturedPrimitive> frame = CaptureHudFrame();
    const auto set = [](RwRenderState s, std::uintptr_t v) { RwRenderStateSet(s, reinterpret_cast<void*>(v)); };
    for (auto _ : state) {
        if (RwCameraBeginUpdate(scene.camera)) {
            const RwRaster* texture = nullptr;
            std::uintptr_t states[7] = {};
            for (int i = 0; i < 7; ++i) {
                states[i] = frame.empty() ? 0 : frame[0].states[i];
                set(kReplayedStates[i], states[i]);
            }
            set(rwRENDERSTATETEXTURERASTER, 0);
            for (CapturedPrimitive& p : frame) {
                if (p.texture != texture) {
                    texture = p.texture;
                    set(rwRENDERSTATETEXTURERASTER, reinterpret_cast<std::uintptr_t>(texture));
                }
                for (int i = 0; i < 7; ++i)
                    if (p.states[i] != states[i]) set(kReplayedStates[i], states[i] = p.states[i]);
                RwIm2DRenderPrimitive(p.type, p.vertices.data(), static_cast<RwInt32>(p.vertices.size()));
            }
            RwCameraEndUpdate(scene.camera);
        }
        RwSoftwareFlush();
        benchmark::ClobberMemory();
    }
    FramesPerSecond(state, QuadsOf(frame));
}

}  // namespace

BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainHudQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudConsoleFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainGlyphQuads)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
