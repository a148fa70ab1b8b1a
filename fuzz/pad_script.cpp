// A pad script given with --pad: parsing never reads past the text, and a
// refused script leaves the changes untouched.

#include "input_balance.h"
#include "platform/pad/pad_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputBalance balance;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<PadDeviceChange> changes;
    std::string error;
    if (!PadScriptParse(text, &changes, &error)) {
        if (!changes.empty() || error.empty()) std::abort();
    }
    return 0;
}
