/*
 * Converts between sample vectors and the bytes of a WAV file. The reader goes through the chunks
 * in file order, must accept a format chunk before it meets the data chunk, and returns as soon as
 * the samples are copied. The writer emits a fixed 44-byte header in the form the reader accepts.
 * Small little-endian helpers serve both directions, so neither depends on the host's byte order
 * or alignment.
 */
#include "speechcodec/wav_file.h"

#include <cstring>

namespace {

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Lowest byte first: 16 is stored as 10 00 00 00 in hexadecimal.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

// samples is emptied at once and filled only just before success, so a failed parse leaves it
// empty. error is written only on failure.
bool WavParse(const std::uint8_t* data, std::size_t size, std::vector<std::int16_t>& samples, std::string& error) {
    samples.clear();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return false;
    }
    // The RIFF size leaves out the first 8 bytes of the file. The sum is 64-bit so that a size
    // near 4 GiB cannot wrap and pass the test. Bytes after riffEnd are ignored.
    const std::uint64_t riffEnd = 8 + static_cast<std::uint64_t>(U32(data + 4));
    if (riffEnd > size) {
        error = "RIFF size " + std::to_string(riffEnd - 8) + " runs past the end of the file";
        return false;
    }
    bool haveFormat = false;
    std::size_t at = 12;
    // A chunk header needs 8 bytes; a shorter rest ends the walk without an error of its own.
    while (at + 8 <= riffEnd) {
        const std::uint8_t* chunk = data + at;
        const std::uint64_t length = U32(chunk + 4);
        // Checked before the body is touched, and with a 64-bit length, so every read below stays
        // within the RIFF data.
        if (at + 8 + length > riffEnd) {
            error = "chunk '" + std::string(reinterpret_cast<const char*>(chunk), 4) + "' of " + std::to_string(length) +
                    " bytes runs past the end of the file";
            return false;
        }
        const std::uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read here fill 16 bytes; a longer format chunk is accepted and its extra
            // bytes are skipped.
            if (length < 16) {
                error = "format chunk of " + std::to_string(length) + " bytes is too short";
                return false;
            }
            const std::uint16_t tag = U16(body), channels = U16(body + 2), bits = U16(body + 14);
            const std::uint32_t rate = U32(body + 4);
            if (tag != 1 || channels != 1 || rate != 8000 || bits != 16) {
                error = "only PCM 16-bit mono 8000 Hz is supported (this file: format " + std::to_string(tag) + ", " +
                        std::to_string(channels) + " channel(s), " + std::to_string(rate) + " Hz, " +
                        std::to_string(bits) + " bits)";
                return false;
            }
            // These two fields follow from the others: 1 channel of 16 bits is 2 bytes a block,
            // and 8000 blocks a second are 16000 bytes.
            if (U16(body + 12) != 2 || U32(body + 8) != 16000) {
                error = "format chunk's block size or byte rate does not match 16-bit mono 8000 Hz";
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return false;
            }
            if (length % 2) {
                error = "data chunk of " + std::to_string(length) + " bytes is not whole 16-bit samples";
                return false;
            }
            samples.resize(static_cast<std::size_t>(length / 2));
            // The cast restores the sign: the bytes 00 80 read as 0x8000 and become -32768.
            for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(U16(body + 2 * i));
            return true;
        }
        // The pad byte is not part of length: a chunk of 5 bytes advances by 8 + 5 + 1 = 14.
        // Chunks of other kinds are passed over this way too.
        at += static_cast<std::size_t>(8 + length + (length & 1));  // chunks are padded to even sizes
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

std::vector<std::uint8_t> WavBuild(const std::vector<std::int16_t>& samples) {
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : std::string("RIFF")) out.push_back(static_cast<std::uint8_t>(c));
    // The 36 is "WAVE" (4), the format chunk with its header (24) and the data chunk's header (8).
    // For 160 samples dataBytes is 320, the size field 356 and the file 364 bytes.
    Put32(out, 36 + dataBytes);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<std::uint8_t>(c));
    Put32(out, 16);
    Put16(out, 1);      // PCM
    Put16(out, 1);      // mono
    Put32(out, 8000);   // samples per second
    Put32(out, 16000);  // bytes per second
    Put16(out, 2);      // block size
    Put16(out, 16);     // bits per sample
    for (char c : std::string("data")) out.push_back(static_cast<std::uint8_t>(c));
    // The data size is twice the sample count and so is even, which is why no pad byte follows the
    // samples.
    Put32(out, dataBytes);
    for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}
