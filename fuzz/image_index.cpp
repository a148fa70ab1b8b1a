// An image index file of arbitrary bytes beside a fixed texture: the image
// file loads with names of at most 43 characters and finite rectangles, or
// is refused and leaves nothing in the list.

#include "fuzz_disc.h"
#include "layouttool/layout_tool.h"
#include "input_balance.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "ui/ui_image_store.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool Start() {
    RwLogSetSink([](const char*) {});
    if (!RwEngineInit(nullptr, 0, 0x10000)) return false;
    const RwEngineOpenParams params{0};
    if (!RwEngineOpen(&params) || !RwEngineStart()) return false;
    FuzzDiscRoot();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = Start();
    if (!started) return 0;
    static const layouttool::AtlasFiles atlas = layouttool::DemoAtlas("fuzz");
    FuzzDiscWrite("fuzz.txd", atlas.txd.data(), atlas.txd.size());
    FuzzDiscWrite("fuzz.index", data, size);
    const InputBalance balance;
    {
        cUiImageStore store;
        if (store.addFile("fuzz")) {
            for (const char* name : {"button_normal", "icon", "frame", ""}) {
                const cUiImage* image = store.findImage(name);
                if (!image) continue;
                if (std::strlen(image->name) > static_cast<std::size_t>(cUiImage::kMaxName) ||
                    !std::isfinite(image->uv.left) || !std::isfinite(image->uv.bottom))
                    std::abort();
            }
        }
    }
    if (cUiImageFile::loadedCount() != 0) std::abort();
    return 0;
}
