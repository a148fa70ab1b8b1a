#include "input/controller_input.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/settings_record.h"
#include "game_stand_in.h"
#include "input/control_set.h"
#include "input/pad_port.h"
#include "platform/pad/pad_device.h"
#include "support/pad_script_fixture.h"

namespace {

// A DualShock 2 needs eight frames of set-up; its first read is frame 8.
constexpr std::uint32_t kFirstRead = 8;

class ControllerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        PadStandInReset();
        ProfileDefaults();
        InstallGameStandIn();
        input.Reset();
        while (PadStandInFrame() < kFirstRead) Frame();
    }

    void TearDown() override {
        input.Shutdown();
        PadStandInReset();
        InstallGameStandIn();
    }

    // One frame: read the pads, then move the stand-in on.
    void Frame() {
        input.Update();
        PadStandInNextFrame();
    }

    // Raw returns the value after masking, dead zone and snapping, while Stored returns what
    // Update left in the record. Comparing the two shows which stage changed a value.
    float Raw(int in, int port = 0) const { return input.GetInputRaw(port, in); }
    float Stored(int in, int port = 0) const { return input.Port(port).inputs[in].value; }
    // Puts a value where Update would store it, so the reading stage can be tested without a pad
    // script.
    void Store(int in, float value) { input.Ports()[0].inputs[in].value = value; }

    ControllerInput input;
};

TEST_F(ControllerInputTest, StartsWithTheStandardDeadZoneAndAConnectedPad) {
    EXPECT_TRUE(input.Started());
    EXPECT_FLOAT_EQ(input.DeadZone(), 0.16f);
    Frame();
    EXPECT_EQ(PadPresent, 1);
}

TEST_F(ControllerInputTest, UpdateBeforeResetLeavesEverything) {
    ControllerInput fresh;
    fresh.Ports()[0].inputs[ePE_FIRE].value = 0.7f;
    EXPECT_FALSE(fresh.Update());
    EXPECT_FLOAT_EQ(fresh.Port(0).inputs[ePE_FIRE].value, 0.7f);
}

// Before its set-up the object has no dead zone and the full range; a dead
// zone of the whole travel reads nothing. No stick reads an infinity.
TEST_F(ControllerInputTest, AStickReadBeforeTheSetUpOrWithoutARangeIsANumber) {
    ControllerInput fresh;
    fresh.Ports()[0].inputs[ePE_TURN].value = 0.5f;
    fresh.Ports()[0].inputs[ePE_LOOKUP].value = -1.0f;
    EXPECT_FLOAT_EQ(fresh.GetInputRaw(0, ePE_TURN), 0.5f);
    EXPECT_FLOAT_EQ(fresh.GetInputRaw(0, ePE_LOOKUP), -1.0f);
    // A dead zone of 1 leaves a range of 1 - 1 = 0 to divide by. A full push would give 0 / 0 and
    // a value of -1.5 would give 0.5 / 0, so both have to read 0.
    fresh.SetDeadZone(1.0f);
    EXPECT_FLOAT_EQ(fresh.GetInputRaw(0, ePE_LOOKUP), 0.0f);
    fresh.Ports()[0].inputs[ePE_LOOKUP].value = -1.5f;  // past the travel
    EXPECT_FLOAT_EQ(fresh.GetInputRaw(0, ePE_LOOKUP), 0.0f);
}

// Low bytes are positive. Byte 30 lies (127.5 - 30) / 127.5 = 0.765 from the centre and is stored
// squared, as 0.585; the dead zone then gives (0.585 - 0.16) / (1 - 0.16) = 0.506. Byte 110 would
// square to 0.019 but is stored as 0, so small movements are already cut before the dead zone.
TEST_F(ControllerInputTest, StickBytesThroughAxisRuleAndDeadZone) {
    const struct {
        int byte;
        float axis;   // stored value
        float shaped;  // through the dead zone
    } cases[] = {{0, 1.0f, 1.0f}, {64, 0.24804f, 0.10481f}, {128, 0.0f, 0.0f}, {255, -1.0f, -1.0f},
                 {110, 0.0f, 0.0f}, {30, 0.58478f, 0.50569f}};
    PadScriptWriter script;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each case owns three frames of the script, matching the three calls to Frame in the loop
        // below.
        script.State(kFirstRead + 3 * static_cast<std::uint32_t>(i), 0, "-", 128, cases[i].byte);
    }
    InstallPadScript(script);
    for (const auto& c : cases) {
        Frame();
        Frame();  // held inputs need the stick away from rest on the frame before as well
        EXPECT_NEAR(Stored(ePE_FORWARD), c.axis, 1e-4f) << c.byte;
        EXPECT_NEAR(Raw(ePE_FORWARD), c.shaped, 1e-4f) << c.byte;
        Frame();
    }
}

// The turn and look axes are rescaled past the dead zone: 0.58 gives (0.58 - 0.16) / 0.84 = 0.5.
// FIRE snaps to a full 1 or -1 with the sign kept, and the other inputs listed pass through
// unchanged.
TEST_F(ControllerInputTest, DeadZoneAndSnapping) {
    const struct {
        int in;
        float stored, read;
    } cases[] = {
        {ePE_TURN, 0.16f, 0.0f},        {ePE_TURN, 0.58f, 0.5f},          {ePE_TURN, -0.58f, -0.5f},
        {ePE_LOOKUP, 1.0f, 1.0f},       {ePE_FIRE, 0.3f, 1.0f},           {ePE_FIRE, -0.3f, -1.0f},
        {ePE_USEEQUIPMENT, 0.3f, 0.3f}, {ePE_UP_REPEAT, 0.45f, 0.45f},    {ePE_JUMP, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        Store(c.in, c.stored);
        EXPECT_NEAR(Raw(c.in), c.read, 1e-5f) << c.in << " " << c.stored;
    }
    input.SetDeadZone(0.5f);
    Store(ePE_TURN, 0.75f);
    EXPECT_NEAR(Raw(ePE_TURN), 0.5f, 1e-5f);
}

// The buttons are down on frames 9 to 11 and up from frame 12. A pressed input reads 1 on frame 9
// only, while a held one also needs the button down on the frame before and so starts on frame 10.
// Frame 12 gives the released input its single 1 and also sets the release value of ACTION,
// although ACTION itself is a pressed input.
TEST_F(ControllerInputTest, TriggerModesOverScriptedFrames) {
    // Cross drives MENUSELECT (pressed), ACTION (pressed) and ACTION_RELEASE
    // (released); R1 drives FIRE (held).
    InstallPadScript(PadScriptWriter().State(kFirstRead + 1, 0, "cross+r1").State(kFirstRead + 4, 0, "-"));
    const struct {
        float select, fire, released;
        int releaseValue;
    } frames[] = {
        {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0},
    };
    for (const auto& f : frames) {
        Frame();
        EXPECT_EQ(Raw(ePE_MENUSELECT), f.select);
        EXPECT_EQ(Raw(ePE_FIRE), f.fire);
        EXPECT_EQ(Raw(ePE_ACTION_RELEASE), f.released);
        EXPECT_EQ(input.GetInputRawValue(0, ePE_ACTION), f.releaseValue);
    }
}

TEST_F(ControllerInputTest, PressureReadsThroughOnlyThePressureInputs) {
    // R1 (FIRE) and L2 (USEEQUIPMENT) pressed at 77 of 255.
    InstallPadScript(PadScriptWriter().State(kFirstRead, 0, "r1:77+l2:77"));
    Frame();
    EXPECT_NEAR(Raw(ePE_USEEQUIPMENT), 77.0f / 255.0f, 1e-6f);
    // FIRE is a held input and needs this second frame. Its stored value keeps the pressure of
    // 0.302, and only the reading snaps it to 1.
    Frame();
    EXPECT_NEAR(Stored(ePE_FIRE), 77.0f / 255.0f, 1e-6f);
    EXPECT_EQ(Raw(ePE_FIRE), 1.0f);
}

TEST_F(ControllerInputTest, MappingModesCanBeChangedWithinRange) {
    EXPECT_EQ(GetInputMapping(44), -1);
    EXPECT_EQ(GetInputMapping(-1), -1);
    EXPECT_EQ(GetInputMapping(ePE_ACTION_RELEASE), 2);
    // Modes are 0 for pressed, 1 for held and 2 for released. Mode 3 and input 44 are out of
    // range, so both calls change nothing.
    SetInputMapping(5, 3);
    SetInputMapping(44, 0);
    EXPECT_EQ(GetInputMapping(5), 1);

    // With FIRE switched to "pressed", holding R1 fires on the first frame only.
    SetInputMapping(ePE_FIRE, 0);
    InstallPadScript(PadScriptWriter().State(kFirstRead, 0, "r1"));
    Frame();
    EXPECT_EQ(Raw(ePE_FIRE), 1.0f);
    Frame();
    EXPECT_EQ(Raw(ePE_FIRE), 0.0f);
    // The modes are not part of the fixture's input object, so FIRE has to go back to held or
    // later tests would see it as pressed.
    SetInputMapping(ePE_FIRE, 1);
}

TEST_F(ControllerInputTest, BlockingMaskingAndRange) {
    Store(ePE_FIRE, 1.0f);
    EXPECT_EQ(input.GetInput(0, ePE_FIRE), 1.0f);

    g_game.inputBlocked = true;
    EXPECT_EQ(input.GetInput(0, ePE_FIRE), 0.0f);
    EXPECT_EQ(input.GetInputIgnoringPause(0, ePE_FIRE), 1.0f);
    EXPECT_EQ(input.GetInputRaw(0, ePE_FIRE), 1.0f);
    g_game.inputBlocked = false;

    // The overlay page stops GetInput alone. The pause page also stops GetInputIgnoringPause, and
    // GetInputRaw passes through all three kinds of blocking.
    g_game.overlayPageOpen = true;
    EXPECT_EQ(input.GetInput(0, ePE_FIRE), 0.0f);
    EXPECT_EQ(input.GetInputIgnoringPause(0, ePE_FIRE), 1.0f);
    g_game.overlayPageOpen = false;
    g_game.pausePageOpen = true;
    EXPECT_EQ(input.GetInput(0, ePE_FIRE), 0.0f);
    EXPECT_EQ(input.GetInputIgnoringPause(0, ePE_FIRE), 0.0f);
    EXPECT_EQ(input.GetInputRaw(0, ePE_FIRE), 1.0f);
    g_game.pausePageOpen = false;
    EXPECT_EQ(input.GetInput(0, ePE_FIRE), 1.0f);

    input.Ports()[0].inputs[ePE_ACTION].releaseValue = 1;
    // The mask acts in the raw reading itself, below the blocking checks, and hides the release
    // value as well as the normal one.
    input.SetInputFlags(0, ePE_FIRE, kInputMasked);
    input.SetInputFlags(0, ePE_ACTION, kInputMasked);
    EXPECT_EQ(input.GetInputRaw(0, ePE_FIRE), 0.0f);
    EXPECT_EQ(input.GetInputRawValue(0, ePE_ACTION), 0);

    EXPECT_EQ(input.GetInputRaw(4, ePE_FIRE), 0.0f);
    EXPECT_EQ(input.GetInputRaw(-1, ePE_FIRE), 0.0f);
    EXPECT_EQ(input.GetInput(0, 44), 0.0f);
    EXPECT_EQ(input.GetInputRawValue(0, -3), 0);
    input.SetInputFlags(9, 99, kInputMasked);  // ignored
}

// InputOfButton returns the input in the first slot, so Square in set 3 gives -1. ButtonOfInput
// searches the other slots too and still finds ePE_CYCLEEQUIPMENT on the same button. Bad ports,
// buttons and inputs all give -1.
TEST_F(ControllerInputTest, ControlSetLookups) {
    EXPECT_EQ(input.InputOfButton(ePadCross, 0), ePE_MENUSELECT);
    EXPECT_EQ(input.ButtonOfInput(ePE_FIRE, 0), ePadR1);
    EXPECT_EQ(input.InputOfButton(ePadL3, 0), -1);  // bound to nothing

    GetPadPort(0)->controlSet = GetControlSet(3);
    EXPECT_EQ(input.ButtonOfInput(ePE_ACTION, 0), ePadR3);
    EXPECT_EQ(input.InputOfButton(ePadSquare, 0), -1);
    EXPECT_EQ(input.ButtonOfInput(ePE_CYCLEEQUIPMENT, 0), ePadSquare);
    EXPECT_EQ(input.ButtonOfInput(ePE_POSTURE, 0), -1);
    EXPECT_EQ(input.ButtonOfInput(-1, 0), -1);
    EXPECT_EQ(input.InputOfButton(99, 0), -1);
    EXPECT_EQ(input.InputOfButton(ePadCross, 7), -1);
}

TEST_F(ControllerInputTest, ControlSetOneLooksWithTheInvertedLeftStick) {
    // Left stick pushed fully up, right stick at rest.
    InstallPadScript(PadScriptWriter().State(kFirstRead, 0, "-", 128, 0, 128, 128));
    GetPadPort(0)->controlSet = GetControlSet(1);
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(Raw(ePE_LOOKUP), -1.0f);
    EXPECT_EQ(Raw(ePE_FORWARD), 0.0f);

    // One frame is enough after the switch, because the stick was already up on the frame before,
    // which is what a held input asks for.
    GetPadPort(0)->controlSet = GetControlSet(0);
    Frame();
    EXPECT_FLOAT_EQ(Raw(ePE_FORWARD), 1.0f);
    EXPECT_EQ(Raw(ePE_LOOKUP), 0.0f);
}

TEST_F(ControllerInputTest, VibrationRunsForTwiceItsTime) {
    PadActuatorLogClear();
    EXPECT_EQ(input.SetVibration(0, 0, 300, 400), 0);
    EXPECT_EQ(input.Port(0).vibration.level, 255);
    EXPECT_EQ(input.Port(0).vibration.timeLeft, 255.0f);

    // A new request sends two messages, first motors off and then the wanted state. Byte 0 carries
    // the small motor and byte 1 the level.
    input.UpdateVibration();
    ASSERT_EQ(PadActuatorLogSize(), 2u);
    const std::uint8_t zeros[6] = {};
    const std::uint8_t on[6] = {0, 255, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(PadActuatorLogAt(0).bytes, zeros, 6));
    EXPECT_EQ(0, std::memcmp(PadActuatorLogAt(1).bytes, on, 6));
    EXPECT_EQ(PadActuatorLogAt(1).port, 0);

    // The sending update takes no time off and each later one takes 0.5. Updates 2 to 510 are 509
    // steps, or 254.5, which leaves 0.5 of the 255.
    for (int update = 2; update <= 510; ++update) input.UpdateVibration();
    EXPECT_EQ(PadActuatorLogSize(), 2u);
    EXPECT_EQ(input.Port(0).vibration.timeLeft, 0.5f);
    input.UpdateVibration();  // update 511: the motors stop
    ASSERT_EQ(PadActuatorLogSize(), 3u);
    EXPECT_EQ(0, std::memcmp(PadActuatorLogAt(2).bytes, zeros, 6));
    EXPECT_EQ(input.Port(0).vibration.level, 0);
    EXPECT_EQ(input.Port(0).vibration.timeLeft, 0.0f);
}

TEST_F(ControllerInputTest, VibrationIsBlockedWhilePausedOrSwitchedOff) {
    g_game.paused = true;
    // A return of 255 means the request was refused and the record left alone; 0 means it was
    // accepted.
    EXPECT_EQ(input.SetVibration(0, 1, 220, 4), 255);
    EXPECT_EQ(input.AddVibration(0, 1, 20, 4), 255);
    EXPECT_EQ(input.Port(0).vibration.sendPending, 0);
    EXPECT_EQ(input.Port(0).vibration.level, 0);
    g_game.paused = false;

    GetSettingsRecord()->vibration = 0;
    EXPECT_EQ(input.SetVibration(0, 1, 220, 4), 255);
    EXPECT_EQ(input.Port(0).vibration.sendPending, 0);
    GetSettingsRecord()->vibration = 1;

    EXPECT_EQ(input.SetVibration(0, 0x1FF, -5, 4), 0);
    EXPECT_EQ(input.Port(0).vibration.level, 0);
    // The limit must apply to the full int: 36000 squeezed into a signed 16-bit value would be
    // -29536 and end up at the lower bound instead of at 255.
    EXPECT_EQ(input.SetVibration(0, 0, 70000, 36000), 0);  // past 16 bits: still capped
    EXPECT_EQ(input.Port(0).vibration.level, 255);
    EXPECT_EQ(input.Port(0).vibration.timeLeft, 255.0f);
    EXPECT_EQ(input.SetVibration(7, 1, 220, 4), 255);

    PadActuatorLogClear();
    // The small motor takes just the low byte, so 0x101 arrives as 1. The check reads log entry 1
    // because entry 0 is the motors-off message.
    EXPECT_EQ(input.SetVibration(0, 0x101, 220, 4), 0);
    input.UpdateVibration();
    EXPECT_EQ(PadActuatorLogAt(1).bytes[0], 1);
    EXPECT_EQ(PadActuatorLogAt(1).bytes[1], 220);
}

TEST_F(ControllerInputTest, ResetVibrationStopsForOneUpdateThenResumes) {
    input.SetVibration(0, 0, 200, 100);
    // The first update only sends, so eleven updates take off ten steps of 0.5 and leave 95.
    for (int i = 0; i < 11; ++i) input.UpdateVibration();
    EXPECT_EQ(input.Port(0).vibration.timeLeft, 95.0f);

    PadActuatorLogClear();
    // With false the motors stop at once, but level and time stay in the record and it is marked
    // for sending. The next update therefore starts the motors again without using up time.
    input.ResetVibration(0, false);
    ASSERT_EQ(PadActuatorLogSize(), 2u);
    EXPECT_EQ(PadActuatorLogAt(1).bytes[1], 0);  // motors off
    EXPECT_EQ(input.Port(0).vibration.timeLeft, 95.0f);
    EXPECT_EQ(input.Port(0).vibration.sendPending, 1);

    input.UpdateVibration();
    ASSERT_EQ(PadActuatorLogSize(), 4u);
    EXPECT_EQ(PadActuatorLogAt(3).bytes[1], 200);  // and on again
    EXPECT_EQ(input.Port(0).vibration.timeLeft, 95.0f);
    input.UpdateVibration();
    EXPECT_EQ(input.Port(0).vibration.timeLeft, 94.5f);

    // With true the record is cleared as well, so the following update has nothing to send.
    input.ResetAllVibration(true);
    EXPECT_EQ(input.Port(0).vibration.level, 0);
    EXPECT_EQ(input.Port(0).vibration.timeLeft, 0.0f);
    PadActuatorLogClear();
    input.UpdateVibration();
    EXPECT_EQ(PadActuatorLogSize(), 0u);
}

// AddVibration takes the low byte of the level instead of capping it: 0x150 counts as 0x50 = 80,
// and 80 + 80 = 160. The times add up to 20, and the small motor keeps its 3 when the second call
// passes 9.
TEST_F(ControllerInputTest, AddVibrationAccumulatesAndCaps) {
    input.AddVibration(0, 3, 0x150, 10);
    input.AddVibration(0, 9, 80, 10);
    const VibrationRecord& v = input.Port(0).vibration;
    EXPECT_EQ(v.smallMotor, 3);
    EXPECT_EQ(v.level, 160);
    EXPECT_EQ(v.timeLeft, 20.0f);
    EXPECT_EQ(v.sendPending, 1);
    // The sums are capped: 160 + 200 = 360 becomes 255. A time of 300 is not cut to its low byte,
    // since 20 + 44 would leave only 64.
    input.AddVibration(0, 0, 200, 300);
    EXPECT_EQ(v.level, 255);
    EXPECT_EQ(v.timeLeft, 255.0f);
}

}  // namespace
