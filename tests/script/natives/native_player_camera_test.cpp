// The player, camera and HUD natives as they reach their services: the
// health percentage in whole numbers, the player slots' entities and AI
// objects, the camera natives only on the camera, the align time of
// exactly 1 that snaps, and the HUD's switches with its mode word.

#include "script/natives_fixture.h"

#include "script/natives/player/script_player_camera_natives.h"
#include "world/entity/level_globals.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Log of what the stub services receive. Calls empties it before running a native and hands back a
// copy, so one comparison covers the lines of a single native.
std::vector<std::string> g_cameraCalls;

// Both values travel as double, so int, bool and float arguments all fit a %g in the format. A
// format with one %g is fine too, as printf ignores surplus arguments.
void Log(const char* format, double a = 0.0, double b = 0.0) {
    char line[96];
    std::snprintf(line, sizeof line, format, a, b);
    g_cameraCalls.emplace_back(line);
}

// The HUD stubs read these two words when they are called, so a test can change them after SetUp
// has installed the stubs.
int g_mode = 0;
int g_variant = 0;

class PlayerCameraNativesTest : public NativesTest {
protected:
    void SetUp() override {
        NativesTest::SetUp();
        m_saved = GetPlayerCameraNativeServices();
        g_cameraCalls.clear();
        g_mode = g_variant = 0;
        // This is a reference to the live services, so assigning through it installs the stubs at
        // once. The copy in m_saved has to be taken before the reset on the next line.
        PlayerCameraNativeServices& s = GetPlayerCameraNativeServices();
        s = PlayerCameraNativeServices{};
        s.setStance = [](GameEntity*, int v) { Log("stance %g", v); };
        s.setHealthPercentage = [](GameEntity*, float v) { Log("health %g", v); };
        s.setDamageDisabled = [](GameEntity*, bool v) { Log("nodamage %g", v); };
        // One shake gives two log lines, since Log carries two numbers at most and the service
        // gets three.
        s.cameraShake = [](GameEntity*, float a, float t, float d) {
            Log("shake %g %g", a, t);
            Log("decay %g", d);
        };
        s.shock = [](GameEntity*, float v) { Log("shock %g", v); };
        s.setCameraMode = [](GameEntity*, int m) { Log("mode %g", m); };
        s.setCameraAlignTarget = [](GameEntity*, const RwMatrix* m, float t) { Log("align z %g time %g", m->pos.z, t); };
        s.hudExists = [] { return true; };
        s.setHudElementVisible = [](int e, bool v) { Log("visible %g %g", e, v); };
        s.hudModeWord = [] { return g_mode; };
        s.hudVariantWord = [] { return g_variant; };
    }
    void TearDown() override {
        GetPlayerCameraNativeServices() = m_saved;
        // Tests put their entities into the player slots, so the slots are emptied here before the
        // base fixture tears down.
        ClearLevelGlobals();
        NativesTest::TearDown();
    }
    // Returns just the service calls; cells left by the native are dropped, so tests of a native's
    // result use Call instead.
    std::vector<std::string> Calls(const std::string& native, const Cells& args, AIObject* owner = nullptr) {
        g_cameraCalls.clear();
        Call(native, args, owner);
        return g_cameraCalls;
    }
    PlayerCameraNativeServices m_saved;
};

using Lines = std::vector<std::string>;

TEST_F(PlayerCameraNativesTest, ThePlayerNativesForwardToTheLocalPlayerOnly) {
    // This has to run before slot 0 is filled: with no local player the native must not reach the
    // service.
    EXPECT_EQ(Calls("SetPlayerHealthPercentage", {F(57.9f)}), Lines{}) << "no local player";
    NativeEntity* player = NewEntity(0x11);
    LevelGlobalSet(player, 0);
    struct Case {
        const char* native;
        Cells args;
        Lines calls;
    };
    // Health is cut to a whole number, so 57.9 gives 57, while a negative value or one that is not
    // a number gives 0. Any non-zero damage switch arrives as true, so 7 logs 1. For the shake,
    // 0.5 s * 60 = 30 frames and 6 per second / 60 = 0.1 per frame. PlayerShock forwards when its
    // first argument is 0 and does nothing for 3.
    const Case cases[] = {
        {"SetPlayerHealthPercentage", {F(57.9f)}, {"health 57"}},
        {"SetPlayerHealthPercentage", {F(-3.0f)}, {"health 0"}},
        {"SetPlayerHealthPercentage", {F(std::nanf(""))}, {"health 0"}},
        {"SetPlayerPosture", {I(2)}, {"stance 2"}},
        {"DisablePlayerDamage", {I(7)}, {"nodamage 1"}},
        // Seconds into frames, the rate per second into one per frame.
        {"CameraShake", {F(4.0f), F(0.5f), F(6.0f)}, {"shake 4 30", "decay 0.1"}},
        {"PlayerShock", {I(0), F(2.5f)}, {"shock 2.5"}},
        {"PlayerShock", {I(3), F(2.5f)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.native);
        EXPECT_EQ(Calls(c.native, c.args), c.calls);
    }
}

TEST_F(PlayerCameraNativesTest, PlayerSlotsGiveTheirEntityAndAIObjectAndAnEmptySlotNothing) {
    NativeEntity* player = NewEntity(0x11);
    GiveAIObject(player, "player");
    LevelGlobalSet(player, 1);
    // The script gets handles rather than pointers, and 0 stands for no entity or AI object.
    EXPECT_EQ(Call("GetPlayerEntity", {I(1)}), Cells{player->GetHandle()});
    EXPECT_EQ(Call("GetPlayerAIObject", {I(1)}), Cells{player->GetAIObjectHandle()});
    // Slots on both sides of the filled one are tried, along with 8 and a negative index; all must
    // answer 0.
    for (int slot : {0, 2, 8, -1}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(Call("GetPlayerEntity", {I(slot)}), Cells{0u});
        EXPECT_EQ(Call("GetPlayerAIObject", {I(slot)}), Cells{0u});
    }
}

TEST_F(PlayerCameraNativesTest, CameraNativesActOnlyOnTheCameraAndTheAlignTimeOfOneSnaps) {
    NativeEntity* soldier = NewEntity(0x22);
    RecordingAIObject* soldierAI = GiveAIObject(soldier, "soldier");
    EXPECT_EQ(Calls("SetCameraMode", {I(2)}, soldierAI), Lines{}) << "not the camera";
    // The refused call must leave the flags alone as well as the service. The mask compares the
    // low 32 bits and leaves the upper ones out of the test.
    EXPECT_EQ(soldier->m_flags & 0xFFFFFFFFull, 0u);

    NativeEntity* camera = NewEntity(kCameraEntityKind);
    RecordingAIObject* cameraAI = GiveAIObject(camera, "camera");
    EXPECT_EQ(Calls("SetCameraMode", {I(2)}, cameraAI), Lines{"mode 2"});
    EXPECT_EQ(camera->m_flags & 0xFFFFFFFFull, 0x10u);
    EXPECT_EQ(Calls("SetCameraMode", {I(0)}, cameraAI), Lines{"mode 0"});
    // Mode 0 adds 0x04 and keeps the 0x10 set by the earlier mode 2 call, hence 0x14. The two
    // calls therefore depend on their order.
    EXPECT_EQ(camera->m_flags & 0xFFFFFFFFull, 0x14u);

    const GodID point{0x4E, 0x50};
    NamePoint(point, RwV3d{0.0f, 0.0f, 250.0f}, RwV3d{0.0f, 0.0f, 1.0f});
    // The name takes two cells, one for each half of the id. The time reaches the service as
    // given, 1 or 0.999, and is not turned into frames.
    EXPECT_EQ(Calls("SetCameraAlignTargetFromNamedPoint", {point.first, point.second, F(1.0f)}, cameraAI),
              Lines{"align z 250 time 1"});
    EXPECT_EQ(Calls("SetCameraAlignTargetFromNamedPoint", {point.first, point.second, F(0.999f)}, cameraAI),
              Lines{"align z 250 time 0.999"});
    EXPECT_EQ(Calls("SetCameraAlignTargetFromNamedPoint", {0x77u, 0x77u, F(1.0f)}, cameraAI), Lines{})
        << "a name that is not there";
}

TEST_F(PlayerCameraNativesTest, HudVisibilityKeepsTheMultiplayerElementsToTheModeWord) {
    // With mode word 1, hiding the HUD still shows elements 106 to 115: the argument 0 arrives
    // there as 1. The list also fixes the order of the calls.
    g_mode = 1;
    const Lines calls = Calls("SetHudVisible", {I(0)});
    Lines expected{"visible 3 0", "visible 29 0", "visible 122 0"};
    for (int e = 106; e <= 115; ++e) expected.push_back("visible " + std::to_string(e) + " 1");
    expected.emplace_back("visible 144 0");
    EXPECT_EQ(calls, expected);
    g_mode = 0;
    g_variant = 2;
    const Lines plain = Calls("SetHudVisible", {I(1)});
    // The mode 1 list has 3 + 10 + 1 = 14 calls; without element 144, 13 remain. The size is
    // asserted first because the checks below index into the list.
    ASSERT_EQ(plain.size(), 13u) << "no element 144 without the mode word";
    EXPECT_EQ(plain[0], "visible 97 1");
    // The argument was 1, yet element 106 is hidden, as the mode word is 0.
    EXPECT_EQ(plain[3], "visible 106 0");
}

}  // namespace
