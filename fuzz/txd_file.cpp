// A texture dictionary file of arbitrary bytes on the disc, loaded through
// the file-function hook and destroyed with its dictionary: the hook is
// gone afterwards and nothing is left behind.

#include "core/loaded_texture.h"
#include "core/texture_dictionary_file.h"
#include "fuzz_disc.h"
#include "input_balance.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_engine.h"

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
    FuzzDiscWrite("ui/image.txd", data, size);
    const RwFileFunctions before = *RwOsGetFileInterface();
    const InputBalance balance;
    LoadedTexture::Destroy(LoadTextureDictionaryFile("ui/image.txd"));
    if (TxdFileInterfaceHooked() || RwOsGetFileInterface()->rwfread != before.rwfread) std::abort();
    return 0;
}
