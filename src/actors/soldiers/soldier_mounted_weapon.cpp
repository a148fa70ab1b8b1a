// The soldier's side of a mounted weapon: remembering the weapon it is to
// use, taking and leaving it, and turning it along the body while on it.

#include "actors/mounted/mounted_weapon_entity.h"
#include "actors/soldiers/soldier_entity.h"
#include "world/entity/entity_handle.h"

namespace {

// The hand bone that holds a mounted weapon's grips.
constexpr int kBoneMountedGrip = 400;

MountedWeaponEntity* WeaponOf(const EntityHandle& handle) {
    GameEntity* e = EntityFromHandle(&handle);
    return e ? e->AsMountedWeaponEntity() : nullptr;
}

}  // namespace

void SoldierEntity::SetMountedWeapon(GameEntity* weapon) { StoreEntityHandle(&m_mountedWeapon, weapon); }

int SoldierEntity::AttachToMountedWeapon(int on) {
    MountedWeaponEntity* weapon = WeaponOf(m_mountedWeapon);
    if (!weapon) return 1;
    m_onMountedWeapon = on;
    if (!on) {
        weapon->DetachNPC(this);
        m_mountedWeapon = 0;
    } else if (!weapon->AttachNPC(this)) {
        m_onMountedWeapon = 0;
        return 0;
    }
    m_weapon.SetReady(0, nullptr);
    return 1;
}

void SoldierEntity::AimMountedWeapon() {
    MountedWeaponEntity* weapon = WeaponOf(m_mountedWeapon);
    if (!weapon) return;
    RwMatrix aim;
    if (HasState(eEntityScanned) && BoneMatrix(kBoneMountedGrip, &aim)) {
        weapon->AimPartAlong(aim);
        return;
    }
    const RwMatrix* root = GetRootLTM();
    if (!root) return;
    aim = *root;
    const int posture = GetPostureClass();
    const float lift = posture == 2 ? 0.25f : posture == 1 ? 0.5f : 1.0f;
    aim.pos.y += m_halfHeight * lift;
    weapon->AimPartAlong(aim);
}
