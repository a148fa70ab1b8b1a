#pragma once
// The headset stand-in with its module loaded from a disc folder, on the
// virtual clock; everything is put back when the fixture ends.

#include "platform/headset/lg_aud.h"
#include "platform/iop/iop.h"
#include "platform/kernel/clock_source.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <string>

class HeadsetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ClockSourceSetMode(ClockMode::Virtual);
        ClockSourceReset();
        LgAudReset();
        disc.Write("TNETMODS/LGAUD.IRX", std::string("module"));
    }
    void TearDown() override {
        if (module >= 0) sceSifUnloadModule(module);
        LgAudReset();
        ClockSourceReset();
    }
    void loadModule(const char* args = "maxstream=1600") {
        int result = 0;
        module = sceSifLoadStartModule("cdrom0:\\TNETMODS\\LGAUD.IRX;1", static_cast<int>(std::string(args).size() + 1),
                                       args, &result);
        ASSERT_GE(module, 0);
    }
    // Module, library and an open device recording and playing.
    void openDevice() {
        loadModule();
        ASSERT_EQ(lgAudInit(0, 0), LGAUD_SUCCEEDED);
        ASSERT_EQ(lgAudOpen(0, &param, &device), LGAUD_SUCCEEDED);
        ASSERT_EQ(lgAudStartRecording(device), LGAUD_SUCCEEDED);
        ASSERT_EQ(lgAudStartPlayback(device), LGAUD_SUCCEEDED);
    }
    static void advanceMs(int ms) { ClockSourceAdvance(kBusClockHz / 1000 * static_cast<std::uint64_t>(ms)); }

    TempDisc disc;
    int module = -1;
    std::int32_t device = -1;
    lgAudOpenParam param{LGAUD_MODE_RECORD | LGAUD_MODE_PLAYBACK, {1, 16, 8000, 200}, {1, 16, 8000, 100}};
};
