#include "core/heap_layer.h"
#include "framework/loader_thread.h"
#include "god/god_semaphore.h"
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A section "load" of five steps with a yield point after each.
std::vector<std::string> g_log;
bool g_holdHeapAtStep2 = false;
bool g_holdDatabaseAtStep2 = false;
int g_stepsPerLoad = 5;

void FakeLoadSection(int section) {
    for (int step = 0; step < g_stepsPerLoad; ++step) {
        std::string entry = "s";
        entry += std::to_string(section);
        entry += '.';
        entry += std::to_string(step);
        g_log.push_back(entry);
        if (g_holdHeapAtStep2 && step == 2) {
            // The slice's overflow comes while the heap lock is held: the slice runs on.
            WaitSema(HeapSemaphoreId());
            LoaderYieldPoint(4096);
            SignalSema(HeapSemaphoreId());
            continue;
        }
        if (g_holdDatabaseAtStep2 && step == 2) {
            GodAssetSemaphoreWait();
            LoaderYieldPoint(4096);
            GodAssetSemaphoreSignal();
            continue;
        }
        LoaderYieldPoint(2048);
    }
}

void FakeRelease(int section) { g_log.push_back("release " + std::to_string(section)); }

struct LoaderFixture : ::testing::TestWithParam<bool> {
    void SetUp() override {
        g_log.clear();
        g_holdHeapAtStep2 = false;
        g_holdDatabaseAtStep2 = false;
        g_stepsPerLoad = 5;
        MemFree(MemAlloc(1));  // the heap semaphore exists
        LoaderServices& s = GetLoaderServices();
        s = LoaderServices{};
        s.loadSection = FakeLoadSection;
        s.releaseLoadedSection = FakeRelease;
        LoaderSetInlineMode(GetParam());
        CreateStartUpSemaphores();
        LoaderThreadStart();
    }
    void TearDown() override {
        LoaderThreadStop();
        DeleteStartUpSemaphores();
        GetLoaderServices() = LoaderServices{};
        LoaderSetInlineMode(false);
    }
    // Polls as the run loop does until the ring is empty; returns the passes.
    int PollUntilDone() {
        int passes = 0;
        while (passes < 100) {
            bool waiting = false;
            for (int i = 0; i < kLoadRingSize; ++i) waiting |= LoaderRingEntry(i).valid != 0;
            if (!waiting) break;
            LoaderPoll(false);
            g_log.push_back("frame");
            ++passes;
        }
        return passes;
    }
};

std::vector<std::string> Sections(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const auto& l : log)
        if (l != "frame") out.push_back(l);
    return out;
}

}  // namespace

TEST_P(LoaderFixture, ServesRequestsInOrderInSlices) {
    LoaderPoll(false);
    EXPECT_EQ(LoaderSliceCount(), 0) << "an empty ring runs no slice";
    ASSERT_TRUE(QueueLoadRequest(eSection, "S_1.RWS", 1));
    ASSERT_TRUE(QueueLoadRequest(eSection, "S_2.RWS", 2));
    EXPECT_TRUE(IsLoadRequestQueued(eSection, "S_2.RWS", 2));
    EXPECT_FALSE(IsLoadRequestQueued(eSection, "S_3.RWS", 2));
    EXPECT_TRUE(IsLoadRequestActive(eSection, 1));
    int passes = PollUntilDone();
    std::vector<std::string> want = {"s1.0", "s1.1", "s1.2", "s1.3", "s1.4", "s2.0", "s2.1", "s2.2", "s2.3", "s2.4"};
    EXPECT_EQ(Sections(g_log), want) << "the same result inline and threaded";
    if (GetParam()) {
        EXPECT_EQ(passes, 1);
    } else {
        // Two yield points of 2048 counts fill a slice of 4096; the last
        // slice only marks the second request done.
        EXPECT_EQ(passes, 6);
        EXPECT_EQ(g_log[2], "frame") << "frames run between slices";
    }
    EXPECT_TRUE(LoaderIdle());
}

TEST_P(LoaderFixture, AFullRingRefusesTheSeventeenth) {
    for (int i = 0; i < kLoadRingSize; ++i) ASSERT_TRUE(QueueLoadRequest(eSection, "S", static_cast<std::uintptr_t>(i)));
    EXPECT_FALSE(QueueLoadRequest(eSection, "S", 99));
    EXPECT_EQ(LoaderRingEntry(0).target, 0u) << "the waiting request was not overwritten";
    g_stepsPerLoad = 1;
    PollUntilDone();
    EXPECT_EQ(Sections(g_log).size(), 16u);
}

TEST_P(LoaderFixture, DroppedSectionsNeverRunAndTheLoadingOneIsReleased) {
    QueueLoadRequest(eSection, "S_1", 1);
    QueueLoadRequest(eSection, "S_2", 2);
    QueueLoadRequest(eSection, "S_3", 3);
    if (!GetParam()) {
        LoaderPoll(false);  // section 1 is half loaded
        EXPECT_EQ(LoaderSectionBeingLoaded(), 1);
    }
    int keep[4] = {3, -1, -1, -1};
    LoaderDropSectionRequests(keep);
    PollUntilDone();
    std::vector<std::string> log = Sections(g_log);
    if (GetParam()) {
        EXPECT_EQ(log, (std::vector<std::string>{"s3.0", "s3.1", "s3.2", "s3.3", "s3.4"}));
    } else {
        std::vector<std::string> want = {"s1.0", "s1.1", "s1.2", "s1.3", "s1.4", "release 1", "s3.0", "s3.1", "s3.2", "s3.3", "s3.4"};
        EXPECT_EQ(log, want);
    }
    EXPECT_FALSE(LoaderDropFlag());
}

TEST_P(LoaderFixture, ARequestCancelledAtTheReadPositionDoesNotStopTheRing) {
    QueueLoadRequest(eSection, "S_1", 1);
    QueueLoadRequest(eSection, "S_2", 2);
    int keep[4] = {2, -1, -1, -1};
    LoaderDropSectionRequests(keep);  // S_1 has not started: cancelled outright
    g_stepsPerLoad = 1;
    PollUntilDone();
    EXPECT_EQ(Sections(g_log), (std::vector<std::string>{"s2.0"}));
}

TEST_P(LoaderFixture, CancelReturnsOnlyAfterTheServedRequestFinished) {
    QueueLoadRequest(eSection, "S_1", 1);
    QueueLoadRequest(eSection, "S_2", 2);
    if (!GetParam()) LoaderPoll(false);
    CancelLoadRequests();
    // The request at the read position counts as being served and finishes.
    EXPECT_EQ(Sections(g_log), (std::vector<std::string>{"s1.0", "s1.1", "s1.2", "s1.3", "s1.4"}));
    for (int i = 0; i < kLoadRingSize; ++i) EXPECT_FALSE(LoaderRingEntry(i).valid);
}

TEST_P(LoaderFixture, ASliceIsExtendedWhileTheHeapLockIsHeld) {
    if (GetParam()) GTEST_SKIP() << "slices exist only with the thread";
    g_holdHeapAtStep2 = true;
    QueueLoadRequest(eSection, "S_1", 1);
    LoaderPoll(false);
    LoaderPoll(false);
    // The first slice ends after step 1; in the second the overflow comes
    // while step 2 holds the heap lock, so it runs on (the next overflow is a
    // full count away) and the load finishes within it.
    std::vector<std::string> want = {"s1.0", "s1.1", "s1.2", "s1.3", "s1.4"};
    EXPECT_EQ(Sections(g_log), want);
}

TEST_P(LoaderFixture, ASliceIsExtendedWhileTheDatabaseIsHeld) {
    if (GetParam()) GTEST_SKIP() << "slices exist only with the thread";
    EXPECT_GE(GodAssetSemaphoreId(), 0) << "the loader's start makes the database semaphore";
    g_holdDatabaseAtStep2 = true;
    QueueLoadRequest(eSection, "S_1", 1);
    LoaderPoll(false);
    LoaderPoll(false);
    std::vector<std::string> want = {"s1.0", "s1.1", "s1.2", "s1.3", "s1.4"};
    EXPECT_EQ(Sections(g_log), want);
}

INSTANTIATE_TEST_SUITE_P(InlineAndThreaded, LoaderFixture, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Inline" : "Threaded"; });

TEST(LoaderThread, WeaponBankTargetAndAlignedBlocks) {
    EXPECT_EQ(WeaponBankTarget(2, 7), 0x80000207u);
    void* p = AlignedAlloc64(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
    AlignedFree64(p);
}

// Before the game starts its loader (a front-end page waits for it to be
// idle), no slice can serve the ring: waiting returns at once and keeps the
// request, and a cancel takes every request.
TEST(LoaderThread, WithoutAStartedLoaderWaitingReturnsAndCancelEmptiesTheRing) {
    const int slices = LoaderSliceCount();
    ASSERT_TRUE(QueueLoadRequest(eSection, "S_1.RWS", 1));
    ASSERT_TRUE(QueueLoadRequest(eLoadSoundBank, "", 0));
    LoaderWaitIdle();
    EXPECT_TRUE(IsLoadRequestQueued(eSection, "S_1.RWS", 1)) << "kept for the loader";
    EXPECT_EQ(LoaderSliceCount(), slices);
    CancelLoadRequests();
    for (int i = 0; i < kLoadRingSize; ++i) EXPECT_EQ(LoaderRingEntry(i).valid, 0u) << i;
    EXPECT_TRUE(QueueLoadRequest(eSection, "S_2.RWS", 2)) << "the ring takes requests again";
    CancelLoadRequests();
    EXPECT_FALSE(IsLoadRequestQueued(eSection, "S_2.RWS", 2));
}
