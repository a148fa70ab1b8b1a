// A menu script given with --menu-script: parsing never reads past the
// text, a refused script gives a message and no lines, and every line it
// takes is a call with its argument in range, in frame order.

#include "input_balance.h"
#include "multiplayer/net_menu_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputBalance balance;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<sNetMenuScriptLine> lines;
    std::string error;
    if (!NetMenuScriptParse(text, &lines, &error)) {
        if (!lines.empty() || error.empty()) std::abort();
        return 0;
    }
    if (lines.size() > kNetMenuScriptMaxLines) std::abort();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const sNetMenuScriptLine& l = lines[i];
        if (i > 0 && lines[i - 1].frame > l.frame) std::abort();
        if (l.call == eNetMenuCall::SetRespawnTeam && l.argument != 1 && l.argument != 2 && l.argument != 4)
            std::abort();
        if (l.call == eNetMenuCall::SetRespawnWeapon && (l.argument < 0 || l.argument > 3)) std::abort();
    }
    return 0;
}
