// Bullets: what a flight step hits, hands on, passes through, ricochets off
// and shows, in the collision worlds of the section slots.

#include <gtest/gtest.h>

#include "actors/projectiles/projectile.h"
#include "actors/projectiles/projectile_kinds.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/projectiles/projectile_services.h"
#include "actors/projectiles/projectiles.h"
#include "framework/game_clock.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "actors/projectile_fixture.h"
#include "render/particles.h"
#include "rwwriter/shot_fixture_world.h"

namespace {

// In these kind words the lowest bits carry the side, 1 or 2. Both soldiers share the rest, 0x220,
// so a test that swaps one for the other changes the side alone.
constexpr std::uint32_t kSoldier1 = 0x221;  // soldier of side 1, hittable by bullets
constexpr std::uint32_t kSoldier2 = 0x222;

// Read through the service lambdas at each call, not when they are installed, so a test may change
// the rules between two shots, as the ricochet test does.
std::uint32_t g_cheats = 0;
int g_friendlyFire = 0;

class BulletTest : public ProjectileTest {
protected:
    // Both rules are put back before the lambdas are installed, because the globals outlive a
    // test: a cheat left set by one test would otherwise turn the bullets of the next.
    void SetUp() override {
        ProjectileTest::SetUp();
        g_cheats = 0;
        g_friendlyFire = 0;
        GetProjectileServices().cheatFlags = [] { return g_cheats; };
        GetProjectileServices().friendlyFire = [] { return g_friendlyFire; };
    }
};

// Side 1's bullets (flags 0x201) from the origin along +z at 40 a frame; a
// box of half size 20 at z 100 and a wall of surface 5 at z 300.
struct SideCase {
    const char* name;
    std::uint32_t targetKind;
    int friendlyFire;
    // Tells whether the target records a hit. It says nothing about the bullet's end, since a
    // target that takes no damage stops the bullet all the same.
    bool damaged;
    int impacts;  // surface impacts of the target's own material (3)
};

class BulletSideTest : public BulletTest, public testing::WithParamInterface<SideCase> {};

// After a spawn frame without movement, the four remaining frames carry a free bullet to z 160.
// The box begins at z 80 and the wall stands at 300, so an empty list after five frames can only
// be the target's doing.
TEST_P(BulletSideTest, SidesFriendlyFireAndVehicles) {
    const SideCase& c = GetParam();
    AddWalls({{300.0f, 5}});
    ShotTarget* target = Target({0, 0, 100}, 20, c.targetKind);
    target->m_surfaceId = 3;
    g_friendlyFire = c.friendlyFire;
    ASSERT_NE(Fire({0, 0, 0}, 40.0f, 0x201), nullptr);
    Fly(5);
    EXPECT_EQ(ProjectileManager::LiveCount(0), 0) << "the target stops the bullet either way";
    EXPECT_EQ(target->hits.empty(), !c.damaged);
    // Effects are logged as row and material, and the material is 100 plus the surface id: the
    // target's 3 gives 103 and the wall's 5 gives 105. The two surfaces differ so that the log
    // tells which one was struck.
    EXPECT_EQ(CountEffects("impact 0:103"), c.impacts);
    EXPECT_EQ(CountEffects("impact 0:105"), 0) << "the wall behind is never reached";
    EXPECT_EQ(CountEffects("decal"), 0) << "entities take no decal";
    if (c.damaged) {
        const HitRecord& h = target->hits.at(0);
        EXPECT_FLOAT_EQ(h.damage, 25.0f);
        EXPECT_FLOAT_EQ(h.damage2, 25.0f);
        // The record carries the bullet's own flags unchanged, side bit included.
        EXPECT_EQ(h.flags, 0x201u);
        EXPECT_EQ(h.melee, 0);
        EXPECT_EQ(h.hitBox, -1);
        EXPECT_NE(h.projectile, nullptr);
    }
}

// A soldier of the shooter's side gives neither damage nor impact while friendly fire is off. A
// vehicle of that side is also spared the damage, yet still shows the impact on its surface, which
// is why damaged and impacts are separate columns.
INSTANTIATE_TEST_SUITE_P(Cases, BulletSideTest,
                         testing::Values(SideCase{"OwnSideFriendlyFireOff", kSoldier1, 0, false, 0},
                                         SideCase{"OwnSideFriendlyFireOn", kSoldier1, 1, true, 1},
                                         SideCase{"OtherSide", kSoldier2, 0, true, 1},
                                         SideCase{"OwnVehicle", 0x281, 0, false, 1}),
                         [](const testing::TestParamInfo<SideCase>& i) { return std::string(i.param.name); });

TEST_F(BulletTest, AWallStopsTheBulletWithImpactDecalAndSound) {
    AddWalls({{100.0f, 5}});
    Projectile* bullet = Fire({0, 0, 0}, 40.0f);
    ProjectilesUpdate(1.0f);
    EXPECT_FLOAT_EQ(bullet->position.z, 0.0f) << "not moved in its spawn frame";
    // ProjectilesUpdate was called directly, so the clock is stepped by hand here. The steps that
    // follow run 0..40, 40..80 and 80..120, and the last of them meets the wall at 100.
    GameTime += 1.0f;
    Fly(4);
    EXPECT_EQ(ProjectileManager::LiveCount(0), 0);
    EXPECT_EQ(CountEffects("impact 0:105 at 0.00,0.00,100.00"), 1);
    EXPECT_EQ(CountEffects("decal 205"), 1);
}

TEST_F(BulletTest, SoldiersOfTheOtherSideNearThePathAreSuppressedThoughTheWallIsHitFirst) {
    AddWalls({{100.0f, 5}});
    TestEntity* shooter = Mover({0, 0, -50}, 0x211);
    // The box spans y 5 to 45 and z 95 to 135. The bullet flies along y 0 and so misses it by 5,
    // near enough to suppress but not to hit. The friendly one mirrors it below the path, leaving
    // the side as the only difference.
    ShotTarget* beyond = Target({0, 25, 115}, 20, kSoldier2);
    ShotTarget* friendly = Target({0, -25, 115}, 20, kSoldier1);
    // One step of 110 covers the whole way to the wall at 100, so suppression and wall impact come
    // from the same step, in the second frame.
    Fire({0, 0, 0}, 110.0f, 0x201, shooter);
    Fly(2);
    EXPECT_GE(beyond->suppressed, 1);
    EXPECT_EQ(beyond->lastSuppressor, shooter);
    EXPECT_EQ(friendly->suppressed, 0);
    EXPECT_TRUE(beyond->hits.empty());
    EXPECT_EQ(CountEffects("impact 0:105"), 1);
}

TEST_F(BulletTest, MaterialFiftySixAndSurfaceFiftySixLetTheBulletThrough) {
    AddWorld(rwwriter::ShotFixtureWorld(), 0);  // a pane of 56 at z 100, a wall of 5 at z 300
    ShotTarget* glass = Target({0, 0, 200}, 20, kSoldier2);
    // The same number is tried in both places it can occur: as a world material on the pane and as
    // the surface id of an entity. The entity would stop the bullet with any other surface, being
    // of a kind the other tests hit.
    glass->m_surfaceId = 56;
    Fire({0, 0, 0}, 40.0f);
    // The wall at 300 is met in the eighth step, 280..320. With the spawn frame that is the ninth
    // of the twelve frames.
    Fly(12);
    EXPECT_TRUE(glass->hits.empty());
    EXPECT_EQ(CountEffects("impact 0:156"), 0);
    EXPECT_EQ(CountEffects("impact 0:105"), 1) << "stopped by the wall beyond";
}

TEST_F(BulletTest, TheShooterAndWhatRidesOnItAreNeverHit) {
    AddWalls({{300.0f, 5}});
    ShotTarget* shooter = Target({0, 0, 0}, 20, kSoldier1);
    ShotTarget* rider = Target({0, 0, 60}, 10, kSoldier2);
    // A child frame is placed relative to its parent. The shooter stands at the origin, so the
    // rider stays at z 60 in the world, straight in the line of fire.
    RwFrameAddChild(shooter->GetRootFrame(), rider->GetRootFrame());
    ShotTarget* other = Target({0, 0, 150}, 20, kSoldier2);
    Fire({0, 0, 0}, 40.0f, 0x201, shooter);
    // Seven steps end at z 280, short of the wall, so the bullet has to be stopped by the third
    // target, whose near face is at 130.
    Fly(8);
    EXPECT_TRUE(shooter->hits.empty());
    EXPECT_TRUE(rider->hits.empty());
    EXPECT_EQ(rider->suppressed, 0) << "what rides on the shooter is not under its fire";
    EXPECT_EQ(other->hits.size(), 1u);
    // Destroying a frame hierarchy takes the children with it, so the two are parted before the
    // entities end and each keeps only its own frames.
    RwFrameRemoveChild(rider->GetRootFrame());
}

TEST_F(BulletTest, APlayerWithoutTheCollisionFlagIsHitOnlyInTheTurretView) {
    AddWalls({{300.0f, 5}});
    ShotTarget* player = Target({0, 0, 100}, 20, 0x212);
    player->m_isPlayer = true;
    player->ClearState(eEntityCollision);
    Fire({0, 0, 0}, 40.0f);
    Fly(10);
    EXPECT_TRUE(player->hits.empty());
    EXPECT_EQ(CountEffects("impact 0:105"), 1);
    // The collision flag stays cleared for the second shot, so the turret view alone makes the
    // difference.
    player->turretView = 1;
    Fire({0, 0, 0}, 40.0f);
    Fly(10);
    EXPECT_EQ(player->hits.size(), 1u);
}

TEST_F(BulletTest, RicochetCheatsTurnTheBulletTwiceAndEndItAtTheThirdHit) {
    AddWalls({{100.0f, 5}, {-100.0f, 5}});
    g_cheats = kCheatRicochet;
    Projectile* bullet = Fire({0, 0, 0}, 30.0f);
    Fly(1);  // spawn frame
    Fly(4);  // 0..30..60..90, then 90..120 meets the wall at 100
    ASSERT_EQ(ProjectileManager::LiveCount(0), 1);
    EXPECT_EQ(bullet->ricochets, 1);
    EXPECT_NEAR(bullet->position.z, 98.0f, 0.01f) << "2 back along the way it came";
    EXPECT_NEAR(bullet->velocity.z, -30.0f, 1e-3f) << "the same speed, turned";
    // From 98 to the wall at -100 is 198, seven steps of 30, and the way back from -98 is as long.
    // The third hit therefore falls in the fourteenth of these twenty frames. It still shows its
    // impact, which makes three.
    Fly(20);
    EXPECT_EQ(ProjectileManager::LiveCount(0), 0);
    EXPECT_EQ(CountEffects("impact 0:105"), 3);

    // 0x2 turns only a player's bullets.
    g_cheats = kCheatPlayerRicochet;
    Fire({0, 0, 0}, 30.0f);
    Fly(5);
    EXPECT_EQ(ProjectileManager::LiveCount(0), 0);
    // The earlier bullet had no shooter and ended at the wall. This one differs in having a player
    // behind it, and turns at the same wall within the same five frames.
    TestEntity* player = Mover({0, 0, -20}, 0x11);
    player->m_isPlayer = true;
    Projectile* own = Fire({0, 0, 0}, 30.0f, 0x201, player);
    Fly(5);
    EXPECT_EQ(ProjectileManager::LiveCount(0), 1);
    EXPECT_EQ(own->ricochets, 1);
}

TEST_F(BulletTest, AZeroSpeedRicochetEndsTheBullet) {
    AddWalls({});
    g_cheats = kCheatRicochet;
    ShotTarget* around = Target({0, 0, 0}, 20, kSoldier2);
    // Geometry could give no crossing for a segment without length. An entity that answers for
    // itself reports the hit anyway, which brings a bullet of zero speed to the ricochet code, and
    // does so already in the spawn frame.
    around->m_hitTestMode = 0;  // answers its trace: hit at 0.5
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const RwV3d still{0, 0, 0};
    m_params.kind = 0;
    ASSERT_NE(ProjectileManager::Spawn(0x201, nullptr, &m, &still, 0, &m_params, nullptr), nullptr);
    Fly(1);
    EXPECT_EQ(around->hits.size(), 1u);
    EXPECT_EQ(ProjectileManager::LiveCount(0), 0) << "nothing to turn: it ends";
}

TEST_F(BulletTest, AStillBulletTestsNoGrenadeLine) {
    AddWalls({});
    ProjectileParams grenadeParams;
    grenadeParams.kind = 6;
    grenadeParams.fuseTime = 90.0f;
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const RwV3d still{0, 0, 0};
    Projectile* grenade = ProjectileManager::Spawn(0x402, nullptr, &m, &still, 0, &grenadeParams, nullptr);
    m_params.kind = 0;
    Projectile* bullet = ProjectileManager::Spawn(0x202, nullptr, &m, &still, 0, &m_params, nullptr);
    ASSERT_NE(bullet, nullptr);
    // Update returns 0 while the bullet lives on and 1 once it has ended. Shooting a grenade moves
    // its spawnTime back, so an unchanged spawnTime shows that it was left alone.
    EXPECT_EQ(bullet->Update(1.0f), 0);
    EXPECT_FLOAT_EQ(grenade->spawnTime, GameTime) << "a segment of no length shoots no grenade";
}

TEST_F(BulletTest, AGrenadeNearTheLineIsShotOnlyWhenTheNearestHitIsTheWorld) {
    AddWalls({{100.0f, 5}});
    ProjectileParams grenadeParams;
    grenadeParams.kind = 6;
    grenadeParams.fuseTime = 90.0f;
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    m.pos = {0, 10, 60};
    const RwV3d v{0, 0, 0};
    Projectile* grenade = ProjectileManager::Spawn(0x402, nullptr, &m, &v, 0, &grenadeParams, nullptr);
    ASSERT_NE(grenade, nullptr);
    Projectile* bullet = Fire({0, 0, 0}, 150.0f);
    // Called directly with a full step, Update flies the bullet at once, where ProjectilesUpdate
    // would not move it in its spawn frame. The segment 0..150 passes the grenade at z 60, 10 off
    // the line, and reaches the wall at 100.
    EXPECT_EQ(bullet->Update(1.0f), 1);
    EXPECT_FLOAT_EQ(grenade->spawnTime, GameTime - 90.0f) << "its fuse is spent";
    EXPECT_EQ(CountEffects("impact"), 0) << "no surface impact";

    // A target nearer than the wall takes the bullet; the grenade is left alone.
    grenade->spawnTime = GameTime;
    // Its near face at z 30 comes before both the grenade at 60 and the wall at 100.
    ShotTarget* target = Target({0, 0, 40}, 10, kSoldier2);
    Projectile* second = Fire({0, 0, 0}, 150.0f);
    EXPECT_EQ(second->Update(1.0f), 1);
    EXPECT_EQ(target->hits.size(), 1u);
    EXPECT_FLOAT_EQ(grenade->spawnTime, GameTime);
}

TEST_F(BulletTest, ExpiryIsSilentForBulletsAndASurfaceTwelveImpactForDropProjectiles) {
    AddWalls({});
    Fire({0, 0, 0}, 1.0f);
    m_params.lifetime = 1.0f;  // seconds
    Fire({0, 0, 0}, 1.0f, 0x202, nullptr, 7);
    // Lifetimes are given in seconds and the clock counts frames, 60 to the second. At a speed of
    // 1 with no walls about, only expiry can end either projectile.
    Fly(62);
    EXPECT_EQ(ProjectileManager::LiveCount(7), 0) << "60 frames";
    EXPECT_EQ(CountEffects("impact 0:112"), 1);
    EXPECT_EQ(CountEffects("decal 212"), 1);
    Fly(480);
    EXPECT_EQ(ProjectileManager::LiveCount(0), 0);
    EXPECT_EQ(CountEffects("impact"), 1) << "the bullet vanished without effect";
}

TEST_F(BulletTest, SurfaceIdsPastTheTableShowNothing) {
    AddWalls({{100.0f, 70}});
    Fire({0, 0, 0}, 40.0f);
    Fly(5);
    // A surface without effects is still solid: the bullet ends at the wall as usual.
    EXPECT_EQ(ProjectileManager::LiveCount(0), 0);
    EXPECT_TRUE(Effects().empty());
}

// The owner's hit-test mode picks who answers; a delete-pending owner of mode
// 0 or 1 is tested by its triangles.
struct ModeCase {
    const char* name;
    int mode;
    bool deletePending;
    // What the target replies when it is asked to test the shot itself. Cases whose answer is 0
    // but whose hits is 1 show that the reply was not used.
    int answer;
    int hits;
    int hitBox;
};

class BulletModeTest : public BulletTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(BulletModeTest, HitModes) {
    const ModeCase& c = GetParam();
    float hitNormalZ = 0.0f;
    AddWalls({{300.0f, 5}});
    ShotTarget* target = Target({0, 0, 100}, 20, kSoldier2);
    target->m_hitTestMode = c.mode;
    target->answer = c.answer;
    // With the step from z 60 to 140, a quarter of the way is z 80, the near face of the box, so
    // the answered hit agrees with the geometry.
    target->answerT = 0.25f;
    if (c.deletePending) target->SetState(eEntityDestroyPending);
    Fire({0, 0, 60}, 80.0f);
    Fly(2);
    ASSERT_EQ(static_cast<int>(target->hits.size()), c.hits);
    if (c.hits) {
        EXPECT_EQ(target->hits[0].hitBox, c.hitBox);
        if (c.mode == 0) {
            // Nothing answered a normal: the record carries the reversed flight.
            hitNormalZ = target->hitNormal.z;
            EXPECT_NEAR(hitNormalZ, -1.0f, 1e-5f);
        }
    }
    target->ClearState(eEntityDestroyPending);  // the entity system's shutdown still ends it
}

// The last two cases answer 0 and are hit all the same, since there the triangles decide.
// DeletePendingByTriangles also loses the hit box 3 that mode 1 would report, because a triangle
// test knows no boxes.
INSTANTIATE_TEST_SUITE_P(Cases, BulletModeTest,
                         testing::Values(ModeCase{"TraceHit", 0, false, 1, 1, -1},
                                         ModeCase{"TraceMiss", 0, false, 0, 0, -1},
                                         ModeCase{"HitBoxes", 1, false, 1, 1, 3},
                                         ModeCase{"HitBoxesMiss", 1, false, 0, 0, -1},
                                         ModeCase{"OwnIntersection", 2, false, 0, 1, -1},
                                         ModeCase{"DeletePendingByTriangles", 1, true, 0, 1, -1}),
                         [](const testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

}  // namespace
