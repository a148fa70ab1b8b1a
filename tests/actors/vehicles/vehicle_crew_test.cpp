// A vehicle acted on: the driver's seat, engine, throttle and steering, the
// script's rider counts, shell hits by side on armour and hit points,
// blasts that push the shown chassis, bumps, the cover points and the AI
// parameters.

#include "actors/vehicle_drive_fixture.h"

#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/projectiles/projectile.h"
#include "ai/vehicles/vehicle_cover_ref.h"
#include "platform/rw/rw_frame.h"
#include "world/collision/explosion_record.h"
#include "world/collision/hit_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A flying projectile of a class, as the hit records carry it.
class ClassedShot : public Projectile {
public:
    explicit ClassedShot(int cls) : m_class(cls) {}
    int GetProjectileClass() const override { return m_class; }

private:
    int m_class;
};

// Builds on the driving fixture with four different damage scales and two builders, one for hit
// records and one for blasts. The tests hand these straight to a vehicle and then read its fields,
// the posted script events and the sound log.
class VehicleCrewTest : public VehicleDriveTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the scales are written through vtrigger into
        // the state it prepares.
        VehicleDriveTest::SetUp();
        // Front, side, rear, top.
        vtrigger->damageScale[0] = 1.0f;
        // Each side has its own scale, so the armour lost names the side picked: a hit of 10 costs
        // 10 at the front, 20 at a side, 30 at the rear and 40 on top.
        vtrigger->damageScale[1] = 2.0f;
        vtrigger->damageScale[2] = 3.0f;
        vtrigger->damageScale[3] = 4.0f;
    }
    // A bullet-class hit of the class, with the surface normal in the
    // vehicle's axes (it stands unturned).
    static HitRecord Hit(const ClassedShot& shot, float damage, const RwV3d& normal, GameEntity* shooter = nullptr) {
        // The record holds only a pointer to the normal, so it is static to outlive the call.
        // There is one for all records: the next Hit overwrites the normal an earlier record
        // points to, so use each record before making another.
        static RwV3d n;
        n = normal;
        HitRecord h;
        // Only the address is kept, so the shot must live as long as the record.
        h.projectile = &shot;
        h.damage = damage;
        h.surfaceNormal = &n;
        h.shooter = shooter;
        return h;
    }
    // A blast of the damage and y radius centred at the point.
    struct Blast {
        RwMatrix matrix;
        ExplosionRecord record;
    };
    static Blast BlastAt(const RwV3d& at, float damage, float radius) {
        Blast b;
        RwMatrixSetIdentity(&b.matrix);
        b.matrix.pos = at;
        b.record.matrix = &b.matrix;
        b.record.damage = damage;
        b.record.radiusX = b.record.radiusY = b.record.radiusZ = radius;
        return b;
    }
};

TEST_F(VehicleCrewTest, OnlyShellsAndRocketsDamageAndTheSideHitPicksTheScale) {
    struct Case {
        const char* what;
        int cls;
        RwV3d normal;
        int armourLeft;
    };
    // The cosine of 45 degrees: (c, 0, c) leans as much to the side as ahead. Such a tie counts as
    // a side, 10 x 2 = 20, while a z of 0.98 counts as the front and costs 10.
    const float c = 0.7071f;
    const Case cases[] = {
        {"rifle bullet", eProjectileBullet, {0, 0, 1}, 100},
        {"grenade as a bullet", eProjectileGrenade, {0, 0, 1}, 100},
        {"roof", eProjectileTankShell, {0, 1, 0}, 100 - 40},
        {"front", eProjectileTankShell, {0, 0, 1}, 100 - 10},
        {"rear", eProjectileArtilleryShell, {0, 0, -1}, 100 - 30},
        {"side from ahead", eProjectileAntiTank, {c, 0, c}, 100 - 20},
        {"side from behind", eProjectileTankShell, {-c, 0, -c}, 100 - 20},
        {"mostly ahead", eProjectileTankShell, {0.2f, 0, 0.98f}, 100 - 10},
    };
    for (const Case& k : cases) {
        // Armour lost stays lost, so every case needs a new vehicle to start from 100.
        VehicleEntity* v = MakeVehicle();
        ASSERT_NE(v, nullptr);
        ClassedShot shot(k.cls);
        const HitRecord h = Hit(shot, 10.0f, k.normal);
        // The result is 0 whether the hit hurts or is ignored; only the armour tells the two
        // apart.
        EXPECT_EQ(v->OnHitByBullet(&h), 0) << k.what;
        EXPECT_EQ(v->m_armour, k.armourLeft) << k.what;
    }
    VehicleEntity* safe = MakeVehicle();
    safe->m_ai.SetStateBit(35, false);
    ClassedShot shell(eProjectileTankShell);
    const HitRecord h = Hit(shell, 10.0f, RwV3d{0, 0, 1});
    safe->OnHitByBullet(&h);
    EXPECT_EQ(safe->m_armour, 100) << "a vehicle that is not vulnerable takes nothing";
}

TEST_F(VehicleCrewTest, ArmourGoesFirstAndHitPointsNeverFallBelowNothing) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    ClassedShot shell(eProjectileTankShell);
    // 150 at the front scale of 1 is more than the armour of 100, which must end at 0 and not at
    // -50.
    HitRecord h = Hit(shell, 150.0f, RwV3d{0, 0, 1});
    v->OnHitByBullet(&h);
    EXPECT_EQ(v->m_armour, 0);
    EXPECT_EQ(v->m_hitPoints, 150);
    EXPECT_EQ(CountPosted("HitByBullet"), 1);
    // 160 against the 150 hit points left would give -10; the count stops at 0.
    h = Hit(shell, 160.0f, RwV3d{0, 0, 1});
    v->OnHitByBullet(&h);
    EXPECT_EQ(v->m_hitPoints, 0);
    // Infinity has no integer value and converting it is undefined in C++, so the damage must be
    // limited before it becomes a whole number.
    h = Hit(shell, std::numeric_limits<float>::infinity(), RwV3d{0, 0, 1});
    v->OnHitByBullet(&h);
    EXPECT_EQ(v->m_hitPoints, 0) << "an endless hit saturates";
    h = Hit(shell, std::numeric_limits<float>::quiet_NaN(), RwV3d{0, 0, 1});
    // Raised from 0 first: at 0 an ignored hit and a fatal one would look the same.
    v->m_hitPoints = 40;
    v->OnHitByBullet(&h);
    EXPECT_EQ(v->m_hitPoints, 40) << "damage that is no number is none";
}

TEST_F(VehicleCrewTest, ThePlayersHeavyMountedGunWearsAVehicleDownByAFifth) {
    ASSERT_NE(MakePlayer(RwV3d{0.0f, 120.0f, 300.0f}), nullptr);
    void* memory = GameEntity::Allocate(MountedWeaponEntity::kConsoleSize, 0, MountedWeaponEntity::kTriggerType);
    ASSERT_NE(memory, nullptr);
    // The entity is constructed in memory from the entity allocator, so it goes back through
    // DestroyNow at the end, not through delete.
    auto* gun = new (memory) MountedWeaponEntity();
    StoreEntityHandle(&player->m_mountedWeapon, gun);
    // Which gun the player is on, whether he is on it: armour left of 100
    // after a rifle bullet of 50 (front scale 1).
    struct Case {
        const char* what;
        int kind;
        int onGun;
        int armourLeft;
    };
    // The bullet, its damage and the side hit are the same in all cases, so only the gun's kind
    // and whether the player is on it matter. In the first, 50 / 5 = 10 at scale 1 leaves 90.
    const Case cases[] = {
        {"heavy gun: a fifth, as a tank shell", 2, 1, 90},
        {"light gun: a bullet does nothing", 1, 1, 100},
        {"not on the gun", 2, 0, 100},
    };
    ClassedShot bullet(eProjectileBullet);
    for (const Case& c : cases) {
        gun->m_kind = c.kind;
        player->m_onMountedWeapon = c.onGun;
        VehicleEntity* v = MakeVehicle();
        ASSERT_NE(v, nullptr);
        const HitRecord h = Hit(bullet, 50.0f, RwV3d{0, 0, 1}, player);
        v->OnHitByBullet(&h);
        EXPECT_EQ(v->m_armour, c.armourLeft) << c.what;
    }
    // The player lets go of the gun before it is destroyed, so that he keeps no handle to an
    // entity that is gone.
    player->m_onMountedWeapon = 0;
    player->m_mountedWeapon = 0;
    GameEntity::DestroyNow(gun);
}

TEST_F(VehicleCrewTest, AShooterOfTheOtherSideBecomesTheTarget) {
    // The last argument sets the sides: v and friendly share 2, enemy has 1.
    VehicleEntity* v = MakeVehicle(RwV3d{0, 0, 0}, 2);
    VehicleEntity* enemy = MakeVehicle(RwV3d{0, 0, 2000}, 1);
    VehicleEntity* friendly = MakeVehicle(RwV3d{0, 0, -2000}, 2);
    ClassedShot shell(eProjectileTankShell);
    // The friendly shot comes first, while there is no target yet. After the enemy's shot a null
    // target could no longer show that friendly fire is passed over.
    HitRecord h = Hit(shell, 1.0f, RwV3d{0, 0, 1}, friendly);
    v->OnHitByBullet(&h);
    EXPECT_EQ(v->m_ai.GetTarget(), nullptr);
    h = Hit(shell, 1.0f, RwV3d{0, 0, 1}, enemy);
    v->OnHitByBullet(&h);
    EXPECT_EQ(v->m_ai.GetTarget(), enemy);
}

TEST_F(VehicleCrewTest, ABlastPushesTheShownChassisByItsDistanceInsideItsReach) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    // The push grows with the mass, so it is fixed here to make the expected impulse a round
    // number.
    v->m_body.mass = 10000.0f;
    // Radius 200: the reach is 500.
    Blast far = BlastAt(RwV3d{0, 0, 600}, 50.0f, 200.0f);
    // 600 is beyond the reach of 500: the result is 1 and nothing changes. A blast that does reach
    // the vehicle returns 0.
    EXPECT_EQ(v->OnHitByExplosion(&far.record), 1);
    EXPECT_EQ(v->m_impulseFrames, 0);
    EXPECT_EQ(v->m_armour, 100);

    Blast ahead = BlastAt(RwV3d{0, 0, 300}, 50.0f, 200.0f);
    EXPECT_EQ(v->OnHitByExplosion(&ahead.record), 0);
    EXPECT_EQ(v->m_impulseFrames, 60);
    // (300 - 500) x 0.01 x 10000 along the way from the blast, a quarter kept.
    EXPECT_NEAR(v->m_impulse.z, 0.25f * (-20000.0f) * -1.0f, 1.0f);
    // The magnitude keeps the full 200 x 0.01 x 10000 = 20000, while the vector above holds a
    // quarter of it, 5000.
    EXPECT_NEAR(v->m_impulseMagnitude, 20000.0f, 1.0f);
    EXPECT_NEAR(v->m_impulsePoint.y, 200.0f, 1e-3f);
    // Distance weakens the push but not the damage: from 300 away the whole 50 still comes off.
    EXPECT_EQ(v->m_armour, 50);
    // These two are ASSERTs because back() on an empty list, or args[4] on a shorter one, would be
    // undefined.
    ASSERT_FALSE(Posted().empty());
    EXPECT_EQ(Posted().back().name, "HitByExplosion");
    ASSERT_EQ(Posted().back().args.size(), 5u);
    EXPECT_EQ(Posted().back().args[4], 1u) << "the blast was ahead";

    // Blast and vehicle share one position, so the direction between them has no length and
    // normalising it would divide by zero. A fixed upward direction must take its place.
    Blast onTop = BlastAt(RwV3d{0, 0, 0}, 10.0f, 200.0f);
    v->OnHitByExplosion(&onTop.record);
    EXPECT_FLOAT_EQ(v->m_impulse.x, 0.0f);
    EXPECT_FLOAT_EQ(v->m_impulse.z, 0.0f);
    EXPECT_GT(v->m_impulse.y, 0.0f) << "at the vehicle's own place the push is straight up";
    EXPECT_TRUE(std::isfinite(v->m_impulse.y));

    Blast none = BlastAt(RwV3d{0, 0, 100}, 0.0f, 200.0f);
    // The earlier blasts left frames running; without this reset the check for 0 could not pass.
    v->m_impulseFrames = 0;
    v->OnHitByExplosion(&none.record);
    EXPECT_EQ(v->m_impulseFrames, 0) << "a blast of no damage does nothing";
}

TEST_F(VehicleCrewTest, ThrottleIsLimitedSignedAndOnlyTakenWithTheEngineRunning) {
    struct Case {
        int engine, move;
        float max, value, stored;
    };
    // The value is held between -max and +max: -5 with a max of 2 gives -2, and 0.4 passes
    // unchanged.
    const Case cases[] = {
        {1, 1, 1.0f, 2.5f, 1.0f},   {1, 1, 1.0f, -2.5f, -1.0f}, {1, 1, 1.0f, 0.4f, 0.4f},
        {0, 1, 1.0f, 2.5f, 0.0f},   {1, 0, 1.0f, 0.5f, 0.0f},   {1, 1, 2.0f, -5.0f, -2.0f},
        {1, 1, 1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    // One vehicle runs through all cases in order, so each starts with the throttle of the one
    // before. The engine-off case follows 0.4 and the NaN case follows -2, which shows that a
    // refused value writes 0 and does not keep the old one.
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    for (const Case& c : cases) {
        v->m_engineOn = c.engine;
        v->m_moveAllowed = c.move;
        v->m_maxThrottle = c.max;
        v->SetThrottle(c.value);
        EXPECT_FLOAT_EQ(v->m_body.throttle, c.stored) << c.value;
        EXPECT_FLOAT_EQ(v->m_body.throttleOut, c.stored) << c.value;
    }
    // Steering obeys the same permission: 0.7 is refused while it is 0 and taken once it is 1.
    v->m_moveAllowed = 0;
    v->m_body.steering = 0.0f;
    v->SetSteering(0.7f);
    EXPECT_FLOAT_EQ(v->m_body.steering, 0.0f);
    v->m_moveAllowed = 1;
    v->SetSteering(0.7f);
    EXPECT_FLOAT_EQ(v->m_body.steering, 0.7f);
    EXPECT_EQ(v->TurnSteeringWheel(0.5f), -1) << "no steering-wheel bone";
    // Any bone index gets past the -1 above; the angle is then kept without a model being loaded.
    v->m_steeringWheelBone = 3;
    v->TurnSteeringWheel(5.0f);
    EXPECT_FLOAT_EQ(v->m_steeringWheelAngle, 1.0f) << "a degree a call at most";
}

TEST_F(VehicleCrewTest, TheEngineStartsItsIdleLoopOnceAndStopsItWithTheEngine) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    v->m_engineVoice = 0x1234;  // a loop already playing (the creation's)
    ClearSounds();
    v->SetEngine(1);
    EXPECT_EQ(v->m_body.brake, 0);
    EXPECT_EQ(Plays(VehicleSoundSet::eEngineStart), 1);
    EXPECT_EQ(Plays(VehicleSoundSet::eEngineIdle), 1);
    // The log writes voices in decimal, hence to_string: 0x1234 is looked for as "stop 4660".
    EXPECT_NE(std::find(SoundLog().begin(), SoundLog().end(), "stop " + std::to_string(0x1234)), SoundLog().end())
        << "the loop that played before is not lost";
    // Kept now because stopping the engine zeroes the field, and the last check needs the voice to
    // find its stop entry.
    const std::uintptr_t idle = v->m_engineVoice;
    EXPECT_NE(idle, 0u);
    ClearSounds();
    v->SetEngine(1);
    EXPECT_TRUE(SoundLog().empty()) << "the same state does nothing";
    v->SetEngine(0);
    EXPECT_EQ(v->m_body.brake, 1);
    EXPECT_EQ(v->m_engineVoice, 0u);
    EXPECT_EQ(Plays(VehicleSoundSet::eEngineStop), 1);
    EXPECT_NE(std::find(SoundLog().begin(), SoundLog().end(), "stop " + std::to_string(idle)), SoundLog().end());
}

// As traced here, attacking needs one rider, and moving needs two with nobody still on the way.
// Two riders and one incoming may not move; two and none may; one and none may only attack.
TEST_F(VehicleCrewTest, RiderCountsDecideMovingAndAttacking) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    v->m_riderCount = 0;
    v->IncrementIncomingRiderCount();
    EXPECT_EQ(v->m_moveAllowed, 0);
    v->IncrementRiderCount();
    EXPECT_EQ(v->m_attackAllowed, 1);
    v->IncrementRiderCount();
    EXPECT_EQ(v->m_moveAllowed, 0) << "somebody is still boarding";
    v->DecrementIncomingRiderCount();
    EXPECT_EQ(v->m_moveAllowed, 1);
    // One decrement too many: the count stays at 0, as the rider count does below. A negative
    // count would swallow the next arrival.
    v->DecrementIncomingRiderCount();
    EXPECT_EQ(v->m_incomingRiders, 0);
    v->DecrementRiderCount();
    EXPECT_EQ(v->m_moveAllowed, 0);
    EXPECT_EQ(v->m_attackAllowed, 1);
    v->DecrementRiderCount();
    v->DecrementRiderCount();
    EXPECT_EQ(v->m_riderCount, 0);
    EXPECT_EQ(v->m_attackAllowed, 0);
}

TEST_F(VehicleCrewTest, TheDriverSeatsOnTheVehicleAndLeavesUprightWithItsSounds) {
    VehicleEntity* v = MakeVehicle(RwV3d{100.0f, 0.0f, 0.0f});
    ASSERT_NE(v, nullptr);
    ASSERT_NE(MakePlayer(), nullptr);
    // Set after the vehicle is made, so attaching must read the offset from the trigger at that
    // moment. The vehicle stands unturned at x = 100, which puts the seat at 100 + 10 = 110.
    vtrigger->seatOffset = RwV3d{10.0f, 120.0f, -30.0f};
    LevelGlobalSet(player, 0);
    ClearSounds();
    v->AttachDriver(player);
    EXPECT_EQ(player->GetVehicle(), v);
    EXPECT_EQ(player->m_state, PlayerEntity::eInVehicle);
    EXPECT_EQ(v->m_driver, player->GetHandle());
    EXPECT_EQ(RwFrameGetParent(player->GetRootFrame()), v->GetRootFrame());
    // The player's frame is now a child of the vehicle's, so its own matrix is relative; the LTM
    // gives the place in the world.
    const RwMatrix* seat = RwFrameGetLTM(player->GetRootFrame());
    ExpectNear(seat->pos, RwV3d{110.0f, 120.0f, -30.0f});
    EXPECT_EQ(Plays(VehicleSoundSet::eSeatEntered), 1);

    // Without a running engine SetThrottle would store 0, and the zero expected after leaving
    // would prove nothing.
    v->m_engineOn = 1;
    v->SetThrottle(0.8f);
    v->m_engineVoice = 0x99;
    ClearSounds();
    v->DetachDriver();
    EXPECT_EQ(player->GetVehicle(), nullptr);
    EXPECT_EQ(player->m_state, PlayerEntity::eOnFoot);
    EXPECT_EQ(v->m_driver, 0u);
    EXPECT_EQ(v->m_body.throttle, 0.0f);
    EXPECT_EQ(v->m_engineVoice, 0u);
    EXPECT_EQ(Plays(VehicleSoundSet::eSeatLeft), 1);
    EXPECT_EQ(RwFrameGetParent(player->GetRootFrame()), nullptr);
    // With no parent left, the frame's own matrix is its place in the world. He ends at 150, above
    // the seat's height of 120.
    const RwMatrix* m = RwFrameGetMatrix(player->GetRootFrame());
    EXPECT_NEAR(m->up.y, 1.0f, 1e-5f);
    EXPECT_NEAR(m->pos.y, 150.0f, 1e-3f) << "out above the vehicle";
    // The global outlives the test, so it is cleared to keep later tests from finding this player.
    LevelGlobalSet(nullptr, 0);
}

TEST_F(VehicleCrewTest, ABumpTellsTheScriptHowTheTwoStood) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(MakePlayer(RwV3d{0.0f, 120.0f, 300.0f}), nullptr);
    // A single impact posts two events: one for any entity and one more because this entity is the
    // player.
    EXPECT_EQ(v->OnEntityImpact(player), 0);
    EXPECT_EQ(CountPosted("CollisionByEntityNotification"), 1);
    EXPECT_EQ(CountPosted("CollisionByPlayerNotification"), 1);
    ASSERT_EQ(Posted().back().args.size(), 3u);
    float ats = 0.0f;
    // Script arguments are raw 32-bit words; copying the bytes reads the float's bits, where a
    // cast would convert the number.
    std::memcpy(&ats, &Posted().back().args[1], sizeof ats);
    EXPECT_FLOAT_EQ(ats, 1.0f);
}

TEST_F(VehicleCrewTest, CoverPointsAreEnabledOnlyWhereTheModelHasThemAndFoundByReference) {
    VehicleEntity* v = MakeVehicle();
    VehicleEntity* other = MakeVehicle(RwV3d{0, 0, 3000});
    ASSERT_TRUE(v && other);
    static const int kPlace = 0;
    v->m_hasCoverPoints = 1;
    // The address only makes the pointer non-null, which is what marks a point as present. Nothing
    // may read an AttachPoint through it. Point 4 keeps its null and so stays disabled.
    v->m_coverPoints[5].attach = reinterpret_cast<const AttachPoint*>(&kPlace);
    v->EnableCoverPoints(1);
    EXPECT_EQ(v->m_coverPoints[5].flags & VehicleCoverPoint::eEnabled, VehicleCoverPoint::eEnabled);
    EXPECT_EQ(v->m_coverPoints[4].flags & VehicleCoverPoint::eEnabled, 0u);
    v->EnableCoverPoints(0);
    EXPECT_EQ(v->m_coverPoints[5].flags & VehicleCoverPoint::eEnabled, 0u);
    // Taken back so that nothing later follows the made-up pointer.
    v->m_coverPoints[5].attach = nullptr;

    VehicleCoverRef ref;
    ref.vehicle = v->GetHandle();
    ref.index = 5;
    EXPECT_EQ(v->GetCoverPoint(v, &ref), &v->m_coverPoints[5]);
    EXPECT_EQ(v->GetCoverPoint(other, &ref), nullptr) << "the reference names another vehicle";
    // One below the first index, 12 as the upper edge, and one far outside: each must be refused
    // before it is used on the array.
    for (int index : {-1, 12, 1000}) {
        ref.index = index;
        EXPECT_EQ(v->GetCoverPoint(v, &ref), nullptr) << index;
    }
    EXPECT_EQ(v->SwitchToDestroyedClump(), 0) << "no model, no destroyed part";
    RwMatrix m;
    EXPECT_EQ(v->GetFirePointMatrix(0, &m), 0);
    EXPECT_EQ(v->GetFirePointMatrix(7, &m), 0);
}

TEST_F(VehicleCrewTest, AIParametersByKind) {
    VehicleEntity* v = MakeVehicle();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->SetAIParam(0, 8.0f), 1);
    // Spreads are given as a full width and stored as half: 8 becomes 4, and 6 becomes 3 below.
    EXPECT_FLOAT_EQ(v->m_spreadYaw, 4.0f);
    EXPECT_EQ(v->SetAIParam(1, 6.0f), 1);
    EXPECT_FLOAT_EQ(v->m_spreadPitch, 3.0f);
    EXPECT_EQ(v->SetAIParam(2, 120.0f), 1);
    EXPECT_FLOAT_EQ(v->m_hfovDegrees, 120.0f);
    // The view angle is halved before the cosine: 120 gives cos 60 = 0.5, and the vertical 180
    // gives cos 90 = 0.
    EXPECT_NEAR(v->m_horizontalViewCos, 0.5f, 1e-5f);
    EXPECT_EQ(v->SetAIParam(3, 180.0f), 1);
    EXPECT_NEAR(v->m_verticalViewCos, 0.0f, 1e-5f);
    EXPECT_EQ(v->SetAIParam(4, 30.0f), 1);
    // Distances are multiplied by 100 on the way in: 30 becomes 3000 and 40 becomes 4000.
    EXPECT_FLOAT_EQ(v->m_visionDistance, 3000.0f);
    EXPECT_EQ(v->SetAIParam(5, 40.0f), 1);
    EXPECT_FLOAT_EQ(v->m_alertVisionDistance, 4000.0f);
    EXPECT_EQ(v->SetAIParam(6, 0.5f), 1);
    EXPECT_FLOAT_EQ(v->m_rangeFactor, 0.5f);
    // Kind 7 answers 0 and leaves the 0.5 set just before. It is not refused for being too high,
    // since 42 is answered with 1.
    EXPECT_EQ(v->SetAIParam(7, 99.0f), 0);
    EXPECT_FLOAT_EQ(v->m_rangeFactor, 0.5f);
    EXPECT_EQ(v->SetAIParam(42, 99.0f), 1);
}

}  // namespace
