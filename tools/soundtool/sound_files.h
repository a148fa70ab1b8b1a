#pragma once
// Writers of the sound files the game reads: wave dictionaries (.awd),
// alias definition files (.agd), the stream locate table (ASLocate.agd)
// and stream containers (.rws), and the bank and container paths.

#include <cstdint>
#include <string>
#include <vector>

using SoundBytes = std::vector<std::uint8_t>;

struct SoundWave {
    std::int32_t rate = 22050;
    std::vector<std::int16_t> samples;
};

// A sine tone: frequency, rate, length in samples and peak amplitude.
SoundWave SoundTone(double frequency, std::int32_t rate, std::uint32_t samples, double amplitude = 16000.0);
// A 16-bit PCM WAV file's first channel; empty samples when it is not one.
SoundWave SoundReadWav(const SoundBytes& bytes);

SoundBytes WriteWaveDict(const std::vector<SoundWave>& waves);

// One alias record of an .agd file (3916 bytes), field by field.
struct SoundAliasRecord {
    std::uint32_t id[2] = {0, 0};
    std::uint32_t baseFrequency = 22050;
    std::uint32_t volumeVariation = 0;
    std::uint32_t duck = 0;
    std::uint32_t duckPercent = 0;
    std::uint32_t pitch = 100;
    std::uint32_t pitchVariation = 0;
    std::uint32_t nearDistance = 10;
    std::uint32_t farDistance = 100;
    std::uint32_t volume = 100;
    std::uint32_t loop = 0;
    std::uint32_t chance = 100;
    std::uint32_t category = 0;
    std::int32_t waveIndex = 0;
    std::uint32_t aiNoise = 0;
    std::uint32_t noiseAtPoint = 0;
    std::uint32_t noiseRadius = 0;
    std::uint32_t noiseKind = 0;
    std::string subtitles[15];
};

constexpr std::size_t kSoundAliasRecordSize = 3916;
constexpr std::size_t kSoundAliasEntrySize = 12 + kSoundAliasRecordSize;

SoundBytes WriteAliasRecord(const SoundAliasRecord& record);
// The chunk header, the count and each record behind its own chunk header.
SoundBytes WriteAliasFile(const std::vector<SoundAliasRecord>& records);
// The chunk header and 270 container indices.
SoundBytes WriteLocateTable(const std::vector<std::int32_t>& containers);

struct SoundSubStream {
    std::string name;  // "%.4d" of the stream number
    std::int32_t rate = 48000;
    std::int32_t channels = 1;  // 1 or 2, interleaved
    std::vector<std::int16_t> samples;
};
SoundBytes WriteStreamContainer(const std::vector<SoundSubStream>& streams);

// The paths of bank n in the language folder (upper case, '\' separators).
std::string SoundBankWavePath(int bank, const std::string& language = "ENGLISH");
std::string SoundBankAliasPath(int bank, const std::string& language = "ENGLISH");
