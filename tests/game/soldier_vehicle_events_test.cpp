// A soldier's animation events that reach the vehicle it rides, in the
// running game: a soldier whose script attaches it to a tank by name and
// plays a performance whose clip opens one of the tank's hatches (event
// 2500) and widens the tank's sight (event 2600 for the vehicle), then its
// own (2600 for the soldier); a second clip closes the hatch again.

#include "test_game_start.h"
#include "test_level_assets.h"

#include "actors/soldiers/soldier_entity.h"
#include "actors/vehicles/tank_entity.h"
#include "bankwriter/vehicle_models.h"
#include "cmdstream/level_object_writer.h"
#include "cmdstream/vehicle_trigger_writer.h"
#include "godwriter/god_records.h"
#include "godwriter/vehicle_records.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "god/god_database.h"
#include "script/natives/core/script_core_natives.h"
#include "script/objects/script_action_queue.h"
#include "world/entity/entity_update.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Drives a soldier riding a tank through two short clips and checks which of their events land on
// the tank and which on the soldier. The helpers build clips, script and performances as data or
// assembler text, and the fixture loads them in dependency order, since the performance text
// contains clip keys from the loaded bank. The tank is made before the rider, because the rider's
// script looks it up by name when it initialises. From then on the script leads: it starts each
// performance and reports each finish through the print hook, and the test steps frames until
// those numbers arrive.
const char* const kImage = R"(image
native PrintInt index=0
native AttachToEntity index=1
native SetPerformanceID index=2
message Initialize index=0
message PerformanceFinished index=1
)";

constexpr const char* kTankKey = "Vehicles+EventsTank";
constexpr const char* kTankNameKey = "Objects+EventsTank";
constexpr const char* kOpenClip = "HATCHOPEN";
constexpr const char* kCloseClip = "HATCHCLOSE";
// The same ids go into the script's SetPerformanceID calls and the performance blobs, which is how
// the script reaches each performance.
constexpr int kOpenPerformance = 21;
constexpr int kClosePerformance = 22;
// Used both in the event's hatch byte and as the index into the tank's m_hatches, so hatch 0 can
// serve as the untouched neighbour.
constexpr int kHatch = 1;

// Event data words are unsigned integers, so a float travels as its bit pattern, not its value:
// 1.0f becomes 0x3F800000.
std::uint32_t FloatBits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Half a second standing still; its events at the given ticks.
animwriter::Clip StillClip(const char* name, std::initializer_list<animwriter::Event> events) {
    animwriter::Clip clip;
    clip.name = name;
    clip.duration = 0.5f;
    // One node with a single key per track is enough, as only the clip's events matter here.
    clip.keys.nodeCount = 1;
    clip.keys.rotations = {animwriter::RotationTrack{0, {animwriter::RotationKey{}}, {}, {}}};
    clip.keys.translations = {animwriter::TranslationTrack{0, {animwriter::TranslationKey{0, 0, 0, 0}}}};
    clip.events = events;
    return clip;
}

animwriter::Event Event(std::uint16_t id, std::int16_t tick, std::uint32_t d0, std::uint32_t d1 = 0, std::uint32_t d2 = 0) {
    animwriter::Event e;
    e.id = id;
    e.tick = tick;
    e.data[0] = d0;
    e.data[1] = d1;
    e.data[2] = d2;
    return e;
}

// Event 2500's first word: mode, hatch, angle and axis bytes, low first.
std::uint32_t HatchWord(int mode, int hatch, int angle, int axis) {
    // Each argument must lie in 0 to 255, or it spills into the bytes above it. Mode 0, hatch 1,
    // angle 90 and axis 3 give 0x035A0100; mode 1 changes only the lowest byte, giving 0x035A0101.
    return static_cast<std::uint32_t>(mode) | static_cast<std::uint32_t>(hatch) << 8 |
           static_cast<std::uint32_t>(angle) << 16 | static_cast<std::uint32_t>(axis) << 24;
}

// Gives both halves of the name's id in decimal, separated by a space, so that a single push in
// the script puts the two on the stack.
std::string NameCells() {
    const GodID id = GodKey(kTankNameKey);
    return std::to_string(id.first) + " " + std::to_string(id.second);
}

// The rider attaches itself to the tank as it initialises and plays the
// hatch-opening performance; when that finishes (it prints 1), the closing
// one (and prints 2 when that finishes).
std::string RiderClass() {
    // The define numbers must match the indices in kImage. PerformanceFinished is handled
    // differently in each state: the move to state 1 makes the second finish print 2, where
    // staying in state 0 would print 1 again and restart the closing performance.
    return std::string(R"(blob class id=0x5A01 name=EventsRider
define PrintInt 0
define AttachToEntity 1
define SetPerformanceID 2
define Initialize 0
define PerformanceFinished 1
state 0
  handler Initialize init
  handler PerformanceFinished finished
state 1
  handler PerformanceFinished closed
init:
  push )") + NameCells() + R"(
  push 0
  push 0
  call AttachToEntity
  pop
  push )" + std::to_string(kOpenPerformance) + R"(
  call SetPerformanceID
  stop
finished:
  push 1
  call PrintInt
  push )" + std::to_string(kClosePerformance) + R"(
  call SetPerformanceID
  gotostate 1
  stop
closed:
  push 2
  call PrintInt
  stop
)";
}

// The clip's key is written into the text here, so the bank holding the clip must already be
// loaded. The key takes ten characters and a terminator, which fits the buffer.
std::string Performance(int id, const char* clip) {
    char key[16];
    std::snprintf(key, sizeof key, "0x%08X", TestClipKey(clip));
    // Played once through, then finished.
    return "blob performance id=" + std::to_string(id) + "\n  push 1\n  playloop 0 " + key + "\n  endperf finish\n";
}

// At namespace scope because the print hook is a lambda without captures and can't reach the
// fixture.
std::vector<float> g_printed;

class SoldierVehicleEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartTestGame());
        ASSERT_NO_FATAL_FAILURE(StartTestLevel({{{"SoldierTrigger", 1}, {"VehicleTrigger", 1}}, kImage, nullptr}));
        // Emptied before the hook goes in, since the test's loops stop on the number of values and
        // leftovers would end them early.
        g_printed.clear();
        SetScriptPrintHook([](ObjectHandle, bool, ScriptCell value) {
            g_printed.push_back(static_cast<float>(CellToInt(value)));
        });
        // The clips: the open one opens hatch 1 by 90 degrees about +x,
        // looks out with the tank at three times its sight and all round,
        // then with its own at twice; the close one closes the hatch.
        animwriter::Bank bank;
        bank.entries.push_back(animwriter::Entry{
            StillClip(kOpenClip, {Event(2500, 6, HatchWord(0, kHatch, 90, 3), FloatBits(1.0f)),
                                  Event(2600, 12, FloatBits(3.0f), 1, 1), Event(2600, 18, FloatBits(2.0f), 9, 0),
                                  Event(1, 58, 0)}),
            0});
        bank.entries.push_back(animwriter::Entry{
            StillClip(kCloseClip, {Event(2500, 6, HatchWord(1, kHatch, 90, 3), FloatBits(1.0f)), Event(1, 58, 0)}), 0});
        // Must come before the performances below, which ask for the clips' keys.
        ASSERT_TRUE(LoadTestAnimBank(bank));
        ASSERT_NE(TestClipKey(kOpenClip), 0u);
        LoadTestPerformance("Scripts+Performances+EventsOpen+Filename", Performance(kOpenPerformance, kOpenClip));
        LoadTestPerformance("Scripts+Performances+EventsClose+Filename", Performance(kClosePerformance, kCloseClip));
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp or the test, so either
        // pointer may still be null. The rider goes before the tank it is attached to, and both go
        // before the level and game stop.
        if (m_rider) GameEntity::DestroyNow(m_rider);
        if (m_tank) GameEntity::DestroyNow(m_tank);
        SetScriptPrintHook(nullptr);
        CCESSPoolManager::LevelStop();
        StopTestGame();
    }
    TankEntity* MakeTank() {
        const bankwriter::ModelDesc model = bankwriter::TankModel(std::string(kTankKey) + "+Model");
        const VehicleDefDesc def = TankDefDesc(kTankKey, bankwriter::ModelId(model), "EventsTank");
        GodRecordTree tree = VehicleDefRecords(def);
        // The model's records are nested in the definition's tree, so one delivery brings both.
        tree.Nest(bankwriter::ModelRecords(model));
        GodAssetRequest(GodKey(kTankKey), 39, nullptr, nullptr, nullptr);
        DeliverTestRecords(tree);
        const GodID name = GodKey(kTankNameKey);
        VehicleTriggerDesc desc;
        desc.instance = {0x5A, 0, 0, 1};
        desc.model = {GodKey(kTankKey).first, GodKey(kTankKey).second};
        desc.vehicleClass = 1;
        // This is the id the rider's script pushes, and it is what lets AttachToEntity find this
        // tank.
        desc.namedObject = CmdGodId{name.first, name.second};
        desc.position[0] = 500.0f;
        auto* trigger = CreateTestInstance<VehicleTrigger>(VehicleTriggerObject(desc), desc.instance);
        DeliverTestRecords(GodRecords::Ref(name, GodKey(std::string(kTankNameKey) + "+Self")));
        GameEntity* made = trigger ? trigger->CreateEntity() : nullptr;
        // Null when the trigger, the entity or the tank cast fails, which the test asserts on;
        // otherwise kept for TearDown.
        m_tank = made ? made->AsTankEntity() : nullptr;
        return m_tank;
    }
    SoldierEntity* MakeRider() {
        const GodID cls = LoadTestScriptClass("Scripts+ClassList+EventsRider+Filename", RiderClass().c_str());
        const GodID figure = LoadTestSkeletonCharacter("Characters+EventsRider", 1);
        // Differs from the tank's instance id in the third part, so the two triggers stay
        // distinct.
        const CmdId16 id{0x5A, 0, 1, 1};
        LevelObjectWriter w("SoldierTrigger", id);
        w.At(500.0f, 0.0f, 0.0f).Volume(0, 50, 0, 0);
        w.OwnId(3, {figure.first, figure.second}).OwnId(7, {cls.first, cls.second}).OwnU32(22, 100).OwnU32(11, 0);
        auto* trigger = CreateTestInstance<SoldierTrigger>(w, id);
        GameEntity* made = trigger ? trigger->CreateEntity() : nullptr;
        m_rider = made ? made->AsSoldierEntity() : nullptr;
        return m_rider;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Entities update before the script queue ticks, so script work queued during the
            // update can run in the same frame.
            UpdateEntities();
            ScriptActionQueue::Tick(1.0f);
        }
    }

    TankEntity* m_tank = nullptr;
    SoldierEntity* m_rider = nullptr;
};

TEST_F(SoldierVehicleEventsTest, ARidersClipsOpenTheTanksHatchWidenItsSightAndCloseTheHatchAgain) {
    TankEntity* tank = MakeTank();
    ASSERT_NE(tank, nullptr);
    const float tankSight = tank->GetVisionMultiplier();
    SoldierEntity* rider = MakeRider();
    ASSERT_NE(rider, nullptr);
    // One frame lets Initialize run and attach the rider, while the hatch is still shut.
    Frames(1);
    ASSERT_EQ(EntityFromHandleValue(rider->m_attachEntity), tank) << "its script attached it by the tank's name";
    EXPECT_EQ(tank->GetHatchState(kHatch), 0);

    // Stops at the first printed value instead of running a fixed count: the closing performance
    // is requested in that same handler, and running on would let its event shut the hatch before
    // the checks below. The limit of 120 keeps a performance that never finishes from hanging the
    // test.
    for (int frame = 0; frame < 120 && g_printed.empty(); ++frame) Frames(1);
    ASSERT_EQ(g_printed, (std::vector<float>{1.0f})) << "the opening performance finished";
    EXPECT_NE(tank->GetHatchState(kHatch), 0) << "event 2500, mode 0, opened it";
    EXPECT_EQ(tank->m_hatches[kHatch].axis, 3);
    EXPECT_FLOAT_EQ(tank->m_hatches[kHatch].angle, 90.0f);
    EXPECT_EQ(tank->GetHatchState(0), 0) << "the other hatches stay shut";
    // Still 3 after the later event with 2, which shows that the soldier's own event left the tank
    // alone.
    EXPECT_FLOAT_EQ(tank->GetVisionMultiplier(), 3.0f) << "event 2600 for the vehicle, from " << tankSight;
    EXPECT_EQ(tank->GetAllRoundVision(), 1);
    EXPECT_FLOAT_EQ(rider->GetVisionMultiplier(), 2.0f) << "event 2600 for the soldier";
    EXPECT_EQ(rider->GetAllRoundVision(), 0) << "mode 9 leaves its all-round vision";

    for (int frame = 0; frame < 120 && g_printed.size() < 2; ++frame) Frames(1);
    // The exact sequence also shows that the opening performance was not finished twice.
    ASSERT_EQ(g_printed, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(tank->GetHatchState(kHatch), 0) << "mode 1 closed it";
}

}  // namespace
