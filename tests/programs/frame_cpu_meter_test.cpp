#include "programs/common/frame_cpu_meter.h"

#include <gtest/gtest.h>

#include <memory>

TEST(FrameCpuMeter, TheMedianIsTheMiddleFramesAndTheWorstTheLongestEvenPastTheBins) {
    constexpr std::uint64_t kMs = 1000000;
    auto meter = std::make_unique<FrameCpuMeter>();
    EXPECT_EQ(meter->MedianNs(), 0u) << "no frames";
    for (int i = 0; i < 60; ++i) meter->Add(3 * kMs + 4000);  // within the bin of 3.00 to 3.01 ms
    for (int i = 0; i < 39; ++i) meter->Add(12 * kMs);
    meter->Add(900 * kMs);  // past the last bin
    EXPECT_EQ(meter->Frames(), 100u);
    EXPECT_EQ(meter->MedianNs(), 3 * kMs + FrameCpuMeter::kBinNs);
    EXPECT_EQ(meter->WorstNs(), 900 * kMs);

    // Most frames long: the median is the worst's, not the last bin's edge.
    auto slow = std::make_unique<FrameCpuMeter>();
    slow->Add(1 * kMs);
    slow->Add(700 * kMs);
    slow->Add(800 * kMs);
    EXPECT_EQ(slow->MedianNs(), 800 * kMs);
}
