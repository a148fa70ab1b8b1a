/*
 * Takes the engine through init, open, start, stop, close and term, and checks that steps out of
 * order are refused. Memory functions, plugins, video modes and render states are each checked at
 * the steps that fix or reset them. The engine is one global object and there is no fixture here,
 * so a test that brings it up must also take it down to term for the next one. The block allocator
 * test runs without starting the engine.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_engine.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_render_state.h"

namespace {

// Running totals that are never reset, so a test compares them with an earlier reading.
int g_mallocs = 0;
int g_frees = 0;

void* CountingMalloc(std::size_t size, RwUInt32) {
    ++g_mallocs;
    return std::malloc(size);
}
void CountingFree(void* p) {
    ++g_frees;
    std::free(p);
}
// Not counted, so the two totals need not match; the test only asks whether they grow.
void* CountingRealloc(void* p, std::size_t size, RwUInt32) {
    return std::realloc(p, size);
}
void* CountingCalloc(std::size_t n, std::size_t size, RwUInt32) {
    ++g_mallocs;
    return std::calloc(n, size);
}

// Raised by the plugin's constructor and lowered by its destructor; 0 again means that both ran.
int g_constructed = 0;

}  // namespace

TEST(RwEngine, LifeCycleRunsInOrderAndUsesTheGivenMemoryFunctions) {
    const RwMemoryFunctions counting{CountingMalloc, CountingFree, CountingRealloc, CountingCalloc};
    const RwEngineOpenParams params{0};
    EXPECT_FALSE(RwEngineOpen(&params));  // before init
    ASSERT_TRUE(RwEngineInit(&counting, 0, 0x10000));
    EXPECT_FALSE(RwEngineInit(&counting, 0, 0x10000));
    // Registration fits only between init and open, because opening builds the instance and runs
    // the constructors. Success gives an offset of 0 or more, failure a negative number.
    const RwInt32 offset = RwEngineRegisterPlugin(
        8, 0x9001, [](void* o, RwInt32, RwInt32) { ++g_constructed; return o; },
        [](void* o, RwInt32, RwInt32) { --g_constructed; return o; });
    EXPECT_GE(offset, 0);
    EXPECT_FALSE(RwEngineStart());  // not open
    ASSERT_TRUE(RwEngineOpen(&params));
    EXPECT_EQ(g_constructed, 1);
    EXPECT_NE(RwEngineInstance(), nullptr);
    EXPECT_LT(RwEngineRegisterPlugin(8, 0x9002, nullptr, nullptr), 0);  // too late
    ASSERT_TRUE(RwEngineStart());
    EXPECT_EQ(RwEngineGetStatus(), rwENGINESTATUSSTARTED);

    // Init, open and start may have allocated already, so only growth from here on says something
    // about the clump.
    const int before = g_mallocs;
    RpClump* clump = RpClumpCreate();
    EXPECT_GT(g_mallocs, before);
    RpClumpDestroy(clump);
    EXPECT_GT(g_frees, 0);

    EXPECT_FALSE(RwEngineClose());  // still started
    EXPECT_TRUE(RwEngineStop());
    EXPECT_TRUE(RwEngineClose());
    EXPECT_EQ(g_constructed, 0);
    EXPECT_TRUE(RwEngineTerm());
    EXPECT_EQ(RwEngineGetStatus(), rwENGINESTATUSIDLE);
    EXPECT_EQ(RwEngineGetPluginOffset(0x9001), -1);  // registrations end with the engine
    RwMemoryFunctions now{};
    RwEngineGetMemoryFunctions(&now);
    // Term also lets go of the functions given at init.
    EXPECT_NE(now.rwmalloc, &CountingMalloc);
}

TEST(RwEngine, OffersTheGamesVideoModeAmongOthers) {
    ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
    const RwEngineOpenParams params{0};
    ASSERT_TRUE(RwEngineOpen(&params));
    ASSERT_EQ(RwEngineGetNumSubSystems(), 1);
    RwSubSystemInfo info{};
    ASSERT_NE(RwEngineGetSubSystemInfo(&info, 0), nullptr);
    EXPECT_STRNE(info.name, "");
    bool found = false;
    for (RwInt32 i = 0; i < RwEngineGetNumVideoModes(); ++i) {
        RwVideoMode mode{};
        ASSERT_NE(RwEngineGetVideoModeInfo(&mode, i), nullptr);
        // Once true it stays true, while the loop still asks for the remaining modes and checks
        // that each can be read.
        found = found || (mode.width == 512 && mode.height == 448 && mode.depth == 32 && mode.flags == 0x203);
    }
    EXPECT_TRUE(found);
    // Modes count from 0, so the number of modes is one past the last.
    EXPECT_FALSE(RwEngineSetVideoMode(RwEngineGetNumVideoModes()));
    EXPECT_TRUE(RwEngineSetVideoMode(1));
    EXPECT_EQ(RwEngineGetCurrentVideoMode(), 1);
    ASSERT_TRUE(RwEngineStart());
    EXPECT_FALSE(RwEngineSetVideoMode(0));  // chosen before the start
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
}

// A start draws from the default states, not from what the last run of
// the engine left set.
TEST(RwEngine, AStartBeginsFromTheDefaultRenderStates) {
    RwRenderStateReset();
    const std::uintptr_t fogDefault = RwRenderStateValue(rwRENDERSTATEFOGENABLE);
    ASSERT_TRUE(RwEngineInit(nullptr, 0, 0));
    const RwEngineOpenParams params{0};
    ASSERT_TRUE(RwEngineOpen(&params));
    ASSERT_TRUE(RwEngineStart());
    ASSERT_TRUE(RwRenderStateSet(rwRENDERSTATEFOGENABLE, reinterpret_cast<void*>(std::uintptr_t{1})));
    // Without a real change here the last comparison would hold even if a start reset nothing.
    ASSERT_NE(RwRenderStateValue(rwRENDERSTATEFOGENABLE), fogDefault);
    RwEngineStop();
    // The engine stays open between the two runs, so it must be the start that restores the
    // states.
    ASSERT_TRUE(RwEngineStart());
    EXPECT_EQ(RwRenderStateValue(rwRENDERSTATEFOGENABLE), fogDefault);
    RwEngineStop();
    RwEngineClose();
    RwEngineTerm();
}

TEST(RwMemory, BlockAllocationsRoundTo32AndFailPastTheEnd) {
    // Aligned to 32 so that offsets rounded to 32 are rounded addresses too. The array is larger
    // than the 100 bytes the block may hand out.
    alignas(32) static RwUInt8 storage[256];
    RwMemoryBlock block{storage, 0, 100};
    RwMemoryBlock* previous = RwEngineSetAllocationBlock(&block);
    void* a = RwMalloc(10, 0);
    void* b = RwMalloc(10, 0);
    EXPECT_EQ(a, storage);
    EXPECT_EQ(b, storage + 32);
    // The start is rounded, not the size: the second block begins at 32 and takes 10, so 42 are
    // used. The next request moves up from 42 to 64.
    EXPECT_EQ(block.used, 42u);
    EXPECT_NE(RwMalloc(36, 0), nullptr);  // 64 + 36 = 100: exactly fits
    EXPECT_EQ(RwMalloc(1, 0), nullptr);   // would start at 128
    RwFree(a);                            // inside the block: ignored
    EXPECT_EQ(RwRealloc(b, 64, 0), nullptr);
    // Left installed, the block would go on serving later allocations in this process.
    RwEngineSetAllocationBlock(previous);

    RwEngineSetIgnoredFreeRange(storage, sizeof storage);
    // This is static storage, which must not reach the real free function.
    RwFree(storage + 64);  // ignored without a block installed too
    RwEngineSetIgnoredFreeRange(nullptr, 0);
}
