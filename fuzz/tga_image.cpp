// A TGA file of arbitrary bytes: refused, or an image of the size its header
// gives whose pixels become a texture raster and are freed again.

#include "fuzz_disc.h"
#include "input_balance.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_raster.h"
#include "ui/ui_texture_holder.h"
#include "ui/ui_tga_image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
    FuzzDiscWrite("page.tga", data, size);
    const InputBalance balance;
    sUiTgaImage image;
    if (!ReadTgaImage("page.tga", image)) return 0;
    if (image.width <= 0 || image.height <= 0 || image.width >= sUiTgaImage::kMaxSide ||
        image.height >= sUiTgaImage::kMaxSide || !image.pixels)
        std::abort();
    cUiTextureHolder holder;
    if (holder.loadImage(image) && RwRasterGetWidth(holder.raster()) != image.width) std::abort();
    return 0;
}
