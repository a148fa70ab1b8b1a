// What the player answers to its weapons, mounted guns and vehicles as
// their owner (WeaponOwner).

#include "actors/player/player_entity.h"
#include "levelobjects/spawning/player_trigger.h"
#include "world/entity/entity_handle.h"

// Small state changes that put the player's view, stance and weapon back in order for its weapons,
// guns and vehicles.
void PlayerEntity::ClearZoom(bool zoomToFireToo) {
    m_zoomed = 0;
    if (zoomToFireToo) m_zoomToFire = 0;
}

void PlayerEntity::SetFieldOfView(float fov) {
    m_fov = fov;
    if (m_cameraEntity) m_cameraEntity->SetFieldOfView(m_fov);
}

// Without a trigger, the current value is applied again.
float PlayerEntity::RestoreFieldOfView() {
    const PlayerTrigger* t = Trigger();
    const float view = t ? t->m_fovTan : m_fov;
    SetFieldOfView(view);
    return view;
}

// Clears the spring velocities too, or the next Look or Turn would carry on from them.
void PlayerEntity::StopTurning() {
    m_turnRate = m_turnVelocity = m_pitchRate = m_pitchVelocity = 0.0f;
    m_localVelocity = RwV3d{0.0f, 0.0f, 0.0f};
}

void PlayerEntity::StandLevel() {
    m_stance = 0;
    m_pitch = 0.0f;
}

void PlayerEntity::RestoreWeapon(int type) {
    m_currentWeapon = type;
    m_tempWeapon = 0;
}

// Resolved from a handle on each call.
GameEntity* PlayerEntity::MountedWeapon() { return EntityFromHandle(&m_mountedWeapon); }

void PlayerEntity::SetMountedWeapon(GameEntity* weapon) { StoreEntityHandle(&m_mountedWeapon, weapon); }
