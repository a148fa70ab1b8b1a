/*
 * Checks pieces of the platform layer without starting a level: the device prefix, the DMA bus
 * error handler with the start and frame hooks, and the movie player's frame buffer.
 */
#include "core/heap_layer.h"
#include "core/movie_player.h"
#include "framework/game_clock.h"
#include "platform/gs/gs_display.h"
#include "platform/kernel/clock_source.h"
#include "game/platform_hooks.h"
#include "game/platform_settings.h"
#include "framework/game_clock.h"
#include "platform/gs/gs_display.h"
#include "platform/kernel/clock_source.h"
#include "platform/kernel/kernel.h"

#include <gtest/gtest.h>

#include <string>

TEST(DevicePrefix, KeepsAtMost127Characters) {
    // 200 characters go in and the first 127 come back: an overlong prefix is cut, not refused.
    SetDevicePrefix(std::string(200, 'p').c_str());
    EXPECT_EQ(std::string(GetDevicePrefix()), std::string(127, 'p'));
    SetDevicePrefix("cdrom0:");
    EXPECT_STREQ(GetDevicePrefix(), "cdrom0:");
}

TEST(PlatformHooks, BusErrorHandlerLivesFromInstallToRemove) {
    // The count is compared with this starting value, so handlers installed earlier don't matter.
    int before = KernelDmacHandlerCount(DMAC_BUS_ERROR);
    EXPECT_EQ(InstallDmaBusErrorHandler(), 1);
    EXPECT_EQ(KernelDmacHandlerCount(DMAC_BUS_ERROR), before + 1);
    testing::internal::CaptureStdout();
    KernelRaiseDmac(DMAC_BUS_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bus Error!!!! 15\n");
    RemoveDmaBusErrorHandler();
    // A second removal must change nothing: the count returns to its starting value, not below it.
    RemoveDmaBusErrorHandler();
    EXPECT_EQ(KernelDmacHandlerCount(DMAC_BUS_ERROR), before);
    EXPECT_EQ(PlatformStartSystem(), 1);
    EXPECT_EQ(PlatformFrameBegin(), 1);
    EXPECT_EQ(PlatformMemoryFunctions(), nullptr);
}

TEST(MoviePlayer, NoDecoderAndBufferOwnership) {
    MoviePlayer p;
    EXPECT_EQ(MovieInit(&p), 1);
    EXPECT_EQ(p.state, 1u);
    EXPECT_EQ(MovieGetMemoryWindow().size, -1);
    EXPECT_EQ(MovieDecodeFrame(&p), 0);
    void* mine = MemAllocRaw(64);
    MovieSetBuffer(&p, mine);
    EXPECT_TRUE(p.bufferSuppliedByCaller);
    // Null keeps the current buffer and only hands over its ownership.
    MovieSetBuffer(&p, nullptr);  // the player now owns it and frees it when replaced
    EXPECT_FALSE(p.bufferSuppliedByCaller);
    void* next = MemAllocRaw(64);
    MovieSetBuffer(&p, next);  // frees `mine`
    EXPECT_EQ(p.frameBuffer, next);
    // The caller supplied this one, so the test frees it.
    MemFreeRaw(next);
    MovieSetMemory(0, 0x1000, 4096);
    EXPECT_EQ(MovieGetMemoryWindow().current, 0x1000u);
}
