/*
 * Turns a byte buffer into a dictionary of waves in two passes: the first checks every header and
 * length against the buffer, the second copies. Nothing is allocated until the whole buffer has
 * passed, so a refusal has nothing to free. The waves share one sample block owned by the
 * dictionary.
 */
#include "platform/rwa/rwa_wave_dict.h"

#include "platform/rwa/rwa_voice.h"

#include <cstring>

namespace {

std::uint32_t Word(const std::uint8_t* at) {
    return at[0] | (static_cast<std::uint32_t>(at[1]) << 8) | (static_cast<std::uint32_t>(at[2]) << 16) |
           (static_cast<std::uint32_t>(at[3]) << 24);
}

}  // namespace

RwaWaveDict* RwaWaveDict::Read(const std::uint8_t* data, std::size_t size, int* status) {
    if (status) *status = 0;
    if (!data || size < 16) return nullptr;
    // The size word counts what follows the first 12 bytes, so an empty dictionary of 16 bytes
    // holds 4 here.
    if (Word(data) != kRwaWaveDictChunk || Word(data + 4) != size - 12) return nullptr;
    std::uint32_t count = Word(data + 12);
    if (count > kRwaMaxWaves) return nullptr;
    // First pass: every header and sample run inside the buffer.
    std::size_t at = 16;
    std::size_t totalSamples = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (size - at < 12) return nullptr;
        std::uint32_t rate = Word(data + at);
        std::uint32_t frames = Word(data + at + 4);
        std::uint32_t format = Word(data + at + 8);
        if (rate == 0 || rate > static_cast<std::uint32_t>(kRwaMaxRate) || format != kRwaFormatPcm16Mono) return nullptr;
        at += 12;
        // Halving the remaining bytes, rather than doubling the frame count, keeps a huge count
        // from wrapping past the test.
        if ((size - at) / 2 < frames) return nullptr;
        at += static_cast<std::size_t>(frames) * 2;
        totalSamples += frames;
    }
    if (at != size) return nullptr;

    auto* dict = new RwaWaveDict();
    // Sized once for all waves: they point into this block, and growing it later could move the
    // samples.
    dict->m_samples.resize(totalSamples);
    dict->m_waves.resize(count);
    at = 16;
    std::size_t next = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        RwaWave& w = dict->m_waves[i];
        w.rate = static_cast<std::int32_t>(Word(data + at));
        w.frames = Word(data + at + 4);
        at += 12;
        for (std::uint32_t s = 0; s < w.frames; ++s) {
            dict->m_samples[next + s] = static_cast<std::int16_t>(data[at + 2 * s] | (data[at + 2 * s + 1] << 8));
        }
        w.samples = dict->m_samples.data() + next;
        w.dict = dict;
        next += w.frames;
        at += static_cast<std::size_t>(w.frames) * 2;
    }
    if (status) *status = kRwaStatusLoaded;
    return dict;
}

void RwaWaveDict::Destroy(RwaWaveDict* dict) {
    if (!dict) return;
    // Voices hold bare pointers to the waves, so they must let go before the memory does.
    RwaVirtualVoiceStopDict(dict);
    delete dict;
}

RwaWave* RwaWaveDict::Get(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    return &m_waves[static_cast<std::size_t>(index)];
}
