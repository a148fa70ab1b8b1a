// The speech codec beside Codec2 at 3200 bit/s (160 samples to 8 bytes) on
// 60 s of the seeded speech-like signal: encode, decode and the mixed decode
// of four talkers, in times real time, and both codecs' quality measures on
// the 4-s reference signal (counters of the Quality benchmarks).

#include "speechsignal/speech_quality.h"
#include "speechsignal/speech_signal.h"
#include "voice/speech_codec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#if GAME_HAVE_CODEC2
#include <codec2.h>
#endif

namespace {

// Length of each talker's signal in seconds. SetRealTime credits this much sound to each
// iteration, so it suits just the benchmarks that run over a whole Talker signal.
constexpr double kSeconds = 60;
// At 50 frames a second, 60 s give 3000 frames, which at 160 samples each are 480000 samples a
// talker. OursDecodeMix4 and its Codec2 counterpart step through the encoded frames by this count
// and not by the vectors' own sizes, so each signal must be at least that long.
constexpr std::size_t kFrames = static_cast<std::size_t>(kSeconds * 50);

// The first call builds all four signals at once, whichever one is asked for, so a benchmark has
// to call this before its timed loop. The index is not checked and must be 0 to 3; the reference
// stays good until the process ends.
const std::vector<std::int16_t>& Talker(int t) {
    static const std::vector<std::int16_t> signals[4] = {
        SpeechSignalReference(1, kSeconds).samples, SpeechSignalReference(2, kSeconds).samples,
        SpeechSignalReference(3, kSeconds).samples, SpeechSignalReference(4, kSeconds).samples};
    return signals[t];
}

// Encodes whole frames only: the integer division drops a tail shorter than 160 samples. The 4-s
// signal of 32000 samples gives 200 frames, thus 1600 bytes. The output vector is sized here, and
// a caller that passes the same one again reuses its storage.
void Encode(const std::vector<std::int16_t>& samples, std::vector<std::uint8_t>& frames, SpeechCodecHandle* enc) {
    frames.assign(samples.size() / 160 * 8, 0);
    for (std::size_t f = 0; f < frames.size() / 8; ++f) {
        SpeechStream s{};
        // The stream struct serves encoding and decoding alike, so its sample pointer is not const
        // and the input's constness has to be cast away.
        s.samples = const_cast<std::int16_t*>(samples.data() + f * 160);
        s.bytes = frames.data() + f * 8;
        s.length = 8;
        SpeechEncode(enc, &s);
    }
}

// Encodes a talker with an encoder of its own, outside the timed loops. It leaves the vector unit
// mode as given, so the caller must set the mode it wants next and put it back at the end.
std::vector<std::uint8_t> Frames(int t, int mode) {
    SpeechCodecSetVectorUnitMode(mode);
    SpeechCodecHandle* enc = nullptr;
    SpeechEncoderCreate(&enc);
    std::vector<std::uint8_t> frames;
    Encode(Talker(t), frames, enc);
    SpeechEncoderDestroy(&enc);
    return frames;
}

// The reverse of Encode: 8 bytes become 160 samples, so the output is as long as the whole frames
// that went in.
void Decode(const std::vector<std::uint8_t>& frames, std::vector<std::int16_t>& out, SpeechCodecHandle* dec) {
    out.assign(frames.size() / 8 * 160, 0);
    for (std::size_t f = 0; f < frames.size() / 8; ++f) {
        SpeechStream s{};
        s.bytes = const_cast<std::uint8_t*>(frames.data() + f * 8);
        s.length = 8;
        // A decode call yields half a frame, 80 samples, so each frame takes two calls on the same
        // 8 bytes. Frame 2 is written at samples 320 and 400. The stream is set up outside this
        // loop, so both halves share one struct and only the sample pointer moves.
        for (int half = 0; half < 2; ++half) {
            s.samples = out.data() + f * 160 + 80 * half;
            SpeechDecode(dec, &s);
        }
    }
}

// The library multiplies the value by the iterations and divides by the time measured: an
// iteration of 30 ms over 60 s of sound shows as 2000. The mixed decodes count the 60 s once, not
// once for each of the four talkers.
void SetRealTime(benchmark::State& state) {
    state.counters["xRealTime"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

// The delay is found first, from the original and the decoded signal, and then handed to the
// measure, so each codec is judged at its own delay and not at a fixed one.
void SetQuality(benchmark::State& state, const SpeechSignal& signal, const std::vector<std::int16_t>& decoded) {
    const int delay = SpeechQualityDelay(signal.samples, decoded, 800);
    const SpeechQuality q = SpeechQualityMeasure(signal, decoded, delay);
    state.counters["delay"] = q.delay;
    state.counters["f0Within5"] = q.f0Within5;
    state.counters["f0MedianErr"] = q.f0MedianError;
    state.counters["levelMedianDb"] = q.levelMedianDb;
    state.counters["lsdMeanDb"] = q.lsdMeanDb;
}

// The argument is the vector unit mode, run once with 0 and once with 1. Each iteration makes a
// new encoder, so no pass starts from the state the last one left; creating and destroying it is
// part of the time.
void OursEncode(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const std::vector<std::int16_t>& talk = Talker(0);  // made before the timing
    SpeechCodecSetVectorUnitMode(mode);
    std::vector<std::uint8_t> frames;
    for (auto _ : state) {
        SpeechCodecHandle* enc = nullptr;
        SpeechEncoderCreate(&enc);
        Encode(talk, frames, enc);
        SpeechEncoderDestroy(&enc);
        benchmark::DoNotOptimize(frames.data());
    }
    SetRealTime(state);
    // The mode is set without a handle and outlives the benchmark, so it is switched off again for
    // whatever runs next.
    SpeechCodecSetVectorUnitMode(eSpeechVuOff);
}
BENCHMARK(OursEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void OursDecode(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    // Encoded in the same mode as the decoding that is timed, so the two modes may be fed
    // different bytes.
    const std::vector<std::uint8_t> frames = Frames(0, mode);
    SpeechCodecSetVectorUnitMode(mode);
    std::vector<std::int16_t> out;
    for (auto _ : state) {
        SpeechCodecHandle* dec = nullptr;
        SpeechDecoderCreate(&dec);
        Decode(frames, out, dec);
        SpeechDecoderDestroy(&dec);
        benchmark::DoNotOptimize(out.data());
    }
    SetRealTime(state);
    SpeechCodecSetVectorUnitMode(eSpeechVuOff);
}
BENCHMARK(OursDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void OursDecodeMix4(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> frames[4];
    for (int t = 0; t < 4; ++t) frames[t] = Frames(t, mode);
    SpeechCodecSetVectorUnitMode(mode);
    // Sized once before the timing, whereas Decode clears its output in every pass and has that in
    // its time.
    std::vector<std::int16_t> out(kFrames * 160);
    for (auto _ : state) {
        SpeechCodecHandle* h[4] = {};
        for (SpeechCodecHandle*& d : h) SpeechDecoderCreate(&d);
        for (std::size_t f = 0; f < kFrames; ++f) {
            SpeechStream s[4];
            // All streams are built afresh for each frame, at that frame's 8 bytes of each talker.
            // The sample pointer given here is a placeholder that the loop over the halves
            // replaces before any decoding.
            for (int t = 0; t < 4; ++t) s[t] = SpeechStream{out.data(), 0, frames[t].data() + f * 8, 8, 0, 0, 0, 0};
            for (int half = 0; half < 2; ++half) {
                // All four streams name the same 80 output samples, since the four talkers end up
                // in one mixed signal.
                for (SpeechStream& one : s) one.samples = out.data() + f * 160 + 80 * half;
                SpeechDecodeMix4(h[0], h[1], h[2], h[3], &s[0], &s[1], &s[2], &s[3]);
            }
        }
        for (SpeechCodecHandle*& d : h) SpeechDecoderDestroy(&d);
        benchmark::DoNotOptimize(out.data());
    }
    SetRealTime(state);
    SpeechCodecSetVectorUnitMode(eSpeechVuOff);
}
BENCHMARK(OursDecodeMix4)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One iteration is enough, as the result is the counters and not the time. The reference is made
// before the loop and the quality measured after it, so the time shown covers just the encoding
// and decoding of 4 s.
void OursQuality(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const SpeechSignal signal = SpeechSignalReference(1, 4.0);
    std::vector<std::int16_t> decoded;
    for (auto _ : state) {
        SpeechCodecSetVectorUnitMode(mode);
        SpeechCodecHandle *enc = nullptr, *dec = nullptr;
        SpeechEncoderCreate(&enc);
        SpeechDecoderCreate(&dec);
        std::vector<std::uint8_t> frames;
        Encode(signal.samples, frames, enc);
        Decode(frames, decoded, dec);
        SpeechEncoderDestroy(&enc);
        SpeechDecoderDestroy(&dec);
    }
    SetQuality(state, signal, decoded);
    SpeechCodecSetVectorUnitMode(eSpeechVuOff);
}
BENCHMARK(OursQuality)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

#if GAME_HAVE_CODEC2

void Codec2Encode(const std::vector<std::int16_t>& samples, std::vector<std::uint8_t>& frames, CODEC2* c) {
    frames.assign(samples.size() / 160 * 8, 0);
    // codec2_encode takes its input as a non-const pointer, so each frame is copied into a block
    // of its own; the copy is in the measured time.
    std::vector<short> block(160);
    for (std::size_t f = 0; f < frames.size() / 8; ++f) {
        std::copy(samples.begin() + static_cast<long>(f * 160), samples.begin() + static_cast<long>(f * 160 + 160), block.begin());
        codec2_encode(c, frames.data() + f * 8, block.data());
    }
}

void Codec2Decode(const std::vector<std::uint8_t>& frames, std::vector<std::int16_t>& out, CODEC2* c) {
    out.assign(frames.size() / 8 * 160, 0);
    // Codec2 gives all 160 samples of a frame in one call, with no halves.
    for (std::size_t f = 0; f < frames.size() / 8; ++f) codec2_decode(c, out.data() + f * 160, frames.data() + f * 8);
}

std::vector<std::uint8_t> Codec2Frames(int t) {
    CODEC2* c = codec2_create(CODEC2_MODE_3200);
    std::vector<std::uint8_t> frames;
    Codec2Encode(Talker(t), frames, c);
    codec2_destroy(c);
    return frames;
}

void Codec2EncodeBench(benchmark::State& state) {
    const std::vector<std::int16_t>& talk = Talker(0);
    std::vector<std::uint8_t> frames;
    for (auto _ : state) {
        CODEC2* c = codec2_create(CODEC2_MODE_3200);
        Codec2Encode(talk, frames, c);
        codec2_destroy(c);
        benchmark::DoNotOptimize(frames.data());
    }
    SetRealTime(state);
}
// The helper already has the name Codec2Encode, so the function carries a suffix and the report's
// name is set here.
BENCHMARK(Codec2EncodeBench)->Name("Codec2Encode")->Unit(benchmark::kMillisecond);

void Codec2DecodeBench(benchmark::State& state) {
    const std::vector<std::uint8_t> frames = Codec2Frames(0);
    std::vector<std::int16_t> out;
    for (auto _ : state) {
        CODEC2* c = codec2_create(CODEC2_MODE_3200);
        Codec2Decode(frames, out, c);
        codec2_destroy(c);
        benchmark::DoNotOptimize(out.data());
    }
    SetRealTime(state);
}
BENCHMARK(Codec2DecodeBench)->Name("Codec2Decode")->Unit(benchmark::kMillisecond);

// Codec2 has no mixing decode: four decoders and a saturating sum.
void Codec2DecodeMix4Bench(benchmark::State& state) {
    std::vector<std::uint8_t> frames[4];
    for (int t = 0; t < 4; ++t) frames[t] = Codec2Frames(t);
    std::vector<std::int16_t> out(kFrames * 160);
    for (auto _ : state) {
        CODEC2* c[4];
        for (CODEC2*& one : c) one = codec2_create(CODEC2_MODE_3200);
        short part[160];
        for (std::size_t f = 0; f < kFrames; ++f) {
            // Summed in int, because four 16-bit samples can reach 131068 in size and would wrap
            // in a short. Talkers at 20000, 15000, 0 and 0 add up to 35000, which the clamp below
            // stores as 32767.
            int sum[160] = {};
            for (int t = 0; t < 4; ++t) {
                codec2_decode(c[t], part, frames[t].data() + f * 8);
                for (int n = 0; n < 160; ++n) sum[n] += part[n];
            }
            for (int n = 0; n < 160; ++n) out[f * 160 + n] = static_cast<std::int16_t>(std::clamp(sum[n], -32768, 32767));
        }
        for (CODEC2* one : c) codec2_destroy(one);
        benchmark::DoNotOptimize(out.data());
    }
    SetRealTime(state);
}
BENCHMARK(Codec2DecodeMix4Bench)->Name("Codec2DecodeMix4")->Unit(benchmark::kMillisecond);

void Codec2QualityBench(benchmark::State& state) {
    const SpeechSignal signal = SpeechSignalReference(1, 4.0);
    std::vector<std::int16_t> decoded;
    for (auto _ : state) {
        // One Codec2 state serves both directions here, where OursQuality needs two handles; the
        // whole signal is encoded before any of it is decoded.
        CODEC2* c = codec2_create(CODEC2_MODE_3200);
        std::vector<std::uint8_t> frames;
        Codec2Encode(signal.samples, frames, c);
        Codec2Decode(frames, decoded, c);
        codec2_destroy(c);
    }
    SetQuality(state, signal, decoded);
}
BENCHMARK(Codec2QualityBench)->Name("Codec2Quality")->Iterations(1)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
