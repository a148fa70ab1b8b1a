// The set-up pages: a UI frame of the player setup page with its on-screen
// keyboard open, the shift key pressed before every frame so the layout
// changes each time (all 55 keys relabelled), beside the same frame's quads
// drawn as batches gathered once; and instant action's ranking of a full
// search's 546 records beside a stable sort of scores worked out beforehand.

#include <benchmark/benchmark.h>

#include "bench_ui_disc.h"
#include "frame_share.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "im2d_frame.h"
#include "core/host_log.h"
#include "disctool/demo_layout_page.h"
#include "fonttool/ui_font_writer.h"
#include "layouttool/layout_tool.h"
#include "platform/disc/disc_root.h"
#include "platform/disc/rtfs.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_software_renderer.h"
#include "tnet/net_warn.h"
#include "ui/edit_box_widget.h"
#include "ui/named_layout_page.h"
#include "ui/online/instant_action_pages.h"
#include "ui/online/player_setup_pages.h"
#include "ui/ui_keyboard.h"
#include "ui/ui_page_manager.h"
#include "ui/ui_pad_input.h"
#include "ui/ui_proxy_widget.h"

namespace {


constexpr int kRecords = cInstantActionDetailsPage::kSearchRecords;
static_assert(kRecords == 546);

struct Scene {
    UiBenchFolder disc;
    RwCamera* camera = nullptr;
    cUiProxyWidget layer;
    std::unique_ptr<cPlayerSetupPage> page;
    cUiKeyboard* keyboard = nullptr;
    bool ready = false;

    Scene() {
        NetWarnSetEnabled(false);
        // The keyboard logs each layout it shows: every frame here.
        HostLogOpen("/dev/null");
        if (!StartUiBenchEngine()) return;
        std::vector<DemoLevelFile> files;
        AddFrontEndPages(files);
        disc.root = WriteUiBenchDisc("bench-setup", files);
        if (disc.root.empty()) return;

        SetUiProxyWidget(&layer);
        cWidget::activate(&layer);
        page = std::make_unique<cPlayerSetupPage>();
        if (!BuildUiBenchPage(page.get(), "PlayerSetup.layout")) return;
        page->onEnter();
        layer.push(page.get());
        auto* box = dynamic_cast<cEditBoxWidget*>(page->nameBox());
        if (!box) {
            std::fprintf(stderr, "bench: the player setup page has no name box\n");
            return;
        }
        // Select's release opens the keyboard; the cursor starts on "A" of
        // the second row and goes left onto the shift key.
        box->handleEvent(sUiEvent{kUiButtonSelect, 1});
        keyboard = &box->keyboard();
        if (!box->isEditing() || !layer.contains(keyboard)) {
            std::fprintf(stderr, "bench: the keyboard did not open\n");
            return;
        }
        keyboard->handleEvent(sUiEvent{kUiButtonLeft, 0});
        if (keyboard->codeAt(keyboard->cursorColumn(), keyboard->cursorRow()) != cUiKeyboard::kShift) {
            std::fprintf(stderr, "bench: the cursor is not on the shift key\n");
            return;
        }
        camera = MakeUiBenchCamera();
        ready = camera != nullptr;
    }
    // Shift pressed: lower case and upper case take turns.
    void switchLayout() { keyboard->handleEvent(sUiEvent{kUiButtonSelect, 0}); }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Ours: the layout switched, then a UI frame of the page and its keyboard.
void BM_KeyboardLayoutFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) return state.SkipWithError("no scene");
    cUiPageManager::setCurrentPage(&scene.layer);
    RwCameraBeginUpdate(scene.camera);
    const int layoutBefore = scene.keyboard->layout();
    for (auto _ : state) {
        scene.switchLayout();
        cUiPageManager::runFrame(scene.camera, 0);
        RwSoftwareFlush();
    }
    RwCameraEndUpdate(scene.camera);
    cUiPageManager::setCurrentPage(nullptr);
    if (scene.keyboard->layout() == layoutBefore && state.iterations() % 2 != 0)
        state.SkipWithError("the layout did not switch");
    state.counters["keys_relabelled"] = cUiKeyboard::kRows * cUiKeyboard::kColumns;
    bench::FrameShare(state);
}
BENCHMARK(BM_KeyboardLayoutFrame)->Unit(benchmark::kMicrosecond);

// The baseline: one such frame's primitives, gathered once, sent again
// with their textures and states straight to the triangle calls.
void BM_PlainKeyboardQuads(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) return state.SkipWithError("no scene");
    bench::Im2DFrame frame;
    cUiPageManager::setCurrentPage(&scene.layer);
    RwCameraBeginUpdate(scene.camera);
    scene.switchLayout();
    frame.capture([&] { cUiPageManager::runFrame(scene.camera, 0); });
    RwSoftwareFlush();
    RwCameraEndUpdate(scene.camera);
    cUiPageManager::setCurrentPage(nullptr);
    for (auto _ : state) {
        if (RwCameraBeginUpdate(scene.camera)) {
            frame.replay();
            RwCameraEndUpdate(scene.camera);
        }
        RwSoftwareFlush();
    }
    state.counters["quads"] = frame.quads();
    bench::FrameShare(state);
}
BENCHMARK(BM_PlainKeyboardQuads)->Unit(benchmark::kMicrosecond);

// A full search: maps, fullness and pings spread over their ranges, a few
// of another version or an unlisted map.
std::vector<ServerRecord> Records() {
    std::vector<ServerRecord> out(static_cast<std::size_t>(kRecords));
    for (int i = 0; i < kRecords; ++i) {
        ServerRecord& r = out[static_cast<std::size_t>(i)];
        std::snprintf(r.hostName, sizeof r.hostName, "Player%03d_GAME", (i * 7919) % 400);
        r.mapIndex = static_cast<std::uint8_t>(i % 41 == 0 ? 9 : i % 8);
        r.maxPlayers = static_cast<std::uint8_t>(i % 3 == 0 ? 4 : i % 3 == 1 ? 8 : 16);
        r.playerCount = static_cast<std::uint8_t>((i * 5) % (r.maxPlayers + 1));
        r.gameType = 1;
        r.versionMatch = i % 37 == 0 ? 0 : 1;
        r.averagePing = (i * 131) % 600;
        const std::uint8_t address[4] = {10, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i), 1};
        std::memcpy(r.publicAddress, address, 4);
        r.publicQueryPort = 2000;
    }
    return out;
}

void Ranked(benchmark::State& state, int ranked) {
    state.counters["records"] = kRecords;
    state.counters["ranked"] = ranked;
    bench::FrameShare(state);
}

// Ours: the records ranked as instant action finds them.
void BM_InstantActionRanking(benchmark::State& state) {
    const std::vector<ServerRecord> records = Records();
    int ranked = 0;
    for (auto _ : state) {
        std::vector<sFoundSession> found = RankFoundSessions(records.data(), kRecords);
        ranked = static_cast<int>(found.size());
        benchmark::DoNotOptimize(found.data());
    }
    Ranked(state, ranked);
}
BENCHMARK(BM_InstantActionRanking)->Unit(benchmark::kMicrosecond);

// The baseline: the ranked records' scores, worked out once, stable-sorted.
void BM_PlainStableScoreSort(benchmark::State& state) {
    const std::vector<ServerRecord> records = Records();
    const std::vector<sFoundSession> scored = RankFoundSessions(records.data(), kRecords);
    std::vector<sFoundSession> order;
    order.reserve(scored.size());
    for (auto _ : state) {
        order.assign(scored.rbegin(), scored.rend());
        std::stable_sort(order.begin(), order.end(),
                         [](const sFoundSession& a, const sFoundSession& b) { return a.score > b.score; });
        benchmark::DoNotOptimize(order.data());
    }
    Ranked(state, static_cast<int>(scored.size()));
}
BENCHMARK(BM_PlainStableScoreSort)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
