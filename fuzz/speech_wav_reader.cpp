// The speech tool's WAV reader on arbitrary bytes; what it accepts goes
// through the encoder for a few frames.

#include "input_balance.h"
#include "speechcodec/wav_file.h"
#include "voice/speech_codec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const InputBalance balance;
    std::vector<std::int16_t> samples;
    std::string error;
    if (!WavParse(data, size, samples, error)) return 0;
    SpeechCodecHandle* enc = nullptr;
    if (SpeechEncoderCreate(&enc) != eSpeechOk) return 0;
    SpeechVadAttach(enc);
    std::uint8_t frame[8];
    for (std::size_t at = 0; at + 160 <= samples.size() && at < 160 * 8; at += 160) {
        SpeechStream s{};
        s.samples = samples.data() + at;
        s.bytes = frame;
        s.length = sizeof frame;
        SpeechEncode(enc, &s);
    }
    SpeechEncoderDestroy(&enc);
    return 0;
}
