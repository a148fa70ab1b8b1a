// A stream container of arbitrary bytes: the sub-stream "0001" (and the
// first of any name the bytes give) read whole or refused.

#include "input_balance.h"
#include "platform/rwa/rwa_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputBalance balance;
    char names[2][9] = {"0001", ""};
    if (size >= 24) std::memcpy(names[1], data + 16, 8);
    for (const char* name : names) {
        std::int32_t rate = 0, channels = 0;
        std::vector<std::int16_t> samples;
        if (!RwaReadStreamContainer(data, size, name, &rate, &channels, &samples)) continue;
        if (rate <= 0 || (channels != 1 && channels != 2) || samples.size() % static_cast<std::size_t>(channels))
            std::abort();
        if (samples.size() * 2 > size) std::abort();
    }
    return 0;
}
