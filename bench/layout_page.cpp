// The demo disc's DEMO.layout: pages built to state 5 per second (the file
// read, its images and fonts defined, its widgets built, linked and
// focused) beside the plain read of the same file through the node-tree
// reader; and UI frames of the built page on the page layer per second
// beside the same quads and batches sent straight to RwIm2DRenderPrimitive,
// gathered once beforehand.

#include <benchmark/benchmark.h>

#include "bench_ui_disc.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/parsed_file.h"
#include "disctool/demo_layout_page.h"
#include "fonttool/ui_font_writer.h"
#include "layouttool/layout_tool.h"
#include "platform/disc/disc_root.h"
#include "platform/disc/rtfs.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_im2d.h"
#include "platform/rw/rw_raster.h"
#include "platform/rw/rw_render_state.h"
#include "platform/rw/rw_software_renderer.h"
#include "ui/border_widget.h"
#include "ui/button_widget.h"
#include "ui/named_layout_page.h"
#include "ui/static_image.h"
#include "ui/ui_draw_context.h"
#include "ui/ui_image_file.h"
#include "ui/ui_page_manager.h"
#include "ui/ui_proxy_widget.h"
#include "ui/ui_text_source.h"
#include "ui/widget_factory.h"

namespace {


struct Handler : cUiHandler {
    int invoke() override { return 1; }
};

// The page as the demo binds it.
class DemoPage : public cNamedLayoutPage {
public:
    DemoPage() : cNamedLayoutPage("DEMO.layout", nullptr) {
        bind("Play", &play);
        bind("Options", &options);
        bind("Status", &status);
    }
    Handler play, options;
    cUiTextSource status;
};

struct Scene {
    UiBenchFolder disc;
    RwCamera* camera = nullptr;
    std::unique_ptr<DemoPage> held;  // keeps the factory, images and fonts loaded
    bool ready = false;

    Scene() {
        if (!StartUiBenchEngine()) return;
        std::vector<DemoLevelFile> files;
        AddDemoLayoutPage(files);
        disc.root = WriteUiBenchDisc("bench-layout", files);
        if (disc.root.empty()) return;
        held = std::make_unique<DemoPage>();
        if (!BuildUiBenchPage(held.get(), "DEMO.layout")) return;
        camera = MakeUiBenchCamera();
        ready = camera != nullptr;
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

// Ours: a page built to state 5 and destroyed.
void BM_LayoutPageBuild(benchmark::State& state) {
    if (!TheScene().ready) return state.SkipWithError("no scene");
    for (auto _ : state) {
        DemoPage page;
        BuildPageNow(&page);
        benchmark::DoNotOptimize(page.children().size());
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayoutPageBuild)->Unit(benchmark::kMicrosecond);

// The baseline: the same file read by the node-tree reader alone.
void BM_ParsedFileLoadPage(benchmark::State& state) {
    if (!TheScene().ready) return state.SkipWithError("no scene");
    const cParsedFileSchema& schema = cWidgetFactory::get().pageSchema();
    for (auto _ : state) {
        cParsedFile* file = nullptr;
        cParsedFile::Load("DEMO.layout", schema, file);
        benchmark::DoNotOptimize(file);
        delete file;
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParsedFileLoadPage)->Unit(benchmark::kMicrosecond);

// Ours: a UI frame of the built page on the layer (update and draw).
void BM_LayoutPageFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) return state.SkipWithError("no scene");
    cUiProxyWidget layer;
    cWidget::activate(&layer);
    layer.push(scene.held.get());
    scene.held->show();
    cUiPageManager::setCurrentPage(&layer);
    RwCameraBeginUpdate(scene.camera);
    for (auto _ : state) {
        cUiPageManager::runFrame(scene.camera, 0);
        RwSoftwareFlush();
    }
    RwCameraEndUpdate(scene.camera);
    cUiPageManager::setCurrentPage(nullptr);
    layer.remove(scene.held.get());
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LayoutPageFrame)->Unit(benchmark::kMicrosecond);

// The baseline: the page's quads and batches, gathered once, each sent with
// its texture straight to the triangle-list call.
void BM_PlainPageQuads(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.ready) return state.SkipWithError("no scene");
    struct Run {
        RwRaster* raster;
        std::vector<RwIm2DVertex> vertices;
    };
    std::vector<Run> runs;
    DemoPage& page = *scene.held;
    page.show();
    {
        // One frame draws every widget once, so its quads are built.
        cUiDrawContext context;
        context.begin();
        page.draw(&context);
    }
    const cRefPtr<cUiFont> font = cUiFont::load("uifont");
    auto add = [&](RwRaster* raster, const RwIm2DVertex* v, int n) {
        if (n > 0) runs.push_back({raster, std::vector<RwIm2DVertex>(v, v + n)});
    };
    for (cWidget* w : page.children()) {
        if (auto* b = dynamic_cast<cBorderWidget*>(w)) {
            add(nullptr, b->quads().vertices(), b->quads().count());
            if (b->hasFill()) add(nullptr, b->fill().vertices(), cUiQuad::kVertices);
        } else if (auto* c = dynamic_cast<cComponentWidget*>(w)) {
            const cUiImage* image = c->component()->imageOf(c->componentState());
            add(image ? cUiImageFile::raster(image->file) : nullptr, c->component()->quad().vertices(),
                cUiQuad::kVertices);
        } else if (auto* t = dynamic_cast<cStaticText*>(w)) {
            for (int p = 0; p < cUiFont::kBatches; ++p)
                add(font->getTexture(p), t->text().batch(p).vertices(), t->text().batch(p).count());
        }
    }
    int quads = 0;
    for (const Run& r : runs) quads += static_cast<int>(r.vertices.size()) / 6;
    RwCameraBeginUpdate(scene.camera);
    for (auto _ : state) {
        for (Run& r : runs) {
            RwRenderStateSet(rwRENDERSTATETEXTURERASTER, r.raster);
            RwIm2DRenderPrimitive(rwPRIMTYPETRILIST, r.vertices.data(), static_cast<RwInt32>(r.vertices.size()));
        }
        RwSoftwareFlush();
    }
    RwCameraEndUpdate(scene.camera);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quads"] = quads;
}
BENCHMARK(BM_PlainPageQuads)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
