// The texts of ours the network start-up and the kit read: the network
// configurations file, the identity file and the session filter (the
// service's grammar). Byte 0 picks the reader (0, 1, 2; any other: all
// three); the rest is the text.

#include "input_balance.h"
#include "platform/matchmaking/mm_filter.h"
#include "platform/matchmaking/mm_identity.h"
#include "platform/netstack/ez_net_cnf.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const InputBalance balance;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    const int which = data[0];
    if (which == 0 || which > 2) {
        ezNetCnfCombinationList list;
        int n = ParseNetConfigText(text, length, list);
        if (n > kEzNetCnfMaxCombinations || n != (n < 0 ? n : list.count)) __builtin_trap();
    }
    if (which == 1 || which > 2) {
        sMmIdentity identity;
        if (MmParseIdentityText(text, length, identity) && (!MmIsGameName(identity.gameName) || !MmIsSecretKey(identity.secretKey)))
            __builtin_trap();
    }
    if (which == 2 || which > 2) {
        std::string filter(text, length);
        sMmFilter parsed;
        MmParseFilter(filter.c_str(), parsed);
    }
    return 0;
}
