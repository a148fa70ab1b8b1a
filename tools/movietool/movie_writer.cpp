/*
 * Builds a test movie in memory and writes it to disk in one go. MakeMovie lays out a header, a
 * table of frame offsets and then the frames, each with its run-length coded picture and its share
 * of the sound. MoviePixel is a pure function of the spec and the position, so a picture can be
 * computed again without the file. Whether a frame is a repeat is decided in one place, which both
 * the drawing and the layout ask.
 */
#include "movietool/movie_writer.h"

#include "platform/movie/movie_container.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

// Low byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Overwrites four bytes that must already be there; MakeMovie uses it to fill the offset table it
// reserved.
void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// With repeatEvery 4, frames 4, 8 and 12 repeat. Frame 0 has nothing before it and is drawn, which
// also ends the loop in DrawnFrame.
bool Repeats(const MovieSpec& spec, std::uint32_t frame) {
    return spec.repeatEvery > 0 && frame > 0 && frame % spec.repeatEvery == 0;
}

// The frame a repeat shows: the last one drawn before it.
std::uint32_t DrawnFrame(const MovieSpec& spec, std::uint32_t frame) {
    while (Repeats(spec, frame)) --frame;
    return frame;
}

}  // namespace

std::uint32_t MoviePixel(const MovieSpec& spec, std::uint32_t frame, std::uint32_t x, std::uint32_t) {
    const std::uint32_t drawn = DrawnFrame(spec, frame);
    // The band's left edge goes from 0 towards the right side over the movie. With width 64 and 10
    // frames, frame 5 starts at 5 * 64 / 10 = 32 and covers columns 32 to 35, a sixteenth of the
    // width.
    const std::uint32_t band = spec.frames ? drawn * spec.width / spec.frames : 0;
    const bool inBand = x >= band && x < band + std::max<std::uint32_t>(1, spec.width / 16);
    const std::uint32_t grey = 0x20 + (drawn * 7) % 0x60;
    // 0xAABBGGRR, opaque.
    return inBand ? 0xFF00E0FFu : 0xFF000000u | grey << 16 | grey << 8 | grey;
}

std::vector<std::uint8_t> MakeMovie(const MovieSpec& spec) {
    std::vector<std::uint8_t> out(kMovieMagic, kMovieMagic + 4);
    const std::uint32_t channels = spec.toneHz > 0.0 ? 1 : 0;
    Put32(out, spec.width);
    Put32(out, spec.height);
    Put32(out, spec.frames);
    Put32(out, kMovieSoundRate);
    Put32(out, channels);
    const std::size_t table = out.size();
    // The offsets are unknown until the frames are laid out, so the table is reserved here and
    // filled as each frame starts. They count from the first byte of the magic.
    out.resize(out.size() + 4u * spec.frames);
    std::uint64_t soundAt = 0;
    for (std::uint32_t f = 0; f < spec.frames; ++f) {
        Set32(out, table + 4u * f, static_cast<std::uint32_t>(out.size()));
        const bool repeat = Repeats(spec, f);
        std::vector<std::uint8_t> runs;
        if (!repeat) {
            for (std::uint32_t y = 0; y < spec.height; ++y) {
                std::uint32_t x = 0;
                while (x < spec.width) {
                    const std::uint32_t pixel = MoviePixel(spec, f, x, y);
                    std::uint32_t n = 1;
                    while (x + n < spec.width && n < 0xFFFF && MoviePixel(spec, f, x + n, y) == pixel) ++n;
                    // A run is six bytes, a 16-bit count and the pixel, hence the 0xFFFF limit
                    // above. Runs end with their row: frame 5 of the default spec has 32 grey, 4
                    // band and 28 grey pixels in each.
                    runs.push_back(static_cast<std::uint8_t>(n));
                    runs.push_back(static_cast<std::uint8_t>(n >> 8));
                    Put32(runs, pixel);
                    x += n;
                }
            }
        }
        // The sound due by the end of this frame at 30000/1001 frames a second.
        const std::uint64_t soundEnd = (std::uint64_t{f} + 1) * kMovieSoundRate * 1001 / 30000;
        // The end is worked out from the frame number and not summed, so rounding does not build
        // up. At a rate of 48000, frame 0 would end at 1601 and frame 1 at 3203, giving 1601 and
        // 1602 samples.
        const std::uint32_t soundFrames = channels ? static_cast<std::uint32_t>(soundEnd - soundAt) : 0;
        out.push_back(repeat ? kMovieFrameRepeat : kMovieFramePicture);
        out.push_back(0);
        out.push_back(0);
        out.push_back(0);
        Put32(out, static_cast<std::uint32_t>(runs.size()));
        Put32(out, soundFrames);
        out.insert(out.end(), runs.begin(), runs.end());
        // soundAt runs on across frames, so the sine keeps its phase at each frame border. Repeats
        // carry sound as well; only their picture is empty.
        for (std::uint32_t i = 0; i < soundFrames; ++i, ++soundAt) {
            const double t = static_cast<double>(soundAt) / kMovieSoundRate;
            const auto s = static_cast<std::int16_t>(std::lround(8000.0 * std::sin(2.0 * std::numbers::pi * spec.toneHz * t)));
            out.push_back(static_cast<std::uint8_t>(s));
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
        }
        if (!channels) soundAt = soundEnd;
    }
    return out;
}

bool WriteMovieFile(const std::string& path, const MovieSpec& spec, std::string* error) {
    const std::vector<std::uint8_t> bytes = MakeMovie(spec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write, and
    // because buffered bytes may fail to reach the disk only then.
    if (std::fclose(f) != 0 || !ok) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}
