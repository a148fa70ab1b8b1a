/*
 * Passes mixed stereo frames to a live callback and, when a WAV file is open, appends them to it
 * as 16-bit samples. Opening writes a 44-byte header with empty sizes; each write then patches the
 * two size fields, and closing rewrites the whole header from the same byte count. Closing the
 * file leaves the callback in place.
 */
#include "platform/rwa/rwa_wav_sink.h"

#include "platform/rwa/rwa_mixer.h"

#include <cstdio>

namespace {

std::FILE* g_file = nullptr;
RwaLiveSink g_live = nullptr;
std::uint32_t g_dataBytes = 0;

void Put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Header(std::uint8_t* h, std::uint32_t dataBytes) {
    const char tags[] = "RIFF    WAVEfmt ";
    for (int i = 0; i < 16; ++i) h[i] = static_cast<std::uint8_t>(tags[i]);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    Put32(h + 4, 36 + dataBytes);
    Put32(h + 16, 16);
    Put32(h + 20, 1 | (2u << 16));  // PCM, two channels
    Put32(h + 24, kRwaMixRate);
    // Bytes per second: two channels of two bytes make 4 bytes a frame.
    Put32(h + 28, kRwaMixRate * 4);
    Put32(h + 32, 4 | (16u << 16));  // block align 4, 16 bits
    h[36] = 'd';
    h[37] = 'a';
    h[38] = 't';
    h[39] = 'a';
    Put32(h + 40, dataBytes);
}

}  // namespace

bool RwaSinkOpenWav(const std::string& path) {
    // An earlier file is finished first, while its byte count still stands.
    RwaSinkClose();
    g_file = std::fopen(path.c_str(), "wb");
    if (!g_file) return false;
    std::uint8_t h[44];
    Header(h, 0);
    g_dataBytes = 0;
    if (std::fwrite(h, 1, sizeof h, g_file) != sizeof h) {
        std::fclose(g_file);
        g_file = nullptr;
        return false;
    }
    return true;
}

void RwaSinkClose() {
    if (!g_file) return;
    std::uint8_t h[44];
    Header(h, g_dataBytes);
    std::fseek(g_file, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, g_file);
    std::fclose(g_file);
    g_file = nullptr;
}

bool RwaSinkIsWav() { return g_file != nullptr; }

void RwaSinkSetLive(RwaLiveSink sink) { g_live = sink; }

void RwaSinkWrite(const std::int16_t* samples, int frames) {
    if (g_live && frames > 0) g_live(samples, frames);
    if (!g_file || frames <= 0) return;
    std::uint8_t bytes[4 * kRwaFrameSamples];
    while (frames > 0) {
        int n = frames < kRwaFrameSamples ? frames : kRwaFrameSamples;
        for (int i = 0; i < 2 * n; ++i) {
            // Splitting each sample low byte first makes the file little-endian on any host.
            auto v = static_cast<std::uint16_t>(samples[i]);
            bytes[2 * i] = static_cast<std::uint8_t>(v);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
        std::fwrite(bytes, 1, static_cast<std::size_t>(4 * n), g_file);
        g_dataBytes += static_cast<std::uint32_t>(4 * n);
        samples += 2 * n;
        frames -= n;
    }
    // The sizes stay right after every write, so a program that exits
    // without closing the sink still leaves a whole file.
    std::uint8_t size[4];
    Put32(size, 36 + g_dataBytes);
    std::fseek(g_file, 4, SEEK_SET);
    std::fwrite(size, 1, 4, g_file);
    Put32(size, g_dataBytes);
    std::fseek(g_file, 40, SEEK_SET);
    std::fwrite(size, 1, 4, g_file);
    // Back to the end, or the next samples would overwrite the start of the data.
    std::fseek(g_file, 0, SEEK_END);
}
