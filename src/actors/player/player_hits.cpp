// The player's hits: bullets and blasts take its health with hurt and death
// sounds, camera shakes, the screen blur and the HUD's hit indicator; a
// shooter it can see slows it for a moment; its hit shape is an ellipsoid
// that shrinks with the stance; characters that walk into it are pushed
// off and told that they block the way; and the dead state's first frame.

#include "actors/player/player_hits.h"

#include "actors/defs/damage_variants.h"
#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/projectiles/projectile_params.h"
#include "actors/soldiers/soldier_entity.h"
#include "audio/sound_records.h"
#include "core/host_log.h"
#include "framework/game_clock.h"
#include "framework/level_camera.h"
#include "levelobjects/level/level_shell.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/spawning/player_trigger.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_v3d_ops.h"
#include "render/screen_effects.h"
#include "world/collision/entity_move_collision.h"
#include "world/collision/explosion_record.h"
#include "world/collision/hit_record.h"
#include "world/collision/shot_record.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_services.h"
#include "world/banks/model_helpers.h"
#include "world/entity/level_globals.h"

#include <algorithm>
#include <cmath>

using namespace rwmath;

namespace {

constexpr float kThird = 1.0f / 3.0f;
constexpr float kShooterSphereRadius = 500.0f;
constexpr float kClockSlow = 0.2f;
// Entity flags of the characters that the player collides with.
constexpr std::uint32_t kCharacterCollisionBits = 0x4;
// The body hierarchy's pelvis node id.
constexpr int kPelvisBone = 1;

float Length(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Returns the voice that was started, or 0 when the attribute is out of range or the level has no
// alias for it.
std::uintptr_t PlayAlias(PlayerEntity* player, int attribute) {
    if (attribute < 0 || attribute >= kGlobalSoundAliasIds) return 0;
    LevelSound& sound = GetLevelSound();
    const GodID alias = sound.Globals().aliases[attribute];
    if (alias.IsNone()) return 0;
    return sound.PlaySoundAlias(sound.VoiceManagerOf(player), alias, player, 0, player->GetPosition(), 0, 0);
}

// Keeps the hit's melee value inside the hurt and death sound tables that it indexes.
int MeleeIndex(int melee) { return std::clamp(melee, 0, 2); }

// The shooter's world sphere (its atomic's, else its position with 500)
// within every plane of the level camera's view volume.
bool ShooterInView(GameEntity* shooter) {
    RwCamera* camera = GetLevelCamera();
    // Without a camera or a shooter the answer is "not in view", so a hit from nobody never starts
    // the slowdown.
    if (!camera || !shooter) return false;
    RwSphere sphere;
    // An atomic without a frame has no place in the world, so its sphere cannot be used and the
    // position serves instead.
    if (RpAtomic* atomic = shooter->GetCollisionAtomic(); atomic && RpAtomicGetFrame(atomic)) {
        sphere = *RpAtomicGetWorldBoundingSphere(atomic);
    } else {
        const RwV3d* p = shooter->GetPosition();
        if (!p) return false;
        sphere = RwSphere{*p, kShooterSphereRadius};
    }
    // A sphere that merely crosses the edge of the view still counts as seen.
    return RwCameraFrustumTestSphere(camera, &sphere) != rwSPHEREOUTSIDE;
}

void Blur(float strength, float time, float decay) { StartMotionBlur(static_cast<int>(strength), time, decay); }

}  // namespace

// Health runs from 0 to 1, so damage is turned into a share of the maximum: 25 points against 100
// give 0.25. The floor of 1 prevents a division by zero.
float PlayerDamageFraction(float damage, int maxHitPoints) {
    return damage / static_cast<float>(std::max(1, maxHitPoints));
}

// Damage is whole up to values[4], then falls in a straight line to nothing at the reach, which
// depends on posture. With whole damage 0.5, full radius 100 and reach 300, a distance of 200
// gives 0.25. False means that the blast misses this posture, and fraction is then left unwritten.
bool ShapedBlastFraction(const float values[11], float blastRadius, float damage, int maxHitPoints, int posture,
                         float d, float* fraction) {
    const float full = values[4];
    const float whole = PlayerDamageFraction(damage, maxHitPoints);
    const float reach = posture == 1 ? values[0] : posture == 2 ? values[1] : blastRadius;
    // Posture 0 is not turned away here; beyond its reach the clamp further down yields a fraction
    // of 0.
    if (posture != 0 && d > reach) return false;
    // The second test also covers a reach no larger than the full radius, which would otherwise
    // divide by zero or a negative number.
    if (d <= full || !(reach - full > 0.0f)) {
        *fraction = whole;
        return true;
    }
    *fraction = std::max(0.0f, whole * (1.0f - (d - full) / (reach - full)));
    return true;
}

int PlayerEntity::OnHitByBullet(const HitRecord* hit) {
    if (m_invulnerable || !hit) return 0;
    GameEntity* shooter = hit->shooter;
    // While the slowdown from an earlier hit runs, further bullets cost no health and make no
    // sound or shake; they only update the last attacker.
    if (m_hitTimer <= 0.0f) {
        NotifyTargetHit(this, shooter, hit);
        const int melee = MeleeIndex(hit->melee);
        // Camera mode 1 spares the health alone. Sounds, shakes and the hit indicator go on as
        // usual.
        const bool boneMode = m_cameraEntity && m_cameraEntity->Mode() == 1;
        if (!PlayerInvulnerabilityWord && !boneMode) {
            const float fraction = PlayerDamageFraction(hit->damage2 * PlayerBulletDamageFactor(), m_maxHitPoints);
            // Tested before the subtraction, so the death sound belongs to the one hit that
            // crosses zero. With health 0.2 and a fraction of 0.25 it plays, health is clamped to
            // 0 and the hurt sound below is skipped.
            if (m_health > 0.0f && m_health - fraction <= 0.0f)
                m_deathSoundVoice = PlayAlias(this, kPlayerDeathSound[melee]);
            m_health = std::max(0.0f, m_health - fraction);
        }
        if (m_health > 0.0f) PlayAlias(this, kPlayerHurtSound[melee]);
        if (ShooterInView(shooter)) {
            // Only a shooter in view starts the timer, and with it the pause in damage. Hits from
            // outside the view leave it unset, so the next bullet counts in full.
            m_hitTimer = m_hitSlowTime;
            m_hitForwardTimer = m_hitSlowForwardTime;
            if (hit->melee & 1) {
                Blur(600.0f, 30.0f, 12.0f);
                ShakeCamera(5.0f, 15.0f, kThird);
            }
        }
        ShakeCamera(2.0f, 4.0f, 0.5f);
        // The indicator follows the shooter when there is one; the hit point is handed over only
        // as a substitute.
        GetLevelShell().ShowHitIndicator(shooter, shooter ? nullptr : hit->hitPoint);
        HostLog("player %d: hit by a bullet of %.1f, health %.3f, the HUD points toward %s\n", m_playerIndex,
                static_cast<double>(hit->damage2), static_cast<double>(m_health), shooter ? "the shooter" : "the shot");
    }
    // Placed outside the timer test so that the AI learns of the attacker even from bullets that
    // did no harm.
    if (shooter) m_ai.SetLastAttacker(shooter);
    return 0;
}

int PlayerEntity::OnHitByExplosion(const ExplosionRecord* record) {
    // Written as a negated comparison so that a damage value that is not a number is turned away
    // as well.
    if (m_invulnerable || !record || !(record->damage > 0.0f)) return 0;
    GameEntity* shooter = EntityFromHandleValue(record->shooterHandle);
    const ShotRecord shot{record->projectile, record->radiusX};
    int inLine = 0;
    // Besides deciding whether the blast reaches the player, this fills inLine, which weakens the
    // shock and shake below.
    if (!TestHitFrom(&shot, shooter, &inLine)) return 0;
    const RwV3d* p = GetPosition();
    if (!p) return 0;
    const RwV3d centre = record->Centre();
    const float d = Length(*p - centre);
    const float radius = record->radiusX > 0.0f ? record->radiusX : 100.0f;
    if (d > radius) return 1;
    const bool inVehicle = m_state == eInVehicle;
    // The shake fades from 10 at the centre to 0 at the edge. At a quarter of the radius the
    // amplitude is 7.5 and the time passed with it 22.5.
    const float amplitude = (1.0f - d / radius) * 10.0f;
    float fraction = 0.0f;
    const auto* params = static_cast<const ProjectileParams*>(record->params);
    // Without projectile parameters, damage falls evenly from the centre to the radius, and the
    // near half of the blast also shocks a player who is not driving. With parameters, the
    // explosion's own values shape both.
    if (!params) {
        fraction = (1.0f - d / radius) * PlayerDamageFraction(record->damage, m_maxHitPoints);
        if (d < radius * 0.5f && !inVehicle) {
            if (inLine)
                Shock(2.5f, 0.5f);
            else
                Shock(5.0f, 1.0f);
        } else {
            ShakeCamera(amplitude, 3.0f * amplitude, kThird);
        }
    } else {
        const float* v = params->explosionValues;
        int posture = std::clamp(static_cast<int>(m_stance), 0, 2);
        // A blast well above the player overrides the stance: more than 145 units up it counts as
        // posture 2, and more than 90 raises posture 0 to 1. A centre 100 above thus turns 0 into
        // 1 but leaves 2 alone.
        if (centre.y - p->y > 145.0f)
            posture = 2;
        else if (centre.y - p->y > 90.0f && posture == 0)
            posture = 1;
        // Has to follow the height rules, since it overrides them: in the driver's seat the reach
        // is the blast radius.
        if (inVehicle) posture = 0;
        // Leaving here also skips the hit notice, the shake and the indicator, so a blast out of
        // the posture's reach goes unnoticed.
        if (!ShapedBlastFraction(v, radius, record->damage, m_maxHitPoints, posture, d, &fraction)) return 0;
        NotifyTargetHit(this, shooter, nullptr);
        if ((d < v[5] || d < v[9]) && !inVehicle)
            ExplosionShake(d, inLine ? v[10] * 0.5f : v[10], v[9], inLine ? 0.5f : 1.0f, v[5], v[6], v[7], v[8]);
        else
            ShakeCamera(amplitude, 3.0f * amplitude, kThird);
    }
    const bool boneMode = m_cameraEntity && m_cameraEntity->Mode() == 1;
    if (!PlayerInvulnerabilityWord && !boneMode) {
        m_health -= std::max(0.0f, fraction);
        m_health = std::max(0.0f, m_health);
        // Unlike a bullet, a blast starts the timer whether or not its shooter is in view. It does
        // not check the timer itself, so blasts can follow one another while bullets are held off.
        m_hitTimer = m_hitSlowTime;
        m_hitForwardTimer = m_hitSlowForwardTime;
        if (m_health <= 0.0f) m_deathSoundVoice = PlayAlias(this, kPlayerExplosionDeathSound);
    }
    GetLevelShell().ShowHitIndicator(shooter, shooter ? nullptr : &centre);
    return 0;
}

// Shake and shock have separate radii, so a blast can cause either one alone. The shock time is
// proportional to strength times scale: strength 2 at scale 1 gives 24, while an in-line blast,
// with both halved, gives 6.
void PlayerEntity::ExplosionShake(float distance, float shockStrength, float shockRadius, float scale,
                                  float shakeRadius, float shakeAmplitude, float shakeTime, float shakeDecay) {
    if (distance < shakeRadius) ShakeCamera(scale * shakeAmplitude, shakeTime, shakeDecay);
    if (distance < shockRadius) {
        const float t = shockStrength * 60.0f * scale / 5.0f;
        Blur(150.0f, t, shakeDecay);
        // The slowed clock gets the same duration as the blur, so the two effects belong together.
        SetTimeScale(kClockSlow, t);
    }
}

// Strength sets how long the blur and slow clock are asked to last, shakeSize only the camera
// shake. Shock(5, 1) gives amplitude 20, shake time 60 and a blur time of 60; Shock(2.5, 0.5)
// halves all three.
void PlayerEntity::Shock(float strength, float shakeSize) {
    const float amplitude = 20.0f * shakeSize;
    ShakeCamera(amplitude, 3.0f * amplitude, kThird);
    const float t = strength * 60.0f / 5.0f;
    Blur(150.0f, t, 12.0f);
    SetTimeScale(kClockSlow, t);
}

void PlayerEntity::ShakeCamera(float size) { ShakeCamera(size, 3.0f * size, kThird); }

void PlayerEntity::ApplyParticleConcussion(const ParticleConcussion& block, const RwV3d& position) {
    RwV3d at;
    // Distance is measured from the camera, not the body, so without a camera position there is no
    // effect.
    if (!(m_cameraEntity && m_cameraEntity->Position(&at))) return;
    const float d = Length(at - position);
    // Radii of 0 or less reach nothing.
    if (block.shakeRadius > 0.0f && d < block.shakeRadius)
        ShakeCamera((1.0f - d / block.shakeRadius) * block.shakeAmount, block.shakeTime, block.shakeDecay);
    // Strength fades linearly with distance: at 50 of a radius of 200, a shockStrength of 4
    // becomes 3.
    if (block.shockRadius > 0.0f && d < block.shockRadius)
        Shock((1.0f - d / block.shockRadius) * block.shockStrength, 1.0f);
}

float PlayerEntity::AddHealth(float fraction) {
    // The clamp keeps health within the 0 to 1 range that the hit code relies on; a negative
    // fraction takes health away.
    m_health = std::clamp(m_health + fraction, 0.0f, 1.0f);
    return m_health;
}

void PlayerEntity::StoreCarryOverState(CarryOverState* record) const {
    if (!record) return;
    record->maxHealth = m_maxHitPoints;
    record->healthFraction = m_health;
    // The level the state was saved in: where the level end began (the
    // current level has become the next one by now).
    const int previous = GetPreviousLevel();
    record->recordedLevel = previous >= 0 ? previous : GetCurrentLevel();
    // A thrown item in hand is put away: the carried weapon goes over.
    const PlayerWeapon* hand = Weapon(m_currentWeapon);
    const bool thrown = hand && hand->weaponClass == PlayerWeapon::eClassThrown;
    record->currentWeaponType = thrown ? m_carried[m_activeCarried ? 1 : 0] : m_currentWeapon;
    record->currentWeaponSlot = m_activeCarried;
    for (int i = 0; i < 2; ++i) {
        record->carriedWeaponTypes[i] = m_carried[i];
        const PlayerWeapon* w = m_carried[i] >= 0 ? Weapon(m_carried[i]) : nullptr;
        // Loaded rounds and reserve are saved as one sum, 12 and 48 as 60, so the split between
        // them is not kept.
        record->carriedWeaponAmmo[i] = w ? w->rounds + w->reserve : 0;
    }
    // Element 0 receives the number of entries and the item counts follow, which is why the array
    // has one extra element and the copy below reads from i + 1.
    std::int32_t inventory[PlayerInventory::kItems + 1];
    m_inventory.CopyTo(inventory);
    record->inventoryEntries = inventory[0];
    for (int i = 0; i < PlayerInventory::kItems; ++i) record->inventoryCounts[i] = inventory[i + 1];
}

// Reports contact without testing any geometry and marks the move context, so whatever asks is
// told that it touched the player.
int PlayerEntity::IntersectGeometry(RpAtomic*, RpIntersection*, MoveContext* context) {
    if (context) context->entityContact = 1;
    return 1;
}

int PlayerEntity::OnEntityImpact(GameEntity* other) {
    if (!other || other == this) return 1;
    // Two kinds of entity matter here: soldiers with the collision bit set, and entities with a
    // collision atomic that are under gravity. Anything else returns before the player is moved.
    const bool character = (other->StateFlags() & kCharacterCollisionBits) != 0 && other->AsSoldierEntity();
    const bool physical = other->GetCollisionAtomic() != nullptr && other->HasState(eEntityGravity);
    if (!character && !physical) return 1;
    RwV3d* mine = GetPosition();
    const RwV3d* position = other->GetPosition();
    if (!mine || !position) return 1;
    // A copy, so that the height can be replaced by the pelvis height without moving the other
    // entity.
    RwV3d at = *position;
    // A soldier in cover crouches behind it: its pelvis gives its height.
    SoldierEntity* soldier = other->AsSoldierEntity();
    RwMatrix pelvis;
    if (soldier && soldier->CoverNode() && soldier->BoneMatrix(kPelvisBone, &pelvis)) at.y = pelvis.pos.y;
    const RwV3d* theirs = &at;
    RwV3d d{mine->x - theirs->x, 0.0f, mine->z - theirs->z};
    const float separation = Length(d);
    // Some overlap is allowed: radii of 50 and 50 give a wanted distance of 80, not 100.
    const float wanted = (m_radius + other->m_radius) / 1.25f;
    // Two entities on exactly the same spot have no direction to separate along, and dividing by
    // that distance would fail, so they are left in place.
    if (separation < wanted && separation > 0.0f) {
        // It is the player who is moved, straight away from the other and level with the ground.
        // At 40 apart with 80 wanted, it ends up 80 from the other along the same line.
        const RwV3d moved{theirs->x + d.x / separation * wanted, mine->y, theirs->z + d.z / separation * wanted};
        SetPosition(&moved);
    }
    if (soldier) {
        RwCamera* camera = GetLevelCamera();
        RwFrame* frame = camera ? RwCameraGetFrame(camera) : nullptr;
        const RwV3d view = frame ? RwFrameGetLTM(frame)->at : (GetForward() ? *GetForward() : RwV3d{0, 0, 1});
        // The position is fetched again because the push above may have changed it.
        const RwV3d toOther = *theirs - *GetPosition();
        const float distance = Length(toOther);
        const float dot = distance > 0.0f ? (view.x * toOther.x + view.y * toOther.y + view.z * toOther.z) / distance : 0.0f;
        // The limit grows as the soldier nears the middle of the view: 220 units straight ahead,
        // 120 at a cosine of 0.5, and barely 20 near the side. Soldiers at the side or behind get
        // no message.
        if (dot > 0.0f && distance < (dot * 5.0f + 0.5f) * 40.0f) {
            const EntityServices& s = GetEntityServices();
            const std::uint32_t arg = m_aiObject;
            if (s.postMessage) s.postMessage("BlockingEntity", other->GetAIObject(), &arg, 1);
        }
    }
    return 1;
}

// Index counts entries of the hierarchy's matrix array. On false nothing is written to out, so
// callers need a fallback of their own, as TraceRay has.
bool PlayerEntity::BoneWorldMatrix(int index, RwMatrix* out) {
    RpHAnimHierarchy* h = ClumpGetAnimHierarchy(m_body.Get());
    if (!out || !h || !h->pMatrixArray || index < 0 || index >= h->numNodes) return false;
    *out = h->pMatrixArray[index];
    // Matrices kept in the hierarchy's own space are carried into the world.
    if ((h->flags & rpHANIMHIERARCHYLOCALSPACEMATRICES) && h->parentFrame)
        RwMatrixMultiply(out, &h->pMatrixArray[index], RwFrameGetLTM(h->parentFrame));
    return true;
}

int PlayerEntity::TraceRay(int, const RwLine* segment, float* t, float scale) {
    const RwV3d* p = GetPosition();
    if (!p || !segment) return 0;
    const int s = std::clamp(static_cast<int>(m_stance), 0, 2);
    const float rx = m_radius * scale;
    const float ry = m_hitHeight[s] * scale;
    if (!(rx > 0.0f) || !(ry > 0.0f)) return 0;
    // The ellipsoid hangs from the head bone; a body without its hierarchy
    // takes the head at the eye, above the feet.
    RwMatrix head;
    // The position lies m_halfHeight above the feet, so subtracting that and adding the eye height
    // gives the eye. With y 100, half height 90 and eye height 160, the head is taken at 170.
    const float headHeight = BoneWorldMatrix(kHeadBone, &head) ? head.pos.y : p->y - m_halfHeight + m_eyeHeight;
    const RwV3d centre{p->x, headHeight + m_hitCentre[s], p->z};
    // Inverse squared radii turn the ellipsoid into a unit sphere test: a point lies on its
    // surface when the weighted squares of its offsets add up to 1.
    const RwV3d weights{1.0f / (rx * rx), 1.0f / (ry * ry), 1.0f / (rx * rx)};
    float hitT = 0.0f;
    if (!SegmentIntersect(&centre, &weights, segment, &hitT)) return 0;
    if (t) *t = hitT;
    return 1;
}

int PlayerEntity::GetTargetPoint(RwV3d* out, GameEntity* aimer) {
    RwFrame* frame = GetRootFrame();
    if (!out || !frame) return 0;
    *out = RwFrameGetLTM(frame)->pos;
    const int s = std::clamp(static_cast<int>(m_stance), 0, 2);
    // Only another entity counts as aiming at the player. A null aimer, or the player itself,
    // takes the second set of offsets, where the turret view replaces the stance's value by 15.
    const bool atPlayer = aimer != nullptr && aimer != this;
    static constexpr float kAimedAt[3] = {20.0f, 40.0f, 30.0f};
    static constexpr float kOther[3] = {-30.0f, 5.0f, 25.0f};
    out->y += atPlayer ? kAimedAt[s] : IsInTurretView() ? 15.0f : kOther[s];
    return 1;
}

void PlayerEntity::EnterDeadState() {
    // Makes the entry run once, so the weapon is not told of the death a second time.
    if (m_deadEntered) return;
    m_deadEntered = 1;
    PlayerWeapon* weapon = CurrentWeapon();
    // A thrown item in hand is put away for the weapon before it.
    if (weapon && weapon->weaponClass == 2 && m_previousWeapon != m_currentWeapon) {
        weapon->Unequip();
        m_currentWeapon = m_previousWeapon;
        // Looked up again after the switch, so that HandleDeath below goes to the weapon now in
        // hand and not to the thrown item.
        weapon = CurrentWeapon();
        if (weapon) weapon->Equip(1, 1);
    }
    if (weapon) weapon->HandleDeath();
    m_dead = 1;
    if (m_zoomed || m_unzooming) EndZoom();
}
