// The projectile manager: pools by kind, the spawn request's refusals, the
// kind-6 eviction, the release of all at a restart and the tracer pass.

#include <gtest/gtest.h>

#include "actors/projectiles/projectile.h"
#include "actors/projectiles/projectile_kinds.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/projectiles/projectiles.h"
#include "framework/game_clock.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "actors/projectile_fixture.h"
#include "render/particles.h"
#include "support/rw_engine_fixture.h"
#include "world/collision/explosion_record.h"
#include "world/collision/world_collision_query.h"

#include <cmath>
#include <new>

namespace {

// Spawns projectiles through the manager and watches its pools, its lists and its tracer pass. The
// tests share m_params from the base fixture and the global GameTime: a spawn takes its kind and
// settings from the first, and ages are measured against the second. Fly runs frames,
// ProjectilesRender draws, and ProjectilesLevelStart empties the pools. The tracer tests add a
// camera and a registered mesh, without which that pass has nothing to draw.
class ProjectileManagerTest : public ProjectileTest {
protected:
    // Writes the kind into the shared m_params, where it stays for later spawns; any other setting
    // must be made there before the call. The shot starts at the origin, moves along +z, and has
    // neither a shooter nor a style, so the defaults apply.
    Projectile* SpawnKind(int kind, std::uint32_t flags = 0x202) {
        m_params.kind = kind;
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        const RwV3d v{0, 0, 1};
        return ProjectileManager::Spawn(flags, nullptr, &m, &v, 0, &m_params, nullptr);
    }
};

TEST_F(ProjectileManagerTest, AFullPoolRefusesAndLeavesTheLiveOnesAlone) {
    std::vector<Projectile*> live;
    // 768 is the whole pool of kind 0, so the next request has to fail without recycling a live
    // entry.
    for (int i = 0; i < 768; ++i) {
        Projectile* p = SpawnKind(0);
        ASSERT_NE(p, nullptr) << i;
        live.push_back(p);
    }
    EXPECT_EQ(SpawnKind(0), nullptr);
    EXPECT_EQ(ProjectileManager::LiveCount(0), 768);
    EXPECT_EQ(ProjectileManager::Head(0), live.back()) << "newest first";
    EXPECT_NE(SpawnKind(1), nullptr) << "each kind has its own pool";
    ProjectilesLevelStart();
    EXPECT_EQ(ProjectileManager::LiveCount(0), 0);
    EXPECT_EQ(ProjectileManager::FreeCount(0), 768) << "a restart frees every entry";
}

TEST_F(ProjectileManagerTest, TheRequestRefusesBadKindsAndMissingArguments) {
    // -1 and 9 lie just outside the valid kinds, 0 to 8.
    EXPECT_EQ(SpawnKind(-1), nullptr);
    EXPECT_EQ(SpawnKind(9), nullptr);
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const RwV3d v{0, 0, 1};
    m_params.kind = 0;
    // One argument is null at a time, so each refusal can be put down to that argument. A null
    // shooter or style is accepted, as SpawnKind shows.
    EXPECT_EQ(ProjectileManager::Spawn(0x202, nullptr, &m, &v, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(ProjectileManager::Spawn(0x202, nullptr, nullptr, &v, 0, &m_params, nullptr), nullptr);
    EXPECT_EQ(ProjectileManager::Spawn(0x202, nullptr, &m, nullptr, 0, &m_params, nullptr), nullptr);
    // Here m_params.kind is still 0 and valid, so the refusal must come from the kind passed as
    // the first argument.
    EXPECT_EQ(ProjectileManager::CreateProjectile(9, 0, nullptr, &m, &v, 0, &m_params, nullptr), nullptr);
    // A refused request must not leave a taken entry behind in any pool.
    for (int k = 0; k < kProjectileKinds; ++k) EXPECT_EQ(ProjectileManager::LiveCount(k), 0);
}

TEST_F(ProjectileManagerTest, EachKindBuildsItsClass) {
    // Indexed by kind. Several kinds share a class: 0 and 1 give code 0, and the grenade kinds 2,
    // 5 and 6 give code 5.
    const int codes[kProjectileKinds] = {0, 0, 5, 4, 6, 5, 5, 2, 3};
    m_params.fuseTime = 0.5f;  // grenades go off at their second update
    m_params.lifetime = 10.0f;  // the artillery shell's, in seconds
    for (int k = 0; k < kProjectileKinds; ++k) {
        Projectile* p = SpawnKind(k);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetProjectileClass(), codes[k]) << k;
        EXPECT_EQ(p->ShotKind(), codes[k]);
    }
    // Two frames are enough for the 0.5 fuse to end the grenades, while the other kinds checked
    // below are still in flight.
    Fly(2);
    for (int k = 2; k < kProjectileKinds; ++k) {
        const bool grenade = k == 2 || k == 5 || k == 6;
        EXPECT_EQ(ProjectileManager::LiveCount(k), grenade ? 0 : 1) << k;
    }
}

TEST_F(ProjectileManagerTest, TheLastFreeGrenadeEntryDetonatesTheOldestButNeverTheNewOne) {
    std::vector<GrenadeProjectile*> grenades;
    for (int i = 0; i < 19; ++i) {
        // The clock is set before each spawn to fix that grenade's age. Numbers 0 to 6 get 200 to
        // 206, number 7 gets 107 and number 8 gets 208, so the oldest is neither the first nor the
        // last in the list. A choice made by list order would pick the wrong one.
        GameTime = 200.0f - static_cast<float>(i == 7 ? 100 : 0) + static_cast<float>(i);
        grenades.push_back(static_cast<GrenadeProjectile*>(SpawnKind(6)));
    }
    // Nineteen grenades leave one entry free, and nothing is asked to detonate until that one is
    // taken.
    for (GrenadeProjectile* g : grenades) EXPECT_EQ(g->detonationRequested, 0u);
    GameTime = 50.0f;  // the newest is the oldest by time, and is still not chosen
    auto* last = static_cast<GrenadeProjectile*>(SpawnKind(6));
    ASSERT_NE(last, nullptr);
    for (int i = 0; i < 19; ++i) EXPECT_EQ(grenades[i]->detonationRequested, i == 7 ? 1u : 0u) << i;
    EXPECT_EQ(last->detonationRequested, 0u);
    // The detonation is a flag on the grenade and no frame has run since, so its entry is still in
    // use and the pool is full.
    EXPECT_EQ(SpawnKind(6), nullptr);
}

// A projectile that refuses its release while told to, built over a live
// kind-2 entry (the manager keeps its links).
class RefusingProjectile final : public Projectile {
public:
    // Returning 1 reports the projectile as finished, after which the manager offers the release
    // in the same frame.
    int Update(float) override {
        ++updates;
        return 1;
    }
    // The answer 0 refuses the release and 1 accepts it.
    int OnRelease() override {
        ++offers;
        return refuse ? 0 : 1;
    }
    int refuse = 1;
    int updates = 0;
    int offers = 0;
};
static_assert(sizeof(RefusingProjectile) <= sizeof(GrenadeProjectile), "it fits a kind-2 entry");

TEST_F(ProjectileManagerTest, ARefusedReleaseKeepsTheProjectileLinkedAndUnupdatedUntilARestart) {
    m_params.fuseTime = -1.0f;  // the other grenade goes off at once
    Projectile* older = SpawnKind(2);
    Projectile* entry = SpawnKind(2);
    ASSERT_NE(entry, nullptr);
    // The link must be read before the new object is built over this memory, because afterwards
    // the old contents can no longer be relied on. Kind and link are then put back by hand;
    // without them the list would lose the older grenade.
    Projectile* const next = entry->next;
    auto* r = new (entry) RefusingProjectile();
    r->kind = 2;
    r->next = next;
    (void)older;
    Fly(1);
    EXPECT_EQ(r->updates, 1);
    EXPECT_EQ(r->offers, 1);
    EXPECT_EQ(r->finished, 1u);
    EXPECT_EQ(ProjectileManager::LiveCount(2), 1) << "the other one went; the refusing one stays";
    EXPECT_EQ(ProjectileManager::Head(2), r);
    // Two more frames add two offers to the first, making 3, while the update count stays at 1.
    Fly(2);
    EXPECT_EQ(r->updates, 1) << "never updated again";
    EXPECT_EQ(r->offers, 3) << "offered every frame";
    // The restart makes a fourth offer, and refuse is still 1, so the entry is freed against the
    // answer.
    ProjectilesLevelStart();
    EXPECT_EQ(r->offers, 4);
    EXPECT_EQ(ProjectileManager::LiveCount(2), 0) << "a restart releases it regardless";
    EXPECT_EQ(ProjectileManager::FreeCount(2), kProjectilePoolEntries[2]);
}

TEST_F(ProjectileManagerTest, TheDefaultStyleAndTheColourRange) {
    Projectile* p = SpawnKind(0);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->tracerLength, 5.0f);
    EXPECT_FLOAT_EQ(p->tracerColour[0], 1.0f);
    EXPECT_FLOAT_EQ(p->tracerColour[1], 240.0f / 255.0f);
    EXPECT_FLOAT_EQ(p->tracerColour[2], 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(p->tracerColour[3], 128.0f / 255.0f);

    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const RwV3d v{0, 0, 1};
    m_params.kind = 0;
    TracerStyle style;
    style.colour = 0xff000000;  // colour2 0: exactly the first colour
    style.lengthMin = 10.0f;
    style.lengthRange = 4.0f;
    // The length is drawn anew for each spawn, from 10 up to but not including 10 + 4, so a single
    // shot would prove little.
    for (int i = 0; i < 10; ++i) {
        Projectile* same = ProjectileManager::Spawn(0x202, nullptr, &m, &v, 0, &m_params, &style);
        EXPECT_FLOAT_EQ(same->tracerColour[0], 0.0f);
        EXPECT_FLOAT_EQ(same->tracerColour[3], 1.0f);
        EXPECT_GE(same->tracerLength, 10.0f);
        EXPECT_LT(same->tracerLength, 14.0f);
    }
    // The first colour has red 0 and alpha 1, this one red 1 and alpha 0. A shared draw of 0.25
    // gives 0.25 and 0.75, which add up to 1; separate draws for each component would break that
    // sum.
    style.colour2 = 0x00ff0000;
    bool between = false;
    for (int i = 0; i < 10; ++i) {
        Projectile* mixed = ProjectileManager::Spawn(0x202, nullptr, &m, &v, 0, &m_params, &style);
        const float red = mixed->tracerColour[0], alpha = mixed->tracerColour[3];
        EXPECT_NEAR(red + alpha, 1.0f, 1e-5f) << "one draw moves every component together";
        // Either end colour alone would also add up to 1, so at least one true mixture has to be
        // seen.
        between = between || (red > 0.0f && red < 1.0f);
    }
    EXPECT_TRUE(between);
}

TEST_F(ProjectileManagerTest, TheShooterAndItsSideAreCopiedAtSpawn) {
    TestEntity* shooter = Mover({0, 0, 0}, 0x22);
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const RwV3d v{0, 0, 1};
    Projectile* with = ProjectileManager::Spawn(0x202, shooter, &m, &v, 7, &m_params, nullptr);
    // The projectile keeps the shooter's handle, not its pointer. The side comes from the shooter,
    // 0x22, and overrides the 0x202 passed in; without a shooter the passed value is kept, as with
    // 0x201 below.
    EXPECT_EQ(with->shooter, shooter->GetHandle());
    EXPECT_EQ(with->shooterTeam, 0x22u);
    EXPECT_EQ(with->userValue, 7);
    Projectile* without = SpawnKind(0, 0x201);
    EXPECT_EQ(without->shooter, 0u);
    EXPECT_EQ(without->shooterTeam, 0x201u);
}

// Tracers: a camera at the origin looking along +z.
class TracerTest : public ProjectileManagerTest {
protected:
    void SetUp() override {
        ProjectileManagerTest::SetUp();
        m_camera = TestCamera::Create(64, 48, 1.0f, 10000.0f);
        rwwriter::ClumpDesc desc;
        desc.geometries.push_back(rwwriter::BoxGeometry(1.0f));
        desc.atomics.push_back(rwwriter::AtomicDesc{0, 0, 0x05});
        m_mesh = ReadClump(desc);
        m_meshAtomic = FirstAtomic(m_mesh);
        ASSERT_TRUE(AddParticleMesh("Tracer.RP2", m_meshAtomic));
    }
    void TearDown() override {
        // The registered entry refers to the atomic inside m_mesh, so the registration is cleared
        // before the clump is destroyed. The base fixture goes last, after the camera.
        ClearParticleMeshes();
        RpClumpDestroy(m_mesh);
        m_camera.Destroy();
        ProjectileManagerTest::TearDown();
    }
    static RpAtomic* FirstAtomic(RpClump* clump) {
        RpAtomic* found = nullptr;
        RpClumpForAllAtomics(
            clump,
            [](RpAtomic* a, void* data) -> RpAtomic* {
                *static_cast<RpAtomic**>(data) = a;
                // Returning null ends the walk, so the first atomic visited is the one kept; a
                // clump without atomics leaves found null.
                return nullptr;
            },
            &found);
        return found;
    }
    Projectile* At(const RwV3d& where, int kind = 0) {
        m_params.kind = kind;
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        m.pos = where;
        const RwV3d v{0, 0, 10};
        return ProjectileManager::Spawn(0x202, nullptr, &m, &v, 0, &m_params, nullptr);
    }
    TestCamera m_camera;
    RpClump* m_mesh = nullptr;
    RpAtomic* m_meshAtomic = nullptr;
};

TEST_F(TracerTest, HiddenForFourFramesAndBehindTheCameraAndNeverForKindOne) {
    At({0, 0, 500});
    At({0, 0, -500});  // behind
    At({0, 0, 600}, 1);
    ProjectilesRender(m_camera.camera);
    EXPECT_EQ(ProjectileManager::TracersDrawn(0), 0) << "too young";
    // Moving the clock alone ages the shots without flying them, so their positions relative to
    // the camera stay as spawned.
    GameTime += 4.0f;
    ProjectilesRender(m_camera.camera);
    EXPECT_EQ(ProjectileManager::TracersDrawn(0), 0) << "an age of exactly 4 still hides";
    GameTime += 0.5f;
    ProjectilesRender(m_camera.camera);
    EXPECT_EQ(ProjectileManager::TracersDrawn(0), 1) << "the one in front";
    EXPECT_EQ(ProjectileManager::TracersDrawn(1), 0);
    // The default length is 5, hence 500. The pass writes this into the shared mesh itself.
    EXPECT_FLOAT_EQ(m_meshAtomic->boundingSphere.radius, 500.0f) << "100 x the first one's length";
    EXPECT_NE(RwCameraBeginUpdate(m_camera.camera), nullptr) << "the pass closed its camera update";
    RwCameraEndUpdate(m_camera.camera);
}

TEST_F(TracerTest, AnEmptyListOrNoMeshDrawsNothingAndLeavesNoUpdateOpen) {
    ProjectilesRender(m_camera.camera);
    EXPECT_NE(RwCameraBeginUpdate(m_camera.camera), nullptr);
    RwCameraEndUpdate(m_camera.camera);
    At({0, 0, 500});
    GameTime += 10.0f;
    // The tracer is 10 frames old and in front of the camera, so the lack of a mesh is the one
    // reason left for drawing nothing.
    ClearParticleMeshes();
    ProjectilesRender(m_camera.camera);
    EXPECT_EQ(ProjectileManager::TracersDrawn(0), 0);
    EXPECT_NE(RwCameraBeginUpdate(m_camera.camera), nullptr);
    RwCameraEndUpdate(m_camera.camera);
}

// A blast through the sphere query hands the entity the record as built.
TEST_F(ProjectileManagerTest, ASphereQueryBlastReadsTheRecordsFields) {
    AddWalls({});
    ShotTarget* target = Target({0, 0, 40}, 10, 0x800);
    Projectile* source = SpawnKind(8);
    RwMatrix centre;
    RwMatrixSetIdentity(&centre);
    centre.pos = {0, 0, 20};
    ExplosionRecord record;
    record.flags = kExplosionClassBit | 2;
    record.shooterHandle = 0;
    record.projectile = source;
    record.matrix = &centre;
    // The blast is centred at z = 20 + 5 = 25 and the target stands at 40, so 15 units lie between
    // them, well inside the radius of 30.
    record.radiusX = record.radiusY = record.radiusZ = 30.0f;
    record.offset = {0, 0, 5};
    record.damage = 80.0f;
    record.params = &m_params;
    SphereQuerySections(&record);
    ASSERT_EQ(target->blasts, 1);
    EXPECT_EQ(target->m_queryStamp, record.queryId) << "stamped";
    EXPECT_EQ(target->lastBlast.flags, 0x802u);
    EXPECT_EQ(target->lastBlast.projectile, source);
    EXPECT_FLOAT_EQ(target->lastBlast.damage, 80.0f);
    EXPECT_EQ(target->lastBlast.params, &m_params);
    // The same record is sent again. It must not be held back by the stamp that the first query
    // left on the target.
    SphereQuerySections(&record);
    EXPECT_EQ(target->blasts, 2) << "a new query reaches it again";
    const RwV3d c = record.Centre();
    EXPECT_FLOAT_EQ(c.z, 25.0f);
    ASSERT_NE(record.projectile, nullptr);
    EXPECT_EQ(record.projectile->ShotKind(), 3);
    // The source has not flown since its spawn at the origin, so its own position stays 0 while
    // the blast centre is 25.
    EXPECT_FLOAT_EQ(record.projectile->ShotPosition()->z, 0.0f);
}

}  // namespace
