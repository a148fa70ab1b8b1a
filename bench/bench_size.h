#pragma once
// A benchmark's size from its command line: `--size=N` replaces the size a
// benchmark measures by default (entities, soldiers, blasts, messages...),
// so that `scripts/bench --scale NAME` can run it at three sizes. A file
// that reads it ends with BENCH_SIZED_MAIN() in place of the library's main;
// its benchmarks call bench::Size(default) in their body (registration runs
// before main) and report the size they ran as the counter "size".

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

inline long& SizeOption() {
    // Function scope: set once by SizedMain before any benchmark runs.
    static long size = 0;
    return size;
}

// The --size given on the command line, else `fallback`.
inline long Size(long fallback) { return SizeOption() > 0 ? SizeOption() : fallback; }

inline int SizedMain(int argc, char** argv) {
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--size=", 7) == 0) {
            char* end = nullptr;
            const long size = std::strtol(argv[i] + 7, &end, 10);
            if (end == argv[i] + 7 || *end != '\0' || size < 1) {
                std::fprintf(stderr, "%s: --size wants a whole number above 0, got \"%s\"\n", argv[0], argv[i] + 7);
                return 2;
            }
            SizeOption() = size;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

#define BENCH_SIZED_MAIN() \
    int main(int argc, char** argv) { return bench::SizedMain(argc, argv); }
