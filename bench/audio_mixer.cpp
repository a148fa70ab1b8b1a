// The mixer with 36 looping voices (--size) at 48000 Hz beside a plain
// sum of the same voices doing the same work: each wave resampled
// linearly from its own rate, scaled by the voice's gain and fall-off,
// summed into stereo, clamped and rounded. Before timing, both mix the
// same frames and their outputs must agree sample for sample. Both report
// how many times faster than real time they run. Beyond 36 voices the
// mixer sounds the first 36 started and only counts the rest, so the sum
// takes the first 36 too.

#include "bench_size.h"
#include "platform/rwa/rwa_mixer.h"
#include "platform/rwa/rwa_voice.h"
#include "platform/rwa/rwa_wave_dict.h"
#include "soundtool/sound_files.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr long kVoices = 36;
constexpr float kGain = 0.5f;
constexpr float kNear = 1000.0f;
constexpr float kFar = 5000.0f;
// Frames mixed by both before timing and compared: more than a second,
// so every wave loops at least once.
constexpr int kCheckFrames = 80;

std::int32_t RateOf(int i) { return 22050 + 100 * i; }
float XOf(int i) { return 10.0f * static_cast<float>(i); }

std::vector<SoundWave> Waves(long voices) {
    std::vector<SoundWave> waves;
    for (int i = 0; i < voices; ++i) waves.push_back(SoundTone(200.0 + 37.0 * (i % 64), RateOf(i), 22050, 800.0));
    return waves;
}

void RealTime(benchmark::State& state, long voices) {
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRwaFrameSamples / kRwaMixRate,
                           benchmark::Counter::kIsRate);
    state.counters["size"] = static_cast<double>(voices);
}

// The mixer's voices, playing, for as long as it lives.
class OurVoices {
public:
    explicit OurVoices(long voices) {
        RwaVirtualVoicesReset();
        RwaMixerSetListener(0.0f, 0.0f, 0.0f);
        RwaMixerSetSpeakerConfig(1);
        SoundBytes bytes = WriteWaveDict(Waves(voices));
        int status = 0;
        m_dict = RwaWaveDict::Read(bytes.data(), bytes.size(), &status);
        for (int i = 0; m_dict && i < voices; ++i) {
            RwaVirtualVoice* v = RwaVirtualVoiceCreate();
            RwaVirtualVoiceAttachWave(v, m_dict->Get(i));
            RwaVirtualVoiceSetGain(v, kGain);
            RwaVirtualVoiceSetLoop(v, true);
            RwaVirtualVoiceSetNear(v, kNear);
            RwaVirtualVoiceSetFar(v, kFar);
            RwaVirtualVoiceSetPosition(v, XOf(i), 0.0f, 0.0f);
            RwaVirtualVoicePlay(v);
        }
    }
    ~OurVoices() {
        RwaVirtualVoicesReset();
        if (m_dict) RwaWaveDict::Destroy(m_dict);
    }
    OurVoices(const OurVoices&) = delete;
    OurVoices& operator=(const OurVoices&) = delete;
    bool ok() const { return m_dict != nullptr; }
    void mix(std::int16_t* out) { RwaMixFrame(out, nullptr); }

private:
    RwaWaveDict* m_dict = nullptr;
};

// The same voices summed plainly, one sample at a time.
class PlainVoices {
public:
    explicit PlainVoices(long voices) : m_waves(Waves(voices < kRwaHardwareVoices ? voices : kRwaHardwareVoices)) {
        m_cursor.assign(m_waves.size(), 0.0);
        m_accum.resize(2 * kRwaFrameSamples);
    }
    void mix(std::int16_t* out) {
        for (float& a : m_accum) a = 0.0f;
        for (std::size_t v = 0; v < m_waves.size(); ++v) {
            const std::vector<std::int16_t>& s = m_waves[v].samples;
            const int i = static_cast<int>(v);
            // Linear fall-off from near (full) to far (silent).
            const float distance = std::fabs(XOf(i));
            float fall = 1.0f;
            if (distance >= kFar) fall = 0.0f;
            else if (distance > kNear) fall = (kFar - distance) / (kFar - kNear);
            const float gain = kGain * fall;
            const double step = static_cast<double>(static_cast<float>(RateOf(i))) / kRwaMixRate;
            const double length = static_cast<double>(s.size());
            double c = m_cursor[v];
            for (int k = 0; k < kRwaFrameSamples; ++k) {
                if (c >= length) c = std::fmod(c, length);
                const auto at = static_cast<std::uint32_t>(c);
                const double frac = c - at;
                const std::uint32_t next = at + 1 < s.size() ? at + 1 : 0;
                const float x = static_cast<float>(s[at] * (1.0 - frac) + s[next] * frac) * gain;
                m_accum[2 * k] += x;
                m_accum[2 * k + 1] += x;
                c += step;
            }
            m_cursor[v] = c;
        }
        for (int k = 0; k < 2 * kRwaFrameSamples; ++k) {
            const float a = m_accum[k];
            out[k] = static_cast<std::int16_t>(std::lrint(a > 32767.0f ? 32767.0f : (a < -32768.0f ? -32768.0f : a)));
        }
    }

private:
    std::vector<SoundWave> m_waves;
    std::vector<double> m_cursor;
    std::vector<float> m_accum;
};

// Both mix the same frames from the start; false at the first sample that differs.
bool SameOutput(long voices) {
    OurVoices ours(voices);
    PlainVoices plain(voices);
    if (!ours.ok()) return false;
    std::vector<std::int16_t> a(2 * kRwaFrameSamples), b(2 * kRwaFrameSamples);
    for (int f = 0; f < kCheckFrames; ++f) {
        ours.mix(a.data());
        plain.mix(b.data());
        if (a != b) return false;
    }
    return true;
}

void BM_MixVoices(benchmark::State& state) {
    const long voices = bench::Size(kVoices);
    if (!SameOutput(voices)) {
        state.SkipWithError("the mixer and the plain sum differ");
        return;
    }
    OurVoices ours(voices);
    std::vector<std::int16_t> out(2 * kRwaFrameSamples);
    for (auto _ : state) {
        ours.mix(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    RealTime(state, voices);
}
BENCHMARK(BM_MixVoices);

void BM_PlainSum(benchmark::State& state) {
    const long voices = bench::Size(kVoices);
    if (!SameOutput(voices)) {
        state.SkipWithError("the mixer and the plain sum differ");
        return;
    }
    PlainVoices plain(voices);
    std::vector<std::int16_t> out(2 * kRwaFrameSamples);
    for (auto _ : state) {
        plain.mix(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    RealTime(state, voices);
}
BENCHMARK(BM_PlainSum);

}  // namespace

BENCH_SIZED_MAIN();
