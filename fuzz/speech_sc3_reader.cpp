// The speech tool's .sc3 reader on arbitrary bytes; the frames it accepts
// are decoded.

#include "input_balance.h"
#include "speechcodec/sc3_file.h"
#include "voice/speech_codec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const InputBalance balance;
    std::vector<std::uint8_t> frames;
    std::string error;
    if (!Sc3Parse(data, size, frames, error)) return 0;
    SpeechCodecHandle* dec = nullptr;
    if (SpeechDecoderCreate(&dec) != eSpeechOk) return 0;
    std::int16_t out[80];
    // A frame is 8 bytes; a shorter tail is skipped, and at most 32 frames are decoded.
    for (std::size_t at = 0; at + 8 <= frames.size() && at < 8 * 32; at += 8) {
        SpeechStream s{};
        s.bytes = frames.data() + at;
        s.length = 8;
        s.samples = out;
        SpeechDecode(dec, &s);
        // Second half of the same frame: s has to live across both calls, and out only needs room
        // for one half, 80 samples.
        SpeechDecode(dec, &s);
    }
    SpeechDecoderDestroy(&dec);
    return 0;
}
