// The player's side of a mounted weapon: in state 7 the look and turn
// inputs turn the gun (at the weapon's own turn rates, through the look
// dead zone and spring), the aim input zooms it, and the fire input fires
// it with a shake of the pad.

#include "actors/mounted_weapon_entity.h"
#include "actors/player_entity.h"
#include "core/host_log.h"
#include "input/controller_input.h"
#include "levelobjects/player_trigger.h"
#include "world/entity/entity_handle.h"

#include <algorithm>

namespace {

constexpr int kFireVibrationMotor = 1;
constexpr int kFireVibrationLevel = 220;
constexpr int kFireVibrationTime = 4;
// On the gun the weapon places him: no gravity, movement or world collision
// of his own; the proximity test on.
constexpr std::uint32_t kOnGunClear = 0xBA;
constexpr std::uint32_t kOnGunSet = 0x40;

MountedWeaponEntity* WeaponOf(const EntityHandle& handle) {
    GameEntity* e = EntityFromHandle(&handle);
    return e ? e->AsMountedWeaponEntity() : nullptr;
}

}  // namespace

void PlayerEntity::UpdateOnMountedWeapon(float dt) {
    m_localVelocity = RwV3d{0.0f, 0.0f, 0.0f};
    m_yawRate = 0.0f;
    ClearState(kOnGunClear);
    SetState(kOnGunSet);
    MountedWeaponEntity* weapon = WeaponOf(m_mountedWeapon);
    if (!weapon) return;
    PlayerTrigger* t = Trigger();
    const float deadZone = t ? t->m_deadZone : 0.0f;
    const float k = t ? t->m_lookSpringK : 0.155f, damping = t ? t->m_lookSpringDamping : 0.43f;
    const float speed = weapon->GetTurnRate(weapon->m_zoomed != 0);
    const float step = dt * 0.5f * m_lookScale * speed;
    const float turn = ApplyDeadZone(ReadInput(eInputTurn), deadZone);
    const float look = ApplyDeadZone(ReadInput(eInputLook), deadZone);
    SpringStepTimed(&m_turnRate, &m_turnVelocity, turn * step, k, damping, 100.0f, dt);
    SpringStepTimed(&m_pitchRate, &m_pitchVelocity, look * step, k, damping, 100.0f, dt);
    // Looking up raises the barrel: the gun pitches down about its x axis.
    weapon->TurnBy(m_turnRate, -m_pitchRate);
    m_pitch = 0.0f;
    weapon->SetZoom(ReadInput(eInputAim) > 0.0f ? 1 : 0);
}

void PlayerEntity::FireMountedWeapon(bool fire) {
    MountedWeaponEntity* weapon = WeaponOf(m_mountedWeapon);
    if (!weapon || !fire) return;
    if (!weapon->Fire()) return;
    g_controllerInput.SetVibration(m_padPort, kFireVibrationMotor, kFireVibrationLevel, kFireVibrationTime);
    HostLog("player %d: fires the mounted weapon (yaw %.0f, pitch %.0f)\n", m_playerIndex,
            static_cast<double>(weapon->m_yaw), static_cast<double>(weapon->m_pitch));
}
