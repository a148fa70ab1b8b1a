// The soldier's frame: its timers, the fate of the entity it rides, its AI
// controller, holding its weapons; and its weapon operations (firing modes,
// weapon switching and drawing, the shot point and dropping its weapon).

#include "actors/pickups/pickup_spawn_services.h"
#include "actors/projectiles/projectile_services.h"
#include "world/animation/anim_object.h"
#include "actors/soldiers/soldier_entity.h"
#include "actors/soldiers/character_rig.h"

#include "actors/mounted/mounted_weapon_entity.h"
#include "core/host_log.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rp_clump.h"
#include "world/banks/render_parts.h"
#include "world/collision/hit_record.h"
#include "world/entity/entity_handle.h"

#include <cmath>
#include <initializer_list>

namespace {

// StopWeapon treats indices from here up, like negative ones, as holding no weapon to stop.
constexpr int kFirstBlankDefinition = 128;
constexpr float kDropRaise = 20.0f;

void MatrixCopy(RwMatrix* to, const RwMatrix* from) { *to = *from; }

constexpr int kBoneWeaponHand = 450;

// One row for each muzzle group, one column for each posture class. A value of -1 marks no height,
// and PostUpdate then lifts by twice the half height.
constexpr float kMuzzleHeights[27] = {
    109.382f, 80.8947f, 33.7339f,  // 0
    135.664f, 86.2867f, 27.3132f,  // 1
    142.068f, 80.8947f, 33.7339f,  // 2
    149.804f, 103.199f, -1.0f,     // 3
    147.068f, 80.8947f, 33.7339f,  // 4
    106.422f, -1.0f,    28.8886f,  // 5
    87.6591f, -1.0f,    -1.0f,     // 6
    -1.0f,    -1.0f,    -1.0f,     // 7
    -1.0f,    -1.0f,    -1.0f,     // 8
};
constexpr float kMuzzleOffsetsX[9] = {-25.0f, 0.0f, -25.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

// Shapes built since the last update are given back before the new frame's work starts.
void SoldierEntity::PreUpdate(float dt) {
    m_ai.SelectModeDistance();
    UpdateHeadTrack(dt);
    ForgetHitShapes();
}

void SoldierEntity::Update(float dt) {
    // The timers stop at the first value that is not above zero, so they can rest slightly below
    // it; readers must compare with <= 0 rather than == 0.
    if (m_suppressedTimer > 0.0f) m_suppressedTimer -= dt;
    if (m_suppressionCooldown > 0.0f) m_suppressionCooldown -= dt;
    if (m_immunityTimer > 0.0f) m_immunityTimer -= dt;
    m_grenadeTimer += dt;  // nothing here resets it
    for (Dodge& d : m_dodge)
        if (d.cooldown > 0.0f) d.cooldown -= dt;
    m_performance[0].values[5] = 0;
    m_performance[1].values[5] = 0;

    // Riding an entity that is destroyed: the soldier shares its fate.
    if (GameEntity* carrier = EntityFromHandleValue(m_attachEntity);
        carrier && (carrier->StateFlags() & (eEntityDead | eEntityDestroyPending))) {
        // The carrier's end is passed on as a bullet, so the usual hit reaction runs. Box 1 is
        // neither the miss value -1 nor box 0, which could knock the hat off.
        HitRecord hit;
        hit.flags = 0x200u | (Side() == 2 ? 2u : 1u);
        hit.shooter = carrier;
        hit.shooterTeam = carrier->KindWord();
        hit.hitBox = 1;
        hit.damage = hit.damage2 = static_cast<float>(m_hitPoints);
        // OnHitByBullet turns hits away while this timer runs on a soldier who cannot die, so it
        // is cleared first.
        m_immunityTimer = 0.0f;
        OnHitByBullet(&hit);
    }
    LayBodyDown();
    GameEntity::Update(dt);
    FollowAttachPoint();
    UpdateDeadWeapon(dt);
    m_ai.Update(dt);
    ForgetHitShapes();  // it moved
}

// The flag records that this method took the collision away. Only then is it given back when the
// soldier is no longer dead, so collision switched off elsewhere stays off.
void SoldierEntity::LayBodyDown() {
    const bool dead = HasState(eEntityDead);
    if (dead && !m_bodyLaidDown && HasState(eEntityCollision)) {
        ClearState(eEntityCollision);
        m_bodyLaidDown = 1;
    } else if (!dead && m_bodyLaidDown) {
        SetState(eEntityCollision);
        m_bodyLaidDown = 0;
    }
}

// The weapons are placed after the base update and before their firing step, so that a shot starts
// from this frame's hand position.
void SoldierEntity::PostUpdate(float dt) {
    GameEntity::PostUpdate(dt);
    const bool posed = HasState(eEntityScanned);
    RwMatrix* root = GetRootLTM();
    RwMatrix bone;
    CharacterRig::HoldHeadAndProps(*this, m_headClump.Get());
    // The head plays on its own AnimObject, mirrored with the body.
    CharacterRig::AdvanceHead(*this, m_headAnim, m_headAnimSpeed, m_headClump.Get(), m_headBoneOffsets,
                              m_anim && (m_anim->m_flags & 4u));
    UpdateHat(dt);
    if (m_onMountedWeapon) AimMountedWeapon();
    for (NPCWeapon* w : {&m_weapon, &m_grenade}) {
        if (!w->inWorld) continue;
        if (RpClump* clump = w->model.Get(); clump && root) {
            if (RwFrame* f = RpClumpGetFrame(clump)) {
                // The main weapon hangs on a fixed bone, while the grenade's bone is a field and
                // can change.
                const int id = w == &m_weapon ? kBoneWeaponHand : m_grenadeHandBone;
                if (posed && BoneMatrix(id, &bone)) {
                    MatrixCopy(RwFrameGetMatrix(f), &bone);
                } else {
                    // Not posed: the root lifted to the muzzle table's height.
                    RwMatrix hold = *root;
                    const int posture = GetPostureClass();
                    const float height = MuzzleHeight(MuzzleGroup(), posture);
                    const float dx = MuzzleOffsetX(MuzzleGroup(), posture);
                    // For group 0 and class 0 the weapon is held 109.382 along the root's up axis
                    // and 25 against its right axis. The grenade uses the main weapon's group as
                    // well.
                    const float lift = height < 0.0f ? 2.0f * m_halfHeight : height;
                    hold.pos = RwV3d{hold.pos.x + hold.up.x * lift + hold.right.x * dx,
                                     hold.pos.y + hold.up.y * lift + hold.right.y * dx,
                                     hold.pos.z + hold.up.z * lift + hold.right.z * dx};
                    MatrixCopy(RwFrameGetMatrix(f), &hold);
                }
                // The matrix was written directly, so RenderWare must be told that the frame
                // changed, or its world matrix would stay stale.
                RwFrameUpdateObjects(f);
            }
        }
        w->UpdateFiring(dt);
    }
    m_ai.LatchTarget();
    BlockNodesNear();
    ForgetHitShapes();  // it posed
}

// --- Weapons ---

float SoldierEntity::MuzzleHeight(int group, int postureClass) {
    if (group < 0 || group > 8 || postureClass < 0 || postureClass > 2) return -1.0f;
    // Group 3 with class 1 reads index 10, which is 103.199.
    return kMuzzleHeights[group * 3 + postureClass];
}

float SoldierEntity::MuzzleOffsetX(int group, int postureClass) {
    if (group < 0 || group > 8 || postureClass != 0) return 0.0f;
    return kMuzzleOffsetsX[group];
}

// Definitions 6, 8 and 15 use the heights of group 0, as does a soldier whose weapon is not in the
// world.
int SoldierEntity::MuzzleGroup() const {
    const int def = m_weapon.defIndex;
    if (!m_weapon.inWorld || def == 6 || def == 8 || def == 15) return 0;
    return m_weapon.GetWeaponGroupType();
}

void SoldierEntity::StopWeapon(bool stopFiring) {
    if (m_weapon.defIndex < 0 || m_weapon.defIndex >= kFirstBlankDefinition) return;
    if (stopFiring) m_weapon.StopFiring();
    m_weapon.Unequip();
}

// Asking for the weapon already held changes nothing, so it is not put away and equipped anew.
void SoldierEntity::SwitchWeapon(int index) {
    if (index == m_weapon.defIndex) return;
    StopWeapon();
    m_weapon.Equip(this, index);
    m_weapon.AddModelToWorld();
}

void SoldierEntity::SetFiring(int value) {
    m_ai.m_fireWord = value;
    m_weapon.SetReady(value, nullptr);
}

// If the mounted weapon's handle no longer leads to one, control falls through to the soldier's
// own weapon.
void SoldierEntity::SetFireWithoutTarget(int allow) {
    // On a mounted weapon the weapon holds its trigger instead.
    if (m_onMountedWeapon) {
        GameEntity* e = EntityFromHandle(&m_mountedWeapon);
        if (MountedWeaponEntity* weapon = e ? e->AsMountedWeaponEntity() : nullptr) {
            weapon->SetTriggerHeld(allow);
            return;
        }
    }
    m_ai.m_fireWord = allow;
    // Zero lowers the weapon at once; another value is only stored in the fire word and does not
    // ready it here.
    if (allow == 0) m_weapon.SetReady(0, nullptr);
}

// Firing is allowed whichever value is passed; the argument only chooses between aiming at no
// target and aiming at one. The member flag is set in both cases, so that CancelFireAtNoTarget can
// undo it.
int SoldierEntity::FireAtNoTarget(int on) {
    m_weapon.fireAtNoTarget = on;
    m_weapon.aimAtTarget = on == 0;
    SetFireWithoutTarget(1);
    m_fireAtNoTarget = 1;
    return 1;
}

void SoldierEntity::CancelFireAtNoTarget() {
    if (!m_fireAtNoTarget) return;
    SetFireWithoutTarget(0);
    m_weapon.aimAtTarget = 1;
    m_weapon.fireAtNoTarget = 0;
    m_fireAtNoTarget = 0;
}

// Any value other than 1 means the main weapon. The hidden flag is kept even when there is no
// model to switch.
int SoldierEntity::EnableWeaponRender(int which, int on) {
    NPCWeapon& w = which == 1 ? m_grenade : m_weapon;
    if (RpClump* clump = w.model.Get()) ClumpSetRenderPartState(clump, on ? 0xFFFFFFFFu : 0u);
    m_weaponHidden[which == 1 ? 1 : 0] = on ? 0 : 1;
    return 1;
}

// A fixed shot location wins over the AI's target, and that over the free aim point. On false the
// output is left untouched.
bool SoldierEntity::ShotPoint(RwV3d* out) {
    if (!out) return false;
    if (m_weapon.hasShotLocation) {
        *out = m_weapon.shotLocation;
        return true;
    }
    if (GameEntity* target = m_ai.GetTarget()) {
        target->GetTargetPoint(out, this);
        return true;
    }
    if (m_weapon.fireAtNoTarget) {
        m_weapon.GetAimPoint(out);
        return true;
    }
    return false;
}

// Runs once for each soldier, guarded by m_weaponDropped, which is set even when nothing is
// dropped; in that case the weapon stays equipped.
void SoldierEntity::DropWeapon(int raised) {
    if (m_weaponDropped) return;
    SoldierTrigger* t = CreatingTrigger();
    int type = t ? t->DropPickupType() : -1;
    int count = t ? t->DropPickupCount() : 0;
    // The soldier's own pickup replaces the trigger's only when both type and count are set. It
    // still needs a creating trigger, as the next test shows.
    if (m_dropPickupType != -1 && m_dropPickupCount != 0) {
        type = m_dropPickupType;
        count = m_dropPickupCount;
    }
    if (!t || count == 0 || type == -1) {
        m_weaponDropped = 1;
        return;
    }
    RwMatrix at{};
    RwMatrixSetIdentity(&at);
    if (RwMatrix* root = GetRootLTM()) at.pos = root->pos;
    // The weapon's world position is preferred; the root's serves when there is no model or frame.
    if (RpClump* clump = m_weapon.model.Get()) {
        if (RwFrame* f = RpClumpGetFrame(clump)) at.pos = RwFrameGetLTM(f)->pos;
    }
    HostLog("soldier '%s': drops pickup %d x%d\n", m_name, type, count);
    if (GetPickupSpawnServices().spawn) GetPickupSpawnServices().spawn(type, count, &at, raised ? kDropRaise : -1.0f);
    m_weapon.Unequip();
    m_weaponDropped = 1;
}
