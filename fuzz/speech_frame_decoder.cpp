// Arbitrary bytes as speech frames: decoded alone by one decoder and, four
// rings at a time, mixed by four others. Every bit pattern is a frame.

#include "input_balance.h"
#include "voice/speech_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const InputBalance balance;
    SpeechCodecHandle* h[5] = {};
    for (SpeechCodecHandle*& d : h) SpeechDecoderCreate(&d);
    std::uint8_t ring[4][8];
    std::int16_t out[80];
    for (std::size_t at = 0; at + 8 <= size && at < 8 * 16; at += 8) {
        SpeechStream alone{};
        alone.bytes = const_cast<std::uint8_t*>(data + at);
        alone.length = 8;
        alone.samples = out;
        SpeechDecode(h[0], &alone);
        SpeechDecode(h[0], &alone);
        SpeechStream mix[4];
        for (int t = 0; t < 4; ++t) {
            const std::size_t from = (at + 8 * static_cast<std::size_t>(t)) % (size - size % 8);
            std::memcpy(ring[t], data + from, 8);
            mix[t] = SpeechStream{out, 0, ring[t], 8, 0, 0, 0, 0};
        }
        for (int half = 0; half < 2; ++half) SpeechDecodeMix4(h[1], h[2], h[3], h[4], &mix[0], &mix[1], &mix[2], &mix[3]);
    }
    for (SpeechCodecHandle*& d : h) SpeechDecoderDestroy(&d);
    return 0;
}
