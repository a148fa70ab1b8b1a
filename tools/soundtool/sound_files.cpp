/*
 * Builds sound files in memory as little-endian chunks and makes the waves that go into them, from
 * a sine formula or from WAV bytes. The writers return byte buffers and the path functions return
 * disc paths; opening and saving files is left to the caller. A chunk's header holds its size, so
 * bodies of varying length are built first and appended after the header. The functions share no
 * changing state and can be called in any order.
 */
#include "soundtool/sound_files.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t kChunkVersion = 0x1803FFFF;

void Put32(SoundBytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(SoundBytes& out, std::int16_t v) {
    auto u = static_cast<std::uint16_t>(v);
    out.push_back(static_cast<std::uint8_t>(u));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}
// Writes a 12-byte header. The size counts the body that follows, not the header itself.
void Chunk(SoundBytes& out, std::uint32_t type, std::size_t size) {
    Put32(out, type);
    Put32(out, static_cast<std::uint32_t>(size));
    Put32(out, kChunkVersion);
}
// Does no bounds check: the caller must make sure that at + 3 lies inside the buffer.
std::uint32_t Get32(const SoundBytes& b, std::size_t at) {
    return b[at] | (static_cast<std::uint32_t>(b[at + 1]) << 8) | (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::string BankPath(const char* kind, int bank, const std::string& language, const char* extension) {
    // Banks are grouped in folders of 30. Bank 47 gives 47 / 30 = 1, so first is 30, the folder is
    // 30_59 and the file name starts with PS2_0047.
    int first = (bank / 30) * 30;
    char name[128];
    std::snprintf(name, sizeof name, "%s\\%d_%d\\%s\\PS2_%.4d.%s", kind, first, first + 29, language.c_str(), bank,
                  extension);
    return name;
}

}  // namespace

SoundWave SoundTone(double frequency, std::int32_t rate, std::uint32_t samples, double amplitude) {
    SoundWave w;
    w.rate = rate;
    w.samples.resize(samples);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // The phase is computed in double from the sample index, so rounding does not build up. At
        // 441 Hz and rate 22050 a cycle takes 50 samples. The amplitude must fit 16 bits, as
        // nothing clamps it.
        w.samples[i] = static_cast<std::int16_t>(std::lrint(amplitude * std::sin(2.0 * M_PI * frequency * i / rate)));
    }
    return w;
}

// Walks the RIFF chunks until a 16-bit data chunk that follows a format chunk. Failure is reported
// as a wave with no samples.
SoundWave SoundReadWav(const SoundBytes& b) {
    SoundWave w;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return w;
    std::size_t at = 12;
    std::uint32_t channels = 0, bits = 0;
    while (at + 8 <= b.size()) {
        std::uint32_t size = Get32(b, at + 4);
        std::size_t body = at + 8;
        // The loop condition keeps body within the buffer, so the subtraction can't wrap, whereas
        // body + size could on a 32-bit size_t.
        if (size > b.size() - body) break;
        // The fields read below reach body + 15, hence the minimum of 16.
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            channels = b[body + 2] | (b[body + 3] << 8);
            w.rate = static_cast<std::int32_t>(Get32(b, body + 4));
            bits = b[body + 14] | (b[body + 15] << 8);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0 && channels > 0 && bits == 16) {
            // A frame is one sample per channel: 8 bytes of stereo make 8 / (2 * 2) = 2 frames. An
            // incomplete last frame is dropped.
            std::size_t frames = size / (2 * channels);
            for (std::size_t i = 0; i < frames; ++i) {
                // Steps over whole frames and reads the first channel; the others are skipped, not
                // mixed.
                std::size_t s = body + i * 2 * channels;
                w.samples.push_back(static_cast<std::int16_t>(b[s] | (b[s + 1] << 8)));
            }
            return w;
        }
        // RIFF chunks are padded to an even length, so a 5-byte body moves on by 6.
        at = body + size + (size & 1);
    }
    w.samples.clear();
    return w;
}

SoundBytes WriteWaveDict(const std::vector<SoundWave>& waves) {
    SoundBytes body;
    Put32(body, static_cast<std::uint32_t>(waves.size()));
    for (const SoundWave& w : waves) {
        Put32(body, static_cast<std::uint32_t>(w.rate));
        // Counts samples, not bytes: 3 samples are stored as 3 and take 6 bytes.
        Put32(body, static_cast<std::uint32_t>(w.samples.size()));
        Put32(body, 1);  // 16-bit PCM mono
        for (std::int16_t s : w.samples) Put16(body, s);
    }
    SoundBytes out;
    Chunk(out, 0x0809, body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

SoundBytes WriteAliasRecord(const SoundAliasRecord& r) {
    SoundBytes out;
    // The order of these 19 words is the file layout. Together with the subtitle fields they must
    // add up to kSoundAliasRecordSize, which WriteAliasFile puts in the header.
    const std::uint32_t words[] = {r.id[0],       r.id[1],          r.baseFrequency, r.volumeVariation,
                                   r.duck,        r.duckPercent,    r.pitch,         r.pitchVariation,
                                   r.nearDistance, r.farDistance,   r.volume,        r.loop,
                                   r.chance,      r.category,       static_cast<std::uint32_t>(r.waveIndex),
                                   r.aiNoise,     r.noiseAtPoint,   r.noiseRadius,   r.noiseKind};
    for (std::uint32_t w : words) Put32(out, w);
    for (const std::string& text : r.subtitles) {
        std::size_t at = out.size();
        // Each subtitle fills a 256-byte zeroed field. At most 255 bytes are copied, so a zero
        // always ends the text.
        out.resize(at + 256, 0);
        std::memcpy(out.data() + at, text.data(), text.size() < 255 ? text.size() : 255);
    }
    return out;
}

SoundBytes WriteAliasFile(const std::vector<SoundAliasRecord>& records) {
    SoundBytes out;
    // The outer size covers the count and the nested chunks with their headers, so
    // kSoundAliasEntrySize must be the record size plus 12.
    Chunk(out, 0x080B, 4 + records.size() * kSoundAliasEntrySize);
    Put32(out, static_cast<std::uint32_t>(records.size()));
    for (const SoundAliasRecord& r : records) {
        Chunk(out, 0x080C, kSoundAliasRecordSize);
        SoundBytes body = WriteAliasRecord(r);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

SoundBytes WriteLocateTable(const std::vector<std::int32_t>& containers) {
    SoundBytes out;
    Chunk(out, 0x080D, 270 * 4);
    // Writes 270 entries whatever the input length, to match the size above: missing ones become 0
    // and extra ones are ignored.
    for (int i = 0; i < 270; ++i) {
        Put32(out, static_cast<std::uint32_t>(i < static_cast<int>(containers.size()) ? containers[i] : 0));
    }
    return out;
}

SoundBytes WriteStreamContainer(const std::vector<SoundSubStream>& streams) {
    SoundBytes body;
    Put32(body, static_cast<std::uint32_t>(streams.size()));
    for (const SoundSubStream& s : streams) {
        char name[8] = {};
        // Names are cut to 7 bytes so that the eighth stays zero: "ambience" is stored as
        // "ambienc".
        std::memcpy(name, s.name.data(), s.name.size() < 7 ? s.name.size() : 7);
        body.insert(body.end(), name, name + 8);
        Put32(body, static_cast<std::uint32_t>(s.rate));
        Put32(body, static_cast<std::uint32_t>(s.channels));
        // Stores frames per channel, so 10 samples in 2 channels give 5. The test avoids dividing
        // by zero.
        Put32(body, static_cast<std::uint32_t>(s.channels > 0 ? s.samples.size() / s.channels : 0));
        for (std::int16_t v : s.samples) Put16(body, v);
    }
    SoundBytes out;
    Chunk(out, 0x080A, body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Both files of a bank share the number folder and base name, and differ in top folder and
// extension.
std::string SoundBankWavePath(int bank, const std::string& language) { return BankPath("SB_AWD", bank, language, "AWD"); }
std::string SoundBankAliasPath(int bank, const std::string& language) {
    return BankPath("SB_AGD", bank, language, "AGD");
}
