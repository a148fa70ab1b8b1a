// movietool: writes and describes our movie container files.
//   movietool make OUT --size WxH --frames N [--tone HZ] [--repeat K]
//   movietool info FILE

#include "movietool/movie_writer.h"
#include "platform/movie/movie_container.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The 2 is the exit status for a wrong command line; 1 stands for a movie that could not be
// written, read or parsed.
int Usage() {
    std::fputs("usage: movietool make OUT --size WxH --frames N [--tone HZ] [--repeat K]\n"
               "       movietool info FILE\n",
               stderr);
    return 2;
}

// Takes the whole text as a decimal number up to max and leaves *out alone on failure. strtoul
// reads an empty string as 0 and negates a number after a minus sign, so text[0] is checked for
// both; a number too large for it comes back as ULONG_MAX and fails against max.
bool ParseCount(const char* text, std::uint32_t max, std::uint32_t* out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (!text[0] || *end || v > max || text[0] == '-') return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

int Make(int argc, char** argv) {
    if (argc < 3) return Usage();
    MovieSpec spec;
    bool sized = false, counted = false;
    // argv[2] is the output path, so options start at 3. Each one takes a value, and the loop
    // moves two arguments a round.
    for (int i = 3; i < argc; ++i) {
        const std::string opt = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "movietool: %s needs a value\n", opt.c_str());
            return 2;
        }
        const char* v = argv[++i];
        if (opt == "--size") {
            unsigned w = 0, h = 0;
            char tail = 0;
            // The %c catches trailing text: "64x48" converts two fields and passes, "64x48p"
            // converts three and is refused. A negative side wraps to a large unsigned number and
            // fails the upper limit.
            if (std::sscanf(v, "%ux%u%c", &w, &h, &tail) != 2 || w == 0 || h == 0 || w > kMovieMaxSide ||
                h > kMovieMaxSide) {
                std::fprintf(stderr, "movietool: --size wants WxH, each 1 to 4096, not '%s'\n", v);
                return 2;
            }
            spec.width = w;
            spec.height = h;
            sized = true;
        } else if (opt == "--frames") {
            if (!ParseCount(v, 100000, &spec.frames) || spec.frames == 0) {
                std::fprintf(stderr, "movietool: --frames wants 1 to 100000, not '%s'\n", v);
                return 2;
            }
            counted = true;
        } else if (opt == "--tone") {
            char* end = nullptr;
            spec.toneHz = std::strtod(v, &end);
            // The range test is written as a negation so that "nan", which strtod accepts, is
            // refused too. An empty value reads as 0 and fails the lower bound.
            if (*end || !(spec.toneHz > 0.0 && spec.toneHz < 24000.0)) {
                std::fprintf(stderr, "movietool: --tone wants a frequency below 24000 Hz, not '%s'\n", v);
                return 2;
            }
        } else if (opt == "--repeat") {
            // A value of 1 would make every frame after the first a repeat, and 0 is the spec's
            // own way to say no repeats.
            if (!ParseCount(v, 100000, &spec.repeatEvery) || spec.repeatEvery < 2) {
                std::fprintf(stderr, "movietool: --repeat wants 2 or more, not '%s'\n", v);
                return 2;
            }
        } else {
            std::fprintf(stderr, "movietool: unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    // MovieSpec has defaults for both, so without these flags a forgotten option would quietly
    // give a 64x48 movie of 10 frames.
    if (!sized || !counted) {
        std::fputs("movietool: make needs --size and --frames\n", stderr);
        return 2;
    }
    std::string error;
    if (!WriteMovieFile(argv[2], spec, &error)) {
        std::fprintf(stderr, "movietool: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Reads the whole file into memory and walks every frame the header counts, so it also checks the
// file: the first frame that does not parse ends it with status 1 and no summary.
int Info(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "movietool: cannot read %s\n", path);
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MovieHeader h;
    std::string error;
    if (!MovieReadHeader(bytes.data(), bytes.size(), &h, &error)) {
        std::fprintf(stderr, "movietool: %s: %s\n", path, error.c_str());
        return 1;
    }
    std::uint32_t repeats = 0;
    for (std::uint32_t i = 0; i < h.frameCount; ++i) {
        MovieFrameView f;
        if (!MovieReadFrame(bytes.data(), bytes.size(), h, i, &f, &error)) {
            std::fprintf(stderr, "movietool: %s: frame %u: %s\n", path, i, error.c_str());
            return 1;
        }
        if (f.kind == kMovieFrameRepeat) ++repeats;
    }
    std::printf("%ux%u, %u frames (%u repeats), sound %u channel(s) at %u Hz\n", h.width, h.height, h.frameCount,
                repeats, h.channels, h.soundRate);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "make") == 0) return Make(argc, argv);
    if (std::strcmp(argv[1], "info") == 0 && argc == 3) return Info(argv[2]);
    return Usage();
}
