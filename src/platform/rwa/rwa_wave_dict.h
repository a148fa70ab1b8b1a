#pragma once
// Wave dictionaries (.awd): numbered 16-bit PCM mono waves, read whole from
// a byte buffer in our own format (docs/formats.md).

#include <cstddef>
#include <cstdint>
#include <vector>

class RwaWaveDict;

struct RwaWave {
    std::int32_t rate = 0;        // Hz
    std::uint32_t frames = 0;     // samples
    const std::int16_t* samples = nullptr;
    RwaWaveDict* dict = nullptr;  // the dictionary that owns it
};

constexpr std::uint32_t kRwaWaveDictChunk = 0x0809;
constexpr std::uint32_t kRwaFormatPcm16Mono = 1;
constexpr std::uint32_t kRwaMaxWaves = 4096;
constexpr std::int32_t kRwaMaxRate = 192000;
// The status word of a read that produced a dictionary.
constexpr int kRwaStatusLoaded = 256;

class RwaWaveDict {
public:
    // The dictionary in the bytes, or none (status 0) when any field is out
    // of place; *status gets kRwaStatusLoaded on success.
    static RwaWaveDict* Read(const std::uint8_t* data, std::size_t size, int* status);
    // Stops every voice that plays one of its waves, then frees it.
    static void Destroy(RwaWaveDict* dict);

    int Count() const { return static_cast<int>(m_waves.size()); }
    // The wave at the index, none past the end (or below 0).
    RwaWave* Get(int index);

private:
    RwaWaveDict() = default;
    std::vector<std::int16_t> m_samples;
    std::vector<RwaWave> m_waves;
};
