// Moving scenery in the running game: an animated background object that
// travels its spline kills the soldier it runs into, while one at rest
// kills nobody who stands against it; one that its script lowers kills the
// puppet and the soldier it comes down on; and each death is told once. A
// truck its script drives runs over an enemy soldier and drives on past
// his body.

#include "test_game_start.h"
#include "test_level_assets.h"

#include "actors/puppets/gimp_entity.h"
#include "actors/soldiers/soldier_entity.h"
#include "actors/vehicles/vehicle_entity.h"
#include "bankwriter/vehicle_models.h"
#include "cmdstream/vehicle_trigger_writer.h"
#include "god/god_database.h"
#include "godwriter/vehicle_records.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "cmdstream/level_object_writer.h"
#include "framework/level_sections.h"
#include "godwriter/god_records.h"
#include "levelobjects/scenery/animated_bg_trigger.h"
#include "levelobjects/spawning/ccess_pool_manager.h"
#include "levelobjects/spawning/gimp_trigger.h"
#include "levelobjects/spawning/soldier_trigger.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rp_spline.h"
#include "platform/rw/rp_world.h"
#include "script/natives/core/script_core_natives.h"
#include "script/objects/script_action_queue.h"
#include "world/classes/animated_bg_entity.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The indices here must agree with the define numbers in the class texts below: a class calls a
// native by number, so a SetVelocity defined as 1 has to be index 1 here.
const char* const kImage = R"(image
native PrintInt index=0
native SetVelocity index=1
native VehicleSetEngine index=2
native VehicleSetBrake index=3
native VehicleSetCruiseSpeed index=4
message Initialize index=0
message HitByBullet index=1
)";

// A soldier prints 1 and a puppet 2 for each "HitByBullet"; the lowered
// crate's script starts it down at 3 a frame as it initialises; the cart
// and the crate at rest only idle.
const char* const kSoldierClass = R"(blob class id=0x5901 name=LethalSoldier
define PrintInt 0
define HitByBullet 1
state 0
  handler HitByBullet hit
hit:
  push 1
  call PrintInt
  stop
)";
const char* const kPuppetClass = R"(blob class id=0x5902 name=LethalPuppet
define PrintInt 0
define HitByBullet 1
state 0
  handler HitByBullet hit
hit:
  push 2
  call PrintInt
  stop
)";
const char* const kLoweredClass = R"(blob class id=0x5903 name=LethalLowered
define SetVelocity 1
define Initialize 0
state 0
  handler Initialize init
init:
  push 0.0 -3.0 0.0
  call SetVelocity
  stop
)";
const char* const kIdleClass = R"(blob class id=0x5904 name=LethalIdle
state 0
)";
// The truck starts its engine, lets go of its brake and keeps a speed of
// 8.
const char* const kTruckClass = R"(blob class id=0x5906 name=LethalTruck
define VehicleSetEngine 2
define VehicleSetBrake 3
define VehicleSetCruiseSpeed 4
define Initialize 0
state 0
  handler Initialize init
init:
  push 1
  call VehicleSetEngine
  push 0
  call VehicleSetBrake
  push 8.0
  call VehicleSetCruiseSpeed
  stop
)";

// The print hook is a lambda without captures, so what it hears goes into this list at namespace
// scope. SetUp empties it, or one test's deaths would count in the next.
std::vector<float> g_printed;
constexpr std::int32_t kCounts[kEntityPoolCount] = {8, 8, 8, 8, 4, 0, 8, 4, 0};

// Exact float comparison is sound here, because the recorded values are small integers converted
// to float.
int Printed(float value) {
    int n = 0;
    for (float v : g_printed) n += v == value ? 1 : 0;
    return n;
}

// Sets up a level with a floor, the script classes and the models, and offers one helper for each
// kind of object. The helpers build a trigger instance, let it create its entity and hand that
// entity to Keep, so a test holds plain pointers while TearDown does the destroying.
class LethalSceneryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in a called function only leaves that function. The wrapper makes
        // SetUp stop as well, so nothing below runs on a half-started game.
        ASSERT_NO_FATAL_FAILURE(StartTestGame());
        // The instance numbers cover the fullest test of each kind: two soldiers, one puppet, two
        // animated objects, one path and one truck.
        ASSERT_NO_FATAL_FAILURE(StartTestLevel(
            {{{"SoldierTrigger", 3}, {"GimpTrigger", 1}, {"AnimatedBGTrigger", 3}, {"SplinePath", 1}, {"VehicleTrigger", 1}},
             kImage, kCounts}));
        g_printed.clear();
        // The cell is read as an integer and then widened, so a script's "push 1" is found by
        // Printed(1.0f).
        SetScriptPrintHook([](ObjectHandle, bool, ScriptCell value) {
            g_printed.push_back(static_cast<float>(CellToInt(value)));
        });
        // The floor the pieces and characters stand on, as a section brings it.
        m_floor = MakeTestBoxWorld({-2000.0f, -20.0f, -2000.0f}, {2000.0f, 0.0f, 2000.0f});
        ASSERT_NE(m_floor, nullptr);
        // The slot only borrows the floor. The fixture still owns it and has to take it out of the
        // slot again before destroying it.
        SectionSlot& slot = GetSectionSlot(0);
        slot.collision = m_floor;
        slot.loaded = 1;
        m_soldierClass = LoadTestScriptClass("Scripts+ClassList+LethalSoldier+Filename", kSoldierClass);
        m_puppetClass = LoadTestScriptClass("Scripts+ClassList+LethalPuppet+Filename", kPuppetClass);
        m_loweredClass = LoadTestScriptClass("Scripts+ClassList+LethalLowered+Filename", kLoweredClass);
        m_idleClass = LoadTestScriptClass("Scripts+ClassList+LethalIdle+Filename", kIdleClass);
        // Side 1: its sweep of the world runs every frame, moving or not.
        m_soldier = LoadTestCharacter("Characters+LethalSoldier", 1);
        m_puppet = LoadTestCharacter("Characters+LethalPuppet", 0);
        m_crate = LoadTestBoxModel("Props+LethalCrate", 60.0f, "wood");
    }
    // The entities go first, while the floor, the spline and the level they refer to still exist.
    // The slot is emptied before the world is destroyed, so that it never points at a freed world.
    void TearDown() override {
        for (GameEntity* e : m_made) GameEntity::DestroyNow(e);
        SectionSlot& slot = GetSectionSlot(0);
        slot.collision = nullptr;
        slot.loaded = 0;
        RpWorldDestroy(m_floor);
        if (m_spline) RpSplineDestroy(m_spline);
        SetScriptPrintHook(nullptr);
        CCESSPoolManager::LevelStop();
        StopTestGame();
    }
    // Passes a null through without recording it, so a helper can end in one Keep call and leave
    // it to the test to assert that the object was made.
    template <class T>
    T* Keep(T* e) {
        if (e) m_made.push_back(e);
        return e;
    }
    SoldierEntity* Soldier(std::uint32_t n, float x, float z) {
        // The third number differs for each kind of object (0 soldiers, 1 puppet, 2 animated
        // objects, 3 path, 4 truck) and n tells apart those of one kind, so two objects of a test
        // must not share both.
        const CmdId16 id{0x59, 0, 0, n};
        LevelObjectWriter w("SoldierTrigger", id);
        w.At(x, 0.0f, z).Volume(0, 50, 0, 0);
        w.OwnId(3, {m_soldier.first, m_soldier.second}).OwnId(7, {m_soldierClass.first, m_soldierClass.second});
        w.OwnU32(22, 100).OwnU32(11, 0);
        auto* t = CreateTestInstance<SoldierTrigger>(w, id);
        // A trigger that could not be made, one that creates nothing and an entity of another kind
        // all end as null here.
        GameEntity* made = t ? t->CreateEntity() : nullptr;
        return Keep(made ? made->AsSoldierEntity() : nullptr);
    }
    GimpEntity* Puppet(float x, float z) {
        const CmdId16 id{0x59, 0, 1, 1};
        LevelObjectWriter w("GimpTrigger", id);
        w.At(x, 0.0f, z).Volume(0, 50, 0, 0);
        w.OwnId(2, {m_puppet.first, m_puppet.second}).OwnId(6, {m_puppetClass.first, m_puppetClass.second});
        w.OwnFloat(8, 80.0f);
        auto* t = CreateTestInstance<GimpTrigger>(w, id);
        GameEntity* made = t ? t->CreateEntity() : nullptr;
        return Keep(made ? made->AsGimpEntity() : nullptr);
    }
    // An animated object of the crate model at the point, with its class,
    // on the named path at the speed when one is given; `sweeps` gives it a
    // collision message list, which makes it sweep the world as it moves.
    AnimatedBGEntity* Piece(std::uint32_t n, const RwV3d& at, GodID cls, GodID path = {}, float speed = 0.0f,
                            bool sweeps = false) {
        const CmdId16 id{0x59, 0, 2, n};
        LevelObjectWriter w("AnimatedBGTrigger", id);
        w.OwnId(0, {m_crate.first, m_crate.second}).OwnId(7, {cls.first, cls.second}).OwnFloat(10, 100.0f);
        // The speed is written together with the path, so a speed given without a path has no
        // effect.
        if (!path.IsNone()) w.OwnId(20, {path.first, path.second}).OwnFloat(21, speed);
        if (sweeps) w.Own(40, MessageListPayload({{{0x5905, 1}, 0}}));
        w.At(at.x, at.y, at.z);
        auto* t = CreateTestInstance<AnimatedBGTrigger>(w, id);
        GameEntity* made = t ? t->CreateEntity() : nullptr;
        AnimatedBGEntity* piece = Keep(made ? made->AsAnimatedBGEntity() : nullptr);
        if (piece) piece->SetPosition(&at);
        return piece;
    }
    // A straight path along x at floor height, taken once.
    GodID Path(float from, float to) {
        // The instance id and m_spline are both single, so a test can make one path. A second call
        // would overwrite the pointer and the first spline would not be destroyed.
        const CmdId16 id{0x59, 0, 3, 1};
        const GodID name = GodKey("Objects+LethalPath");
        LevelObjectWriter w("SplinePath", id);
        w.OwnId(0, {name.first, name.second}).OwnU32(1, SplinePath::eEndStop);
        auto* path = CreateTestInstance<SplinePath>(w, id);
        if (!path) return {};
        // With two control points the curve is a straight line between them, at the height of the
        // floor's top.
        const RwV3d points[2] = {{from, 0.0f, 0.0f}, {to, 0.0f, 0.0f}};
        m_spline = RpSplineCreate(2, rpSPLINETYPEOPENLOOPBSPLINE, points);
        path->UseSpline(m_spline);
        // The record ties the name to the path instance. Without it a trigger that gives this name
        // as its path would have nothing to resolve it to.
        DeliverTestRecords(GodRecords::Ref(name, GodKey("Objects+LethalPath+Self")));
        return name;
    }
    // A truck of the other side (nationality 0) at the point, facing +z,
    // driven by its script.
    VehicleEntity* Truck(const RwV3d& at) {
        constexpr const char* kKey = "Vehicles+LethalTruck";
        const bankwriter::ModelDesc model = bankwriter::TruckModel(std::string(kKey) + "+Model");
        VehicleDefDesc def;
        def.key = kKey;
        def.model = bankwriter::ModelId(model);
        def.name = "LethalTruck";
        GodRecordTree tree = VehicleDefRecords(def);
        // The model's records are nested in the definition's, so the single delivery below brings
        // both.
        tree.Nest(bankwriter::ModelRecords(model));
        GodAssetRequest(GodKey(kKey), 39, nullptr, nullptr, nullptr);
        DeliverTestRecords(tree);
        const GodID cls = LoadTestScriptClass("Scripts+ClassList+LethalTruck+Filename", kTruckClass);
        VehicleTriggerDesc desc;
        desc.instance = {0x59, 0, 4, 1};
        desc.model = {GodKey(kKey).first, GodKey(kKey).second};
        desc.controlMode = VehicleTrigger::eControlScripted;
        desc.scriptClass = CmdGodId{cls.first, cls.second};
        desc.position[0] = at.x;
        desc.position[1] = at.y;
        desc.position[2] = at.z;
        auto* t = CreateTestInstance<VehicleTrigger>(VehicleTriggerObject(desc), desc.instance);
        GameEntity* made = t ? t->CreateEntity() : nullptr;
        return Keep(made ? made->AsVehicleEntity() : nullptr);
    }
    // One round moves the entities and then advances the scripts' waiting actions by one frame.
    // Tests that wait for something call it with 1, so they can look after each frame.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            UpdateEntities();
            ScriptActionQueue::Tick(1.0f);
        }
    }

    RpWorld* m_floor = nullptr;
    RpSpline* m_spline = nullptr;
    GodID m_soldierClass, m_puppetClass, m_loweredClass, m_idleClass;
    GodID m_soldier, m_puppet, m_crate;
    // The entities TearDown destroys. A test must not destroy one of these itself, or it would be
    // destroyed twice.
    std::vector<GameEntity*> m_made;
};

TEST_F(LethalSceneryTest, ACartOnItsPathKillsTheSoldierItRunsIntoAndACrateAtRestKillsNone) {
    const GodID path = Path(-400.0f, 400.0f);
    ASSERT_FALSE(path.IsNone());
    SoldierEntity* struck = Soldier(1, 0.0f, 0.0f);
    // He stands 400 to the side of the cart's path, well out of its way, so the crate is the one
    // thing that could harm him.
    SoldierEntity* beside = Soldier(2, 0.0f, 400.0f);
    ASSERT_TRUE(struck && beside);
    AnimatedBGEntity* cart = Piece(1, RwV3d{-400.0f, 0.0f, 0.0f}, m_idleClass, path, 8.0f);
    // Against the second soldier, its side touching his body.
    AnimatedBGEntity* crate = Piece(2, RwV3d{0.0f, 0.0f, 505.0f}, m_idleClass);
    ASSERT_TRUE(cart && crate);
    ASSERT_EQ(cart->GetSplinePath(), SplinePath::FromNamedObject(path));
    EXPECT_EQ(crate->GetLethalState(), 0);
    Frames(2);
    EXPECT_EQ(cart->GetLethalState(), 1) << "on its way";
    EXPECT_EQ(crate->GetLethalState(), 0) << "at rest";

    // The path is 800 long and the soldier stands halfway. The limit of 200 frames turns a cart
    // that never arrives into a failed check instead of an endless loop.
    for (int frame = 0; frame < 200 && cart->GetSplinePath(); ++frame) Frames(1);
    EXPECT_EQ(cart->GetSplinePath(), nullptr) << "at its path's end";
    // The loop stops in the first frame without a path. A few more let the lethal state fall back
    // to 0 and would bring out a death told a second time.
    Frames(5);
    EXPECT_EQ(cart->GetLethalState(), 0) << "at rest again";
    // Both soldiers share the class that prints 1, so this count would be 2 if the one beside the
    // crate had died too.
    EXPECT_EQ(Printed(1.0f), 1) << "one death, told once";
    EXPECT_LE(struck->GetHitPoints(), 0);
    EXPECT_FALSE(struck->HasState(eEntityCollision)) << "its collision is off";
    // The hit data comes back untyped and is read as bytes. Its second byte may hold either of two
    // values.
    const std::uint8_t* last = static_cast<const std::uint8_t*>(struck->GetLastHitData());
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last[1] == 73 || last[1] == 74) << int(last[1]);
    EXPECT_EQ(beside->GetHitPoints(), 100) << "the crate at rest";
    EXPECT_TRUE(beside->HasState(eEntityCollision));
}

TEST_F(LethalSceneryTest, ACrateItsScriptLowersKillsThePuppetAndTheSoldierUnderIt) {
    GimpEntity* puppet = Puppet(0.0f, 0.0f);
    SoldierEntity* soldier = Soldier(3, 600.0f, 0.0f);
    ASSERT_TRUE(puppet && soldier);
    // Both crates start 300 up, and the last argument makes them sweep the world as they come
    // down. The two victims stand 600 apart, so each crate can reach only its own.
    AnimatedBGEntity* overPuppet = Piece(1, RwV3d{0.0f, 300.0f, 0.0f}, m_loweredClass, {}, 0.0f, true);
    AnimatedBGEntity* overSoldier = Piece(2, RwV3d{600.0f, 300.0f, 0.0f}, m_loweredClass, {}, 0.0f, true);
    ASSERT_TRUE(overPuppet && overSoldier);
    Frames(3);
    EXPECT_LT(overPuppet->GetPosition()->y, 300.0f) << "its script lowers it";
    EXPECT_EQ(overPuppet->GetLethalState(), 1);
    // At 3 a frame a crate needs 100 frames for the 300 down to the floor, so 120 leaves some
    // room. The loop ends once both deaths are told, and the 30 frames after it would show a
    // repeated one.
    for (int frame = 0; frame < 120 && (Printed(1.0f) == 0 || Printed(2.0f) == 0); ++frame) Frames(1);
    Frames(30);
    EXPECT_EQ(Printed(2.0f), 1) << "the puppet is killed, and told once";
    EXPECT_LE(puppet->GetHitPoints(), 0);
    EXPECT_FALSE(puppet->HasState(eEntityCollision));
    EXPECT_EQ(Printed(1.0f), 1) << "the soldier is killed, and told once";
    EXPECT_LE(soldier->GetHitPoints(), 0);
}

TEST_F(LethalSceneryTest, ATruckRunsOverAnEnemySoldierAndDrivesOnPastHisBody) {
    SoldierEntity* soldier = Soldier(4, 0.0f, 0.0f);
    ASSERT_NE(soldier, nullptr);
    VehicleEntity* truck = Truck(RwV3d{0.0f, 0.0f, -700.0f});
    ASSERT_NE(truck, nullptr);
    // A precondition of the test: being run over is checked for an enemy, so the two must not be
    // on one side.
    ASSERT_NE(truck->Side(), soldier->Side());
    float fastest = 0.0f;
    // The truck starts 700 before the soldier and has to get 700 past him. The loop ends there or
    // after 600 frames, and the position check below tells the two endings apart.
    for (int frame = 0; frame < 600 && truck->GetPosition()->z < 700.0f; ++frame) {
        Frames(1);
        const RwV3d* v = truck->GetVelocity();
        // The peak is kept, not the last speed, so a truck that slows down at the body still shows
        // that it was driven.
        if (v) fastest = std::max(fastest, v->z);
    }
    EXPECT_GT(fastest, 1.0f) << "its script drives it";
    EXPECT_EQ(Printed(1.0f), 1) << "run over, and told once";
    EXPECT_LE(soldier->GetHitPoints(), 0);
    EXPECT_GT(truck->GetPosition()->z, 700.0f) << "on past the body at " << soldier->GetPosition()->z;
}

}  // namespace
