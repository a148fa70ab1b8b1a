#pragma once
// The anti-aircraft gun of a level: a tank that cannot be driven, whose
// turret turns only within a fixed arc around its forward axis, whose
// targets must lie in the matching cone, and which up to three AI soldiers
// serve: a gunner, a loader and a reserve. Every frame the crew decides
// whether the gun may turn and fire; the turret, the gun and the firing
// are the tank's. A flak trigger makes it.

#include "actors/vehicles/tank_entity.h"

#include <cstdint>

class FlakTrigger;

class FlakVehicleEntity : public TankEntity {
public:
    enum Role { eGunner = 0, eLoader = 1, eReserve = 2 };
    static constexpr int kRoles = 3;
    // Role status: empty, assigned, and the script's "at the gun".
    static constexpr std::int32_t kStatusEmpty = -1;
    static constexpr std::int32_t kStatusAssigned = 0;
    static constexpr std::int32_t kStatusAtGun = 1;
    static constexpr std::uint32_t kFlakClassBit = 0x400000;
    // The gun fires from this tag whether or not the model has it.
    static constexpr std::uint32_t kFirePointTag = 0x52494641;  // "RIFA"
    // What the crew is told when the gun is put out of action.
    static constexpr const char* kDisabledMessage = "FlakGunDisabled";

    // The new gun of a flak trigger, or none (no room, or its set-up failed
    // and it was destroyed at once).
    static FlakVehicleEntity* Create(FlakTrigger* trigger);

    FlakVehicleEntity() = default;
    ~FlakVehicleEntity() override = default;
    // 1; called by Create only.
    int Init(FlakTrigger* trigger);
    // The gun's own part of the set-up, after the tank's: the class bit,
    // the arc and its cone, empty roles, no driving, the fire point.
    void SetUpGun(const FlakTrigger& trigger);

    // --- GameEntity and vehicle operations ---
    FlakVehicleEntity* AsFlakVehicleEntity() override { return this; }
    // Works out the crew's readiness, then runs the tank's frame.
    void PreUpdate(float dt) override;
    int IsStaticGun() override { return 1; }
    int HasTurretLimits() override { return 1; }
    float GetTurretYawMin() override { return -m_yawLimit; }
    float GetTargetConeCos() override { return m_coneCos; }
    float GetTurretYawMax() override { return m_yawLimit; }
    // 1 without a target; 0 without a model; else whether the target lies
    // in the gun's cone around the carriage's forward axis.
    int CanTarget(GameEntity* target) override;
    // The tank's shot; 1 whatever it gave.
    int FireMainGun(int weapon, GameEntity* target) override;

    // --- Crew (roles 0..2; other roles change nothing and read none) ---
    // The AI object of the role's member; 0 when the role is empty, its
    // entity is gone or has no AI object.
    std::uint32_t GetCrewMember(int role);
    void SetCrewMember(int role, GameEntity* entity);
    void SetCrewMemberStatus(int role, int status);
    // Empties the role; with disable set, and the role required, the gun is
    // put out of action at once and the rest of the crew told.
    void ClearCrewMember(int role, int disable);
    // Unready now, and "FlakGunDisabled" (value) to every crew member left.
    void DisableGun(int value);
    // Whether the crew as it stands lets the gun act (the readiness rule).
    int CrewReady() const;
    // What the creating trigger asks of the role: the gunner alone once the
    // trigger is gone.
    int RoleRequired(int role) const;

    // --- Members, in order ---
    float m_yawLimit = 180.0f;  // half the arc, degrees
    float m_coneCos = -1.0f;
    EntityHandle m_crew[kRoles] = {};
    std::int32_t m_crewStatus[kRoles] = {kStatusEmpty, kStatusEmpty, kStatusEmpty};

private:
    FlakTrigger* CreatingFlakTrigger() const;
};
