// speechtrain: trains the speech frame's theta codebooks on seeded
// speech-like material and writes them as C++ source.
//   speechtrain [--seed N] [--seconds S] OUT.cpp

#include "speechtrain/speech_trainer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Returns the exit code so that callers can print and leave in one statement.
int Usage() {
    std::fprintf(stderr, "usage: speechtrain [--seed N] [--seconds S] OUT.cpp\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    SpeechTrainerOptions options;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, fails this test and ends in the usage message
        // through the '-' check below.
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc) {
            options.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
            options.seconds = std::strtod(argv[++i], nullptr);
            // Written as a negation so that NaN is refused along with zero and negatives.
            if (!(options.seconds > 0)) return Usage();
        } else if (argv[i][0] == '-' || out) {
            return Usage();
        } else {
            out = argv[i];
        }
    }
    if (!out) return Usage();
    SpeechCodebooks books;
    SpeechTrainerReport report;
    SpeechTrainCodebooks(options, books, report);
    // The cast drops the fraction: 2.5 seconds is recorded as 2 s.
    const std::string provenance =
        "seed " + std::to_string(options.seed) + ", " + std::to_string(static_cast<int>(options.seconds)) + " s";
    std::ofstream file(out, std::ios::binary);
    file << SpeechCodebooksSource(books, provenance);
    // A failed open also shows up here, because writes to a failed stream do nothing and its state
    // stays failed. By then the training has already run.
    if (!file.flush()) {
        std::fprintf(stderr, "speechtrain: cannot write %s\n", out);
        return 1;
    }
    std::printf("%s: %d frames (%d voiced); pair errors", out, report.frames, report.voicedFrames);
    for (double e : report.pairError) std::printf(" %.5f", e);
    std::printf("\n");
    return 0;
}
