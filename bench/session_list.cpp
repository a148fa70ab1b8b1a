// The session list with a full search's 546 records: one page update while
// the search runs (the entries rebuilt, each inserted in sorted place, its
// four cells attached) and one UI frame of the list page (update and draw),
// beside a plain baseline in the same run: the records stable-sorted by
// name and their four column texts written into one buffer.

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

#include "disctool/demo_layout_page.h"
#include "fonttool/ui_font_writer.h"
#include "layouttool/layout_tool.h"
#include "multiplayer/game_type_names.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/placeholder_net_game.h"
#include "platform/disc/disc_root.h"
#include "platform/disc/rtfs.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_software_renderer.h"
#include "tnet/net_warn.h"
#include "ui/list_box_widget.h"
#include "ui/named_layout_page.h"
#include "ui/online/net_settings.h"
#include "ui/online/session_list_page.h"
#include "ui/ui_page_manager.h"
#include "ui/ui_proxy_widget.h"

namespace {


constexpr int kRecords = cSessionBrowserPage::kSearchRecords;
static_assert(kRecords == 546);

// A search that never ends and has delivered every record.
class FullSearch final : public cPlaceholderNetGame {
public:
    int setServerAddress(const sNetGameSettings&, const BrowseFilter*, ServerRecord* buffer, std::uint32_t) override {
        m_buffer = buffer;
        return 1;
    }
    int isBrowseComplete() override { return 0; }
    ServerRecord* getServerList(int* count) override {
        if (!m_buffer) return *count = 0, nullptr;
        std::copy(records.begin(), records.end(), m_buffer);
        *count = static_cast<int>(records.size());
        return m_buffer;
    }
    int onClose() override { return 1; }
    std::vector<ServerRecord> records;

private:
    ServerRecord* m_buffer = nullptr;
};

// Names that repeat in part, maps, players and types spread over their ranges.
std::vector<ServerRecord> Records(int n) {
    std::vector<ServerRecord> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        ServerRecord& r = out[static_cast<std::size_t>(i)];
        std::snprintf(r.hostName, sizeof r.hostName, "Player%03d_GAME", (i * 7919) % 400);
        r.mapIndex = static_cast<std::uint8_t>(i % 8);
        r.playerCount = static_cast<std::uint8_t>(i % 17);
        r.maxPlayers = static_cast<std::uint8_t>(i % 3 == 0 ? 4 : i % 3 == 1 ? 8 : 16);
        r.gameType = static_cast<std::uint8_t>(1u << (i % 5));
        r.versionMatch = 1;
        const std::uint8_t address[4] = {10, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i), 1};
        std::memcpy(r.publicAddress, address, 4);
        r.publicQueryPort = 2000;
    }
    return out;
}

struct Scene {
    UiBenchFolder disc;
    RwCamera* camera = nullptr;
    FullSearch game;
    cUiProxyWidget layer;
    std::unique_ptr<cSessionListPage> page;
    bool ready = false;

    Scene() {
        NetWarnSetEnabled(false);
        if (!StartUiBenchEngine()) return;
        std::vector<DemoLevelFile> files;
        AddFrontEndPages(files);
        disc.root = WriteUiBenchDisc("bench-sessions", files);
        if (disc.root.empty()) return;

        game.setLinkUp(true);
        game.records = Records(kRecords);
        GetNetGameSession().useNetGame(&game, false);
        SetUiProxyWidget(&layer);
        cWidget::activate(&layer);
        page = std::make_unique<cSessionListPage>();
        if (!BuildUiBenchPage(page.get(), "SessionList.layout")) return;
        page->onEnter();
        layer.push(page.get());
        // The search starts at the third update; the fourth lists every record.
        for (int i = 0; i < 4; ++i) page->update(1.0f / 60.0f);
        if (page->entryCount() != kRecords || !page->searching()) {
            std::fprintf(stderr, "bench: %d sessions listed, not %d\n", page->entryCount(), kRecords);
            return;
        }
        camera = MakeUiBenchCamera();
        ready = camera != nullptr;
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// The records, and the share of a 60 Hz frame (16.67 ms) one iteration takes.
void Share(benchmark::State& state) {
    state.counters["records"] = kRecords;
    bench::FrameShare(state);
}

// Ours: one update of the list page while the search runs.
void BM_SessionListUpdate(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) return state.SkipWithError("no scene");
    for (auto _ : state) {
        scene.page->update(1.0f / 60.0f);
        benchmark::DoNotOptimize(scene.page->entryCount());
    }
    Share(state);
}
BENCHMARK(BM_SessionListUpdate)->Unit(benchmark::kMicrosecond);

// Ours: a UI frame of the list page on the layer, its visible rows drawn.
void BM_SessionListFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) return state.SkipWithError("no scene");
    cUiPageManager::setCurrentPage(&scene.layer);
    RwCameraBeginUpdate(scene.camera);
    for (auto _ : state) {
        cUiPageManager::runFrame(scene.camera, 0);
        RwSoftwareFlush();
    }
    RwCameraEndUpdate(scene.camera);
    cUiPageManager::setCurrentPage(nullptr);
    Share(state);
}
BENCHMARK(BM_SessionListFrame)->Unit(benchmark::kMicrosecond);

// The baseline: a stable sort of the records by name and the four column
// texts of each into one buffer.
void BM_PlainSessionSort(benchmark::State& state) {
    const std::vector<ServerRecord> records = Records(kRecords);
    std::vector<const ServerRecord*> order(records.size());
    constexpr std::size_t kLine = 96;  // a name of 23 and the three short columns fit
    std::vector<char> texts(records.size() * kLine);
    for (auto _ : state) {
        for (std::size_t i = 0; i < records.size(); ++i) order[i] = &records[i];
        std::stable_sort(order.begin(), order.end(), [](const ServerRecord* a, const ServerRecord* b) {
            return std::strncmp(a->hostName, b->hostName, sizeof a->hostName) < 0;
        });
        char* at = texts.data();
        for (const ServerRecord* r : order) {
            const int players = r->playerCount < r->maxPlayers ? r->playerCount : r->maxPlayers;
            const int n = std::snprintf(at, kLine, "%.*s\t%s\tMP_%d\t%d/%d", static_cast<int>(sizeof r->hostName),
                                        r->hostName, GetGameTypeCode(r->gameType), r->mapIndex + 1, players,
                                        r->maxPlayers);
            at += std::min<std::size_t>(static_cast<std::size_t>(n), kLine - 1) + 1;
        }
        benchmark::DoNotOptimize(texts.data());
    }
    Share(state);
}
BENCHMARK(BM_PlainSessionSort)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
