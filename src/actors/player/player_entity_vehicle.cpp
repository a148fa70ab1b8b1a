// The player getting into and out of a vehicle's seat: a plain vehicle's, or
// a tank's, where the tank gun goes into the hand for the ride and the
// weapon carried before comes back after it.
#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/vehicles/tank_entity.h"
#include "actors/vehicles/vehicle_entity.h"
#include "core/host_log.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/spawning/player_trigger.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/entity_handle.h"

namespace {

constexpr std::uint32_t kSeatedClearFlags = 0xAE;
constexpr std::uint32_t kSeatedFlags = 0x50;
constexpr std::uint32_t kOnFootFlags = 0x2017E;
constexpr float kExitRaise = 150.0f;
constexpr int kInputVehicleFunction = 18;
// World collision, gravity, support and ground off; the proximity test on.
constexpr std::uint32_t kSeatedClear = 0xBE;
constexpr std::uint32_t kSeatedSet = 0x40;

bool IsTankGun(int type) { return type == TankEntity::kGunWeaponType || type == TankEntity::kAltGunWeaponType; }

}  // namespace

GameEntity* PlayerEntity::GetVehicle() {
    GameEntity* e = EntityFromHandleValue(m_vehicle);
    return e ? e->AsVehicleEntity() : nullptr;
}

bool PlayerEntity::TakeWeaponInHand(int type) {
    PlayerWeapon* incoming = Weapon(type);
    if (!incoming) return false;
    if (m_currentWeapon == type && incoming->equipped) return true;
    if (PlayerWeapon* w = CurrentWeapon()) {
        w->EndFireSound();
        w->Unequip();
    }
    m_pendingWeapon = -1;
    m_currentWeapon = type;
    incoming->LoadModel();
    incoming->Equip(1, 1);
    return true;
}

void PlayerEntity::EnterVehicle(GameEntity* vehicle, int seat) {
    VehicleEntity* v = vehicle ? vehicle->AsVehicleEntity() : nullptr;
    if (!v) return;
    TankEntity* tank = v->AsTankEntity();
    SetStance(0);
    m_seat = seat;
    m_weaponBeforeVehicle = m_currentWeapon;
    if (tank) {
        m_vehicleView = 0;
        // The driver's seat is the gun's: without the gun there is no seat.
        if (seat != 1 && !Weapon(tank->GunWeaponType())) return;
    }
    m_flags = (m_flags & ~static_cast<std::uint64_t>(kSeatedClearFlags)) | kSeatedFlags;
    m_state = seat == 1 ? ePassenger : eInVehicle;
    m_vehicle = v->GetHandle();
    if (tank && seat != 1) {
        TakeWeaponInHand(tank->GunWeaponType());
        LevelShell& shell = GetLevelShell();
        if (shell.HasHud()) shell.EnterVehicleMode(1);
    }
    HostLog("player: enters vehicle '%s' (seat %d)\n", v->m_name, seat);
    VehiclePlayerEnterHook(this, v);
}

void PlayerEntity::ExitVehicle() {
    VehicleEntity* v = GetVehicle() ? GetVehicle()->AsVehicleEntity() : nullptr;
    RwFrame* frame = GetRootFrame();
    if (frame && v && v->GetRootFrame()) {
        RwMatrix placed = *RwFrameGetLTM(v->GetRootFrame());
        placed.pos.y += kExitRaise;
        // A seat frame hangs under the vehicle's: it stands on its own again.
        if (RwFrameGetParent(frame)) RwFrameRemoveChild(frame);
        RwFrameTransform(frame, &placed, rwCOMBINEREPLACE);
    }
    if (m_state != eScriptedWalk) {
        m_state = eOnFoot;
        m_flags = (m_flags & ~0xFFFFFFFFull) | kOnFootFlags;
    }
    if (v && v->AsTankEntity() && IsTankGun(m_currentWeapon)) {
        // The weapon carried before the ride is in hand again.
        TakeWeaponInHand(m_weaponBeforeVehicle);
        SetWeaponEnabled(1, 1);
    }
    m_vehicle = 0;
    if (v) HostLog("player: leaves vehicle '%s'\n", v->m_name);
    VehiclePlayerExitHook(this, v);
}

void PlayerEntity::SetVehicle(GameEntity* vehicle, int seat) {
    if (vehicle)
        EnterVehicle(vehicle, seat);
    else if (GetVehicle())
        ExitVehicle();
}

// The seated player's frame: in the driver's seat (state 5) the controller
// drives the vehicle, and turning and looking go to its turret and gun; a
// passenger (state 6) only turns and looks about.

VehicleEntity* PlayerEntity::Seat() {
    m_move.m_velocity = RwV3d{0.0f, 0.0f, 0.0f};
    m_localVelocity = RwV3d{0.0f, 0.0f, 0.0f};
    ClearState(kSeatedClear);
    SetState(kSeatedSet);
    GameEntity* v = GetVehicle();
    return v ? v->AsVehicleEntity() : nullptr;
}

void PlayerEntity::UpdateInVehicle(float dt) {
    VehicleEntity* v = Seat();
    m_yawRate = 0.0f;
    if (!v) return;
    // Reads are 0 while the game quits.
    v->SetThrottle(ReadInput(eInputMove));
    v->SetSteering(ReadInput(eInputStrafe));
    v->TurnTurret(ReadInput(eInputTurn), 0);
    v->TiltGun(ReadInput(eInputLook));
    m_pitch = 0.0f;
    if (ReadInput(kInputVehicleFunction) > 0.0f) v->UpdatePlayerControl(dt);
    VehiclePlayerUpdateHook(this, v);
}

void PlayerEntity::UpdateAsPassenger(float dt) {
    VehicleEntity* v = Seat();
    if (PlayerTrigger* t = Trigger()) {
        Look(t->m_pitchRate, dt);
        Turn(t->m_turnRate, dt);
    }
    // The movement step turns the seat about the world's up axis by the
    // yaw rate.
    if (v) VehiclePlayerUpdateHook(this, v);
}
