#pragma once
// The share of a 60 Hz frame (16.67 ms) one iteration takes, as the
// counter "frame_share_percent".

#include <benchmark/benchmark.h>

namespace bench {

inline void FrameShare(benchmark::State& state) {
    state.counters["frame_share_percent"] = benchmark::Counter(
        1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace bench
