// The in-game pages of a match: the ten overlays made anew and built as a
// level load does, beside the same ten layout files read by the node-tree
// reader alone; a paused frame (the stack's update, its open pages drawn and
// the legend line) beside the same quads sent again straight to the
// triangle calls; and the compass's look-ahead along a 50-point path for a
// player walking its length, beside a search of 1000 samples of the path
// for the point nearest the look-ahead distance.

#include <benchmark/benchmark.h>

#include "bench_ui_disc.h"
#include "frame_share.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "core/host_log.h"
#include "core/parsed_file.h"
#include "disctool/demo_layout_page.h"
#include "im2d_frame.h"
#include "input/controller_input.h"
#include "layouttool/layout_page_text.h"
#include "levelobjects/paths/spline_path.h"
#include "multiplayer/net_game_flow.h"
#include "platform/rw/rp_spline.h"
#include "platform/rw/rw_software_renderer.h"
#include "shell/compass_lookahead.h"
#include "tnet/net_warn.h"
#include "ui/ingame/ingame_pages.h"
#include "ui/ingame/ingame_sub_page.h"
#include "ui/ingame_page_stack.h"
#include "ui/widget_factory.h"

namespace {

constexpr int kTeamGame = 2;

// A board of sixteen rows for the overlays whose page files the disc does
// not hold yet: the size of a full scoreboard.
std::string BoardText(const std::string& name) {
    std::string text =
        "images uiatlas\n"
        "fontset plain\n"
        "    normal uifont 220 220 220 255\n"
        "    highlight uifont 255 210 80 255\n"
        "end\n"
        "border frame\n    position 60 40 580 396\n    noinnerborder\nend\n"
        "text heading\n    position 120 50 520 74\n    font plain\n    content \"" +
        name + "\"\n    aligncentre\nend\n";
    for (int row = 0; row < 16; ++row) {
        const int y = 80 + 19 * row;
        text += "text row" + std::to_string(row) + "\n    position 80 " + std::to_string(y) + " 560 " +
                std::to_string(y + 18) + "\n    font plain\n    content \"PLAYER" + std::to_string(row) +
                "  10  2\"\nend\n";
    }
    return text;
}

struct Scene {
    UiBenchFolder disc;
    RwCamera* camera = nullptr;
    std::unique_ptr<cIngamePageStack> stack;
    std::vector<std::string> overlayFiles;
    std::vector<std::string> standIns;
    bool ready = false;

    Scene() {
        NetWarnSetEnabled(false);
        HostLogOpen("/dev/null");
        if (!StartUiBenchEngine()) return;
        std::vector<DemoLevelFile> files;
        AddFrontEndPages(files);
        std::set<std::string> have;
        for (const DemoLevelFile& f : files) have.insert(f.path);
        for (int slot = 0; slot < kOverlaySlots; ++slot) {
            const std::string name = OverlayLayout(slot, kTeamGame);
            overlayFiles.push_back(name);
            if (have.insert(name).second) {
                std::vector<std::uint8_t> bytes;
                std::string error;
                if (!layouttool::CompilePageText(BoardText(name), bytes, error)) {
                    std::fprintf(stderr, "bench: the board for %s: %s\n", name.c_str(), error.c_str());
                    return;
                }
                files.push_back({name, bytes});
                standIns.push_back(name);
            }
        }
        disc.root = WriteUiBenchDisc("bench-ingame", files);
        if (disc.root.empty()) return;
        PadPresent = 1;
        GetNetGameFlow().setGameType(kTeamGame);
        stack = std::make_unique<cIngamePageStack>(&IngamePages());
        stack->refreshPages();
        if (builtOverlays() != kOverlaySlots) {
            std::fprintf(stderr, "bench: %d of the ten overlays built\n", builtOverlays());
            return;
        }
        camera = MakeUiBenchCamera();
        ready = camera != nullptr;
    }
    ~Scene() { stack.reset(); }

    int builtOverlays() const {
        int built = 0;
        for (int slot = 0; slot < kOverlaySlots; ++slot)
            if (stack->overlay(slot) && stack->overlay(slot)->getLoadState() == kLoadBuilt) ++built;
        return built;
    }
    // A paused frame as the HUD runs it.
    void pausedFrame() {
        stack->update(1.0f / 60.0f);
        stack->drawLegends();
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Ours: the ten overlays destroyed, made anew, built and entered, and the
// pause page entered again, as each level load does.
void BM_IngameRefreshPages(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) return state.SkipWithError("no scene");
    for (auto _ : state) scene.stack->refreshPages();
    if (scene.builtOverlays() != kOverlaySlots) return state.SkipWithError("not every overlay built");
    state.counters["pages"] = kOverlaySlots;
    state.counters["stand_in_boards"] = static_cast<double>(scene.standIns.size());
}
BENCHMARK(BM_IngameRefreshPages)->Unit(benchmark::kMicrosecond);

// The baseline: the same ten files read by the node-tree reader alone.
void BM_ParsedFileLoadOverlays(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) return state.SkipWithError("no scene");
    const cParsedFileSchema& schema = cWidgetFactory::get().pageSchema();
    int read = 0;
    for (auto _ : state) {
        read = 0;
        for (const std::string& name : scene.overlayFiles) {
            cParsedFile* file = nullptr;
            cParsedFile::Load(name.c_str(), schema, file);
            benchmark::DoNotOptimize(file);
            read += file != nullptr;
            delete file;
        }
    }
    if (read != kOverlaySlots) return state.SkipWithError("not every overlay file read");
    state.counters["pages"] = read;
    state.counters["stand_in_boards"] = static_cast<double>(scene.standIns.size());
}
BENCHMARK(BM_ParsedFileLoadOverlays)->Unit(benchmark::kMicrosecond);

// The pause menu opened on the stack's layer, the camera's raster cleared.
struct Paused {
    Scene& scene;
    explicit Paused(Scene& s) : scene(s) {
        scene.stack->setPauseOpen(true);
        RwCameraBeginUpdate(scene.camera);
    }
    ~Paused() {
        RwCameraEndUpdate(scene.camera);
        scene.stack->setPauseOpen(false);
    }
    void clear() {
        const RwRGBA black{0, 0, 0, 255};
        RwCameraClear(scene.camera, &black, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    }
    std::vector<RwUInt8> pixels() const {
        const RwRaster* raster = RwCameraGetRaster(scene.camera);
        const RwUInt8* p = RwRasterGetPixels(raster);
        return std::vector<RwUInt8>(p, p + static_cast<std::size_t>(RwRasterGetStride(raster)) * RwRasterGetHeight(raster));
    }
};

// Ours: a paused frame, the pause menu open.
void BM_IngamePausedFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) return state.SkipWithError("no scene");
    Paused paused(scene);
    for (auto _ : state) {
        scene.pausedFrame();
        RwSoftwareFlush();
    }
    bench::Im2DFrame frame;
    frame.capture([&] { scene.pausedFrame(); });
    RwSoftwareFlush();
    if (scene.stack->legendLine().empty()) return state.SkipWithError("no legend line under the pause menu");
    if (frame.quads() == 0) return state.SkipWithError("the paused frame drew nothing");
    state.counters["quads"] = frame.quads();
    bench::FrameShare(state);
}
BENCHMARK(BM_IngamePausedFrame)->Unit(benchmark::kMicrosecond);

// The baseline: one paused frame's primitives, gathered once, sent again
// with their textures and states; its picture must be the frame's own.
void BM_PlainPausedQuads(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) return state.SkipWithError("no scene");
    Paused paused(scene);
    scene.pausedFrame();  // the first frame after opening settles the legend line
    RwSoftwareFlush();
    bench::Im2DFrame frame;
    paused.clear();
    frame.capture([&] { scene.pausedFrame(); });
    RwSoftwareFlush();
    const std::vector<RwUInt8> ours = paused.pixels();
    paused.clear();
    frame.replay();
    RwSoftwareFlush();
    if (paused.pixels() != ours) return state.SkipWithError("the replayed quads draw another picture");
    for (auto _ : state) {
        frame.replay();
        RwSoftwareFlush();
    }
    state.counters["quads"] = frame.quads();
    bench::FrameShare(state);
}
BENCHMARK(BM_PlainPausedQuads)->Unit(benchmark::kMicrosecond);

// The compass's path: 50 control points winding along x, about 6 km long.
constexpr int kPathPoints = 50;
constexpr int kSamples = 1000;
constexpr int kPlaces = 200;  // the player's places along the path, one a frame
constexpr float kLookaheadSq = 250000.0f;

struct Path {
    RpSpline* spline = nullptr;
    SplinePath* path = nullptr;
    Path() {
        std::array<RwV3d, kPathPoints> points{};
        for (int i = 0; i < kPathPoints; ++i)
            points[static_cast<std::size_t>(i)] = RwV3d{120.0f * static_cast<float>(i), 0.0f,
                                                        300.0f * std::sin(0.35f * static_cast<float>(i))};
        spline = RpSplineCreate(kPathPoints, rpSPLINETYPEOPENLOOPBSPLINE, points.data());
        path = new (std::nothrow) SplinePath();
        if (path) path->UseSpline(spline);
    }
    ~Path() {
        delete path;
        RpSplineDestroy(spline);
    }
    static bool Point(const void* p, float t, RwV3d* out) {
        return static_cast<const SplinePath*>(p)->GetPointAt(out, nullptr, t);
    }
    RwV3d at(float t) const {
        RwV3d p{};
        Point(path, t, &p);
        return p;
    }
};

float Place(int i) { return 0.8f * static_cast<float>(i) / kPlaces; }

float DistSq(const RwV3d& a, const RwV3d& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// Ours, the player walking toward the path's end, the step kept from each
// place to the next as the objective keeps it.
void LookaheadWalk(const Path& path, float* out) {
    CompassLookaheadState kept;
    kept.lookaheadSq = kLookaheadSq;
    for (int i = 0; i < kPlaces; ++i)
        out[i] = CompassLookaheadParameter(path.path, &Path::Point, Place(i), 1.0f, false, kept);
}

// The baseline: of 1000 samples between the player and the end, the one
// whose squared distance from the player is nearest K.
void BruteForceWalk(const Path& path, float* out) {
    for (int i = 0; i < kPlaces; ++i) {
        const float g = Place(i);
        const RwV3d from = path.at(g);
        float best = 1.0f, bestGap = INFINITY;
        for (int k = 0; k < kSamples; ++k) {
            const float t = g + (1.0f - g) * static_cast<float>(k + 1) / kSamples;
            const float gap = std::fabs(DistSq(from, path.at(t)) - kLookaheadSq);
            if (gap < bestGap) bestGap = gap, best = t;
        }
        out[i] = best;
    }
}

// Both walks agree: the same point within a sample's spacing and the
// look-ahead's tolerance (15 units of distance at K).
const char* WalksDiffer(const Path& path) {
    float ours[kPlaces], brute[kPlaces];
    LookaheadWalk(path, ours);
    BruteForceWalk(path, brute);
    for (int i = 0; i < kPlaces; ++i) {
        const RwV3d from = path.at(Place(i));
        const float a = std::sqrt(DistSq(from, path.at(ours[i]))), b = std::sqrt(DistSq(from, path.at(brute[i])));
        if (std::fabs(a - b) > 25.0f || std::fabs(ours[i] - brute[i]) > 0.01f) {
            std::fprintf(stderr, "bench: at %g the look-ahead gives %g (%g away), the search %g (%g away)\n",
                         static_cast<double>(Place(i)), static_cast<double>(ours[i]), static_cast<double>(a),
                         static_cast<double>(brute[i]), static_cast<double>(b));
            return "the look-ahead and the search differ";
        }
    }
    return nullptr;
}

void Walked(benchmark::State& state) {
    state.counters["places"] = kPlaces;
    state.counters["path_points"] = kPathPoints;
}

void BM_CompassLookahead(benchmark::State& state) {
    const Path path;
    if (!path.path) return state.SkipWithError("no path");
    if (const char* error = WalksDiffer(path)) return state.SkipWithError(error);
    float out[kPlaces];
    for (auto _ : state) {
        LookaheadWalk(path, out);
        benchmark::DoNotOptimize(out);
    }
    Walked(state);
}
BENCHMARK(BM_CompassLookahead)->Unit(benchmark::kMicrosecond);

void BM_LookaheadBruteForce(benchmark::State& state) {
    const Path path;
    if (!path.path) return state.SkipWithError("no path");
    if (const char* error = WalksDiffer(path)) return state.SkipWithError(error);
    float out[kPlaces];
    for (auto _ : state) {
        BruteForceWalk(path, out);
        benchmark::DoNotOptimize(out);
    }
    Walked(state);
}
BENCHMARK(BM_LookaheadBruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
