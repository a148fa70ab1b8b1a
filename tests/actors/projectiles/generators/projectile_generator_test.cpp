// Projectile generators: the pool and its handles, switching on, the
// stages and their walk, paths, bound entities that die or are hit, the
// ballistic solution of the arc-fire type, the turret and gunner, and the
// projectile blocks each type fires.

#include "actors/pickup_fixture.h"

#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/projectiles/generators/projectile_generator_trigger.h"
#include "actors/projectiles/generators/projectile_generators.h"
#include "actors/projectiles/projectile_manager.h"
#include "ai/controller/ai_data.h"
#include "animwriter/model_container_writer.h"
#include "cmdstream/level_object_writer.h"
#include "framework/attribute_packet.h"
#include "levelobjects/paths/spline_path.h"
#include "platform/rw/rp_spline.h"
#include "platform/rw/rw_frame.h"
#include "script/objects/handle_table.h"
#include "script/objects/script_objects.h"
#include "world/entity/level_globals.h"
#include "world/entity/world_entity_support.h"
#include "world/entity/entity_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace {

// The name and the argument words are copied out of the call, so a test can inspect a message many
// frames after it was posted.
struct GenMessage {
    std::string name;
    std::vector<std::uint32_t> args;
};
// Filled by the message service that SetUp installs. That lambda captures nothing, so the record
// has to live at namespace scope, and both SetUp and TearDown clear it to keep tests apart.
std::vector<GenMessage> g_postedProjectileGenerator;

// Reads exactly four characters, so the string must have at least that many.
std::uint32_t TagProjectileGenerator(const char* s) { return FourCC(s[0], s[1], s[2], s[3]); }

// A turret, gunner or parent: a model, hit points, and a side.
class Mount : public GameEntity {
public:
    // The entity is built by placement new in memory from GameEntity::Allocate, so it must end
    // through GameEntity::DestroyNow and not through delete. Returns null when there is no memory
    // or the model cannot be created; in the second case the half-made entity is destroyed first.
    static Mount* Create(GodID model, const RwV3d& at) {
        void* memory = GameEntity::Allocate(MountedWeaponEntity::kConsoleSize, 0, 0);
        if (!memory) return nullptr;
        auto* e = new (memory) Mount();
        if (!e->CreateModel(LoadedModel(model), 0, nullptr)) {
            GameEntity::DestroyNow(e);
            return nullptr;
        }
        e->SetPosition(&at);
        return e;
    }
    int UsesAsset(GodID) override { return 0; }
    int GetHitPoints() override { return hitPoints; }
    // Public so that a test can play a hit by lowering it between two frames.
    int hitPoints = 100;
};

// An entity whose AI controller takes the targetable bit or not.
class Soldier : public GameEntity {
public:
    // The side is merged into the kind word next to eKindSoldier. The entity joins the soldier
    // list last, once it has its frame, its controller and its targetable bit, so a search of the
    // list finds it complete.
    static Soldier* Create(const RwV3d& at, int side, bool targetable) {
        void* memory = GameEntity::Allocate(PlayerEntity::kConsoleSize, 0, 0);
        if (!memory) return nullptr;
        auto* e = new (memory) Soldier();
        e->SetKindWord(eKindSoldier | static_cast<std::uint32_t>(side));
        e->m_rootFrameRef.Set(TestFrameAt(at));
        e->m_ai.Attach(e);
        e->m_ai.SetStateBit(38, targetable);
        GameEntity::AddToList(e, eListSoldiers);
        return e;
    }
    // The controller is a member and was attached to this entity in Create, so it is detached here
    // while both still exist.
    ~Soldier() override { m_ai.Detach(); }
    int UsesAsset(GodID) override { return 0; }
    AIData* GetAIController() override { return &m_ai; }
    AIData m_ai;
};

class ProjectileGeneratorTest : public PickupTest {
protected:
    // The base fixture, the handle table and the script objects start before the generators, and
    // TearDown stops them in the opposite order. A derived fixture's additions belong after the
    // call to the base.
    void SetUp() override {
        PickupTest::SetUp();
        HandleTableStart();
        ScriptObjectsStart();
        ScriptObjectsCreatePools();
        ProjectileGeneratorsInit();
        m_savedServices = GetEntityServices();
        // Works on a copy in which only postMessage is replaced, so the other services keep
        // working as the base fixture set them. The saved original goes back in TearDown.
        EntityServices s = m_savedServices;
        s.postMessage = [](const char* name, AIObject*, const std::uint32_t* args, int count) {
            // A null argument pointer gives an empty list whatever the count says, so a message
            // without arguments can be recorded too.
            g_postedProjectileGenerator.push_back(GenMessage{name, std::vector<std::uint32_t>(args, args + (args ? count : 0))});
        };
        SetEntityServices(s);
        g_postedProjectileGenerator.clear();
        // One trigger serves a whole test. Generators go on reading its fields after creation, so
        // tests may change them between calls, as the changes of side and speed further down do.
        m_trigger = new (std::nothrow) ProjectileGeneratorTrigger();
        // Ahead along z, fire at will.
        m_trigger->m_targetMode = 2;
        m_trigger->m_muzzleSpeed = 20.0f;
        // Tick advances by 1.0, so an interval of 10 means one shot every ten calls.
        m_trigger->m_shotInterval = 10.0f;
        // Clip and burst are far larger than the number of shots in any test, so no pause disturbs
        // the timing unless a test sets shorter bursts itself.
        m_trigger->m_clipSize = 100;
        m_trigger->m_burstMin = m_trigger->m_burstMax = 100;
    }
    void TearDown() override {
        // The order matters: generators hold the trigger, paths and entities, so they go first,
        // then the projectiles they fired, then the entities and paths, and the trigger last.
        ProjectileGeneratorsLevelEnd();
        ProjectileManager::ReleaseAll();
        for (GameEntity* e : m_entities) GameEntity::DestroyNow(e);
        m_entities.clear();
        for (SplinePath* p : m_paths) delete p;
        m_paths.clear();
        delete m_trigger;
        m_trigger = nullptr;
        SetEntityServices(m_savedServices);
        g_postedProjectileGenerator.clear();
        ScriptObjectsStop();
        HandleTableStop();
        PickupTest::TearDown();
    }
    // Create returns a handle, not a pointer. A refused creation returns 0, which FromHandle turns
    // into null, so callers need only one check.
    ProjectileGenerator* Make(int type = 0) {
        m_trigger->m_generatorType = type;
        return ProjectileGenerator::FromHandle(ProjectileGenerator::Create(m_trigger));
    }
    // The trigger gets a script to tell (an AI object without a class).
    void GiveScript() { m_trigger->CreateAIObject(Trigger::kNoScript, Trigger::kNoScript); }
    static void Tick(int frames = 1) {
        // Only the generators are stepped. Projectiles do not move or run out unless a test also
        // calls ProjectileManager::Update, which is why the count of live projectiles can stand
        // for the number of shots fired.
        for (int i = 0; i < frames; ++i) ProjectileGeneratorsUpdate(1.0f);
    }
    static int Shots(int kind = 0) { return ProjectileManager::LiveCount(kind); }
    static int Count(const char* name) {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const GenMessage& p : g_postedProjectileGenerator) n += p.name == name;
        return n;
    }
    // A turret model: muzzle 'FIRE' ahead, gunner's place 'OPR0' behind.
    static GodID LoadTurret() {
        bankwriter::ModelDesc model;
        model.key = "Test+Generator+Turret";
        model.geometry.geometries.push_back(rwwriter::BoxGeometry(5.0f));
        model.geometry.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
        // Later expectations depend on these offsets: the muzzle test looks for z 30, and the
        // gunner test turns the 30 behind by 45 degrees into -21.21 on x and on z.
        model.attachPoints = {{TagProjectileGenerator("FIRE"), 0, At(0.0f, 10.0f, 30.0f)}, {TagProjectileGenerator("OPR0"), 0, At(0.0f, 0.0f, -30.0f)}};
        return LoadModel(model);
    }
    Mount* MakeMount(GodID model, const RwV3d& at) {
        Mount* m = Mount::Create(model, at);
        // Only entities that were really made are recorded, so TearDown never passes a null to
        // DestroyNow.
        if (m) m_entities.push_back(m);
        return m;
    }
    Soldier* MakeSoldier(const RwV3d& at, int side, bool targetable) {
        Soldier* s = Soldier::Create(at, side, targetable);
        if (s) m_entities.push_back(s);
        return s;
    }
    // A straight path along x at z 500, with the end mode.
    SplinePath* MakePath(std::uint32_t endMode) {
        // The points share one z, so wherever a generator is along the path its aim must stay at z
        // 500 and only x changes.
        const RwV3d points[4] = {{0, 0, 500}, {100, 0, 500}, {200, 0, 500}, {300, 0, 500}};
        auto* path = new (std::nothrow) SplinePath();
        m_paths.push_back(path);
        // The end mode is written as attribute 1 of a level object packet and read back through
        // HandleAttributes, so the path gets it by its own parsing and not by a direct write to a
        // field.
        LevelObjectWriter w(SplinePath::kClassName, {0, 0, 1, 1});
        w.OwnU32(1, endMode);
        // The packet only points at these bytes, so the vector has to outlive the HandleAttributes
        // call.
        const std::vector<std::uint8_t> bytes = w.Bytes();
        path->HandleAttributes(AttributePacket{bytes.data(), static_cast<std::uint32_t>(bytes.size())});
        // The test keeps the spline in m_splines and destroys it itself; the path is only told to
        // use it.
        m_splines.push_back(RpSplineCreate(4, rpSPLINETYPEOPENLOOPBSPLINE, points));
        path->UseSpline(m_splines.back());
        return path;
    }

    ProjectileGeneratorTrigger* m_trigger = nullptr;
    std::vector<GameEntity*> m_entities;
    std::vector<SplinePath*> m_paths;
    std::vector<RpSpline*> m_splines;
    EntityServices m_savedServices;

public:
    ~ProjectileGeneratorTest() override {
        // Runs after TearDown, when the paths that use these splines have already been deleted.
        for (RpSpline* s : m_splines) RpSplineDestroy(s);
    }
};

TEST_F(ProjectileGeneratorTest, TheFortyHandlesAreRefusedPastTheLastAndStayStaleUntilTheSerialWraps) {
    EXPECT_EQ(Make(2), nullptr) << "types other than 0 and 1 make none";
    std::vector<std::uint32_t> handles;
    for (int i = 0; i < 40; ++i) {
        // Alternates the two types, so the handle at index 1 belongs to an arc-fire generator,
        // which is checked below.
        m_trigger->m_generatorType = i % 2;
        const std::uint32_t h = ProjectileGenerator::Create(m_trigger);
        ASSERT_NE(h, 0u) << i;
        // The low 16 bits of a handle are the slot number counted from 1, and the high 16 bits are
        // the serial. A valid handle is therefore never 0, even when the serial is.
        EXPECT_EQ(h & 0xFFFF, static_cast<std::uint32_t>(i + 1));
        handles.push_back(h);
    }
    EXPECT_EQ(ProjectileGenerator::Create(m_trigger), 0u) << "the 41st";
    EXPECT_NE(ProjectileGenerator::FromHandle(handles[1])->IsArcFire(), 0);
    // Slots outside 1..40 and foreign serials find nothing.
    for (std::uint32_t h : {0u, handles[0] & 0xFFFF0000u, (handles[0] & 0xFFFF0000u) | 41u, 0xFFFFFFFFu,
                            handles[0] ^ 0x10000u})
        EXPECT_EQ(ProjectileGenerator::FromHandle(h), nullptr) << std::hex << h;

    // Starting a level empties the full pool and resets the serial, so the next handle is slot 1
    // with serial 1.
    ProjectileGeneratorsLevelStart();
    EXPECT_EQ(ProjectileGenerator::First(), nullptr);
    EXPECT_EQ(ProjectileGeneratorPool().InUseCount(), 0);
    const std::uint32_t first = ProjectileGenerator::Create(m_trigger);
    EXPECT_EQ(first, 0x10001u) << "the serial starts again";
    ProjectileGenerator::Destroy(ProjectileGenerator::FromHandle(first));
    EXPECT_EQ(m_trigger->m_generator, nullptr);
    // The first handle used serial 1, and each of these 65535 creations must give a different
    // handle while the old one finds nothing. The creation after the loop is number 65536 from
    // there, where the 16-bit serial is back at 1 and the old value appears again.
    for (int i = 1; i < 65536; ++i) {
        const std::uint32_t h = ProjectileGenerator::Create(m_trigger);
        ASSERT_NE(h, first) << i;
        ASSERT_EQ(ProjectileGenerator::FromHandle(first), nullptr) << i;
        ProjectileGenerator::Destroy(ProjectileGenerator::FromHandle(h));
    }
    EXPECT_EQ(ProjectileGenerator::Create(m_trigger), first) << "65536 allocations later";
}

TEST_F(ProjectileGeneratorTest, ASwitchedOnGeneratorFiresOnTheFrameAfterNextThenAtItsInterval) {
    // The fire message counted below needs a script to go to; the fixture's trigger starts without
    // one.
    GiveScript();
    ProjectileGenerator* g = Make();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(m_trigger->m_generator, g);
    Tick(3);
    EXPECT_EQ(Shots(), 0) << "off";
    g->Manipulate(1);
    EXPECT_EQ(g->m_state, ProjectileGenerator::eSwitchedOn);
    // The first update only moves the state from switched on to firing. The shot comes with the
    // second.
    Tick();
    EXPECT_EQ(Shots(), 0);
    EXPECT_EQ(g->m_state, ProjectileGenerator::eFiring);
    Tick();
    ASSERT_EQ(Shots(), 1);
    EXPECT_EQ(Count("ProjectileGeneratorFire"), 1);
    // Straight ahead, 100 out.
    EXPECT_NEAR(g->m_aim.z, 100.0f, 1e-3f);
    // The first shot fell on the second frame, so nine more frames stay silent and the tenth
    // fires.
    Tick(9);
    EXPECT_EQ(Shots(), 1);
    Tick();
    EXPECT_EQ(Shots(), 2);
    g->Manipulate(0);
    // Thirty frames would hold three intervals, so a generator that kept firing while off would
    // show up here.
    Tick(30);
    EXPECT_EQ(Shots(), 2);
    // The request is served without switching the generator on, and it does not wait for the
    // interval.
    g->ForcedFire();
    Tick();
    EXPECT_EQ(Shots(), 3) << "a forced shot while off";
}

TEST_F(ProjectileGeneratorTest, StagesStartOnTheirCircleAndWalkThenAimDirectly) {
    ASSERT_NE(MakePlayer(RwV3d{0.0f, 0.0f, 600.0f}), nullptr);
    LevelGlobalSet(player, 0);
    m_trigger->m_targetMode = 0;
    // Bursts of three make the stages visible: the first shot of a burst lands on the circle and
    // the next two walk inward from it.
    m_trigger->m_burstMin = m_trigger->m_burstMax = 3;
    m_trigger->m_burstPauseMin = m_trigger->m_burstPauseMax = 5.0f;
    m_trigger->m_walkStepMin = m_trigger->m_walkStepMax = 20.0f;
    m_trigger->m_stageRadius[0] = 100.0f;
    // A stage count of 1 lasts for a whole burst, not for one shot, as the three zeros in the
    // expected stages show. Stage 1 is given no values here and is passed over.
    m_trigger->m_stageShotsMin[0] = m_trigger->m_stageShotsMax[0] = 1;
    m_trigger->m_stageRadius[2] = 40.0f;
    m_trigger->m_stageShotsMin[2] = 1;
    m_trigger->m_stageShotsMax[2] = 1;
    ProjectileGenerator* g = Make();
    ASSERT_NE(g, nullptr);
    g->Manipulate(1);
    // Uses up the frame that only turns switched on into firing.
    Tick();
    std::vector<RwV3d> aims;
    std::vector<int> stages;
    // The frame limit ends the loop if shots stop coming. Seven shots at an interval of 10 with
    // two pauses of 5 need well under 200 frames.
    for (int frame = 0; frame < 200 && aims.size() < 7; ++frame) {
        const int before = Shots();
        // Read before the update, because the shot that completes a stage may already move the
        // generator to the next one.
        const int stage = g->m_stage;
        Tick();
        if (Shots() != before) {
            aims.push_back(g->m_aim);
            stages.push_back(stage);
        }
    }
    ASSERT_EQ(aims.size(), 7u);
    EXPECT_EQ(stages, (std::vector<int>{0, 0, 0, 2, 2, 2, 3}));
    const RwV3d c = g->m_targetPoint;
    // Distances are taken on the ground plane, x and z only, so a difference in height does not
    // count.
    auto ring = [&](const RwV3d& a) { return std::hypot(a.x - c.x, a.z - c.z); };
    auto step = [](const RwV3d& a, const RwV3d& b) { return std::hypot(a.x - b.x, a.z - b.z); };
    EXPECT_NEAR(ring(aims[0]), 100.0f, 0.01f) << "a burst starts on its stage's circle";
    EXPECT_NEAR(step(aims[0], aims[1]), 20.0f, 0.01f);
    EXPECT_LT(ring(aims[1]), ring(aims[0])) << "and walks toward the target";
    EXPECT_NEAR(ring(aims[3]), 40.0f, 0.01f);
    EXPECT_NEAR(ring(aims[6]), 0.0f, 0.01f) << "stage 3 aims at the target";
    // Stage 3 is the last, and its unlimited count means the generator stays there.
    EXPECT_EQ(g->m_stageShots, ProjectileGenerator::kUnlimitedStageShots);
}

// A soldier is aimed at his feet (his target point less his half-height):
// the walk from the circle keeps to that height, its steps their length
// along the ground.
TEST_F(ProjectileGeneratorTest, AWalkOntoASoldierKeepsToTheGroundHeStandsOn) {
    Soldier* soldier = MakeSoldier(RwV3d{0.0f, 0.0f, 600.0f}, 1, true);
    ASSERT_NE(soldier, nullptr);
    // A half-height other than zero separates the target point from the feet. A walk toward the
    // target point itself would climb by up to 90 and fail the height check.
    soldier->m_halfHeight = 90.0f;
    m_trigger->m_targetMode = 1;
    // The soldier is on side 1 and targetable, so a generator of side 2 takes him as an enemy.
    m_trigger->m_side = 2;
    m_trigger->m_burstMin = m_trigger->m_burstMax = 3;
    m_trigger->m_walkStepMin = m_trigger->m_walkStepMax = 20.0f;
    m_trigger->m_stageRadius[0] = 100.0f;
    m_trigger->m_stageShotsMin[0] = m_trigger->m_stageShotsMax[0] = 1;
    ProjectileGenerator* g = Make();
    ASSERT_NE(g, nullptr);
    g->Manipulate(1);
    Tick();
    std::vector<RwV3d> aims;
    // Collects one burst of three: a start on the circle of 100 and two steps of 20.
    for (int frame = 0; frame < 100 && aims.size() < 3; ++frame) {
        const int before = Shots();
        Tick();
        if (Shots() != before) aims.push_back(g->m_aim);
    }
    ASSERT_EQ(aims.size(), 3u);
    ASSERT_EQ(g->Target(), soldier);
    const float feet = g->m_targetPoint.y - 90.0f;
    for (std::size_t i = 0; i < aims.size(); ++i) EXPECT_NEAR(aims[i].y, feet, 0.01f) << "shot " << i;
    // Starts at the second shot, because each step is measured from the shot before it.
    for (std::size_t i = 1; i < aims.size(); ++i)
        EXPECT_NEAR(std::hypot(aims[i].x - aims[i - 1].x, aims[i].z - aims[i - 1].z), 20.0f, 0.01f) << "step " << i;
}

TEST_F(ProjectileGeneratorTest, APathPingPongsOrSwitchesTheGeneratorOffAtItsEnd) {
    m_trigger->m_targetMode = 1;
    // Half the path per step, so an end is reached after two steps.
    m_trigger->m_pathSpeed = 0.5f;
    struct Case {
        std::uint32_t endMode;
        std::vector<float> params;
        std::int32_t stateAfter;
    };
    // Reversing shows the end value 1.0 and then comes back through 0.5. Restarting never shows
    // 1.0, because the step that reaches the end already returns to 0.0. Stopping returns to 0.0
    // in the same way but also leaves the generator off, so that case has only two steps.
    const Case cases[] = {{SplinePath::eEndReverse, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f}, ProjectileGenerator::eFiring},
                          {SplinePath::eEndRestart, {0.5f, 0.0f, 0.5f, 0.0f, 0.5f}, ProjectileGenerator::eFiring},
                          {SplinePath::eEndStop, {0.5f, 0.0f}, ProjectileGenerator::eOff}};
    for (const Case& c : cases) {
        ProjectileGenerator* g = Make();
        ASSERT_NE(g, nullptr);
        // The path and the target state are put in before switching on, since Manipulate(1) must
        // already have chosen stage 3 when it returns.
        g->m_path = MakePath(c.endMode);
        g->m_targetState = ProjectileGenerator::ePath;
        g->Manipulate(1);
        EXPECT_EQ(g->m_stage, 3) << "paths take no stages";
        Tick();
        std::vector<float> params;
        for (std::size_t shot = 0; shot < c.params.size(); ++shot) {
            // A forced shot before every frame gives one sample per frame without waiting for the
            // ten-frame interval.
            g->ForcedFire();
            Tick();
            params.push_back(g->m_pathParam);
        }
        // Steps of one half are exact in binary floating point, so the values can be compared for
        // equality.
        EXPECT_EQ(params, c.params) << c.endMode;
        EXPECT_EQ(g->m_state, c.stateAfter) << c.endMode;
        EXPECT_NEAR(g->m_aim.z, 500.0f, 0.5f);
        ProjectileGenerator::Destroy(g);
    }
}

TEST_F(ProjectileGeneratorTest, ADeadGunnerStopsTheGeneratorThroughItsScriptEveryFrameOrAtOnce) {
    const GodID turretModel = LoadTurret();
    GiveScript();
    ProjectileGenerator* g = Make();
    ASSERT_NE(g, nullptr);
    Mount* gunner = MakeMount(turretModel, RwV3d{0.0f, 0.0f, 0.0f});
    ASSERT_NE(gunner, nullptr);
    StoreEntityHandle(&g->m_gunnerHandle, gunner);
    Tick();
    EXPECT_EQ(Count("StopProjectileGeneratorForever"), 0);
    gunner->SetState(eEntityDead);
    // The message is repeated on each frame while the dead gunner is still bound, and the
    // generator itself stays in the list.
    Tick(3);
    EXPECT_EQ(Count("StopProjectileGeneratorForever"), 3) << "until the script acts";
    ASSERT_FALSE(g_postedProjectileGenerator.empty());
    EXPECT_EQ(g_postedProjectileGenerator.back().args, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(ProjectileGenerator::First(), g);

    // Without a script to tell, the generator goes at once.
    m_trigger->DestroyAIObject();
    // With its AI object gone the trigger has nobody to tell, so a single update destroys the
    // generator and clears the trigger's link to it.
    Tick();
    EXPECT_EQ(ProjectileGenerator::First(), nullptr);
    EXPECT_EQ(m_trigger->m_generator, nullptr);
}

TEST_F(ProjectileGeneratorTest, AHitOnTheTurretPausesFireForAFrameCountInTheRangeEitherOrder) {
    const GodID turretModel = LoadTurret();
    m_trigger->m_hitPauseEnabled = 1;
    // The two bounds share one word, 12 in the low half and 8 in the high half. They are accepted
    // in either order, so the pause is drawn from 8 to 12.
    m_trigger->m_hitPauseRange = 12u | (8u << 16);  // minimum above maximum
    ProjectileGenerator* g = Make();
    ASSERT_NE(g, nullptr);
    Mount* turret = MakeMount(turretModel, RwV3d{0.0f, 0.0f, 0.0f});
    StoreEntityHandle(&g->m_turretHandle, turret);
    g->m_turretMuzzleMode = ProjectileGenerator::eAttachPoint;
    g->Manipulate(1);
    // One frame to start firing and one for the first shot, both with the turret at its full 100
    // hit points.
    Tick(2);
    const int firing = Shots();
    EXPECT_EQ(firing, 1);
    turret->hitPoints = 90;
    // The shot timer is cleared, so a shot would be due on the next frame and only the hit pause
    // can hold it back.
    g->m_timer = 0.0f;
    Tick();
    // The bounds are the range of 8 to 12 less the one frame that has run, which gives 7 to 11.
    EXPECT_GE(g->m_hitPause, 7.0f);
    EXPECT_LE(g->m_hitPause, 11.0f);
    EXPECT_EQ(Shots(), firing) << "paused";
    // The shots come from the turret's muzzle.
    EXPECT_NEAR(g->GetMuzzle().z, 30.0f, 1e-3f);
}

TEST_F(ProjectileGeneratorTest, TheArcSolutionMeetsTheTargetOrRefuses) {
    const RwV3d from{0.0f, 0.0f, 0.0f};
    struct Case {
        float distance;
        int high;
        bool solved;
        float slope;
    };
    // On level ground the reach is speed squared over gravity times the sine of twice the angle,
    // here 400 times that sine. At 200 the sine is 0.5, so the angle is 15 or 75 degrees with
    // slopes 0.268 and 3.732. At 400 both answers meet at 45 degrees, and 401 has none.
    const Case cases[] = {{200, 0, true, 0.268f}, {200, 1, true, 3.732f}, {400, 0, true, 1.0f},
                          {400, 1, true, 1.0f},   {401, 1, false, 0.0f}};
    for (const Case& c : cases) {
        RwV3d d{};
        const bool ok = ProjectileGenerator::SolveArc(from, RwV3d{c.distance, 0.0f, 0.0f}, 20.0f, -1.0f, c.high, &d);
        ASSERT_EQ(ok, c.solved) << c.distance;
        if (ok) {
            EXPECT_NEAR(d.y / d.x, c.slope, 1e-3f) << c.distance << " " << c.high;
        }
    }
    RwV3d d{};
    // Not a number needs its own case, because any comparison with it is false and a plain test
    // for a speed of zero or less would let it through.
    for (float v : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(ProjectileGenerator::SolveArc(from, RwV3d{100, 0, 0}, v, -1.0f, 1, &d)) << v;
    // Gravity pulls down when negative. A positive value counts as no gravity, and the result is a
    // unit vector pointing up.
    ASSERT_TRUE(ProjectileGenerator::SolveArc(from, RwV3d{100, 0, 0}, 20.0f, 1.0f, 1, &d));
    EXPECT_FLOAT_EQ(d.y, 1.0f) << "without gravity: straight up";
    ASSERT_TRUE(ProjectileGenerator::SolveArc(from, RwV3d{0, 50, 0}, 20.0f, -1.0f, 1, &d));
    EXPECT_FLOAT_EQ(d.y, 1.0f) << "no distance: straight up";
}

TEST_F(ProjectileGeneratorTest, TheArcTypeFiresItsShellAlongTheSolutionAndNotOutOfReach) {
    m_trigger->m_gravity = -1.0f;
    m_trigger->m_highArc = 0;
    m_trigger->m_whistleDistance = 700.0f;
    auto* arc = static_cast<ArcFireGenerator*>(Make(1));
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->m_params.kind, 7) << "without a model: a drop projectile";
    EXPECT_FLOAT_EQ(arc->m_params.gravity, -1.0f);
    arc->m_stage = 0;  // no spread
    arc->m_aim = RwV3d{0.0f, 0.0f, 400.0f};
    // Fire is called directly, so no update chooses a target or moves the aim set above.
    ASSERT_EQ(arc->Fire(), 1);
    ASSERT_EQ(Shots(7), 1);
    const Projectile* shell = ProjectileManager::Head(7);
    ASSERT_NE(shell, nullptr);
    // Slope 1 at 20 a frame: 400 / (20 cos 45) frames, and the whistle
    // starts 180 before.
    EXPECT_NEAR(arc->m_params.flightTime, 400.0f / (20.0f * 0.70711f), 0.05f);
    // With a flight of about 28.3 frames the delay is about -151.7. It is kept negative and not
    // raised to zero.
    EXPECT_NEAR(arc->m_params.whistleDelay, arc->m_params.flightTime - 180.0f, 1e-3f);
    EXPECT_FLOAT_EQ(arc->m_params.target.z, 400.0f);
    arc->m_aim = RwV3d{0.0f, 0.0f, 401.0f};
    EXPECT_EQ(arc->Fire(), 0) << "out of reach";
    m_trigger->m_muzzleSpeed = 0.0f;
    arc->m_aim = RwV3d{0.0f, 0.0f, 100.0f};
    EXPECT_EQ(arc->Fire(), 0) << "no speed";
    // The two refused calls left no projectile behind; the only one is from the first Fire.
    EXPECT_EQ(Shots(7), 1);
}

TEST_F(ProjectileGeneratorTest, EachTypeFiresTheBlockItsTriggersModelChooses) {
    struct Case {
        int type, model, kind;
    };
    // Type, trigger model and expected projectile kind. The same model 3 leads to kind 2 from a
    // direct-fire generator and to kind 8 from an arc-fire one.
    const Case cases[] = {{0, 0, 0}, {0, 1, 3}, {0, 3, 2}, {1, 0, 7}, {1, 3, 8}};
    m_trigger->m_damage = 40.0f;
    m_trigger->m_blastRadius = 250.0f;
    for (const Case& c : cases) {
        // Set before Make, because the block is checked straight after creation, before any shot.
        m_trigger->m_modelType = c.model;
        ProjectileGenerator* g = Make(c.type);
        ASSERT_NE(g, nullptr);
        const ProjectileParams* p = nullptr;
        if (c.type == 0) {
            auto* d = static_cast<DirectFireGenerator*>(g);
            // A direct-fire generator holds two blocks: model 0 uses the bullet block and the
            // other models the heavy one.
            p = c.model ? &d->m_heavy : &d->m_bullet;
            EXPECT_FLOAT_EQ(p->blastRadius, c.model ? 250.0f : 0.0f) << "bullets take only kind and damage";
        } else {
            p = &static_cast<ArcFireGenerator*>(g)->m_params;
            EXPECT_FLOAT_EQ(p->blastDamage, 40.0f);
        }
        EXPECT_EQ(p->kind, c.kind) << c.type << " " << c.model;
        EXPECT_FLOAT_EQ(p->damage, 40.0f);
        ProjectileGenerator::Destroy(g);
    }
}

TEST_F(ProjectileGeneratorTest, AScriptedTargetMustBeTargetableOrWithoutSide) {
    m_trigger->m_side = 2;
    ProjectileGenerator* g = Make();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->TargetEntity(nullptr), 0);
    EXPECT_EQ(g->TargetEntity(MakeSoldier(RwV3d{0, 0, 100}, 1, false)), 0) << "not targetable";
    // The refused requests have left the target state as it was.
    EXPECT_EQ(g->m_targetState, ProjectileGenerator::eAcquire);
    Soldier* marked = MakeSoldier(RwV3d{0, 0, 200}, 1, true);
    EXPECT_EQ(g->TargetEntity(marked), 1);
    EXPECT_EQ(g->Target(), marked);
    EXPECT_EQ(g->m_targetState, ProjectileGenerator::eScriptEntity);
    const GodID crate = LoadBox("Test+Generator+Crate", 5.0f);
    Mount* sideless = MakeMount(crate, RwV3d{0, 0, 50});
    EXPECT_EQ(g->TargetEntity(sideless), 1) << "an entity without a side";
    // The kind word now carries side 1, so the entity that was accepted a moment ago is refused:
    // it has a side but no targetable bit.
    sideless->SetKindWord(1);
    EXPECT_EQ(g->TargetEntity(sideless), 0);
    // The side is read from the trigger at each call, so the change works on the existing
    // generator.
    m_trigger->m_side = 0;
    EXPECT_EQ(g->TargetEntity(sideless), 1) << "a generator of no side";
    g->TargetDefault();
    EXPECT_EQ(g->Target(), nullptr);
    EXPECT_EQ(g->m_targetState, ProjectileGenerator::eAcquire);

    // Acquiring by the nearest enemy takes only the targetable ones.
    m_trigger->m_side = 2;
    m_trigger->m_targetMode = 1;
    // The soldier at 100 is nearer but not targetable, so the search passes him over for the one
    // at 200.
    EXPECT_EQ(g->AcquireTarget(), marked);
}

TEST_F(ProjectileGeneratorTest, TheTurretTurnsTowardItsTargetAndCarriesTheGunner) {
    const GodID turretModel = LoadTurret();
    m_trigger->m_turnRate = 0.5f;
    m_trigger->m_turretSettleTime = 10.0f;
    ProjectileGenerator* g = Make();
    ASSERT_NE(g, nullptr);
    Mount* turret = MakeMount(turretModel, RwV3d{0.0f, 0.0f, 0.0f});
    Mount* gunner = MakeMount(turretModel, RwV3d{0.0f, 0.0f, 0.0f});
    StoreEntityHandle(&g->m_turretHandle, turret);
    StoreEntityHandle(&g->m_gunnerHandle, gunner);
    g->m_turretGunnerMode = ProjectileGenerator::eAttachPoint;
    // The turret starts facing along z while the aim lies 45 degrees to the right, so a finished
    // turn gives an x of 0.7071.
    g->m_turretAim = RwV3d{0.0f, 0.0f, 1.0f};
    g->m_aim = RwV3d{500.0f, 0.0f, 500.0f};
    g->TurretPlacement(turret);
    EXPECT_EQ(g->m_active, 0u) << "turning";
    EXPECT_FLOAT_EQ(g->m_turretSettle, 10.0f);
    // Points at the frame's own matrix, so the later checks through it see each new turn without
    // fetching it again.
    const RwMatrix* m = RwFrameGetMatrix(turret->GetRootFrame());
    // After one call the turret has turned part of the way but not yet reached 0.7071.
    EXPECT_GT(m->at.x, 0.3f);
    EXPECT_LT(m->at.x, 0.70f);
    for (int i = 0; i < 30; ++i) g->TurretPlacement(turret);
    EXPECT_EQ(g->m_active, 1u) << "on target, within the turret's 0.999";
    EXPECT_NEAR(m->at.x, 0.7071f, 0.03f);
    g->GunnerPlacement(gunner);
    const RwV3d* at = gunner->GetLocalPosition();
    // 30 behind the turret, which now faces half right.
    EXPECT_NEAR(at->x, -21.21f, 1.5f);
    EXPECT_NEAR(at->z, -21.21f, 1.5f);
    // Behind the cone: no fire, and the turret keeps its direction until
    // it has settled.
    g->m_aim = RwV3d{0.0f, 0.0f, -500.0f};
    g->TurretPlacement(turret);
    EXPECT_EQ(g->m_active, 0u);
    EXPECT_NEAR(m->at.x, 0.7071f, 0.03f);
}

}  // namespace

namespace {

// No direction to walk (a stage of radius 0 starts on its centre) and no
// horizontal speed (straight up) leave finite values.
TEST_F(ProjectileGeneratorTest, AWalkWithoutDirectionAndAFlightWithoutSpeedStayFinite) {
    m_trigger->m_walkStepMin = m_trigger->m_walkStepMax = 30.0f;
    ProjectileGenerator* g = Make();
    ASSERT_NE(g, nullptr);
    // Stage 0 keeps the radius the trigger was created with, so the first shot lands on the target
    // point itself.
    g->m_stage = 0;
    g->m_targetPoint = RwV3d{0.0f, 0.0f, 500.0f};
    ASSERT_EQ(g->AimedShot(0.0f), 1);
    // The second shot has to walk 30 toward a point it is already on. Dividing by that distance of
    // zero would spoil the aim for all later shots.
    ASSERT_EQ(g->AimedShot(0.0f), 1);
    EXPECT_FLOAT_EQ(g->m_aim.x, 0.0f);
    EXPECT_FLOAT_EQ(g->m_aim.z, 500.0f) << "the aim stays";

    m_trigger->m_gravity = 1.0f;  // as stored without the attribute: straight up
    auto* arc = static_cast<ArcFireGenerator*>(Make(1));
    ASSERT_NE(arc, nullptr);
    arc->m_stage = 0;
    arc->m_aim = RwV3d{0.0f, 0.0f, 400.0f};
    ASSERT_EQ(arc->Fire(), 1);
    EXPECT_FLOAT_EQ(arc->m_params.flightTime, 0.0f) << "no horizontal speed adds nothing";
    EXPECT_FLOAT_EQ(arc->m_params.whistleDelay, -180.0f);
}

}  // namespace

TEST_F(ProjectileGeneratorTest, AShellInFlightKeepsItsDestroyedGeneratorsBlockUntilItFinishes) {
    m_trigger->m_modelType = 1;  // tank shells, which read their block every frame
    m_trigger->m_damage = 40.0f;
    ProjectileGenerator* g = Make();
    ASSERT_NE(g, nullptr);
    const std::uint32_t handle = g->m_handle;
    // The generator is never switched on; one forced shot is enough to put a shell in flight.
    g->ForcedFire();
    Tick();
    ASSERT_EQ(Shots(3), 1);
    Projectile* shell = ProjectileManager::Head(3);
    // Destroying ends the handle and takes the generator out of the list at once, but the pool
    // entry stays in use because the shell still reads its block there.
    ProjectileGenerator::Destroy(g);
    EXPECT_EQ(ProjectileGenerator::FromHandle(handle), nullptr);
    EXPECT_EQ(ProjectileGenerator::First(), nullptr);
    EXPECT_EQ(ProjectileGeneratorPool().InUseCount(), 1) << "the entry waits for its shell";
    // The shell moves first and then the generators are updated, so the entry must survive an
    // update while its shell is still flying.
    ProjectileManager::Update(1.0f);
    Tick();

    // A new generator in the meantime gets an entry of its own.
    m_trigger->m_damage = 75.0f;
    ProjectileGenerator* other = Make();
    ASSERT_NE(other, nullptr);
    for (int frame = 0; frame < 2; ++frame) {
        ProjectileManager::Update(1.0f);
        Tick();
    }
    ASSERT_EQ(ProjectileManager::Head(3), shell);
    EXPECT_FLOAT_EQ(shell->GetDamage(), 40.0f);
    EXPECT_EQ(ProjectileGeneratorPool().InUseCount(), 2);

    // Removing the shell does not free the entry by itself; the generator update that follows
    // does.
    ProjectileManager::ReleaseAll();
    Tick();
    EXPECT_EQ(ProjectileGeneratorPool().InUseCount(), 1) << "back once the shell is gone";
    EXPECT_EQ(ProjectileGenerator::First(), other);
}
