// A page file of arbitrary bytes over the demo atlas and the UI font: it is
// built step by step to state 5 or 6, and a built page takes events,
// updates and draws; destroying it gives every file and widget back.

#include "fonttool/ui_font_writer.h"
#include "fuzz_disc.h"
#include "input_balance.h"
#include "layouttool/layout_tool.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "ui/named_layout_page.h"
#include "ui/ui_component_source.h"
#include "ui/ui_draw_context.h"
#include "ui/ui_position_source.h"
#include "ui/ui_text_source.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Handler : cUiHandler {
    int invoke() override { return 1; }
};

bool Start() {
    RwLogSetSink([](const char*) {});
    if (!RwEngineInit(nullptr, 0, 0x10000)) return false;
    const RwEngineOpenParams params{0};
    if (!RwEngineOpen(&params) || !RwEngineStart()) return false;
    FuzzDiscRoot();
    for (const auto& [name, bytes] : fonttool::DesignUiFont("uifont", 1).files)
        FuzzDiscWrite(name, bytes.data(), bytes.size());
    const layouttool::AtlasFiles atlas = layouttool::DemoAtlas("uiatlas");
    FuzzDiscWrite("uiatlas.txd", atlas.txd.data(), atlas.txd.size());
    FuzzDiscWrite("uiatlas.index", atlas.index.data(), atlas.index.size());
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = Start();
    if (!started) return 0;
    FuzzDiscWrite("page.layout", data, size);
    // The names the seeds bind, of every kind a section can ask for.
    Handler play, options;
    cUiTextSource status;
    status.setText("Waiting");
    cUiPositionSource place;
    cUiComponentSource faces;
    const InputBalance balance;
    {
        cNamedLayoutPage page("page.layout", nullptr);
        page.bind("Play", &play);
        page.bind("Options", &options);
        page.bind("Status", &status);
        page.bind("place", &place);
        page.bind("faces", &faces);
        BuildPageNow(&page);
        if (page.getLoadState() == kLoadBuilt) {
            cWidget::activate(&page);
            page.show();
            cUiDrawContext context;
            for (int i = 0; i < 16; ++i) {
                page.handleEvent(sUiEvent{static_cast<std::int32_t>(i % 13), i % 2});
                page.update(0.2f);
                page.draw(&context);
            }
            page.hide();
            cWidget::deactivate(&page);
        }
    }
    return 0;
}
