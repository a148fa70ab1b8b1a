// The devices behind the pads: SDL's virtual game controllers stand for
// real ones plugged in, moved and pulled out.

#include "platform/display/device_pad.h"
#include "platform/display/key_map.h"
#include "platform/pad/libpad.h"
#include "platform/pad/pad_device.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace {

// Plug and Unplug change only SDL's side; the ports follow at the next Frame, so a test calls it
// after each change and before it reads a port.
class DevicePadTest : public ::testing::Test {
protected:
    // SDL's subsystems and the key map must be ready before the device layer is opened on them. A
    // failed assertion here skips the test's body.
    void SetUp() override {
        PadStandInReset();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        std::string error;
        ASSERT_TRUE(KeyMapParse(KeyMapDefaultText(), m_keys, error)) << error;
        DevicePadOpen(m_keys, true, nullptr);
    }
    // The handles are closed before their devices are detached, and one last frame lets the still
    // open device layer take the removal events.
    void TearDown() override {
        for (SDL_Joystick* j : m_handles) SDL_JoystickClose(j);
        // Detaching a device moves the later indices down, so the walk goes from the last to the
        // first.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        }
        Frame();
        DevicePadClose();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        PadStandInReset();
    }
    // A controller plugged in; its handle sets what it holds.
    SDL_Joystick* Plug() {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        SDL_Joystick* j = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        if (j) m_handles.push_back(j);
        return j;
    }
    // The instance id is read while the handle is still open, since the device index needed for
    // detaching can have changed after other controllers came or went. Erasing the handle keeps
    // TearDown from closing it twice.
    void Unplug(SDL_Joystick* j) {
        const SDL_JoystickID id = SDL_JoystickInstanceID(j);
        std::erase(m_handles, j);
        SDL_JoystickClose(j);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
    }
    // A frame: the queue drained, the ports fed.
    void Frame() {
        // Virtual axis and button values take effect at the joystick update, which queues their
        // events; feeding the ports before the queue is drained would show the frame before.
        SDL_Event e;
        SDL_JoystickUpdate();
        while (SDL_PollEvent(&e)) DevicePadHandleEvent(e);
        DevicePadFeed();
    }
    KeyMap m_keys;
    std::vector<SDL_Joystick*> m_handles;
};

// Port 0 stays plugged without a controller, as the keyboard and mouse feed it, while port 1
// exists only as long as a second controller does.
TEST_F(DevicePadTest, ControllersHoldThePortsAndTheirInputIsGoneTheFrameTheyAre) {
    Frame();
    EXPECT_EQ(DevicePadControllers(), 0);
    EXPECT_FALSE(PadDeviceAt(1)->plugged) << "no second controller: port 1 is pulled out";
    EXPECT_TRUE(PadDeviceAt(0)->plugged) << "the keyboard and mouse are there";

    SDL_Joystick* first = Plug();
    ASSERT_NE(first, nullptr) << SDL_GetError();
    Frame();
    ASSERT_EQ(DevicePadControllers(), 1);
    // The raw range -32768 to 32767 becomes a stick byte of 0 to 255, with 128 as the centre. Byte
    // 3 is the left stick's vertical axis and byte 0 the right stick's horizontal one; byte 2, not
    // moved, must stay at 128.
    SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    // A virtual trigger's raw axis spans the whole range: 0 is half pulled.
    SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_Y, 1);
    Frame();
    const PadDeviceInput& in = PadDeviceAt(0)->input;
    EXPECT_EQ(in.sticks[3], 0) << "left stick full up";
    EXPECT_EQ(in.sticks[0], 255) << "right stick full right";
    EXPECT_EQ(in.sticks[2], 128);
    EXPECT_TRUE(in.buttons & ePadBitTriangle);
    EXPECT_TRUE(in.buttons & ePadBitR1) << "the right trigger half pulled fires";
    // SDL maps the trigger to 0 to 32767, so a raw 0 becomes about 16383, and 16383 * 255 / 32767
    // is about 127. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(in.pressure[PadPressureIndex(ePadBitR1)], 127, 1) << "with its pressure";

    SDL_Joystick* second = Plug();
    ASSERT_NE(second, nullptr);
    Frame();
    EXPECT_TRUE(PadDeviceAt(1)->plugged) << "a second controller is the pad put back in port 1";
    SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, 1);
    Frame();
    EXPECT_EQ(PadDeviceAt(1)->input.buttons, ePadBitCross);
    EXPECT_TRUE(PadDeviceAt(0)->input.buttons & ePadBitTriangle) << "each controller its own port";

    Unplug(first);
    Frame();
    // The button and both axes were still held when the controller went, so these values must come
    // from a release and not from the last input.
    const PadDeviceInput& released = PadDeviceAt(0)->input;
    EXPECT_EQ(released.buttons, 0) << "the controller that went gives no stale input";
    for (int s = 0; s < 4; ++s) EXPECT_EQ(released.sticks[s], 128) << "stick byte " << s << " is centred";
    Unplug(second);
    Frame();
    EXPECT_FALSE(PadDeviceAt(1)->plugged) << "pulled out";
    scePadInit(0);
    alignas(64) static unsigned char buffer[kPadDmaBufferSize];
    ASSERT_EQ(scePadPortOpen(1, 0, buffer), 1);
    EXPECT_EQ(scePadGetState(1, 0), scePadStateDiscon) << "the pad library reports the pad pulled out";
    scePadEnd();
}

TEST_F(DevicePadTest, ThePadScriptWinsOverTheDevices) {
    // SetUp opened the layer with the devices feeding the ports, so it is closed and opened again
    // with that turned off. Port 1 then stays plugged with one controller, where the first test
    // sees it pulled out.
    DevicePadClose();
    DevicePadOpen(m_keys, false, nullptr);
    SDL_Joystick* first = Plug();
    ASSERT_NE(first, nullptr);
    Frame();
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_A, 1);
    Frame();
    EXPECT_EQ(PadDeviceAt(0)->input.buttons, 0);
    EXPECT_TRUE(PadDeviceAt(1)->plugged) << "the script's ports are left as they are";
}

TEST_F(DevicePadTest, TheQuitBindingIsReported) {
    SDL_Joystick* first = Plug();
    ASSERT_NE(first, nullptr);
    Frame();
    SDL_JoystickSetVirtualButton(first, SDL_CONTROLLER_BUTTON_GUIDE, 1);
    SDL_JoystickUpdate();
    // The queue is drained by hand because Frame drops the handler's result. The handler is called
    // before the old value is tested, so events after the quit are still handled.
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) quit = DevicePadHandleEvent(e) || quit;
    EXPECT_TRUE(quit);
}

}  // namespace
