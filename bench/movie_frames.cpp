// Movie frames a second: a 512x448 frame of our container decoded by the
// movie kit and sent into the GS's hidden frame buffer by an image transfer
// (PS2Bink's blit), beside a plain baseline that copies the same raw pixels
// into GS memory with memcpy. Both report frames a second.

#include "singleplayer/movie/ps2_bink.h"

#include "movietool/movie_writer.h"
#include "platform/disc/disc_root.h"
#include "platform/gs/gs_local_memory.h"
#include "platform/kernel/clock_source.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kWidth = 512;
constexpr std::uint32_t kHeight = 448;
constexpr std::uint32_t kFrames = 30;

const MovieSpec kSpec{kWidth, kHeight, kFrames};

fs::path WriteDisc() {
    const fs::path dir = fs::temp_directory_path() / ("bench_movie_" + std::to_string(::getpid()));
    fs::create_directories(dir / "SHELL" / "MOVIES");
    const std::vector<std::uint8_t> bytes = MakeMovie(kSpec);
    std::ofstream(dir / "SHELL" / "MOVIES" / "BENCH.BIK", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return dir;
}

void FramesPerSecond(benchmark::State& state) {
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MovieFrameDecodeAndTransfer(benchmark::State& state) {
    const fs::path dir = WriteDisc();
    DiscSetRoot(dir.string());
    ClockSourceSetMode(ClockMode::Virtual);
    PS2Bink bink;
    if (!bink.Open("\\SHELL\\MOVIES\\BENCH.BIK", 0)) {
        state.SkipWithError("the movie did not open");
        return;
    }
    for (auto _ : state) {
        // Every frame is due: the clock moves a movie frame each turn.
        ClockSourceAdvance(kBusClockHz * 1001 / 30000 + 1);
        if (bink.NextFrame(1) == 0) bink.Blit(nullptr, 0);
        benchmark::ClobberMemory();
    }
    FramesPerSecond(state);
    bink.Close();
    fs::remove_all(dir);
}
BENCHMARK(BM_MovieFrameDecodeAndTransfer);

// The baseline: raw pixels memcpy'd row by row into GS memory.
void BM_RawPixelsMemcpy(benchmark::State& state) {
    std::vector<std::uint32_t> frames(std::size_t{kWidth} * kHeight * kFrames);
    for (std::uint32_t f = 0; f < kFrames; ++f)
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x)
                frames[(std::size_t{f} * kHeight + y) * kWidth + x] = MoviePixel(kSpec, f, x, y);
    std::vector<std::uint32_t> gs(std::size_t{kWidth} * kHeight);
    std::uint32_t f = 0;
    for (auto _ : state) {
        const std::uint32_t* src = frames.data() + std::size_t{f} * kWidth * kHeight;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            std::memcpy(gs.data() + std::size_t{y} * kWidth, src + std::size_t{y} * kWidth, kWidth * 4);
        benchmark::DoNotOptimize(gs.data());
        benchmark::ClobberMemory();
        f = (f + 1) % kFrames;
    }
    FramesPerSecond(state);
}
BENCHMARK(BM_RawPixelsMemcpy);

}  // namespace

BENCHMARK_MAIN();
