// The headset stand-in's WAV reader (--headset-in FILE).

#include "input_balance.h"
#include "platform/headset/headset_wav.h"

#include <cstdlib>
#include <string>

// Parses the input as WAV and aborts unless success yields a sample range inside the input and
// failure yields an error text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InputBalance balance;
    HeadsetWavData wav;
    std::string error;
    if (HeadsetWavParse(data, size, wav, error)) {
        // The subtraction cannot wrap, as an offset beyond size has already failed.
        if (wav.offset > size || wav.bytes > size - wav.offset || wav.bytes % 2 != 0) std::abort();
        volatile long sum = 0;
        for (std::size_t i = 0; i < wav.bytes; ++i) sum = sum + data[wav.offset + i];
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
