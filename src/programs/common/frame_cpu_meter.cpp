/*
 * Takes the process's CPU time between successive frame ends, files it in a histogram and logs the
 * median and the longest frame at exit. Ticks before the start do nothing.
 */
#include "programs/common/frame_cpu_meter.h"

#include "core/host_log.h"

#include <cstdlib>
#include <ctime>

void FrameCpuMeter::Add(std::uint64_t ns) {
    const std::uint64_t bin = ns / kBinNs;
    ++m_bins[bin < static_cast<std::uint64_t>(kBins) ? bin : kBins - 1];
    ++m_frames;
    if (ns > m_worst) m_worst = ns;
}

std::uint64_t FrameCpuMeter::MedianNs() const {
    if (m_frames == 0) return 0;
    // Rounds up: the third of 5 frames, the second of 4.
    const std::uint64_t middle = (m_frames + 1) / 2;
    std::uint64_t seen = 0;
    for (int b = 0; b < kBins; ++b) {
        seen += m_bins[b];
        // A frame of 3.204 ms falls in bin 320 and reads as 3.21 ms. The last bin has no upper
        // edge, so the longest frame stands in.
        if (seen >= middle) return b == kBins - 1 ? m_worst : (static_cast<std::uint64_t>(b) + 1) * kBinNs;
    }
    return m_worst;
}

namespace {

// File scope: the meter runs from the host's frame hook, a plain function.
FrameCpuMeter g_meter;
bool g_started = false;
std::uint64_t g_last = 0;

std::uint64_t ProcessCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}

void Report() {
    HostLog("host: CPU per frame of play: median %.2f ms, worst %.2f ms over %llu frames (a frame is 16.67 ms)\n",
            static_cast<double>(g_meter.MedianNs()) / 1e6, static_cast<double>(g_meter.WorstNs()) / 1e6,
            static_cast<unsigned long long>(g_meter.Frames()));
}

}  // namespace

void StartFrameCpuMeter() {
    if (g_started) return;
    g_started = true;
    g_last = ProcessCpuNs();
    std::atexit(Report);
}

void FrameCpuMeterTick(bool inPlay) {
    if (!g_started) return;
    const std::uint64_t now = ProcessCpuNs();
    if (inPlay) g_meter.Add(now - g_last);
    // Moves on outside play too, so a load's time is not charged to the next frame of play.
    g_last = now;
}
