#pragma once
// Our movie container (docs/formats.md, "Movie container"): a header, a
// table of frame offsets, and per frame a run-length coded 32-bit picture
// or a mark that repeats the picture before, with the frame's 16-bit PCM
// sound at 48000 Hz. Every count, offset and size is checked against the
// bytes there.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr char kMovieMagic[4] = {'M', 'O', 'V', '1'};
constexpr std::size_t kMovieHeaderSize = 24;
constexpr std::size_t kMovieFrameHeaderSize = 12;
constexpr std::uint32_t kMovieSoundRate = 48000;
constexpr std::uint32_t kMovieMaxSide = 4096;
constexpr std::uint8_t kMovieFramePicture = 0;
constexpr std::uint8_t kMovieFrameRepeat = 1;

struct MovieHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frameCount = 0;
    std::uint32_t soundRate = kMovieSoundRate;
    std::uint32_t channels = 0;  // 0 (no sound), 1 or 2
};

struct MovieFrameView {
    std::uint8_t kind = kMovieFramePicture;
    const std::uint8_t* picture = nullptr;  // the runs
    std::size_t pictureBytes = 0;
    std::size_t soundFrames = 0;  // sample frames (per channel), little-endian 16-bit at soundBytes
    const std::uint8_t* soundBytes = nullptr;
};

// Reads and checks the header and the offset table; false with *error.
bool MovieReadHeader(const std::uint8_t* data, std::size_t size, MovieHeader* header, std::string* error);
// Frame i of a checked container; false with *error when it does not fit.
bool MovieReadFrame(const std::uint8_t* data, std::size_t size, const MovieHeader& header, std::uint32_t index,
                    MovieFrameView* frame, std::string* error);
// Expands the runs (a 16-bit count and a 32-bit pixel each) into
// width x height pixels; false when they do not cover it exactly.
bool MovieDecodeRuns(const std::uint8_t* runs, std::size_t bytes, std::uint32_t* pixels, std::size_t pixelCount);
