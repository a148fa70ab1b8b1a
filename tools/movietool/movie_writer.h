#pragma once
// Writes our movie container (docs/formats.md, "Movie container"): test
// movies of a given size and frame count, each frame a picture that says
// its number (a band that moves across it) or a repeat of the one before,
// with a sine tone as its sound.

#include <cstdint>
#include <string>
#include <vector>

struct MovieSpec {
    std::uint32_t width = 64;
    std::uint32_t height = 48;
    std::uint32_t frames = 10;
    double toneHz = 0.0;         // 0: no sound track
    std::uint32_t repeatEvery = 0;  // every k-th frame (k > 0) repeats the one before
};

// The container's bytes.
std::vector<std::uint8_t> MakeMovie(const MovieSpec& spec);
// The pixel of frame `frame` at (x, y) as MakeMovie draws it.
std::uint32_t MoviePixel(const MovieSpec& spec, std::uint32_t frame, std::uint32_t x, std::uint32_t y);
bool WriteMovieFile(const std::string& path, const MovieSpec& spec, std::string* error);
