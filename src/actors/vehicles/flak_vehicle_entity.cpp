/*
 * Puts a crew on top of a tank and lets that crew decide whether the gun may turn and fire. Create
 * allocates the gun and sets it up from its trigger; after that, the role slots are filled and
 * given statuses from outside. PreUpdate turns the slots into m_attackAllowed before the tank's
 * own frame runs, so the tank works with the current answer. The slots hold handles rather than
 * pointers, so a member that no longer resolves counts as absent.
 */
#include "actors/vehicles/flak_vehicle_entity.h"

#include "core/host_log.h"
#include "core/math_routines.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/entity_class_sizes.h"
#include "world/entity/entity_handle.h"
#include "world/entity/world_entity_support.h"

#include <cmath>
#include <new>

namespace {

// File-scope: registers the class's size with the pools at start-up.
const EntityClassSizeRegistrar g_size("FlakVehicleEntity", VehicleEntity::kConsoleSize, sizeof(FlakVehicleEntity));

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

bool IsRole(int role) { return role >= 0 && role < FlakVehicleEntity::kRoles; }

}  // namespace

FlakVehicleEntity* FlakVehicleEntity::Create(FlakTrigger* trigger) {
    if (!trigger) return nullptr;
    void* memory = GameEntity::Allocate(kConsoleSize, (trigger->Flags() & kTriggerFlagMayEvict) ? 1 : 0,
                                        trigger->GetTriggerType());
    if (!memory) return nullptr;
    auto* flak = new (memory) FlakVehicleEntity();
    flak->Init(trigger);
    // Init returns 1 even when the set-up failed, so failure is read from the entity's state
    // instead.
    if (flak->HasState(eEntityCreationFailed)) {
        GameEntity::Destroy(flak, 0);
        return nullptr;
    }
    const RwV3d& p = flak->m_body.matrix.pos;
    HostLog("flak gun '%s': created at (%.0f, %.0f, %.0f), arc %.0f, needs gunner %d, loader %d, reserve %d\n",
            flak->m_name, p.x, p.y, p.z, flak->m_yawLimit * 2.0f, flak->RoleRequired(eGunner),
            flak->RoleRequired(eLoader), flak->RoleRequired(eReserve));
    return flak;
}

int FlakVehicleEntity::Init(FlakTrigger* trigger) {
    TankEntity::Init(trigger);
    SetUpGun(*trigger);
    return 1;
}

void FlakVehicleEntity::SetUpGun(const FlakTrigger& trigger) {
    SetKindWord(KindWord() | kFlakClassBit);
    // The trigger gives half the arc: a gunArc of 60 lets the turret yaw from -60 to 60, makes the
    // cone cosine 0.5 and is logged as an arc of 120.
    m_yawLimit = trigger.gunArc;
    m_coneCos = std::cos(m_yawLimit * kDegreesToRadians);
    for (int role = 0; role < kRoles; ++role) {
        m_crew[role] = 0;
        m_crewStatus[role] = kStatusEmpty;
    }
    // A gun carriage is not driven: throttle and steering are ignored.
    m_moveAllowed = 0;
    m_weapons.weapons[0].firePoint = kFirePointTag;
}

FlakTrigger* FlakVehicleEntity::CreatingFlakTrigger() const { return dynamic_cast<FlakTrigger*>(m_triggerRef.Get()); }

int FlakVehicleEntity::RoleRequired(int role) const {
    const FlakTrigger* t = CreatingFlakTrigger();
    switch (role) {
    case eGunner: return t ? t->gunnerRequired : 1;
    case eLoader: return t ? t->loaderRequired : 0;
    case eReserve: return t ? t->reserveRequired : 0;
    default: return 0;
    }
}

// Roles the trigger does not require are skipped, filled or not. With gunner and loader required,
// a loader at status 0 keeps the gun unready, and status 1 makes it ready.
int FlakVehicleEntity::CrewReady() const {
    for (int role = 0; role < kRoles; ++role) {
        if (!RoleRequired(role)) continue;
        if (!EntityFromHandleValue(m_crew[role])) return 0;
        // The gunner only has to be there; the others must be at the gun.
        if (role != eGunner && m_crewStatus[role] != kStatusAtGun) return 0;
    }
    return 1;
}

void FlakVehicleEntity::PreUpdate(float dt) {
    const std::int32_t was = m_attackAllowed;
    // Worked out afresh on each update, so a 0 left by DisableGun lasts only while the crew is
    // unready.
    m_attackAllowed = CrewReady();
    if (m_attackAllowed != was)
        HostLog("flak gun '%s': %s\n", m_name, m_attackAllowed ? "crew ready, the gun may turn and fire"
                                                               : "crew not ready, the gun stands");
    // The tank keeps its last turn and tilt inputs: a gun without its crew
    // must not go on turning on them.
    if (!m_attackAllowed) m_turretInput = m_gunInput = 0.0f;
    TankEntity::PreUpdate(dt);
}

int FlakVehicleEntity::CanTarget(GameEntity* target) {
    if (!target) return 1;
    RwFrame* model = m_renderClump.Get() ? m_modelFrame.Get() : nullptr;
    const RwV3d* at = model ? target->GetWorldPosition() : nullptr;
    if (!model || !at) return 0;
    return PointInViewCone(at, RwFrameGetLTM(model), m_coneCos, 0.0f) ? 1 : 0;
}

int FlakVehicleEntity::FireMainGun(int weapon, GameEntity* target) {
    TankEntity::FireMainGun(weapon, target);
    HostLog("flak gun '%s': fires\n", m_name);
    return 1;
}

std::uint32_t FlakVehicleEntity::GetCrewMember(int role) {
    GameEntity* member = IsRole(role) ? EntityFromHandleValue(m_crew[role]) : nullptr;
    return member ? member->GetAIObjectHandle() : 0;
}

void FlakVehicleEntity::SetCrewMember(int role, GameEntity* entity) {
    if (!IsRole(role)) return;
    // The status falls back to assigned even if the previous member was at the gun, so a required
    // loader or reserve holds the gun unready until kStatusAtGun is set again.
    StoreEntityHandle(&m_crew[role], entity);
    m_crewStatus[role] = kStatusAssigned;
}

void FlakVehicleEntity::SetCrewMemberStatus(int role, int status) {
    if (IsRole(role)) m_crewStatus[role] = status;
}

void FlakVehicleEntity::ClearCrewMember(int role, int disable) {
    if (!IsRole(role)) return;
    // The slot is emptied before DisableGun runs, so the member who leaves is not sent the
    // message.
    m_crew[role] = 0;
    m_crewStatus[role] = kStatusEmpty;
    if (disable && RoleRequired(role)) DisableGun(1);
}

void FlakVehicleEntity::DisableGun(int value) {
    m_attackAllowed = 0;
    HostLog("flak gun '%s': put out of action, the crew is told\n", m_name);
    const std::uint32_t arg = static_cast<std::uint32_t>(value);
    for (int role = 0; role < kRoles; ++role)
        if (GameEntity* member = EntityFromHandleValue(m_crew[role])) PostToEntity(member, kDisabledMessage, &arg, 1);
}
