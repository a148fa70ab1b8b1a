/*
 * Steps controller input frame by frame against a simulated pad device and checks how a port gets
 * from finding its pad to reading it. A test sets the pad kind, script or queued request answers
 * first, then calls input.Reset and runs frames. Set-up is spread over several frames, so the
 * tests pin the frame number of the first read.
 */
#include "input/pad_port.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/settings_record.h"
#include "platform/pad/libpad.h"
#include "platform/pad/pad_device.h"
#include "support/pad_script_fixture.h"

namespace {

class PadPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        PadStandInReset();
        ProfileDefaults();
    }

    void TearDown() override {
        input.Shutdown();
        PadStandInReset();
    }

    void Frame() {
        input.Update();
        PadStandInNextFrame();
    }

    // Frames until port 0 reads its pad; the frame number of the first read.
    std::uint32_t FramesToFirstRead() {
        for (int i = 0; i < 40; ++i) {
            const std::uint32_t frame = PadStandInFrame();
            Frame();
            if (GetPadPort(0)->phase == ePadPhaseRead) {
                Frame();
                return frame + 1;
            }
        }
        return 0;
    }

    ControllerInput input;
};

TEST_F(PadPortTest, DualShock2RunsTheWholeSetUp) {
    input.Reset();
    EXPECT_EQ(FramesToFirstRead(), 8u);
    const PadPort& p = *GetPadPort(0);
    EXPECT_EQ(p.connected, 1);
    EXPECT_EQ(p.analogLocked, 1);
    EXPECT_EQ(p.pressureMode, 1);
    const PadDevice& d = *PadDeviceAt(0);
    EXPECT_TRUE(d.analog);
    EXPECT_TRUE(d.pressureMode);
    const std::uint8_t align[6] = {0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(0, std::memcmp(d.align, align, 6));
    EXPECT_EQ(GetPadPort(1)->phase, ePadPhaseRead);  // the second pad too
}

TEST_F(PadPortTest, DigitalPadGoesStraightToReading) {
    PadStandInSetKind(0, PadKind::Digital);
    // Sticks a digital pad does not have: they stay at rest.
    InstallPadScript(PadScriptWriter().State(0, 0, "cross", 0, 0, 0, 0));
    input.Reset();
    EXPECT_EQ(FramesToFirstRead(), 2u);
    const PadPort& p = *GetPadPort(0);
    EXPECT_EQ(p.analogLocked, 0);
    EXPECT_EQ(p.pressureMode, 0);
    EXPECT_EQ(PadDeviceAt(0)->align[0], 0xFF);
    // Byte 6 is the left stick's x, which stays at its centre, 128, although the script says 0.
    EXPECT_EQ(p.data[6], 128);
    EXPECT_EQ(input.GetInputRaw(0, ePE_FORWARD), 0.0f);
}

TEST_F(PadPortTest, AFailedRequestIsRetried) {
    PadStandInQueueRequestState(0, scePadReqStateBusy);
    PadStandInQueueRequestState(0, scePadReqStateFaild);
    input.Reset();
    // The two queued answers, one busy and one failed, move the first read from frame 8 to 10.
    EXPECT_EQ(FramesToFirstRead(), 10u);
    EXPECT_EQ(GetPadPort(0)->analogLocked, 1);
}

TEST_F(PadPortTest, APadPluggedBackInIsSetUpAgain) {
    InstallPadScript(PadScriptWriter()
                         .State(8, 0, "r1")
                         .Unplug(12, 0)
                         .State(15, 0, "r1", 128, 0));  // back, left stick up
    input.Reset();
    for (int i = 0; i < 12; ++i) Frame();
    EXPECT_EQ(input.GetInputRaw(0, ePE_FIRE), 1.0f);
    EXPECT_EQ(PadPresent, 1);

    Frame();  // frame 12: gone
    EXPECT_EQ(PadPresent, 0);
    EXPECT_EQ(input.GetInputRaw(0, ePE_FIRE), 0.0f);
    EXPECT_EQ(GetPadPort(0)->phase, ePadPhaseFind);

    while (PadStandInFrame() < 15) Frame();
    EXPECT_FALSE(PadDeviceAt(0)->analog);  // a fresh pad starts digital
    // Plugged in at 15, the pad takes the same 8 frames as at start: 15 + 8 = 23.
    EXPECT_EQ(FramesToFirstRead(), 23u);
    EXPECT_TRUE(PadDeviceAt(0)->analog);
    EXPECT_TRUE(PadDeviceAt(0)->pressureMode);
    Frame();
    EXPECT_FLOAT_EQ(input.GetInputRaw(0, ePE_FORWARD), 1.0f);
    EXPECT_EQ(input.GetInputRaw(0, ePE_FIRE), 1.0f);
}

TEST_F(PadPortTest, RestartedConnectionSkipsTheAnalogLock) {
    input.Reset();
    FramesToFirstRead();
    PadsRestartConnection();
    Frame();
    EXPECT_EQ(GetPadPort(0)->phase, ePadPhaseSetActuators);
    const std::uint32_t from = PadStandInFrame();
    EXPECT_EQ(FramesToFirstRead(), from + 5);
}

TEST_F(PadPortTest, ClosedStatesReadNothing) {
    input.Reset();
    // Ten frames go past the first read at 8, so port 0 is already reading when the closed states
    // are checked.
    for (int i = 0; i < 10; ++i) Frame();
    for (int state = 2; state < kPadPortStates; ++state) {
        EXPECT_FALSE(GetPadPort(state)->IsOpen());
        for (int in = 0; in < kGameInputCount; ++in) {
            EXPECT_EQ(input.GetInputRaw(state, in), 0.0f) << state << " " << in;
            EXPECT_EQ(input.GetInputRawValue(state, in), 0) << state << " " << in;
        }
    }
    EXPECT_EQ(scePadPortOpen(2, 0, GetPadPort(2)->dmaBuffer), 0);
}

TEST_F(PadPortTest, ShutdownClosesThePorts) {
    input.Reset();
    EXPECT_TRUE(PadDeviceAt(0)->open);
    input.Shutdown();
    EXPECT_FALSE(PadDeviceAt(0)->open);
    EXPECT_FALSE(input.Started());
    input.Reset();
    EXPECT_TRUE(PadDeviceAt(1)->open);
}

}  // namespace
