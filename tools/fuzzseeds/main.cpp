// fuzzseeds DIR [HARNESS...]: writes the seeds of the fuzz harnesses (all of
// them, or those named) into DIR/HARNESS/.

#include "fuzzseeds/fuzz_seeds.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Writes the seeds of the chosen harnesses under a directory and reports how many harnesses were
// covered. A missing DIR prints the usage to stderr and exits with 2, --help prints it to stdout
// and exits with 0, and a failed write exits with 1.
int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(argc < 2 ? stderr : stdout, "usage: fuzzseeds DIR [HARNESS...]\nharnesses:");
        for (const std::string& h : FuzzSeedHarnesses()) std::fprintf(argc < 2 ? stderr : stdout, " %s", h.c_str());
        std::fprintf(argc < 2 ? stderr : stdout, "\n");
        return argc < 2 ? 2 : 0;
    }
    // With only DIR given, both ends meet and the list stays empty, which WriteFuzzSeeds takes as
    // all harnesses.
    std::vector<std::string> harnesses(argv + 2, argv + argc);
    std::string error;
    if (!WriteFuzzSeeds(argv[1], harnesses, error)) {
        std::fprintf(stderr, "fuzzseeds: %s\n", error.c_str());
        return 1;
    }
    const std::size_t n = harnesses.empty() ? FuzzSeedHarnesses().size() : harnesses.size();
    std::printf("fuzzseeds: seeds of %zu harnesses written to %s\n", n, argv[1]);
    return 0;
}
