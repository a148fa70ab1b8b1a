/*
 * Reads a movie that is already in memory and expands its pictures. MovieReadHeader checks the
 * fixed header and that the offset table fits, MovieReadFrame uses that header to find and bound
 * one frame, and MovieDecodeRuns turns the frame's picture bytes into pixels. The header must pass
 * first, because MovieReadFrame reads the offset table without measuring it again. Frame views
 * point into the caller's buffer, so that buffer must outlive them.
 */
#include "platform/movie/movie_container.h"

#include <cstring>

namespace {

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

bool Fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

}  // namespace

bool MovieReadHeader(const std::uint8_t* data, std::size_t size, MovieHeader* header, std::string* error) {
    if (!data || size < kMovieHeaderSize) return Fail(error, "shorter than a movie header");
    if (std::memcmp(data, kMovieMagic, 4) != 0) return Fail(error, "not a movie container");
    MovieHeader h;
    h.width = U32(data + 4);
    h.height = U32(data + 8);
    h.frameCount = U32(data + 12);
    h.soundRate = U32(data + 16);
    h.channels = U32(data + 20);
    if (h.width == 0 || h.height == 0) return Fail(error, "a frame size of 0");
    if (h.width > kMovieMaxSide || h.height > kMovieMaxSide) return Fail(error, "a frame size beyond 4096");
    if (h.frameCount == 0) return Fail(error, "no frames");
    if (h.soundRate != kMovieSoundRate) return Fail(error, "a sound rate other than 48000 Hz");
    if (h.channels > 2) return Fail(error, "more than two sound channels");
    // Dividing the remaining bytes by 4 avoids the overflow that multiplying the count could
    // cause. A 40-byte file has room for (40 - 24) / 4 = 4 offsets, so a count of 5 fails.
    if (h.frameCount > (size - kMovieHeaderSize) / 4) return Fail(error, "a frame count beyond the offset table");
    *header = h;
    return true;
}

bool MovieReadFrame(const std::uint8_t* data, std::size_t size, const MovieHeader& header, std::uint32_t index,
                    MovieFrameView* frame, std::string* error) {
    if (index >= header.frameCount) return Fail(error, "a frame past the last");
    const std::size_t offset = U32(data + kMovieHeaderSize + 4u * index);
    const std::size_t tableEnd = kMovieHeaderSize + 4u * header.frameCount;
    // offset > size is tested before size - offset, which is unsigned and would wrap. With two
    // frames the table ends at 24 + 8 = 32, the lowest offset accepted.
    if (offset < tableEnd || offset > size || size - offset < kMovieFrameHeaderSize)
        return Fail(error, "a frame offset outside the file");
    const std::uint8_t* p = data + offset;
    MovieFrameView f;
    f.kind = p[0];
    if (f.kind != kMovieFramePicture && f.kind != kMovieFrameRepeat) return Fail(error, "an unknown frame kind");
    if (index == 0 && f.kind == kMovieFrameRepeat) return Fail(error, "a first frame that repeats nothing");
    f.pictureBytes = U32(p + 4);
    f.soundFrames = U32(p + 8);
    const std::size_t room = size - offset - kMovieFrameHeaderSize;
    if (f.kind == kMovieFrameRepeat && f.pictureBytes != 0) return Fail(error, "a repeat frame with a picture");
    if (f.pictureBytes > room) return Fail(error, "a picture beyond the file");
    const std::size_t channels = header.channels;
    if (channels == 0 && f.soundFrames != 0) return Fail(error, "sound in a movie without sound");
    // The picture was bounded above, so the subtraction cannot wrap. With 100 bytes left, stereo
    // allows 100 / 4 = 25 sample frames.
    if (channels != 0 && f.soundFrames > (room - f.pictureBytes) / (2 * channels))
        return Fail(error, "sound beyond the file");
    f.picture = p + kMovieFrameHeaderSize;
    f.soundBytes = f.picture + f.pictureBytes;
    *frame = f;
    return true;
}

bool MovieDecodeRuns(const std::uint8_t* runs, std::size_t bytes, std::uint32_t* pixels, std::size_t pixelCount) {
    if (bytes % 6 != 0) return false;
    std::size_t at = 0;
    for (std::size_t i = 0; i < bytes; i += 6) {
        const std::size_t count = static_cast<std::size_t>(runs[i]) | static_cast<std::size_t>(runs[i + 1]) << 8;
        // at stays within pixelCount, so a run is refused before it writes past the end. For 10
        // pixels, runs of 6 and 4 pass; 6 and 5 fail at the second.
        if (count == 0 || count > pixelCount - at) return false;
        const std::uint32_t pixel = U32(runs + i + 2);
        for (std::size_t k = 0; k < count; ++k) pixels[at + k] = pixel;
        at += count;
    }
    return at == pixelCount;
}
