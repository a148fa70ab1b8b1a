#pragma once
// The armed puppet vehicle: a turret and a gun that turn toward the target
// the script gives it, a main gun at 'RIFA', machine guns at 'RIFB' and
// 'RIFC' and a fourth weapon of its definition, and automatic fire.

#include "actors/puppets/gimp_vehicle_entity.h"

class ArmedGimpVehicleEntity : public GimpVehicleEntity {
public:
    static constexpr int kConsoleSize = 2464;
    static constexpr int kTurretBoneId = 2;
    static constexpr int kGunBoneId = 3;
    static constexpr float kGunPitchLimit = 45.0f;
    // Degrees a second at full command.
    static constexpr float kTurnDegreesPerSecond = 40.0f;
    // The main gun's pitch error band.
    static constexpr float kPitchBand = 0.0872f;
    static constexpr std::uint32_t kFirePointTags[3] = {VehicleTag("RIFA"), VehicleTag("RIFB"), VehicleTag("RIFC")};

    // What an aim test gives: u (0 off line .. 1 on it; the second gun's
    // value), the turn side (sign of a x h) and the pitch error wanted -
    // current.
    struct Aim {
        float u = 0.0f;
        float side = 0.0f;
        float pitchError = 0.0f;
    };
    // The main gun's test from its fire point's world matrix; false for a
    // direction or an at axis straight up or down.
    static bool AimTest(const RwMatrix& firePoint, const RwV3d& target, Aim* out);
    // The second machine gun's: no distance easing, u 0 below w 0.8, else
    // (w - 0.8) x 5.
    static bool AimTestSecondGun(const RwMatrix& firePoint, const RwV3d& target, Aim* out);

    static ArmedGimpVehicleEntity* CreateFromTrigger(GimpVehicleTrigger* trigger);

    ArmedGimpVehicleEntity() = default;
    ~ArmedGimpVehicleEntity() override = default;
    void Init(GimpVehicleTrigger* trigger) override;

    ArmedGimpVehicleEntity* AsArmedGimpVehicleEntity() override { return this; }
    void Update(float dt) override;
    int HasRounds(int slot) override;
    int HasTurret() override { return 1; }
    void PoseBones(float* quaternions, int count) override;

    // 1 when slot k fired; the aim point turns a machine gun's shot to it.
    virtual int Fire(int slot, const RwV3d* aimPoint);
    virtual void SetTurretTurnSpeed(float command);
    virtual void SetGunTurnSpeed(float command);

    // The fire point's world matrix of slot k; false without one.
    bool FirePointMatrix(int slot, RwMatrix* out);
    // The aim and fire of one frame at the target point.
    void AimAndFire(const RwV3d& target);
    // Turns the turret and gun by their commands.
    void TurnTurretAndGun(float dt);

    float m_turretYaw = 0.0f;
    float m_gunPitch = 0.0f;
    float m_turretTurnSpeed = 0.0f;
    float m_gunTurnSpeed = 0.0f;
    std::int32_t m_turretBone = -1;
    std::int32_t m_gunBone = -1;
};
