/*
 * Reads and writes the small part of RIFF WAVE that the headset needs. The parser walks the chunks
 * in order, checks the format and returns where the samples lie without copying them; the header
 * writer fills a fixed 44-byte layout that the parser accepts. Numbers are put together byte by
 * byte, so the host's byte order does not matter.
 */
#include "platform/headset/headset_wav.h"

#include <cstring>

namespace {

std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

bool HeadsetWavParse(const std::uint8_t* data, std::size_t size, HeadsetWavData& out, std::string& error) {
    out = HeadsetWavData{};
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    bool haveFormat = false;
    std::size_t at = 12;
    // at never passes size, because a step beyond the remaining bytes ends the walk below; the
    // unsigned subtraction cannot wrap.
    while (size - at >= 8) {
        const std::uint8_t* chunk = data + at;
        const std::uint32_t length = Get32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t left = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Both the stated length and the bytes present must cover the 16 read here. A longer
            // format chunk is accepted and its extra bytes are skipped.
            if (length < 16 || left < 16) {
                error = "the format chunk is cut short";
                return false;
            }
            const std::uint16_t tag = Get16(data + body);
            const std::uint16_t channels = Get16(data + body + 2);
            const std::uint32_t rate = Get32(data + body + 4);
            const std::uint16_t bits = Get16(data + body + 14);
            if (tag != 1 || channels != 1 || bits != 16 || rate != kHeadsetRate) {
                error = "the headset takes 16-bit mono PCM at 8000 Hz (this file: format " + std::to_string(tag) +
                        ", " + std::to_string(channels) + " channel(s), " + std::to_string(bits) + " bits, " +
                        std::to_string(rate) + " Hz)";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "the data chunk comes before the format chunk";
                return false;
            }
            // A writer that never closed its file leaves the length short
            // or zero; what the file holds counts.
            std::size_t bytes = length < left ? length : left;
            if (length == 0) bytes = left;
            out.offset = body;
            // Drops half a sample at the end: 7 bytes become 6.
            out.bytes = bytes & ~static_cast<std::size_t>(1);
            return true;
        }
        // Chunks are padded to an even length.
        const std::size_t step = static_cast<std::size_t>(length) + (length & 1u);
        if (step > left) break;
        at = body + step;
    }
    error = haveFormat ? "the file has no data chunk" : "the file has no format chunk";
    return false;
}

void HeadsetWavHeader(std::uint8_t (&h)[kHeadsetWavHeaderBytes], std::uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, so 16000 bytes of samples give
    // 16036.
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    // Two 16-bit fields go out in one call; the low half lands first in the file.
    Put32(h + 20, 1 | (1u << 16));  // PCM, one channel
    Put32(h + 24, kHeadsetRate);
    // Bytes per second, at 2 bytes a sample.
    Put32(h + 28, kHeadsetRate * 2);
    Put32(h + 32, 2 | (16u << 16));  // block align 2, 16 bits
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}
