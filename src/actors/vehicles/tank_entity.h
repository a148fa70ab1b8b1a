#pragma once
// A tank: a vehicle on tracks with a turret that turns, a gun that tilts,
// up to four weapons fired from its model's attach points (the main gun as
// one shell, the others as bullets), three hatches, a restricted target
// zone, turret tracking of a named object and the player's three views
// from it (the gun sight on the turret, out of the hatch, a chase camera).
// Its trigger (vehicle class 1) or the script's "CreateTank" makes it.
//
// tank_entity.cpp holds the creation, the turret and gun, the weapons and
// the target zone; tank_views.cpp the seated player's views.

#include "actors/vehicles/vehicle_entity.h"

#include <cstdint>

class GodAsset;
struct AnimPose;

struct TankHatch {
    // Axis codes: 0 -x, 1 -y, 2 -z, 3 +x, 4 +y, 5 +z.
    std::int32_t bone = -1;
    std::int32_t open = 0;
    float angle = 0.0f;  // degrees
    std::int32_t axis = 0;
    float current = 0.0f;
    float target = 0.0f;
    float restPose[4] = {};
};

// The tilt a destroyed tank's turret or gun takes.
struct TankWobble {
    std::int32_t bone = -1;
    float angle = 0.0f;  // degrees
    float axis[3] = {};
};

class TankEntity : public VehicleEntity {
public:
    static constexpr int kTurretBoneId = 2;
    static constexpr int kGunBoneId = 3;
    static constexpr int kHatchBoneIds[3] = {4, 6, 7};
    static constexpr int kHatches = 3;
    static constexpr std::uint32_t kFirePointTags[3] = {VehicleTag("RIFA"), VehicleTag("RIFB"), VehicleTag("RIFC")};
    static constexpr std::uint32_t kClassBit = 0x40000;
    static constexpr float kGunPitchMin = -33.84f;
    static constexpr float kGunPitchMax = 18.0f;
    // The gun's top while the player looks out of the hatch or from behind.
    static constexpr float kGunPitchMaxOutside = 7.0f;
    static constexpr float kCameraDistance = 700.0f;
    static constexpr float kOutsideSeatWord = -7.0f;
    static constexpr float kNoZoneRadiusSq = 1e37f;
    // The player weapon definition whose shell values the main gun takes.
    static constexpr int kShellDefinition = 29;
    static constexpr int kGunWeaponType = 29;
    static constexpr int kAltGunWeaponType = 35;
    static constexpr float kShakeReach = 500.0f;

    // The new tank of a trigger, or none (no room, or its set-up failed).
    static TankEntity* Create(VehicleTrigger* trigger);
    // The side-and-class word of a nationality code (0 for an unknown one).
    static std::uint32_t SideWordOf(int nationality);

    TankEntity() = default;
    ~TankEntity() override;
    int Init(VehicleTrigger* trigger);

    // --- GameEntity operations ---
    TankEntity* AsTankEntity() override { return this; }
    void PreUpdate(float dt) override;
    void Update(float dt) override;
    void HandleWorldCollision(float dt) override;
    // After the vehicle's: out of the hatch the seated player rides the
    // turret bone.
    void PostUpdate(float dt) override;
    int UsesAsset(GodID asset) override;
    int GetTargetPoint(RwV3d* out, GameEntity* aimer = nullptr) override;

    // --- Vehicle operations ---
    void AttachDriver(PlayerEntity* player) override;
    void DetachDriver() override;
    void SetSteering(float value) override;
    int TurnTurret(float input, int flag) override;
    void TiltGun(float input) override;
    int IsAimedAtTarget(int weapon) override;
    int FireWeapon(int weapon, GameEntity* target, int force) override;
    void UpdatePlayerControl(float dt) override;
    void UpdateEngineSound() override;
    int HasTurretLimits() override { return m_targetZoneOn; }
    float GetTargetConeCos() override { return m_targetConeCos; }
    int CanTarget(GameEntity* target) override;
    void UpdatePlayerDriving(float dt) override;
    virtual int FireMainGun(int weapon, GameEntity* target);
    // The player weapon type of the tank gun: 35 when the trigger's gun
    // flag is 1, else 29.
    int GunWeaponType() const;

    // --- Tank operations ---
    // Tracking follows the asset's entity; none leaves tracking as it is.
    void EnableTurretTrack(GodAsset* asset);
    void DisableTurretTrack();
    void SetRestrictedTargetZone(float radius, float angleDegrees);
    void ClearRestrictedTargetZone();
    // Hatches outside 0..2 read 0 and take nothing.
    int GetHatchState(int hatch) const;
    void SetHatchState(int hatch, float angle, int axis, int open, float target);
    void ShowTurret(int on);
    // Adds the input, clamped to -1..1, to this frame's turret input; -1
    // without a turret bone.
    int AdjustTurretTurn(float input);
    // Tracking's turret input for a fire point's at row and the direction
    // to the target, both taken on the ground plane: none for a target
    // exactly ahead or behind.
    static float TrackingTurn(const RwV3d& at, const RwV3d& toTarget);
    // Tracking's gun input for the sine of the elevation to the target less
    // the sine of the gun's.
    static float TrackingTilt(float elevationError);
    // The tank's bone turns, after the vehicle's (tank_entity.cpp).
    void PoseTurretAndGun(AnimPose& pose);

    // --- Members, in order ---
    std::int32_t m_turretMotorOn = 0;
    std::int32_t m_gunMotorOn = 0;
    float m_turretYaw = 0.0f;
    float m_turretArc = 360.0f;
    float m_gunPitch = 0.0f;
    float m_turretInput = 0.0f;
    float m_gunInput = 0.0f;
    float m_seatWord = 0.0f;
    // Turret aim, its spring state, gun aim, its spring state, and the two
    // turn-speed growth timers.
    float m_playerAim[6] = {};
    float m_cameraPosition[3] = {};
    float m_cameraState[3] = {};
    std::int32_t m_cameraSnap = 0;
    float m_cameraDistance[4] = {kCameraDistance, 0.0f, kCameraDistance, 0.0f};
    float m_cameraAim[2] = {};
    std::int32_t m_turretBone = -1;
    std::int32_t m_gunBone = -1;
    TankWobble m_turretWobble;
    TankWobble m_gunWobble;
    std::int32_t m_targetZoneOn = 0;
    float m_targetConeCos = -1.0f;
    float m_targetZoneRadiusSq = kNoZoneRadiusSq;
    TankHatch m_hatches[kHatches];
    // The tracked named object's asset, kept as its id pair.
    GodID m_trackAsset;
    std::int32_t m_tracking = 0;
    std::int32_t m_centring = 0;
    float m_centreSprings[2] = {};
    // The view inputs of the last frame, for their presses.
    std::int32_t m_viewInputsHeld = 0;
    // The player's field of view when it took the seat.
    float m_defaultFov = 0.0f;

    // The switch between the player's tank views, shared by every tank: 0
    // idle, 1 fading out, 2 fading in.
    static int ViewSwitchPhase();
    static void ResetViewSwitch();

private:
    void UpdateTracking();
    void UpdatePlayerAim(PlayerEntity* player, float dt);
    void UpdateCentring(float dt);
    void AdvanceHatches(float dt);
    void SetupFirePoints();
    void DrawWobbles();
    // The local player when it holds this tank in player state 5, or none.
    PlayerEntity* SeatedLocalPlayer() const;
    // tank_views.cpp
    void RunViewSwitch(PlayerEntity* player);
    void ApplyView(PlayerEntity* player, int view);
    void PlaceGunSightView(PlayerEntity* player);
    void PlaceChaseCamera(PlayerEntity* player, float dt);
    // The player's chase-view camera at the chase position, along the gun.
    void AimChaseCamera(PlayerEntity* player);
    int FireFrom(int weapon, GameEntity* target, bool mainGun);
};
