// A pad script given with --pad: parsing never reads past the text, a
// refused script leaves the changes untouched, and every change tied to a
// cue names one the script has.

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
    std::vector<std::string> cues;
    std::string error;
    if (!PadScriptParse(text, &changes, &error, &cues)) {
        if (!changes.empty() || !cues.empty() || error.empty()) std::abort();
        return 0;
    }
    for (const PadDeviceChange& c : changes)
        if (c.cue >= static_cast<int>(cues.size())) std::abort();
    for (const std::string& cue : cues)
        if (cue.empty() || cue.size() > 255) std::abort();
    return 0;
}
