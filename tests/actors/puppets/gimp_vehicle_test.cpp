// Puppet vehicles without a model: arrival and steering, damage on armour
// then hit points and which hits count, the aim tests of the main gun and
// the second machine gun, the turret's turn, the guns' rounds and switch,
// and driving to a go-to point until "IHaveArrived".

#include "actors/vehicle_drive_fixture.h"

#include "actors/puppets/armed_gimp_vehicle_entity.h"
#include "actors/puppets/gimp_vehicle_entity.h"
#include "world/collision/hit_record.h"
#include "world/collision/shot_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr float kRadians = 3.14159265f / 180.0f;

RwMatrix FrameAt(const RwV3d& pos) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    m.pos = pos;
    return m;
}

// A point at the distance from the origin, `degrees` toward +x from +z.
RwV3d Toward(float degrees, float distance, float y = 0.0f) {
    return RwV3d{std::sin(degrees * kRadians) * distance, y, std::cos(degrees * kRadians) * distance};
}

class Shot : public ShotSource {
public:
    explicit Shot(int kind) : m_kind(kind) {}
    const RwV3d* ShotPosition() const override { return &m_at; }
    int ShotKind() const override { return m_kind; }

private:
    int m_kind;
    RwV3d m_at{0.0f, 0.0f, 0.0f};
};

TEST(GimpVehicleSteering, AGoToPointBehindWithinTwiceTheRadiusCountsAsReached) {
    const RwMatrix frame = FrameAt(RwV3d{0.0f, 0.0f, 0.0f});
    const struct {
        RwV3d target;
        bool reached;
    } cases[] = {
        {{0.0f, 0.0f, -150.0f}, true},   // behind, inside twice the radius
        {{0.0f, 0.0f, 150.0f}, false},   // ahead at the same distance
        {{0.0f, 500.0f, 99.0f}, true},   // only the ground distance counts
        {{0.0f, 0.0f, -201.0f}, false},  // behind, past twice the radius
        {{-150.0f, 0.0f, 0.0f}, false},  // to the side is not behind
    };
    for (const auto& c : cases)
        EXPECT_EQ(GimpVehicleEntity::Reached(frame, c.target, 100.0f), c.reached) << c.target.x << " " << c.target.z;
}

TEST(GimpVehicleSteering, TheTurnHeadsForTheTargetWithinTheRateAndItsDeadBand) {
    const RwMatrix frame = FrameAt(RwV3d{0.0f, 0.0f, 0.0f});
    const struct {
        RwV3d target;
        float rotSpeed, dt, rate;
    } cases[] = {
        {Toward(0.0f, 1000.0f), 5.0f, 1.0f, 0.0f},
        {Toward(90.0f, 1000.0f), 5.0f, 1.0f, 5.0f},     // to the right: the largest rate
        {Toward(-90.0f, 1000.0f), 5.0f, 1.0f, -5.0f},   // to the left
        {Toward(170.0f, 1000.0f), 5.0f, 1.0f, 5.0f},    // behind on the right
        {Toward(3.0f, 1000.0f), 5.0f, 1.0f, 3.0f},      // within the rate: the whole error
        {Toward(3.0f, 1000.0f), 5.0f, 2.0f, 1.5f},      // spread over the frame time
        {Toward(0.04f, 1000.0f), 5.0f, 1.0f, 0.0f},     // inside the dead band
        {Toward(90.0f, 1000.0f), 5.0f, 0.0f, 0.0f},     // no time: no turn
        {RwV3d{0.0f, 300.0f, 0.0f}, 5.0f, 1.0f, 0.0f},  // straight above
    };
    for (const auto& c : cases)
        EXPECT_NEAR(GimpVehicleEntity::TurnRate(frame, c.target, c.rotSpeed, c.dt), c.rate, 1e-3f)
            << c.target.x << " " << c.target.z << " dt " << c.dt;
}

TEST(GimpVehicleDamage, ArmourTakesTheHitFirstAndTheExcessGoesOffTheHitPoints) {
    const struct {
        std::int32_t damage, armour, hitPoints, armourAfter, hitPointsAfter;
    } cases[] = {
        {600, 500, 200, 0, 100},
        {100, 500, 200, 400, 200},
        {500, 500, 200, 0, 200},
        {300, 0, 200, 0, 0},  // no armour: the hit points, never below 0
        {50, 0, 200, 0, 150},
        {2147483647, 5, 10, 0, 0},
        {0, 500, 200, 500, 200},
        {-40, 500, 200, 500, 200},  // nothing heals
    };
    for (const auto& c : cases) {
        std::int32_t armour = c.armour, hp = c.hitPoints;
        GimpVehicleEntity::TakeDamage(c.damage, &armour, &hp);
        EXPECT_EQ(armour, c.armourAfter) << c.damage << " on " << c.armour << "/" << c.hitPoints;
        EXPECT_EQ(hp, c.hitPointsAfter) << c.damage << " on " << c.armour << "/" << c.hitPoints;
    }
}

TEST(GimpVehicleAim, ATargetWithinTwoHundredIsStraightAheadForTheMainGun) {
    const RwMatrix gun = FrameAt(RwV3d{0.0f, 0.0f, 0.0f});
    ArmedGimpVehicleEntity::Aim aim;
    // 150 away and 60 degrees off: still straight ahead.
    ASSERT_TRUE(ArmedGimpVehicleEntity::AimTest(gun, Toward(60.0f, 150.0f), &aim));
    EXPECT_NEAR(aim.u, 1.0f, 1e-5f);
    EXPECT_GT(aim.side, 0.0f);
    // Far away the facing decides: 10 degrees off is off line, 0.5 on it.
    ASSERT_TRUE(ArmedGimpVehicleEntity::AimTest(gun, Toward(10.0f, 2000.0f), &aim));
    EXPECT_FLOAT_EQ(aim.u, 0.0f);
    ASSERT_TRUE(ArmedGimpVehicleEntity::AimTest(gun, Toward(-0.5f, 2000.0f), &aim));
    EXPECT_GT(aim.u, 0.985f);
    EXPECT_LT(aim.side, 0.0f);
    // Between 200 and 400 the line widens: 10 degrees off at 250 is on it.
    ASSERT_TRUE(ArmedGimpVehicleEntity::AimTest(gun, Toward(10.0f, 250.0f), &aim));
    EXPECT_NEAR(aim.u, 1.0f, 1e-5f);
    ASSERT_TRUE(ArmedGimpVehicleEntity::AimTest(gun, Toward(10.0f, 390.0f), &aim));
    EXPECT_FLOAT_EQ(aim.u, 0.0f);
    // The pitch error is the wanted slope against the at axis's.
    ASSERT_TRUE(ArmedGimpVehicleEntity::AimTest(gun, RwV3d{0.0f, 100.0f, 1000.0f}, &aim));
    EXPECT_NEAR(aim.pitchError, 100.0f / std::sqrt(1000.0f * 1000.0f + 100.0f * 100.0f), 1e-5f);
    // Straight above, or on the point: no result.
    EXPECT_FALSE(ArmedGimpVehicleEntity::AimTest(gun, RwV3d{0.0f, 500.0f, 0.0f}, &aim));
    EXPECT_FALSE(ArmedGimpVehicleEntity::AimTest(gun, RwV3d{0.0f, 0.0f, 0.0f}, &aim));
}

TEST(GimpVehicleAim, TheSecondGunTakesTargetsWithinAboutThirtyDegrees) {
    const RwMatrix gun = FrameAt(RwV3d{0.0f, 0.0f, 0.0f});
    const struct {
        float degrees, distance;
        bool fires;
    } cases[] = {{25.0f, 2000.0f, true}, {-25.0f, 2000.0f, true}, {35.0f, 2000.0f, false},
                 {35.0f, 150.0f, false},  // no easing for near targets
                 {0.0f, 300.0f, true}};
    for (const auto& c : cases) {
        ArmedGimpVehicleEntity::Aim aim;
        ASSERT_TRUE(ArmedGimpVehicleEntity::AimTestSecondGun(gun, Toward(c.degrees, c.distance), &aim));
        EXPECT_EQ(aim.u > 0.3301f, c.fires) << c.degrees << " at " << c.distance;
    }
}

class GimpVehicleTest : public VehicleDriveTest {
protected:
    void SetUp() override {
        VehicleDriveTest::SetUp();
        // The puppet vehicles' pool.
        RestartWithCounts({32, 25, 10, 5, 0, 4, 32, 1, 0});
    }
    void TearDown() override {
        for (GameEntity* v : m_made) {
            if (auto* g = v->AsGimpVehicleEntity()) g->m_aiObject = 0;
            RwFrame* frame = v->GetRootFrame();
            v->m_rootFrameRef.Set(nullptr);
            GameEntity::DestroyNow(v);
            if (frame) RwFrameDestroy(frame);
        }
        m_made.clear();
        VehicleDriveTest::TearDown();
    }
    template <class T>
    T* Make(const RwV3d& at = RwV3d{0.0f, 0.0f, 0.0f}) {
        void* memory = GameEntity::Allocate(T::kConsoleSize, 0, 35);
        if (!memory) return nullptr;
        auto* v = new (memory) T();
        v->m_rootFrameRef.Set(TestFrameAt(at));
        v->SetKindWord(0x1000002u);
        v->m_hitPoints = v->m_maxHitPoints = 200;
        v->m_armour = v->m_maxArmour = 500;
        v->m_initialised = 1;
        // A script token: the posts are recorded.
        v->m_aiObject = 0x7700u;
        m_made.push_back(v);
        return v;
    }

private:
    std::vector<GameEntity*> m_made;
};

TEST_F(GimpVehicleTest, APlayersMountedGunDoesAFifthAsAnAntiTankHitAndRifleBulletsNothing) {
    auto* v = Make<GimpVehicleEntity>();
    ASSERT_NE(v, nullptr);
    PlayerEntity* p = MakePlayer();
    ASSERT_NE(p, nullptr);
    Shot bullet(0), shell(3);
    HitRecord hit;
    hit.shooter = p;
    hit.damage = 1000.0f;
    hit.projectile = &bullet;
    v->OnHitByBullet(&hit);
    EXPECT_EQ(v->m_armour, 500);
    EXPECT_EQ(CountPosted("HitByBullet"), 0);
    p->m_onMountedWeapon = 1;
    v->OnHitByBullet(&hit);
    EXPECT_EQ(v->m_armour, 300);
    EXPECT_EQ(CountPosted("HitByBullet"), 1);
    p->m_onMountedWeapon = 0;
    // A shell counts whole; no projectile nothing.
    hit.projectile = &shell;
    hit.damage = 400.0f;
    v->OnHitByBullet(&hit);
    EXPECT_EQ(v->m_armour, 0);
    EXPECT_EQ(v->m_hitPoints, 100);
    hit.projectile = nullptr;
    v->OnHitByBullet(&hit);
    EXPECT_EQ(v->m_hitPoints, 100);
}

TEST_F(GimpVehicleTest, ItDrivesToItsGoToPointAndReportsItsArrival) {
    auto* v = Make<GimpVehicleEntity>();
    ASSERT_NE(v, nullptr);
    v->m_moveSpeed = 10.0f;
    v->m_rotSpeed = 3.0f;
    v->SetGotoPoint(RwV3d{600.0f, 0.0f, 600.0f});
    v->m_moveState = GimpVehicleEntity::eGoto;
    int frames = 0;
    while (CountPosted("IHaveArrived") == 0 && frames < 400) {
        v->Update(1.0f);
        ++frames;
    }
    ASSERT_EQ(CountPosted("IHaveArrived"), 1) << "after " << frames;
    const RwV3d* at = v->GetPosition();
    const float dx = at->x - 600.0f, dz = at->z - 600.0f;
    EXPECT_LT(std::sqrt(dx * dx + dz * dz), 200.0f);
    // It has turned toward the point on its way.
    EXPECT_GT(v->GetRootLTM()->at.x, 0.3f);
    // Standing still it goes nowhere.
    v->m_moveState = GimpVehicleEntity::eStand;
    const RwV3d before = *v->GetPosition();
    v->Update(1.0f);
    EXPECT_FLOAT_EQ(v->GetPosition()->x, before.x);
    EXPECT_FLOAT_EQ(v->GetPosition()->z, before.z);
}

TEST_F(GimpVehicleTest, TheTurretTurnsFortyDegreesASecondAndTheGunStopsAtItsLimits) {
    auto* v = Make<ArmedGimpVehicleEntity>();
    ASSERT_NE(v, nullptr);
    v->SetTurretTurnSpeed(1.0f);
    v->SetGunTurnSpeed(-1.0f);
    for (int i = 0; i < 60; ++i) v->TurnTurretAndGun(1.0f);
    EXPECT_NEAR(v->m_turretYaw, 40.0f, 1e-3f);
    EXPECT_NEAR(v->m_gunPitch, -40.0f, 1e-3f);
    for (int i = 0; i < 60; ++i) v->TurnTurretAndGun(1.0f);
    EXPECT_FLOAT_EQ(v->m_gunPitch, -45.0f);
    // The yaw wraps into 0..360.
    v->SetTurretTurnSpeed(-1.0f);
    for (int i = 0; i < 180; ++i) v->TurnTurretAndGun(1.0f);
    EXPECT_NEAR(v->m_turretYaw, 320.0f, 1e-2f);
    // With the guns off the commands keep their values.
    v->m_gunsEnabled = 0;
    v->SetTurretTurnSpeed(0.5f);
    EXPECT_FLOAT_EQ(v->m_turretTurnSpeed, -1.0f);
}

TEST_F(GimpVehicleTest, EmptySlotsAndDisabledMachineGunsDoNotFire) {
    auto* v = Make<ArmedGimpVehicleEntity>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->HasRounds(0), 0);
    EXPECT_EQ(v->Fire(0, nullptr), 0);
    v->m_guns.weapons[1].rounds = 3;
    v->m_gunsEnabled = 0;
    EXPECT_EQ(v->Fire(1, nullptr), 0);
    EXPECT_EQ(v->m_guns.weapons[1].rounds, 3);
    // Slots outside 0..3 have no rounds.
    EXPECT_EQ(v->HasRounds(4), 0);
    EXPECT_EQ(v->HasRounds(-1), 0);
    // The plain puppet has no rounds at all; its fire request is stored.
    auto* plain = Make<GimpVehicleEntity>();
    ASSERT_NE(plain, nullptr);
    plain->m_guns.weapons[0].rounds = 3;
    EXPECT_EQ(plain->HasRounds(0), 0);
    EXPECT_EQ(plain->m_fireRequest, -1);
    EXPECT_EQ(plain->RequestFire(2), 1);
    EXPECT_EQ(plain->m_fireRequest, 2);
}

TEST_F(GimpVehicleTest, TheClipReloadsAfterItsTime) {
    auto* v = Make<ArmedGimpVehicleEntity>();
    ASSERT_NE(v, nullptr);
    VehicleWeapon& w = v->m_guns.weapons[1];
    w.clipSize = 2;
    w.reloadTime = 10.0f;
    v->Update(11.0f);
    EXPECT_EQ(w.rounds, 2);
    EXPECT_EQ(v->HasRounds(1), 1);
}

}  // namespace
