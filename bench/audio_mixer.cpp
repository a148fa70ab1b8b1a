// The mixer with 36 voices at 48000 Hz beside a plain sum of the same
// samples (no resampling, gains or fall-off); both report how many times
// faster than real time they run.

#include "platform/rwa/rwa_mixer.h"
#include "platform/rwa/rwa_voice.h"
#include "platform/rwa/rwa_wave_dict.h"
#include "soundtool/sound_files.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kVoices = 36;

std::vector<SoundWave> Waves() {
    std::vector<SoundWave> waves;
    for (int i = 0; i < kVoices; ++i) waves.push_back(SoundTone(200.0 + 37.0 * i, 22050 + 100 * i, 22050, 800.0));
    return waves;
}

void RealTime(benchmark::State& state) {
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRwaFrameSamples / kRwaMixRate,
                           benchmark::Counter::kIsRate);
}

void BM_MixVoices(benchmark::State& state) {
    RwaVirtualVoicesReset();
    SoundBytes bytes = WriteWaveDict(Waves());
    int status = 0;
    RwaWaveDict* dict = RwaWaveDict::Read(bytes.data(), bytes.size(), &status);
    for (int i = 0; i < kVoices; ++i) {
        RwaVirtualVoice* v = RwaVirtualVoiceCreate();
        RwaVirtualVoiceAttachWave(v, dict->Get(i));
        RwaVirtualVoiceSetGain(v, 0.5f);
        RwaVirtualVoiceSetLoop(v, true);
        RwaVirtualVoiceSetNear(v, 1000.0f);
        RwaVirtualVoiceSetFar(v, 5000.0f);
        RwaVirtualVoiceSetPosition(v, 10.0f * i, 0.0f, 0.0f);
        RwaVirtualVoicePlay(v);
    }
    std::vector<std::int16_t> out(2 * kRwaFrameSamples);
    for (auto _ : state) {
        RwaMixFrame(out.data(), nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    RealTime(state);
    RwaWaveDict::Destroy(dict);
    RwaVirtualVoicesReset();
}
BENCHMARK(BM_MixVoices);

// The baseline: the same 36 waves summed sample by sample into stereo.
void BM_PlainSum(benchmark::State& state) {
    std::vector<SoundWave> waves = Waves();
    std::vector<std::size_t> cursor(kVoices, 0);
    std::vector<std::int32_t> accum(2 * kRwaFrameSamples);
    std::vector<std::int16_t> out(2 * kRwaFrameSamples);
    for (auto _ : state) {
        for (auto& a : accum) a = 0;
        for (int v = 0; v < kVoices; ++v) {
            const std::vector<std::int16_t>& s = waves[static_cast<std::size_t>(v)].samples;
            std::size_t c = cursor[static_cast<std::size_t>(v)];
            for (int i = 0; i < kRwaFrameSamples; ++i) {
                accum[2 * i] += s[c];
                accum[2 * i + 1] += s[c];
                if (++c == s.size()) c = 0;
            }
            cursor[static_cast<std::size_t>(v)] = c;
        }
        for (int i = 0; i < 2 * kRwaFrameSamples; ++i) {
            std::int32_t a = accum[i];
            out[i] = static_cast<std::int16_t>(a > 32767 ? 32767 : (a < -32768 ? -32768 : a));
        }
        benchmark::DoNotOptimize(out.data());
    }
    RealTime(state);
}
BENCHMARK(BM_PlainSum);

}  // namespace
