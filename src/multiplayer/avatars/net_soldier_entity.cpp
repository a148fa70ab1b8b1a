/*
 * Drives the figure of a networked player from received state and reports the hits the local
 * player scores on it. applyState places the frame, switches the weapon, passes on the fire bit
 * and ends in ChooseAnimation, which posts a message only when its triple of movement, action and
 * animation set changes. Hits travel the other way: OnHitByBullet adds damage to two pending
 * messages, and PreUpdate has ReportHits send them once the timer allows. OnHitByBullet itself
 * takes no hit points; onBulletDeath and onExplosionDeath set them to zero.
 */
#include "multiplayer/avatars/net_soldier_entity.h"

#include "core/host_log.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "multiplayer/avatars/net_soldier_trigger.h"
#include "multiplayer/rules/net_flag_state_table.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "tnet/net_messenger.h"
#include "world/classes/animated_bg_entity.h"
#include "tnet/player_mask.h"
#include "world/collision/hit_record.h"
#include "world/entity/entity_class_sizes.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// File scope: the host size of the class, checked against its pool at start-up.
const EntityClassSizeRegistrar g_size("NetSoldierEntity", SoldierEntity::kConsoleSize, sizeof(NetSoldierEntity));

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = kPi / 180.0f;

// The frame's matrix: a turn about the vertical by the heading, at the position.
void HeadingMatrix(RwMatrix* m, float headingDegrees, const RwV3d& at) {
    // The same convention as cNetSoldier::sample: a heading of 90 gives at = (1, 0, 0) and right =
    // (0, 0, -1), while 0 gives the identity's axes.
    const float h = headingDegrees * kDegrees;
    const float c = std::cos(h), s = std::sin(h);
    RwMatrixSetIdentity(m);
    m->right = RwV3d{c, 0.0f, -s};
    m->up = RwV3d{0.0f, 1.0f, 0.0f};
    m->at = RwV3d{s, 0.0f, c};
    m->pos = at;
}

}  // namespace

NetSoldierEntity* NetSoldierEntity::CreateFromTrigger(cNetSoldierTrigger* trigger) {
    if (!trigger) return nullptr;
    void* memory = GameEntity::Allocate(kConsoleSize, (trigger->Flags() & kTriggerFlagMayEvict) ? 1 : 0,
                                        trigger->GetTriggerType());
    if (!memory) return nullptr;
    auto* soldier = new (memory) NetSoldierEntity();
    soldier->InitFromTrigger(trigger);
    // Tested before the weapon switch, so a soldier whose set-up failed is destroyed without being
    // given a weapon. A negative definition leaves the weapon from the set-up.
    if (soldier->HasState(eEntityCreationFailed)) {
        GameEntity::Destroy(soldier, 0);
        return nullptr;
    }
    if (trigger->puppetWeaponDef() >= 0) soldier->SwitchWeapon(trigger->puppetWeaponDef());
    return soldier;
}

NetSoldierEntity::~NetSoldierEntity() { GetNetGameSession().forgetAvatar(this); }

RwV3d NetSoldierEntity::avatarPosition() {
    const RwV3d* p = GetPosition();
    return p ? *p : RwV3d{};
}

RwV3d NetSoldierEntity::avatarRight() {
    RwMatrix* m = GetRootLTM();
    return m ? m->right : RwV3d{1.0f, 0.0f, 0.0f};
}

// Only y follows the pitch, so the vector is not of unit length: a pitch of 30 gives (0, -50,
// 100), and a positive pitch aims down.
RwV3d NetSoldierEntity::AimDirection(float pitchDegrees) {
    return RwV3d{0.0f, -100.0f * std::sin(pitchDegrees * kDegrees), 100.0f};
}

// The band from 220 to 250 keeps class 8 for one already in it, so a speed wavering there does not
// flip the animation. At 230 class 8 stays 8, but class 0 or 9 gives 9; class 9 returns to 8 only
// below 220.
int NetSoldierEntity::MovementClass(float speed, int current) {
    if (speed < 10.0f) return 0;
    if (speed < 220.0f) return 8;
    if (speed < 250.0f) return current == 8 ? 8 : 9;
    return 9;
}

int NetSoldierEntity::AnimationSet(int stanceCode, int movementClass) {
    if (stanceCode == 7) return 42;
    if (stanceCode == 8) return 43;
    return movementClass == 8 || movementClass == 9 ? 5 : 2;
}

// The first match wins, so the order of the tests is the priority. Flags 4 and 1 together give
// 158, not 156, and a carried flag outranks everything else. Bit 8 is not tested here: applyState
// starts the throw from it.
NetSoldierEntity::Action NetSoldierEntity::ChooseAction(int flags, float verticalSpeed, bool carriesFlag,
                                                        bool grenadePending, bool bombAction) {
    if (carriesFlag) return {(flags & 16) ? 174 : 164, "MPAnimAction", false};
    if (grenadePending) return {161, "MaybeThrowAGrenade", true};
    if (bombAction) return {168, "MPAnimAction", false};
    if (flags & 32) return {verticalSpeed >= 0.0f ? 169 : 170, "MPAnimAction", true};
    if (flags & 64) return {159, "MPAnimAction", true};
    if (flags & 16) return {160, "MPAnimAction", true};
    if (flags & 4) return {158, "OutOfAmmo", true};
    if (flags & 1) return {156, "MPAnimAction", true};
    if (flags & 2) return {157, "MPAnimAction", true};
    return {155, "MPAnimAction", false};
}

void NetSoldierEntity::applyState(const RwV3d& position, float heading, const RwV3d& velocity, float pitch,
                                  int stanceCode, int weapon, int flags, const std::uint16_t sections[4]) {
    // Placed, not simulated.
    SetPhysicsActive(0);
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    RwV3d moving{0.0f, 0.0f, 0.0f};
    // A player at rest keeps a zero direction, which avoids a division by zero; dot and cross are
    // then 0 and the angle below comes out as pi/2.
    if (speed != 0.0f) moving = RwV3d{velocity.x / speed, velocity.y / speed, velocity.z / speed};

    m_aimPitch = pitch;
    if (RwFrame* frame = GetRootFrame()) {
        RwMatrix* m = RwFrameGetMatrix(frame);
        HeadingMatrix(m, heading, position);
        RwFrameUpdateObjects(frame);
        // The frame has just moved, so hit shapes from the earlier placement no longer fit it.
        ForgetHitShapes();
    }
    m_aimDirection = AimDirection(pitch);

    // A weapon no index maps keeps the one in hand.
    const int npcWeapon = weapon >= 0 && weapon <= 38 ? WeaponIndexToNpcWeapon(weapon) : -1;
    if (npcWeapon >= 0) {
        m_weaponIndex = weapon;
        SwitchWeapon(npcWeapon);
    }

    const int fire = flags & 1;
    // Only a change of the bit reaches the weapon; a held trigger is not passed on again with each
    // state.
    if (fire != m_lastFireBit) {
        m_weapon.SetReady(fire, nullptr);
        m_lastFireBit = fire;
    }
    if (flags & 8) startGrenadeThrow();

    const float h = heading * kDegrees;
    const RwV3d facing{std::sin(h), 0.0f, std::cos(h)};
    const float dot = facing.x * moving.x + facing.z * moving.z;
    const float cross = facing.z * moving.x - facing.x * moving.z;
    // The angle between facing and movement, shifted by a quarter turn: straight ahead gives pi/2,
    // towards the matrix's right vector pi, and the opposite side 0.
    const float angle = std::atan2(cross, dot) + kPi / 2.0f;
    ChooseAnimation(velocity, stanceCode, flags, angle);
    for (int i = 0; i < 4; ++i) m_sections[i] = sections[i];
}

void NetSoldierEntity::ChooseAnimation(const RwV3d& velocity, int stanceCode, int flags, float movementAngle) {
    const float flat = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    // The movement class now in use is passed in, since the choice between 8 and 9 depends on it.
    // Only the horizontal speed counts, so a fall does not look like a run.
    const int movement = MovementClass(flat, m_triple[0]);
    cNetFlagStateTable& flagsTable = GetNetGameSession().flagTable();
    // A negative index means no player is assigned yet, and the flag and bomb tables are not
    // asked.
    const bool carries = m_playerIndex >= 0 && flagsTable.isPlayerCarrying(m_playerIndex);
    const bool bomb =
        m_playerIndex >= 0 && GetNetGameSession().bombTable().isPlayerPlantingOrDefusing(m_playerIndex);
    const Action action = ChooseAction(flags, velocity.y, carries, m_grenadePending != 0, bomb);
    const int triple[3] = {movement, action.action, AnimationSet(stanceCode, movement)};
    // The triple is stored before the message is posted and also when there is no PObject, so a
    // change met without one is not posted later.
    if (triple[0] != m_triple[0] || triple[1] != m_triple[1] || triple[2] != m_triple[2]) {
        for (int i = 0; i < 3; ++i) m_triple[i] = triple[i];
        if (GetPObject()) Post(action.message);
    }
    // Action 164, carrying the flag without bit 16, hides weapon 0 even on a visible figure.
    const bool weaponShown = !m_hidden && action.action != 164;
    EnableWeaponRender(0, weaponShown ? 1 : 0);
    if (carries) {
        // The flag streams the way he moves, the more the faster.
        GameEntity* flag = flagsTable.flagEntityCarriedBy(m_playerIndex);
        if (AnimatedBGEntity* animated = flag ? flag->AsAnimatedBGEntity() : nullptr) {
            const float speed =
                std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
            animated->m_fiveWayTargetAngle = movementAngle;
            // Full length is reached at a speed of 100: 60 gives 0.6, and 250 stays at 1.
            animated->m_fiveWayTargetLength = std::min(speed / 100.0f, 1.0f);
            animated->UpdateFiveWayBlend();
        }
    } else {
        // Runs for each state in which the table says he carries nothing, so a flag still held by
        // this entity is let go.
        ClearTarget();
    }
    // Cleared after the action was chosen, so a pending throw picks action 161 for one state only.
    m_grenadePending = 0;
}

void NetSoldierEntity::ClearTarget() {
    m_ai.SetTarget(nullptr);
    GetNetGameSession().flagTable().releaseFlagsHeldBy(this);
}

void NetSoldierEntity::showPuppet() {
    m_hidden = 0;
    EnableWeaponRender(0, 1);
    EnableWeaponRender(1, 1);
}

void NetSoldierEntity::hidePuppet() {
    m_hidden = 1;
    EnableWeaponRender(0, 0);
    EnableWeaponRender(1, 0);
}

int NetSoldierEntity::Render(RwCamera* camera) { return m_hidden ? 0 : SoldierEntity::Render(camera); }

// With no direction kept from onBulletHitFrom, the hit is taken to come from the soldier's own
// position. Both death handlers drop the kept direction first, so they use that position too.
void NetSoldierEntity::HitReaction(bool explosion) {
    if (!m_hitDirectionKept) m_hitFrom = avatarPosition();
    Post(explosion ? "HitByExplosion" : "HitByBullet");
}

void NetSoldierEntity::onBulletDeath(const void* hit) {
    m_hitDirectionKept = false;
    // Set before the message is posted, so whatever handles it finds the soldier without hit
    // points.
    m_hitPoints = 0;
    HitReaction(false);
    (void)hit;
}

void NetSoldierEntity::onExplosionDeath(const void* hit) {
    m_hitDirectionKept = false;
    m_hitPoints = 0;
    HitReaction(true);
    (void)hit;
}

void NetSoldierEntity::onBulletHitFrom(const void*, const RwV3d& from) {
    m_hitFrom = from;
    m_hitDirectionKept = true;
    Post("HitByBullet");
}

int NetSoldierEntity::OnHitByBullet(const HitRecord* hit) {
    // Only the local player's bullets count here; the others' reach this
    // player through his own console.
    cNetGameSession& session = GetNetGameSession();
    cNetLocalAvatar* local = session.localAvatar();
    if (!hit || m_playerIndex < 0 || !local || !hit->shooter || hit->shooter != local->avatarEntity() ||
        hit->hitBox == -1)
        return 0;
    HitReaction(false);
    // Boxes outside 0 to 8 count at full damage; -1 was already turned away above.
    const float scale = hit->hitBox >= 0 && hit->hitBox <= 8 ? HitZoneDamageScale(hit->hitBox) : 1.0f;
    const float damage = hit->damage * scale;
    // Damage adds up until ReportHits sends it, so two hits of 20 and 10 go out as one message of
    // 30 if each scale is 1. Weapon and hit location are simply those of the latest hit.
    m_hitToVictim.setDamage(m_hitToVictim.damage + damage);
    m_hitToOthers.setDamage(m_hitToOthers.damage + damage);
    const int weapon = hit->shooter->GetWeaponInHand();
    m_hitToVictim.weaponType = m_hitToOthers.weaponType = weapon >= 0 && weapon <= 38 ? weapon : 0;
    m_hitToVictim.hitLocation = m_hitToOthers.hitLocation = hit->hitBox;
    m_hitPending = 1;
    GameEntity::NotifyTargetHit(this, hit->shooter, hit);
    return 1;
}

// The victim's message is guaranteed, as its damage must arrive; the other players get theirs
// without a guarantee. Nothing goes out while the timer runs, and hits made meanwhile stay pending
// for the next report.
void NetSoldierEntity::ReportHits() {
    cNetGameSession& session = GetNetGameSession();
    const int self = session.getLocalPlayerIndex();
    if (m_playerIndex < 0 || m_playerIndex == self || m_hitTimer > 0.0f || !m_hitPending) return;
    if (m_messenger) m_messenger->sendGuaranteedInOrder(&m_hitToVictim, PlayerBit(m_playerIndex));
    // Cleared once sent, here and for the others below, or the next report would count the same
    // damage again.
    m_hitToVictim.damage = 0.0f;
    session.log("Local player shot player %d\n", m_playerIndex);
    m_hitToOthers.victimIndex = m_playerIndex;
    // With players 0 to 3, the local player 0 and the victim 2, this leaves players 1 and 3. In a
    // match of two it is empty and the second message is skipped.
    const std::uint16_t others =
        static_cast<std::uint16_t>(session.playerMask() & ~PlayerBit(self) & ~PlayerBit(m_playerIndex));
    if (m_messenger && others) m_messenger->sendUnguaranteed(&m_hitToOthers, others);
    m_hitToOthers.damage = 0.0f;
    m_hitPending = 0;
    m_hitTimer = kHitReportSeconds;
}

void NetSoldierEntity::PreUpdate(float dt) {
    // The frame time counts sixtieths of a second and the timer seconds: a dt of 2 takes off 1/30.
    // It may run below zero, which ReportHits reads as ready, so a first hit is sent at the next
    // PreUpdate.
    m_hitTimer -= dt / 60.0f;
    ReportHits();
    SoldierEntity::PreUpdate(dt);
}
