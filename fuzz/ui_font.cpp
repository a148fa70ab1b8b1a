// A UI font file of arbitrary bytes whose pages may name the one TGA page on
// the disc: it loads or is refused, every glyph it keeps lies on a page with
// a texture, and the last reference takes it out of the list.

#include "fuzz_disc.h"
#include "fonttool/ui_font_writer.h"
#include "input_balance.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"
#include "ui/ui_font.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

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
    // The page the seeds name ("fuzz_p0", a 32 by 16 TGA), written afresh.
    static const std::vector<std::uint8_t> page = [] {
        fonttool::TgaDesc tga;
        tga.width = 32;
        tga.height = 16;
        tga.pixels.assign(32 * 16, 0xFFFFFFFFu);
        return fonttool::WriteTga(tga);
    }();
    FuzzDiscWrite("fuzz_p0.tga", page.data(), page.size());
    FuzzDiscWrite("fuzz.bin", data, size);
    const InputBalance balance;
    {
        cRefPtr<cUiFont> font = cUiFont::load("fuzz");
        if (!font.isNull()) {
            for (int i = 0; i < font->glyphCount(); ++i)
                if (!font->getTexture(font->glyphs()[i].page)) std::abort();
            volatile int width = font->measureText("Hello, world\n\tand more") + font->fitChars("abc def", 20);
            (void)width;
        }
    }
    if (cUiFont::loadedCount() != 0) std::abort();
    return 0;
}
