// The keyboard and a game controller at the window, in the running demo
// level: key and controller events that SDL's queue delivers to the window
// (SDL's dummy video driver, so no screen is needed) move the player as the
// pad script that says the same does, to the same places at the same frames.

#include "demo_level_session.h"

#include "actors/player/player_entity.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "pad_script/pad_script_writer.h"
#include "platform/display/display_window.h"
#include "platform/display/key_map.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// The steps, in pad frames after the start: walk forward, then turn right.
constexpr std::uint32_t kWalk = 10;
constexpr std::uint32_t kWalkEnd = 40;
constexpr std::uint32_t kTurn = 50;
constexpr std::uint32_t kTurnEnd = 70;
constexpr std::uint32_t kLast = 90;
// Where the player is looked at.
constexpr std::uint32_t kLooks[] = {kWalk + 5, kWalkEnd - 1, kWalkEnd + 5, kTurn + 10, kTurnEnd + 5, kLast};

// Where the player stands and which way it faces.
struct Place {
    float x, y, z, atX, atZ;
};

void Frame() {
    if (PlatformFrameBegin()) {
        GameFrameTick();
        PlatformFrameEnd();
    }
    LoaderPoll(false);
}

PlayerEntity* Player() {
    GameEntity* e = LevelGlobalGet(0);
    return e ? e->AsPlayerEntity() : nullptr;
}

void PushKey(SDL_Scancode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(key);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

class WindowPadsTest : public testing::Test {
protected:
    void TearDown() override {
        PadStandInSetSchedule({});
        m_session.reset();
    }
    // The level started and the player standing on the crate after its ride.
    void StartLevel() {
        m_session.emplace(true);
        ASSERT_TRUE(m_session->Started()) << m_session->Log().Text();
        for (int frame = 0; frame < 400 && !(Player() && Player()->m_state == PlayerEntity::eOnFoot); ++frame) Frame();
        ASSERT_NE(Player(), nullptr);
        ASSERT_EQ(Player()->m_state, PlayerEntity::eOnFoot);
        for (int frame = 0; frame < 10; ++frame) Frame();
    }
    // Runs to kLast after start, giving each frame's number to act and
    // noting the player's place at the frames looked at.
    template <typename Act>
    std::vector<Place> Play(std::uint32_t start, Act act) {
        std::vector<Place> places;
        while (PadStandInFrame() <= start + kLast) {
            act(PadStandInFrame() - start);
            Frame();
            const std::uint32_t done = PadStandInFrame() - 1 - start;
            for (std::uint32_t look : kLooks) {
                if (done != look) continue;
                const RwV3d* p = Player()->GetPosition();
                const RwMatrix* m = RwFrameGetLTM(Player()->GetRootFrame());
                places.push_back({p->x, p->y, p->z, m->at.x, m->at.z});
            }
        }
        return places;
    }
    std::optional<DemoLevelSession> m_session;
};

TEST_F(WindowPadsTest, KeyAndControllerEventsMoveThePlayerAsTheirPadScriptDoes) {
    // The pad script: the left stick up, then the right stick right.
    StartLevel();
    if (HasFatalFailure()) return;
    const std::uint32_t scriptStart = PadStandInFrame() + 1;
    PadScriptWriter script;
    script.State(scriptStart + kWalk, 0, "-", 128, 0).State(scriptStart + kWalkEnd, 0, "-");
    script.State(scriptStart + kTurn, 0, "-", 128, 128, 255, 128).State(scriptStart + kTurnEnd, 0, "-");
    std::vector<PadDeviceChange> changes;
    std::string error;
    ASSERT_TRUE(PadScriptParse(script.Text(), &changes, &error)) << error;
    PadStandInSetSchedule(std::move(changes));
    const std::vector<Place> scripted = Play(scriptStart, [](std::uint32_t) {});
    PadStandInSetSchedule({});
    m_session.reset();

    // The same at the window: W held, then a controller's right stick full
    // right. The window's events are read as a frame is shown, so an event
    // queued during a frame is the pads' input from the next.
    StartLevel();
    if (HasFatalFailure()) return;
    KeyMap keys;
    ASSERT_TRUE(KeyMapParse(KeyMapDefaultText(), keys, error)) << error;
    DisplayOptions options;
    options.scale = 1;
    options.title = "test";
    options.headless = true;
    ASSERT_TRUE(DisplayOpen(options, keys, error)) << error;
    const int index =
        SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* controller = SDL_JoystickOpen(index);
    ASSERT_NE(controller, nullptr) << SDL_GetError();
    // A virtual trigger's axis at 0 is half pulled: both let go.
    SDL_JoystickSetVirtualAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    const std::uint32_t deviceStart = PadStandInFrame() + 1;
    const std::vector<Place> played = Play(deviceStart, [&](std::uint32_t frame) {
        if (frame + 1 == kWalk) PushKey(SDL_SCANCODE_W, true);
        if (frame + 1 == kWalkEnd) PushKey(SDL_SCANCODE_W, false);
        if (frame + 1 == kTurn) SDL_JoystickSetVirtualAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
        if (frame + 1 == kTurnEnd) SDL_JoystickSetVirtualAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX, 0);
    });
    SDL_JoystickClose(controller);
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
        if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
    DisplayClose();

    ASSERT_EQ(scripted.size(), std::size(kLooks));
    ASSERT_EQ(played.size(), scripted.size());
    for (std::size_t i = 0; i < scripted.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(kLooks[i]) + " after the start");
        EXPECT_FLOAT_EQ(played[i].x, scripted[i].x);
        EXPECT_FLOAT_EQ(played[i].y, scripted[i].y);
        EXPECT_FLOAT_EQ(played[i].z, scripted[i].z);
        EXPECT_FLOAT_EQ(played[i].atX, scripted[i].atX);
        EXPECT_FLOAT_EQ(played[i].atZ, scripted[i].atZ);
    }
    // The steps did something to look at.
    EXPECT_GT(std::abs(scripted[2].z - scripted[0].z) + std::abs(scripted[2].x - scripted[0].x), 20.0f);
    EXPECT_GT(std::abs(scripted[4].atX - scripted[2].atX) + std::abs(scripted[4].atZ - scripted[2].atZ), 0.1f);
}

}  // namespace
