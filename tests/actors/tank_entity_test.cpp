// A tank without a model: its side words, the turret and gun that its
// inputs turn within their limits, who may turn them, the return to rest,
// the hatches, the weapons' readiness and clips, the motor sounds, the
// target zone's values, and the seated player's view switch.

#include "vehicle_drive_fixture.h"

#include "actors/player_vehicle_gun.h"
#include "actors/tank_entity.h"
#include "render/fade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <vector>

namespace {

class TankTest : public VehicleDriveTest {
protected:
    void SetUp() override {
        VehicleDriveTest::SetUp();
        TankEntity::ResetViewSwitch();
        vtrigger->vehicleClass = 1;
        vtrigger->turretTurnSpeed = 60.0f;
    }
    void TearDown() override {
        for (TankEntity* t : m_tanks) {
            t->m_aiObject = 0;
            RwFrame* frame = t->GetRootFrame();
            t->m_rootFrameRef.Set(nullptr);
            GameEntity::DestroyNow(t);
            if (!frame) continue;
            while (RwFrame* child = RwFrameGetChild(frame)) RwFrameRemoveChild(child);
            RwFrameDestroy(frame);
        }
        m_tanks.clear();
        TankEntity::ResetViewSwitch();
        VehicleDriveTest::TearDown();
    }
    // A tank at the origin facing +z, its engine running, with the sound set
    // numbered by entry and no weapon loaded.
    TankEntity* MakeTank() {
        void* memory = GameEntity::Allocate(VehicleEntity::kConsoleSize, 0, VehicleTrigger::kType);
        if (!memory) return nullptr;
        auto* t = new (memory) TankEntity();
        t->BindToTrigger(vtrigger);
        const RwV3d at{0.0f, 0.0f, 0.0f};
        t->m_rootFrameRef.Set(TestFrameAt(at));
        RwMatrixSetIdentity(&t->m_body.matrix);
        t->m_displayBody.matrix = t->m_body.matrix;
        t->SetKindWord(TankEntity::SideWordOf(1));
        t->m_ai.Attach(t);
        for (int e = 0; e < VehicleSoundSet::kCount; ++e)
            t->m_sounds.ids[e] = GodID{kAliasBase + static_cast<std::uint32_t>(e), 1};
        t->m_hitPoints = t->m_maxHitPoints = 200;
        t->m_alive = 1;
        t->m_engineOn = 1;
        m_tanks.push_back(t);
        return t;
    }
    static void Frame(TankEntity* t, float dt = 1.0f) {
        t->Update(dt);
        t->UpdateEngineSound();
    }
    // One frame's press of a view input, then the fades to their end.
    static void SwitchView(TankEntity* t, int input) {
        SetInput(input, 1.0f);
        t->HandleWorldCollision(1.0f);
        SetInput(input, 0.0f);
        for (int i = 0; i < 40 && TankEntity::ViewSwitchPhase() != 0; ++i) t->HandleWorldCollision(1.0f);
    }
    // The fixture's player, the local one, seated in a new tank with the
    // weapon type in hand before.
    TankEntity* SeatPlayer(int carried) {
        TankEntity* t = MakeTank();
        if (!t) return nullptr;
        if (!player) MakePlayer();
        if (!player) return nullptr;
        LevelGlobalSet(player, 0);
        player->TakeWeaponInHand(carried);
        t->AttachDriver(player);
        return t;
    }

private:
    std::vector<TankEntity*> m_tanks;
};

TEST(TankSideWords, NationalitiesGiveTheTankClassBitAndTheirSide) {
    const struct {
        int nationality;
        std::uint32_t word;
    } cases[] = {{0, 0x40002u}, {1, 0x40001u}, {2, 0x40002u}, {3, 0x40001u}, {4, 0x40001u}, {5, 0u}, {-1, 0u}};
    for (const auto& c : cases) EXPECT_EQ(TankEntity::SideWordOf(c.nationality), c.word) << c.nationality;
}

TEST(TankTracking, TheTurretTurnsTowardTheTargetSideAndEasesInOnIt) {
    const RwV3d ahead{0.0f, 0.0f, 1.0f};
    const float c = 0.995f, s = std::sqrt(1.0f - c * c);
    const struct {
        RwV3d to;
        float turn;
    } cases[] = {
        {{0.0f, 0.0f, 1.0f}, 0.0f},      // exactly ahead
        {{0.0f, 0.0f, -500.0f}, 0.0f},   // exactly behind: no turn toward it
        {{1.0f, 0.0f, 0.0f}, 1.0f},      // to one side
        {{-1.0f, 0.0f, 0.0f}, -1.0f},    // to the other
        {{-1.0f, 0.0f, -1.0f}, -1.0f},   // behind on that side
        {{s, 0.0f, c}, 0.5f},            // within the aimed cone the turn eases off
        {{0.0f, 300.0f, 0.0f}, 0.0f},    // straight above: no direction on the ground
    };
    for (const auto& k : cases)
        EXPECT_NEAR(TankEntity::TrackingTurn(ahead, k.to), k.turn, 1e-3f) << k.to.x << " " << k.to.z;
    // The gun: the error itself inside the band, full tilt outside.
    const struct {
        float error, tilt;
    } tilts[] = {{0.0f, 0.0f}, {0.05f, -0.05f}, {-0.05f, 0.05f}, {0.087f, -1.0f}, {0.3f, -1.0f}, {-0.2f, 1.0f}};
    for (const auto& k : tilts) EXPECT_FLOAT_EQ(TankEntity::TrackingTilt(k.error), k.tilt) << k.error;
}

TEST_F(TankTest, TheInputsTurnTheTurretAndTiltTheGunAtTheTriggersSpeed) {
    TankEntity* t = MakeTank();
    ASSERT_NE(t, nullptr);
    t->TurnTurret(1.0f, 1);
    t->TiltGun(-0.5f);
    Frame(t, 2.0f);
    // 60 degrees a second, two frames.
    EXPECT_FLOAT_EQ(t->m_turretYaw, 2.0f);
    EXPECT_FLOAT_EQ(t->m_gunPitch, -1.0f);
    // The yaw wraps into [0, 360).
    t->TurnTurret(-1.0f, 1);
    for (int i = 0; i < 3; ++i) Frame(t);
    EXPECT_FLOAT_EQ(t->m_turretYaw, 359.0f);
    // The gun stops at its limits.
    t->TiltGun(1.0f);
    for (int i = 0; i < 40; ++i) Frame(t);
    EXPECT_FLOAT_EQ(t->m_gunPitch, TankEntity::kGunPitchMax);
    t->TiltGun(-1.0f);
    for (int i = 0; i < 80; ++i) Frame(t);
    EXPECT_FLOAT_EQ(t->m_gunPitch, TankEntity::kGunPitchMin);
}

TEST_F(TankTest, AnArcOfNinetyKeepsTheTurretWithinFortyFiveDegreesEitherSide) {
    TankEntity* t = MakeTank();
    ASSERT_NE(t, nullptr);
    t->m_turretArc = 90.0f;
    t->TurnTurret(1.0f, 1);
    for (int i = 0; i < 100; ++i) Frame(t);
    EXPECT_FLOAT_EQ(t->m_turretYaw, 45.0f);
    t->TurnTurret(-1.0f, 1);
    for (int i = 0; i < 200; ++i) {
        Frame(t);
        EXPECT_TRUE(t->m_turretYaw <= 45.0f || t->m_turretYaw >= 315.0f) << t->m_turretYaw;
    }
    EXPECT_FLOAT_EQ(t->m_turretYaw, 315.0f);
}

TEST_F(TankTest, TrackingAttackPermissionAndAFixedGunDecideWhatTheInputsDo) {
    TankEntity* t = MakeTank();
    ASSERT_NE(t, nullptr);
    // Tracking refuses the inputs and answers its word.
    t->m_tracking = 1;
    EXPECT_EQ(t->TurnTurret(0.7f, 1), 1);
    t->TiltGun(0.7f);
    EXPECT_EQ(t->m_turretInput, 0.0f);
    EXPECT_EQ(t->m_gunInput, 0.0f);
    t->DisableTurretTrack();
    EXPECT_EQ(t->m_tracking, 0);
    // Without the attack permission nothing turns.
    t->m_attackAllowed = 0;
    EXPECT_EQ(t->TurnTurret(0.7f, 1), 0);
    t->TiltGun(0.7f);
    EXPECT_EQ(t->m_turretInput, 0.0f);
    EXPECT_EQ(t->m_gunInput, 0.0f);
    t->m_attackAllowed = 1;
    // A gun in the hull without a turret bone: the hull steers instead.
    t->m_gunBone = 3;
    t->TurnTurret(0.4f, 1);
    EXPECT_EQ(t->m_turretInput, 0.0f);
    EXPECT_FLOAT_EQ(t->m_body.steering, 0.4f);
    // Steering takes the engine and the move permission.
    t->m_engineOn = 0;
    t->SetSteering(0.4f);
    EXPECT_EQ(t->m_body.steering, 0.0f);
    t->m_engineOn = 1;
    t->m_moveAllowed = 0;
    t->SetSteering(0.4f);
    EXPECT_EQ(t->m_body.steering, 0.0f);
    // The AI's turn adds to the turret input only with a turret bone.
    EXPECT_EQ(t->AdjustTurretTurn(0.5f), -1);
    t->m_turretBone = 2;
    t->m_turretInput = 0.75f;
    EXPECT_EQ(t->AdjustTurretTurn(3.0f), 0);
    EXPECT_FLOAT_EQ(t->m_turretInput, 1.0f);
}

TEST_F(TankTest, TheReturnToRestBringsTurretAndGunBackTheShortWay) {
    TankEntity* t = MakeTank();
    ASSERT_NE(t, nullptr);
    t->m_turretYaw = 357.0f;
    t->m_gunPitch = 2.0f;
    ClearSounds();
    t->UpdatePlayerControl(1.0f);
    EXPECT_EQ(t->m_centring, 1);
    EXPECT_EQ(Plays(VehicleSoundSet::eTurretLoop), 1);
    // While centring the inputs do not move the turret.
    t->m_turretInput = 1.0f;
    int frames = 0;
    for (; frames < 2000 && t->m_centring; ++frames) {
        Frame(t);
        EXPECT_TRUE(t->m_turretYaw == 0.0f || t->m_turretYaw >= 357.0f) << t->m_turretYaw;
    }
    EXPECT_EQ(t->m_centring, 0);
    EXPECT_EQ(t->m_turretYaw, 0.0f);
    EXPECT_EQ(t->m_gunPitch, 0.0f);
    EXPECT_EQ(Plays(VehicleSoundSet::eTurretStop), 1);
}

TEST_F(TankTest, HatchesOpenAndCloseOverHalfASecondAndOutOfRangeOnesAreNone) {
    TankEntity* t = MakeTank();
    ASSERT_NE(t, nullptr);
    t->SetHatchState(1, 90.0f, 3, 1, 1.0f);
    EXPECT_EQ(t->GetHatchState(1), 1);
    EXPECT_EQ(t->m_hatches[1].current, 0.0f) << "an opening hatch starts closed";
    t->PreUpdate(15.0f);
    EXPECT_FLOAT_EQ(t->m_hatches[1].current, 0.5f);
    t->PreUpdate(30.0f);
    EXPECT_FLOAT_EQ(t->m_hatches[1].current, 1.0f);
    t->SetHatchState(1, 90.0f, 3, 0, 1.0f);
    EXPECT_EQ(t->GetHatchState(1), 0);
    EXPECT_FLOAT_EQ(t->m_hatches[1].current, 1.0f) << "a closing hatch starts open";
    t->PreUpdate(30.0f);
    EXPECT_EQ(t->m_hatches[1].current, 0.0f);
    for (int hatch : {-1, 3, 100}) {
        t->SetHatchState(hatch, 90.0f, 3, 1, 1.0f);
        EXPECT_EQ(t->GetHatchState(hatch), 0) << hatch;
    }
    // An axis outside the six turns nothing.
    t->SetHatchState(0, 90.0f, 9, 1, 1.0f);
    EXPECT_EQ(t->m_hatches[0].target, 0.0f);
}

TEST_F(TankTest, AWeaponIsReadyWithARoundItsIntervalDoneAndItsBitClear) {
    TankEntity* t = MakeTank();
    ASSERT_NE(t, nullptr);
    VehicleWeapon& mg = t->m_weapons.weapons[1];
    mg.rounds = 1;
    mg.clipSize = 5;
    mg.fireInterval = 6.0f;
    mg.fireTimer = 6.0f;
    mg.reloadTime = 120.0f;
    mg.reloadTimer = 0.0f;
    EXPECT_EQ(t->IsAimedAtTarget(1), 1);
    t->m_disabledWeapons = 1u << 1;
    EXPECT_EQ(t->IsAimedAtTarget(1), 0);
    t->m_disabledWeapons = 0;
    mg.fireTimer = 5.0f;
    EXPECT_EQ(t->IsAimedAtTarget(1), 0) << "inside its interval";
    mg.fireTimer = 6.0f;
    // The main gun also needs the attack permission and nobody climbing in.
    VehicleWeapon& main = t->m_weapons.weapons[0];
    main.rounds = 1;
    main.fireTimer = main.fireInterval = 1.0f;
    EXPECT_EQ(t->IsAimedAtTarget(0), 1);
    t->m_incomingRiders = 1;
    EXPECT_EQ(t->IsAimedAtTarget(0), 0);
    t->m_incomingRiders = 0;
    t->m_attackAllowed = 0;
    EXPECT_EQ(t->IsAimedAtTarget(0), 0);
    EXPECT_EQ(t->IsAimedAtTarget(1), 1) << "the machine gun does not ask";
    t->m_attackAllowed = 1;

    // The last round of the clip goes (no fire point: nothing leaves), and
    // the gun is ready again only once the clip is reloaded.
    EXPECT_EQ(t->FireWeapon(1, nullptr, 0), 0);
    EXPECT_EQ(mg.rounds, 0);
    EXPECT_EQ(mg.fireTimer, 0.0f);
    EXPECT_EQ(t->IsAimedAtTarget(1), 0);
    for (int i = 0; i < 120; ++i) Frame(t);
    EXPECT_EQ(mg.rounds, 0) << "the reload time is not yet past";
    Frame(t);
    EXPECT_EQ(mg.rounds, 5);
    EXPECT_EQ(t->IsAimedAtTarget(1), 1);
}

// Sound behaviour: weapons outside 0..3 are neither ready nor fired, and no
// weapon record changes.
TEST_F(TankTest, WeaponsOutsideTheFourAreNeverReadyAndFireNothing) {
    TankEntity* t = MakeTank();
    ASSERT_NE(t, nullptr);
    for (VehicleWeapon& w : t->m_weapons.weapons) {
        w.rounds = 3;
        w.clipSize = 3;
        w.fireTimer = w.fireInterval = 1.0f;
    }
    for (int weapon : {-1, 4, 31, 32, 1000}) {
        EXPECT_EQ(t->IsAimedAtTarget(weapon), 0) << weapon;
        EXPECT_EQ(t->FireWeapon(weapon, nullptr, 1), 1) << weapon;
    }
    for (const VehicleWeapon& w : t->m_weapons.weapons) {
        EXPECT_EQ(w.rounds, 3);
        EXPECT_EQ(w.fireTimer, 1.0f);
    }
    // A selected weapon outside the four fires nothing every frame either.
    t->SelectWeapon(7);
    Frame(t);
    for (const VehicleWeapon& w : t->m_weapons.weapons) EXPECT_EQ(w.rounds, 3);
}

// Kept as written: a machine-gun shot refused for the attack permission has
// spent its round.
TEST_F(TankTest, ARefusedMachineGunShotSpendsItsRound) {
    TankEntity* t = MakeTank();
    ASSERT_NE(t, nullptr);
    VehicleWeapon& mg = t->m_weapons.weapons[2];
    mg.rounds = mg.clipSize = 10;
    mg.reloadTimer = 50.0f;
    t->m_attackAllowed = 0;
    EXPECT_EQ(t->FireWeapon(2, nullptr, 1), 0);
    EXPECT_EQ(mg.rounds, 9);
    EXPECT_EQ(mg.reloadTimer, 0.0f) << "a new clip starts its reload";
}

TEST_F(TankTest, TheMotorSoundRunsWhileTheTurretOrGunMoves) {
    TankEntity* t = MakeTank();
    ASSERT_NE(t, nullptr);
    ClearSounds();
    t->TurnTurret(0.5f, 1);
    Frame(t);
    EXPECT_EQ(t->m_turretMotorOn, 1);
    EXPECT_EQ(Plays(VehicleSoundSet::eTurretLoop), 1);
    t->TiltGun(0.5f);
    Frame(t);
    EXPECT_EQ(t->m_gunMotorOn, 1);
    EXPECT_EQ(Plays(VehicleSoundSet::eTurretLoop), 1) << "one loop for both motors";
    // The turret stops: the gun still moves, so the loop goes on.
    t->TurnTurret(0.05f, 1);
    Frame(t);
    EXPECT_EQ(t->m_turretMotorOn, 0);
    EXPECT_EQ(Plays(VehicleSoundSet::eTurretStop), 0);
    t->TiltGun(0.0f);
    Frame(t);
    EXPECT_EQ(t->m_gunMotorOn, 0);
    EXPECT_EQ(Plays(VehicleSoundSet::eTurretStop), 1);
}

TEST_F(TankTest, TheTargetZoneKeepsItsRadiusSquaredAndHalfAngleCosine) {
    TankEntity* t = MakeTank();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->HasTurretLimits(), 0);
    EXPECT_EQ(t->GetTargetConeCos(), -1.0f);
    EXPECT_EQ(t->m_targetZoneRadiusSq, 1e37f);
    EXPECT_EQ(t->CanTarget(t), 1) << "no zone takes every target";
    t->SetRestrictedTargetZone(1000.0f, 90.0f);
    EXPECT_EQ(t->HasTurretLimits(), 1);
    EXPECT_NEAR(t->GetTargetConeCos(), 0.70711f, 1e-4f);
    EXPECT_FLOAT_EQ(t->m_targetZoneRadiusSq, 1e6f);
    EXPECT_EQ(t->CanTarget(nullptr), 1) << "no target";
    EXPECT_EQ(t->CanTarget(t), 0) << "without a model nothing is in the zone";
    t->SetRestrictedTargetZone(10.0f, 360.0f);
    EXPECT_NEAR(t->GetTargetConeCos(), -1.0f, 1e-6f);
    t->ClearRestrictedTargetZone();
    EXPECT_EQ(t->HasTurretLimits(), 0);
    EXPECT_EQ(t->GetTargetConeCos(), -1.0f);
    EXPECT_EQ(t->m_targetZoneRadiusSq, 1e37f);
}

TEST_F(TankTest, TheSeatedPlayersViewInputsCycleTheViewsBehindAFade) {
    TankEntity* t = MakeTank();
    ASSERT_NE(t, nullptr);
    MakePlayer();
    ASSERT_NE(player, nullptr);
    LevelGlobalSet(player, 0);
    t->AttachDriver(player);
    ASSERT_EQ(player->m_state, PlayerEntity::eInVehicle);
    EXPECT_EQ(player->m_vehicleView, 0);
    // Presses: one frame held, then released until the switch is done.
    auto press = [&](int input) {
        SetInput(input, 1.0f);
        t->HandleWorldCollision(1.0f);
        SetInput(input, 0.0f);
        EXPECT_EQ(TankEntity::ViewSwitchPhase(), 1) << "fading out";
        for (int i = 0; i < 40 && TankEntity::ViewSwitchPhase() != 0; ++i) t->HandleWorldCollision(1.0f);
        EXPECT_EQ(TankEntity::ViewSwitchPhase(), 0);
    };
    press(9);
    EXPECT_EQ(player->m_vehicleView, 2);
    EXPECT_EQ(t->m_seatWord, TankEntity::kOutsideSeatWord);
    press(9);
    EXPECT_EQ(player->m_vehicleView, 1);
    press(10);
    EXPECT_EQ(player->m_vehicleView, 2);
    press(10);
    EXPECT_EQ(player->m_vehicleView, 0);
    // Input 10 in view 0 and input 9 in view 1 do nothing.
    SetInput(10, 1.0f);
    t->HandleWorldCollision(1.0f);
    SetInput(10, 0.0f);
    EXPECT_EQ(TankEntity::ViewSwitchPhase(), 0);
    // A held input switches once.
    SetInput(9, 1.0f);
    for (int i = 0; i < 60; ++i) t->HandleWorldCollision(1.0f);
    EXPECT_EQ(TankEntity::ViewSwitchPhase(), 0);
    SetInput(9, 0.0f);
    EXPECT_EQ(player->m_vehicleView, 2);

    // Out of the hatch or from behind the gun tilts up to 7 degrees only.
    t->TiltGun(1.0f);
    for (int i = 0; i < 40; ++i) Frame(t);
    EXPECT_FLOAT_EQ(t->m_gunPitch, TankEntity::kGunPitchMaxOutside);
    t->DetachDriver();
    EXPECT_EQ(player->GetVehicle(), nullptr);
    EXPECT_EQ(t->m_gunInput, 0.0f);
    ResetFades();
}

TEST_F(TankTest, InTheGunSightThePlayerSitsOnTheTurretRingLookingAlongTheGun) {
    TankEntity* t = MakeTank();
    ASSERT_NE(t, nullptr);
    MakePlayer();
    ASSERT_NE(player, nullptr);
    LevelGlobalSet(player, 0);
    vtrigger->seatOffset2 = RwV3d{0.0f, 150.0f, 10.0f};
    vtrigger->turretSeatRadius = 40.0f;
    t->AttachDriver(player);
    t->m_turretYaw = 90.0f;
    t->m_gunPitch = 0.0f;
    t->HandleWorldCollision(1.0f);
    const RwMatrix* m = RwFrameGetMatrix(player->GetRootFrame());
    EXPECT_NEAR(m->pos.x, 0.0f, 1e-3f);
    EXPECT_NEAR(m->pos.y, 150.0f, 1e-3f);
    EXPECT_NEAR(m->pos.z, 50.0f, 1e-3f);
    // Turned a quarter about the up axis.
    EXPECT_NEAR(std::fabs(m->at.x), 1.0f, 1e-4f);
    EXPECT_NEAR(m->at.z, 0.0f, 1e-4f);
    t->DetachDriver();
}

}  // namespace

namespace {

TEST_F(TankTest, EachViewPutsItsOwnWeaponInTheSeatedPlayersHand) {
    const struct {
        int gunFlag, gun;
    } cases[] = {{0, TankEntity::kGunWeaponType}, {1, TankEntity::kAltGunWeaponType}, {2, TankEntity::kGunWeaponType}};
    for (const auto& c : cases) {
        vtrigger->gunFlag = c.gunFlag;
        TankEntity* t = SeatPlayer(2);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(player->m_state, PlayerEntity::eInVehicle) << c.gunFlag;
        EXPECT_EQ(player->m_currentWeapon, c.gun) << "the gun sight works the tank gun";
        EXPECT_EQ(player->m_weaponBeforeVehicle, 2);
        SwitchView(t, 9);
        ASSERT_EQ(player->m_vehicleView, 2);
        EXPECT_EQ(player->m_currentWeapon, c.gun) << "so does the chase view";
        EXPECT_EQ(player->m_weaponEnabled, 0);
        SwitchView(t, 9);
        ASSERT_EQ(player->m_vehicleView, 1);
        EXPECT_EQ(player->m_currentWeapon, 2) << "out of the hatch, the weapon carried in";
        EXPECT_EQ(player->m_weaponEnabled, 1);
        EXPECT_TRUE(player->CurrentWeapon()->equipped);
        EXPECT_FALSE(player->Weapon(c.gun)->equipped);
        SwitchView(t, 10);
        EXPECT_EQ(player->m_currentWeapon, c.gun);
        // Leaving from the chase view: the carried weapon again, in use.
        t->DetachDriver();
        EXPECT_EQ(player->m_currentWeapon, 2) << c.gunFlag;
        EXPECT_EQ(player->m_weaponEnabled, 1);
        EXPECT_TRUE(player->CurrentWeapon()->equipped);
    }
    ResetFades();
}

TEST_F(TankTest, TheViewSwitchUndoesTheZoomAndLevelsTheLook) {
    TankEntity* t = SeatPlayer(2);
    ASSERT_NE(t, nullptr);
    // Zoomed in the gun sight, looking up and still turning.
    player->m_fov = 0.2f;
    player->m_zoomed = 1;
    player->m_zoomFactor = 3.0f;
    player->m_pitch = 30.0f;
    player->m_pitchRate = player->m_turnRate = 2.0f;
    SwitchView(t, 9);
    ASSERT_EQ(player->m_vehicleView, 2);
    EXPECT_FLOAT_EQ(player->m_fov, trigger->m_fovTan);
    EXPECT_EQ(player->m_zoomed, 0);
    EXPECT_FLOAT_EQ(player->m_zoomFactor, 1.0f);
    EXPECT_EQ(player->m_pitch, 0.0f);
    EXPECT_EQ(player->m_pitchRate, 0.0f);
    EXPECT_EQ(player->m_turnRate, 0.0f);
    t->DetachDriver();
    ResetFades();
}

TEST_F(TankTest, APlayerWhoCannotActSwitchesNoView) {
    TankEntity* t = SeatPlayer(2);
    ASSERT_NE(t, nullptr);
    enum { eDead, eNoHealth, eInputBlocked, eNoSwitchFlag };
    for (int c : {eDead, eNoHealth, eInputBlocked, eNoSwitchFlag}) {
        const std::uint64_t flags = player->m_flags;
        if (c == eDead) player->m_dead = 1;
        if (c == eNoHealth) player->m_health = 0.0f;
        if (c == eInputBlocked) GameInputBlock = 1;
        if (c == eNoSwitchFlag) player->m_flags |= 0x200;
        // Without the game's hooks a blocked input still reads as pressed:
        // the tank's own check refuses it.
        SetInput(9, 1.0f);
        t->HandleWorldCollision(1.0f);
        SetInput(9, 0.0f);
        t->HandleWorldCollision(1.0f);
        EXPECT_EQ(TankEntity::ViewSwitchPhase(), 0) << c;
        EXPECT_EQ(player->m_vehicleView, 0) << c;
        player->m_dead = 0;
        player->m_health = 1.0f;
        GameInputBlock = 0;
        player->m_flags = flags;
    }
    // Able again, the same press switches.
    SwitchView(t, 9);
    EXPECT_EQ(player->m_vehicleView, 2);
    t->DetachDriver();
    ResetFades();
}

TEST_F(TankTest, TheChaseViewsCameraStandsBehindAndAboveLookingAlongTheTank) {
    TankEntity* t = SeatPlayer(2);
    ASSERT_NE(t, nullptr);
    SwitchView(t, 9);
    ASSERT_EQ(player->m_vehicleView, 2);
    // Entered, the camera is at once at the wanted point: the turret (the
    // tank's frame without a pose) raised 400 and 700 behind.
    t->HandleWorldCollision(1.0f);
    EXPECT_NEAR(t->m_cameraPosition[0], 0.0f, 1e-3f);
    EXPECT_NEAR(t->m_cameraPosition[1], 400.0f, 1e-3f);
    EXPECT_NEAR(t->m_cameraPosition[2], -TankEntity::kCameraDistance, 1e-3f);
    t->PostUpdate(1.0f);
    const RwMatrix& camera = player->m_chaseCamera;
    EXPECT_NEAR(camera.pos.y, 400.0f, 1e-3f);
    EXPECT_NEAR(camera.pos.z, -TankEntity::kCameraDistance, 1e-3f);
    EXPECT_NEAR(camera.at.z, 1.0f, 1e-4f) << "along the tank's facing";
    EXPECT_NEAR(camera.up.y, 1.0f, 1e-4f) << "upright";
    // Turned, the tank takes the camera round behind it.
    const RwV3d east{1.0f, 0.0f, 0.0f};
    t->SetFacing(&east);
    for (int i = 0; i < 600; ++i) t->HandleWorldCollision(1.0f);
    t->PostUpdate(1.0f);
    EXPECT_NEAR(player->m_chaseCamera.pos.x, -TankEntity::kCameraDistance, 5.0f);
    EXPECT_NEAR(player->m_chaseCamera.at.x, 1.0f, 1e-3f);
    t->DetachDriver();
    ResetFades();
}

TEST_F(TankTest, OutOfTheHatchAHardHeldAimTurnsFasterAfterAMoment) {
    TankEntity* t = SeatPlayer(2);
    ASSERT_NE(t, nullptr);
    player->m_vehicleView = 1;
    // Frames held hard over, zoomed or not: the turret's and the gun's
    // smoothed inputs settle on their grown factors. Zoomed is the player's
    // zoom, not the aim input: a weapon that does not zoom turns at full
    // speed with the input held.
    const struct {
        int frames;
        bool zoomed, aimHeld;
        float turret, gun;
    } cases[] = {
        {12, false, false, 1.2f, 0.85f},          // within the first 0.3 s
        {18 + 45, false, false, 2.0f, 0.925f},    // half way through the growth
        {240, false, false, 2.8f, 1.0f},          // fully grown
        {240, true, false, 0.7f * 2.8f, 0.7f},    // 30 % less while zoomed
        {240, true, true, 0.7f * 2.8f, 0.7f},
        {240, false, true, 2.8f, 1.0f},           // the input held, no zoom
    };
    for (const auto& c : cases) {
        std::fill(std::begin(t->m_playerAim), std::end(t->m_playerAim), 0.0f);
        SetInput(PlayerEntity::eInputAim, c.aimHeld ? 1.0f : 0.0f);
        player->m_zoomed = c.zoomed ? 1 : 0;
        float turret = 0.0f, gun = 0.0f;
        for (int i = 0; i < c.frames; ++i) {
            t->TurnTurret(0.5f, 0);
            t->TiltGun(0.5f);
            Frame(t);
        }
        // Held on at that growth until the springs settle.
        const float grown = t->m_playerAim[4];
        for (int i = 0; i < 400; ++i) {
            t->m_playerAim[4] = grown - 1.0f / 60.0f;
            t->TurnTurret(0.5f, 0);
            t->TiltGun(0.5f);
            Frame(t);
            turret = t->m_playerAim[0];
            gun = t->m_playerAim[2];
        }
        EXPECT_NEAR(turret, 0.5f * c.turret, 0.01f) << c.frames << (c.zoomed ? " zoomed" : "") << (c.aimHeld ? " held" : "");
        EXPECT_NEAR(gun, 0.5f * c.gun, 0.01f) << c.frames << (c.zoomed ? " zoomed" : "") << (c.aimHeld ? " held" : "");
    }
    player->m_zoomed = 0;
    // Held softly the speed never grows.
    std::fill(std::begin(t->m_playerAim), std::end(t->m_playerAim), 0.0f);
    SetInput(PlayerEntity::eInputAim, 0.0f);
    for (int i = 0; i < 300; ++i) {
        t->TurnTurret(0.4f, 0);
        t->TiltGun(0.5f);
        Frame(t);
    }
    EXPECT_NEAR(t->m_playerAim[0], 0.4f * 1.2f, 0.01f);
    t->DetachDriver();
}

TEST_F(TankTest, FromTheChaseViewThePlayersGunFiresTheTanksMainGun) {
    TankEntity* t = SeatPlayer(2);
    ASSERT_NE(t, nullptr);
    VehicleWeapon& main = t->m_weapons.weapons[0];
    main.clipSize = main.rounds = 2;
    main.fireTimer = 100.0f;
    PlayerWeapon* gun = player->CurrentWeapon();
    ASSERT_NE(dynamic_cast<PlayerVehicleGun*>(gun), nullptr);
    player->m_vehicleView = 2;
    gun->timeSinceShot = 100.0f;
    const std::int32_t own = gun->rounds;
    // Forced past the tank's aim: the round is spent; without a fire point
    // nothing leaves and the shot counts as none.
    EXPECT_EQ(gun->Fire(), 0);
    EXPECT_EQ(main.rounds, 1);
    EXPECT_EQ(main.fireTimer, 0.0f);
    EXPECT_EQ(gun->rounds, own) << "the player's gun spends nothing of its own";
    // The gun sight's own shell rocks the tank back.
    player->m_vehicleView = 0;
    gun->timeSinceShot = 100.0f;
    t->m_body.mass = 1000.0f;
    EXPECT_EQ(gun->Fire(), 1);
    EXPECT_EQ(main.rounds, 1);
    EXPECT_EQ(t->m_impulseFrames, 240);
    EXPECT_NEAR(t->m_impulseMagnitude, 5000.0f, 1.0f);
    t->DetachDriver();
}

}  // namespace
