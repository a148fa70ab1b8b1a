#pragma once
// The CPU time each frame of play takes (every thread of the process, the
// wait for the next vertical blank excluded, since that sleeps), for
// `--frame-cpu`: the median and the worst at the end of the run, beside the
// 16.67 ms a frame has. Fixed storage: a histogram of 10 microsecond bins.

#include <cstdint>

class FrameCpuMeter {
public:
    static constexpr std::uint64_t kBinNs = 10000;
    static constexpr int kBins = 50000;  // up to 500 ms; longer frames fill the last bin

    void Add(std::uint64_t ns);
    std::uint64_t Frames() const { return m_frames; }
    // The middle frame's bin (its upper edge), and the longest frame; 0 with no frames.
    std::uint64_t MedianNs() const;
    std::uint64_t WorstNs() const { return m_worst; }

private:
    std::uint32_t m_bins[kBins] = {};
    std::uint64_t m_frames = 0;
    std::uint64_t m_worst = 0;
};

// From now on each frame of play is measured, and the figures are logged
// at exit ("host: CPU per frame of play: ...").
void StartFrameCpuMeter();
// Called at the end of each frame; `inPlay` false for the pages and loads.
void FrameCpuMeterTick(bool inPlay);
