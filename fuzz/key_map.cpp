// A key map given with --keys: parsing never reads past the text, and a
// refused map leaves the map it was given untouched, with a reason.

#include "platform/display/key_map.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    KeyMap map;
    map.bindings.resize(1);
    std::string error;
    if (!KeyMapParse(text, map, error)) {
        if (map.bindings.size() != 1 || error.empty()) std::abort();
    } else if (map.bindings.empty()) {
        std::abort();  // a map always holds its quit binding
    }
    return 0;
}
