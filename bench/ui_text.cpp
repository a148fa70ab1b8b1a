// Texts per second of a widget text: a wrapped paragraph of 600 characters
// in "uifont" laid out again (its glyph quads rebuilt into the font's page
// batches, placed) and drawn into a 512x448 frame, beside a plain baseline
// in the same run that draws the same glyph quads, built once beforehand,
// as one batch with the same texture and states.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fonttool/ui_font_writer.h"
#include "platform/disc/disc_root.h"
#include "platform/disc/rtfs.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"
#include "ui/ui_draw_context.h"
#include "ui/ui_font_set.h"
#include "ui/ui_sprite_batch.h"
#include "ui/ui_text.h"

namespace {

namespace fs = std::filesystem;

// Whole copies of the sentence are appended until there are at least 600 characters, then the text
// is cut to exactly 600, in mid-word if need be. The space at the end of the sentence keeps the
// copies apart.
std::string Paragraph() {
    const std::string words =
        "Hold the crossroads until the armour comes up; the sappers clear the bridge at dawn and the "
        "second platoon moves along the hedges to the farm. ";
    std::string text;
    while (text.size() < 600) text += words;
    text.resize(600);
    return text;
}

// The engine, font and camera both benchmarks draw with. Any step that fails returns early and
// leaves ready false, which each benchmark checks before it touches the camera or the fonts.
struct Scene {
    std::string root;
    RwCamera* camera = nullptr;
    cUiFontSet fonts;
    bool ready = false;

    Scene() {
        RwLogSetSink([](const char*) {});
        if (!RwEngineInit(nullptr, 0, 0x10000)) return;
        const RwEngineOpenParams params{0};
        if (!RwEngineOpen(&params) || !RwEngineStart()) return;
        std::string pattern = (fs::temp_directory_path() / "bench-ui-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern must be writable and afterwards holds
        // the real path. The root is stored only once the directory exists, so the destructor
        // removes nothing but a directory made here.
        if (!mkdtemp(pattern.data())) return;
        root = pattern;
        for (const auto& [name, bytes] : fonttool::DesignUiFont("uifont", 2).files) {
            std::ofstream out(fs::path(root) / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        // The font's files are on disk by now. The file system has to be registered, made the
        // default and put behind the engine's file functions before the font is loaded by its bare
        // name.
        DiscSetRoot(root);
        RtFSManagerOpen(RTFS_MANAGER_DEFAULT_NUM_FS);
        RtFileSystem* disc = RtFSDiscFileSystemCreate(8, nullptr, 0, "dvd:", "dvd");
        RtFSManagerRegister(disc);
        RtFSManagerSetDefaultFileSystem(disc);
        RtFSManagerFillFileFunctions(RwOsGetFileInterface());
        fonts.fonts[kUiStateNormal] = cUiFont::load("uifont");
        if (fonts.fonts[kUiStateNormal].isNull()) {
            std::fprintf(stderr, "bench: the font does not load\n");
            return;
        }
        fonts.colours[kUiStateNormal] = 0xFFFFFFFFu;
        // Only the normal state has been given a font and a colour, so this comes after both are
        // set.
        fonts.fillMissing();
        camera = RwCameraCreate();
        RwCameraSetFrame(camera, RwFrameCreate());
        RwCameraSetRaster(camera, RwRasterCreate(512, 448, 32, rwRASTERTYPECAMERA));
        RwCameraSetZRaster(camera, RwRasterCreate(512, 448, 32, rwRASTERTYPEZBUFFER));
        ready = camera && RwCameraGetRaster(camera);
    }
    ~Scene() {
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
};

// Built on first use and shared, so the engine starts once for the process; the benchmark that
// runs first does this before its timed loop.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Both benchmarks take their layout from this box: its width of 560 wraps the text, and its corner
// at 40, 40 places it.
const sUiRect kBox{40, 40, 600, 440};

// An iteration draws one text, so the iterations per second are the texts per second.
void Counters(benchmark::State& state, int quads) {
    state.counters["texts/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quads"] = quads;
}

// Ours: the text laid out afresh and drawn, every time.
void BM_UiTextRebuildDraw(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no scene");
        return;
    }
    const std::string a = Paragraph();
    std::string b = a;
    b[0] = 'h';  // two strings, so that every set is a change
    cUiText text(&scene.fonts, kBox, 0, 0);
    text.show();
    int i = 0;
    // The camera update is opened once round the whole loop, here and in the baseline, so its cost
    // is not charged to each text. The flush, in contrast, is inside both loops, so drawing still
    // pending counts towards the iteration that issued it.
    RwCameraBeginUpdate(scene.camera);
    for (auto _ : state) {
        text.setText((i++ & 1) ? a : b);
        cUiDrawContext context;
        context.begin();
        text.draw(&context);
        context.end();
        RwSoftwareFlush();
    }
    RwCameraEndUpdate(scene.camera);
    // A quad takes six vertices, and the count is that of page 0, the same page the baseline
    // copies.
    Counters(state, text.batch(0).count() / 6);
}
BENCHMARK(BM_UiTextRebuildDraw)->Unit(benchmark::kMicrosecond);

// The baseline: the same quads, built once, as one batch.
void BM_UiTextPrecomputedBatch(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no scene");
        return;
    }
    const cUiFont* font = scene.fonts.fonts[kUiStateNormal].get();
    cUiSpriteBatch pages[cUiFont::kBatches];
    const std::string text = Paragraph();
    // Lays the text out at the box's width, so that the lines break as the widget's do, and
    // collects the quads by font page.
    font->drawText(text.c_str(), 0xFFFFFFFFu, static_cast<int>(kBox.right - kBox.left), 0, pages, nullptr);
    cUiSpriteBatch batch(pages[0].count());
    // Each group of six vertices is one quad, and its vertices 0 and 4 serve as the opposite
    // corners that rebuild it. With 12 vertices, v takes 0 and 6, giving two quads; an incomplete
    // group at the end would be left out.
    for (int v = 0; v + 6 <= pages[0].count(); v += 6) {
        const RwIm2DVertex* q = pages[0].vertices() + v;
        batch.addQuad(sUiRect{UiVertexX(q[0]), UiVertexY(q[0]), UiVertexX(q[4]), UiVertexY(q[4])},
                      sUiRect{q[0].u, q[0].v, q[4].u, q[4].v}, 0xFFFFFFFFu, q[0].z, q[0].recipZ);
    }
    // drawText was given a width but no position, so the finished batch is moved to the box's
    // corner.
    batch.moveTo(kBox.left, kBox.top);
    RwRaster* page = font->getTexture(0);
    RwCameraBeginUpdate(scene.camera);
    for (auto _ : state) {
        cUiDrawContext context;
        context.begin();
        // Filter and texture are set by hand because the batch is drawn without a widget. They are
        // set in every iteration, since each one begins a new context.
        context.setFilter(1);
        context.setRaster(page);
        batch.draw();
        context.end();
        RwSoftwareFlush();
    }
    RwCameraEndUpdate(scene.camera);
    Counters(state, batch.count() / 6);
}
BENCHMARK(BM_UiTextPrecomputedBatch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
