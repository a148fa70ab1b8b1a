/*
 * Runs the weapon a non-player character holds, from cloning its model to launching its
 * projectiles. Equip fills the weapon from a definition, AddModelToWorld places the model and
 * SetReady raises the firing flag; UpdateFiring then decides when Fire launches a shot, while
 * UpdateBursts draws how many shots and bursts follow. Definitions are shared between weapons and
 * partly written here, and one set of throw settings serves them all. Equip refuses a weapon that
 * already holds something, so Unequip must come before a change.
 */
#include "actors/soldiers/npc_weapon.h"

#include "actors/defs/npc_weapon_defs.h"
#include "actors/projectiles/projectile.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/soldiers/soldier_variants.h"
#include "actors/soldiers/weapon_holder.h"
#include "ai/controller/ai_data.h"
#include "audio/play_sound_alias.h"
#include "audio/voice_manager.h"
#include "core/math_routines.h"
#include "core/settings_record.h"
#include "framework/level_sections.h"
#include "god/god_database.h"
#include "god/god_weapon_data.h"
#include "levelobjects/sound/level_sound.h"
#include "levelobjects/level/shell_gameplay_tables.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "render/particle_systems.h"
#include "world/animation/attach_points.h"
#include "world/banks/god_clump.h"
#include "world/entity/game_entity.h"
#include "world/entity/world_entity_support.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr std::uint32_t kFireTag = 0x46495245;  // 'FIRE'
constexpr float kAimOffsetTop = 75.0f;
constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

// File-scope: the throw settings the level's records fill, shared by every NPC weapon.
NPCThrowParams g_throw;

// Saturating truncation, NaN 0.
int TruncToInt(float v) {
    // Converting a float outside the int range is undefined in C++, so NaN and both ends are
    // caught before the cast.
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(v);
}

float RandomUnit() { return static_cast<float>(RpRandom() & 0x7fffffff) * (1.0f / 2147483648.0f); }

// a + r mod (b - a + 1) with a the lower and b the higher bound, in 64 bits.
std::int32_t RandomCount(std::int32_t x, std::int32_t y) {
    // The bounds may come in either order: for 5 and 2 a draw of 10 gives 2 + 10 mod 4 = 4.
    // Sixty-four bits keep b - a + 1 from overflowing when the bounds lie far apart.
    const std::int64_t a = std::min(x, y), b = std::max(x, y);
    const std::int64_t r = static_cast<std::int64_t>(RpRandom());
    return static_cast<std::int32_t>(a + r % (b - a + 1));
}

float RandomBetween(float x, float y) {
    const float a = std::min(x, y), b = std::max(x, y);
    return a + (b - a) * RandomUnit();
}

float RandomSpread(float limit) { return (RandomUnit() * 2.0f - 1.0f) * limit; }

RpAtomic* RenderOnly(RpAtomic* atomic, void*) {
    // This overwrites the flags, so RenderWare's collision test flag goes too. Returning the
    // atomic lets RpClumpForAllAtomics go on to the next one.
    RpAtomicSetFlags(atomic, rpATOMICRENDER);
    return atomic;
}

RpClump* WeaponDataClump(GodAsset* data) {
    if (!data || data->GetType() != GodWeaponData::kType) return nullptr;
    return GetClumpOfRef(static_cast<GodWeaponData*>(data)->model);
}

// The holder's distance band of the definition: short without an AI
// controller or below the medium range, medium below the long range.
int Band(const NPCWeaponDef& d, float distance) {
    if (distance < d.minMediumRange) return eBandShort;
    if (distance < d.minLongRange) return eBandMedium;
    return eBandLong;
}

// About one of the matrix's own axes (taken before it turns).
void Rotate(RwMatrix* m, RwV3d axis, float degrees) {
    // The axis comes by value because callers pass a row of m itself, which changes as the matrix
    // turns.
    const RwV3d pos = m->pos;
    RotateMatrixAboutAxis(m, &axis, degrees * kDegrees);
    m->pos = pos;
}

// A muzzle system stands at the muzzle of the held weapon whose slot holds
// it; once the holder or that weapon is gone it stays where it was.
int FollowHeldMuzzle(ParticleSystem* system, float) {
    RwMatrix at;
    if (FollowMuzzleParticle(system->owner, system, &at)) system->emitter = at;
    return 1;
}

}  // namespace

NPCThrowParams& GetNPCThrowParams() { return g_throw; }

// Finds the speed v that takes a body launched at pitch P through the point e ahead and h above,
// from h = e tan P + g e^2 / (2 v^2 cos^2 P), with g negative for a downward pull. For e = 1000, h
// = 0, P = 45 and g = -980, k is -500 and q is 980000, so the speed is about 990.
ThrowSolution SolveThrow(float e, float h, int drawnAngle, float g) {
    ThrowSolution s;
    s.elevation = e > 0.0f ? std::atan(h / e) / kDegrees : 0.0f;
    const float E = s.elevation;
    // The drawn pitch stands unless it and the target's elevation add up to more than 80 degrees;
    // then the pitch goes halfway between the elevation and straight up. With E = 50 and 45 drawn
    // the sum is 95, so the pitch is 20 + 50 = 70.
    s.pitch = E + static_cast<float>(drawnAngle) > 80.0f
                  ? TruncToInt((90.0f - E) * 0.5f + E)
                  : drawnAngle;
    // The launch direction: pitched up by P from the horizontal.
    const float u = std::cos(static_cast<float>(s.pitch) * kDegrees);
    const float w = std::sin(static_cast<float>(s.pitch) * kDegrees);
    const float k = u * (h * u - e * w);
    // Near zero, as when the launch line already points at the target, the division would blow up;
    // the speed then keeps its starting value.
    if (std::fabs(k) > 0.0001f) {
        const float q = 0.5f * g * e * e / k;
        s.speed = q > 0.0f ? std::sqrt(q) : q < 0.0f ? -q : 0.0f;
    }
    return s;
}

NPCWeapon::NPCWeapon() {
    RwMatrixSetIdentity(&holdMatrix);
}

NPCWeapon::~NPCWeapon() {
    if (equipped) Unequip();
    for (ParticleHandle& h : muzzleHandles) ParticleHandle::Release(&h);
    model.Release();
}

const NPCWeaponDef* NPCWeapon::Def() const { return GetNPCWeaponDef(defIndex); }
GameEntity* NPCWeapon::Holder() const { return EntityFromHandleValue(owner); }

// Takes a definition into an empty weapon. If the definition, holder or model is missing it
// returns silently, with defIndex still -1 and no model.
void NPCWeapon::Equip(GameEntity* holder, int index) {
    if (model.Get() || defIndex != -1) return;
    NPCWeaponDef* d = GetNPCWeaponDef(index);
    if (!d || !holder) return;
    weaponData = GodAssetFind(d->weaponDataId);
    RpClump* source = WeaponDataClump(weaponData);
    if (!source) return;
    RpClump* copy = RpClumpClone(source);
    if (!copy) return;
    model.Set(copy);
    model.SetOwner(holder);
    RpClumpForAllAtomics(copy, RenderOnly, nullptr);

    holderValue = d->holderValue;
    defIndex = index;
    inWorld = fireRequested = hasShotLocation = 0;
    shotTimer = 0.0f;
    rounds = d->clipSize;
    owner = holder->GetHandle();

    // The projectile record belongs to the shared definition, so other weapons of the same index
    // launch the model written here too.
    if (d->firesProjectileModel) {
        if (GodClump* clump = GodAsClump(GodAssetFind(d->projectileModelId))) {
            if (RpClump* c = clump->GetClump()) {
                RpClumpForAllAtomics(c, RenderOnly, nullptr);
                d->projectile.model = c;
            }
        }
    }
    // The low three bits of the kind word give the side: kind 34 leaves 2 and kind 33 leaves 1, so
    // a grenade held by the first spawns with 0x402.
    const std::uint32_t side = (holder->KindWord() & 7) == 2 ? 2u : 1u;
    const int group = GetNPCWeaponGroupType(index);
    if (group == kNPCWeaponGroupGrenade) {
        d->projectile.model = source;
        d->projectile.kind = 2;
        spawnFlags = 0x400 | side;
    } else {
        spawnFlags = (d->firesProjectileModel ? 0x1000u : 0x200u) | side;
        d->projectile.kind = d->firesProjectileModel ? 3 : 0;
    }
    muzzleOffset = d->muzzleOffset;
    shotTimer = 0.0f;
    firing = holdFire = 0;
    aimAtTarget = 1;
    aimSettleTimer = d->aimSettleTime;
    aimOffset = aimOffsetFloor = group == 0 ? -25.0f : 0.0f;
    d->projectile.trails[0] = d->trail[0];
    d->projectile.trails[1] = d->trail[1];
    // Draws the first bursts through defIndex and owner, so both must be set by now; the 0 keeps
    // burst messages from being posted during set-up.
    if (holder->GetAIController()) UpdateBursts(0);
    if (d->hasMuzzleFlash) muzzleParticles[0] = d->muzzleFlashParticle;
    equipped = 1;
}

void NPCWeapon::StopMuzzleParticles() {
    for (ParticleHandle& h : muzzleHandles)
        if (h.system) StopParticleSystem(h.system);
}

void NPCWeapon::Unequip() {
    StopMuzzleParticles();
    // The clump must leave the level sections before Release lets go of it, or they could keep a
    // pointer to a freed model.
    if (RpClump* c = model.Get()) SectionsRemoveClump(c);
    model.Release();
    equipped = 0;
    defIndex = -1;
    inWorld = 0;
}

void NPCWeapon::AddModelToWorld() {
    if (inWorld) return;
    inWorld = 1;
    if (RpClump* c = model.Get()) SectionsPlaceClump(c);
}

// Takes the model out of the world as well as ending fire, so AddModelToWorld is needed before
// UpdateFiring can shoot again. A repeated call returns 0 and does not post AllBurstsFinished a
// second time.
int NPCWeapon::StopFiring() {
    if (!inWorld) return 0;
    inWorld = 0;
    if (RpClump* c = model.Get()) SectionsRemoveClump(c);
    if (GameEntity* h = Holder()) {
        if (h->GetAIObject()) PostToEntity(h, "AllBurstsFinished", nullptr, 0);
        h->SetFiring(0);
    }
    firing = 0;
    UpdateFireSound();
    StopMuzzleParticles();
    return 1;
}

void NPCWeapon::SetReady(int on, const std::uint32_t* particles) {
    firing = on;
    if (on)
        fireRequested = 1;
    else
        UpdateFireSound();
    if (particles) std::copy(particles, particles + 3, muzzleParticles);
}

// Advances the weapon by a step of t. While firing, the aim first settles and then climbs before
// the shot is decided; otherwise the settle time and the aim drift back.
int NPCWeapon::UpdateFiring(float t) {
    const NPCWeaponDef* d = Def();
    if (!d) return -1;
    if (inWorld && firing && !holdFire) {
        if (fireAtNoTarget) {
            aimOffset = 0.0f;
        } else if (aimSettleTimer > 0.0f || aimOffset >= kAimOffsetTop) {
            aimSettleTimer -= t;
        } else {
            aimOffset += d->aimRiseRate * t;
        }
        if (const SoldierVariants& v = GetSoldierVariants(); v.fireStep) {
            // A variant's fireStep replaces the rest of the step, so the shot timing and the
            // clearing of fireRequested below are skipped.
            v.fireStep(*this, t);
            return 0;
        }
        GameEntity* h = Holder();
        WeaponHolder* holder = WeaponHolderOf(h);
        RwV3d shotPoint;
        const bool soldier = h && h->AsSoldierEntity() && holder && holder->ShotPoint(&shotPoint);
        if (d->automatic) {
            // At most one shot leaves per call. Fire adds shotInterval to the timer, so lateness
            // carries over: 1 left, a step of 3 and an interval of 6 leave 4 until the next shot.
            shotTimer -= t;
            if (shotTimer <= 0.0f && soldier) Fire(&shotPoint);
        } else {
            if (soldier) Fire(&shotPoint);
            shotTimer = 0.0f;
            firing = 0;
            if (h) h->SetFiring(0);
        }
        fireRequested = 0;
    } else {
        aimSettleTimer = std::min(aimSettleTimer + t, d->aimSettleTime);
        aimOffset = std::max(aimOffset + d->aimFallRate * t, aimOffsetFloor);
    }
    return 0;
}

const RwMatrix* NPCWeapon::ModelMatrix() const {
    RpClump* c = model.Get();
    RwFrame* f = c ? RpClumpGetFrame(c) : nullptr;
    return f ? RwFrameGetMatrix(f) : nullptr;
}

// Looks for the 'FIRE' point in the source clump and falls back on the definition's offset. It
// returns true either way; hasFirePoint tells the two cases apart.
bool NPCWeapon::MuzzleLocal(RwV3d* out, bool* hasFirePoint) {
    RwMatrix point;
    RpClump* source = WeaponDataClump(weaponData);
    const bool found = source && AttachPointFind(source, kFireTag) && AttachPointGetMatrix(source, &point, kFireTag, 1);
    if (hasFirePoint) *hasFirePoint = found;
    *out = found ? point.pos : muzzleOffset;
    return true;
}

bool NPCWeapon::GetMuzzlePosition(RwV3d* out) {
    const RwMatrix* m = ModelMatrix();
    if (!out || !m) return false;
    RwV3d local;
    MuzzleLocal(&local, nullptr);
    TransformPoint(out, &local, m);
    return true;
}

bool NPCWeapon::GetMuzzleMatrix(RwMatrix* out) {
    const RwMatrix* m = ModelMatrix();
    if (!out || !m) return false;
    *out = *m;
    return GetMuzzlePosition(&out->pos);
}

bool FollowMuzzleParticle(EntityHandle holder, const ParticleSystem* system, RwMatrix* out) {
    WeaponHolder* h = system ? WeaponHolderOf(EntityFromHandleValue(holder)) : nullptr;
    for (int hand = 0; h && hand < 2; ++hand) {
        NPCWeapon* w = h->HeldWeapon(hand);
        if (!w) continue;
        for (const ParticleHandle& m : w->muzzleHandles)
            if (m.system == system) return w->GetMuzzleMatrix(out);
    }
    return false;
}

// Prefers a fixed shot location, taken without the aim offset, then the AI's target raised by the
// offset, and else a point 1000 units along the model's forward axis.
void NPCWeapon::GetAimPoint(RwV3d* out) {
    if (!out) return;
    if (hasShotLocation) {
        *out = shotLocation;
        return;
    }
    GameEntity* h = Holder();
    AIData* ai = h ? h->GetAIController() : nullptr;
    GameEntity* target = ai ? ai->GetTarget() : nullptr;
    if (aimAtTarget && target && target->GetTargetPoint(out, h)) {
        out->y += aimOffset;
        return;
    }
    const RwMatrix* m = ModelMatrix();
    *out = m ? RwV3d{m->pos.x + m->at.x * 1000.0f, m->pos.y + m->at.y * 1000.0f + aimOffset,
                     m->pos.z + m->at.z * 1000.0f}
             : RwV3d{0.0f, aimOffset, 0.0f};
}

// Launches one projectile toward the target, or toward GetAimPoint's answer for null. A grenade
// under gravity follows an arc solved by SolveThrow; other shots leave along the line from muzzle
// to aim. Returns -1 without a definition or model, or when the variant's clip test refuses.
int NPCWeapon::Fire(const RwV3d* target) {
    NPCWeaponDef* d = GetNPCWeaponDef(defIndex);
    const RwMatrix* modelMatrix = ModelMatrix();
    if (!d || !modelMatrix) return -1;
    if (const SoldierVariants& v = GetSoldierVariants(); v.emptyClip && v.emptyClip(*this)) return -1;
    GameEntity* h = Holder();
    RwV3d aim;
    if (target)
        aim = *target;
    else
        GetAimPoint(&aim);
    bool hasFirePoint = false;
    RwV3d local;
    MuzzleLocal(&local, &hasFirePoint);
    RwV3d muzzle;
    TransformPoint(&muzzle, &local, modelMatrix);
    RwV3d dir{aim.x - muzzle.x, aim.y - muzzle.y, aim.z - muzzle.z};

    RwMatrix L;
    RwMatrixSetIdentity(&L);
    const int group = GetNPCWeaponGroupType(defIndex);
    const float g = d->projectile.gravity;
    if (group == kNPCWeaponGroupGrenade && g != 0.0f) {
        RwV3d H{dir.x, 0.0f, dir.z};
        float e = 0.0f;
        const float hl2 = H.x * H.x + H.z * H.z;
        if (hl2 > 0.001f) {
            e = std::sqrt(hl2);
            H = RwV3d{H.x / e, 0.0f, H.z / e};
            e = std::min(e, g_throw.maxDistance);
        }
        MatrixLookAlong(&L, &H);
        const int drawn = RandomCount(g_throw.minAngle, g_throw.maxAngle);
        const ThrowSolution s = SolveThrow(e, aim.y - muzzle.y, drawn, g);
        Rotate(&L, L.right, -static_cast<float>(s.pitch));
        // The velocity below reads the speed from the shared definition, so a throw under gravity
        // must store its own before that line.
        d->projectileSpeed = s.speed;
        Rotate(&L, L.up, RandomSpread(g_throw.yawJitter));
    } else {
        const RwV3d along = dir.x * dir.x + dir.y * dir.y + dir.z * dir.z > 0.0f ? dir : modelMatrix->at;
        MatrixLookAlong(&L, &along);
    }
    // Shots at a fixed location and shots without a holder get no spread. Otherwise a yaw spread
    // of 4 with a difficulty scale of 0.5 turns the shot by up to 2 degrees either way.
    if (group != kNPCWeaponGroupGrenade && !hasShotLocation && h) {
        const float m = DifficultyScale(3, GetSettingsDifficulty());
        Rotate(&L, L.up, RandomSpread(h->GetSpreadYaw() * m));
        Rotate(&L, L.right, RandomSpread(h->GetSpreadPitch() * m));
    }
    L.pos = muzzle;
    const RwV3d velocity{L.at.x * d->projectileSpeed, L.at.y * d->projectileSpeed, L.at.z * d->projectileSpeed};

    if (hasFirePoint) {
        for (int i = 0; i < 3; ++i) {
            if (!muzzleParticles[i]) continue;
            if (muzzleHandles[i].system) StopParticleSystem(muzzleHandles[i].system);
            AttachMuzzleParticle(i, SpawnParticleSystem(muzzleParticles[i], &L, 0, 1, 0, 0));
        }
    }
    m_lastProjectile =
        ProjectileManager::Spawn(spawnFlags, h, &L, &velocity, h ? h->GetShotUserValue() : 0, &d->projectile, nullptr);
    if (group == kNPCWeaponGroupGrenade && g_throw.fuse >= 0.0f && m_lastProjectile)
        m_lastProjectile->spawnTime -= g_throw.fuse - d->projectile.fuseTime;

    // A looping sound starts once and runs until UpdateFireSound clears fireVoice; any other sound
    // plays anew with each shot.
    if (!d->fireSoundLoops || !fireVoice) {
        const SoundPlayResult played = PlaySoundAlias(h ? GetLevelSound().VoiceManagerOf(h) : nullptr, d->fireSoundId,
                                                      h, 0, h ? h->GetPosition() : nullptr, 0, 0);
        fireVoice = played.GetVoice();
    }
    shotMarker = 3;
    if (!unlimitedAmmo) --rounds;
    shotTimer += d->shotInterval;
    return 0;
}

// The settings go into the store shared by all weapons and stay there for later throws. With
// limited ammunition Fire takes a round, so the one added first leaves the count unchanged after a
// throw.
int NPCWeapon::ThrowGrenadeAt(const RwV3d* target, int minAngle, int maxAngle, float maxDistance, float yawJitter,
                              float fuse) {
    if (!Def()) return -1;
    g_throw = NPCThrowParams{minAngle, maxAngle, maxDistance, yawJitter, fuse};
    ++rounds;
    return Fire(target);
}

// Counts off a finished burst. With bursts left it draws the next one's shots; otherwise it draws
// a whole new series and stops firing until it is switched on again.
void NPCWeapon::UpdateBursts(int announce) {
    const NPCWeaponDef* d = Def();
    if (!d) return;
    GameEntity* h = Holder();
    AIData* ai = h ? h->GetAIController() : nullptr;
    --burstsLeft;
    if (burstsLeft > 0) {
        float pause = RandomBetween(d->burstPauseMin, d->burstPauseMax);
        shotsLeft = RandomCount(d->shotsMin, d->shotsMax);
        const int band = ai ? Band(*d, ai->GetCurrentTargetDistance()) : eBandShort;
        shotsLeft = std::max(1, shotsLeft + d->shotsAdjust[band]);
        pause += d->pauseAdjust[band];
        if (announce && h && h->GetAIObject()) {
            // Pauses are counted in sixtieths of a second, so 90 is posted as 1.5.
            const std::uint32_t seconds = FloatArgument(pause / 60.0f);
            PostToEntity(h, "SingleBurstFinished", &seconds, 1);
        }
    } else {
        burstsLeft = RandomCount(d->burstsMin, d->burstsMax);
        shotsLeft = RandomCount(d->shotsMin, d->shotsMax);
        // Without a target distance minMediumRange itself is used; it is not below the medium
        // bound, so Band answers medium as long as minLongRange is greater.
        const float distance = fireAtNoTarget || !ai ? d->minMediumRange : ai->GetCurrentTargetDistance();
        const int band = Band(*d, distance);
        burstsLeft = std::max(1, burstsLeft + d->burstsAdjust[band]);
        shotsLeft = std::max(1, shotsLeft + d->shotsAdjust[band]);
        if (announce && h && h->GetAIObject()) PostToEntity(h, "AllBurstsFinished", nullptr, 0);
        if (h) h->SetFiring(0);
        firing = 0;
    }
    UpdateFireSound();
    shotTimer = 0.0f;
}

const NPCWeaponDef* NPCWeapon::Reload() {
    const NPCWeaponDef* d = Def();
    if (d) rounds = d->clipSize;
    return d;
}

void NPCWeapon::ResetShotTimer(int immediate) {
    const NPCWeaponDef* d = Def();
    shotTimer = immediate || !d ? 0.0f : d->shotInterval;
}

// Ends the current fire sound, and for a looping one plays the closing sound after it. Clearing
// fireVoice is what lets Fire start the loop again.
void NPCWeapon::UpdateFireSound() {
    if (!fireVoice) return;
    StopVoice(fireVoice);
    fireVoice = nullptr;
    const NPCWeaponDef* d = Def();
    GameEntity* h = Holder();
    if (d && d->fireSoundLoops && h)
        PlaySoundAlias(GetLevelSound().VoiceManagerOf(h), d->fireEndSoundId, h, 0, h->GetPosition(), 0, 0);
}

void NPCWeapon::AttachMuzzleParticle(int slot, ParticleSystem* system) {
    if (slot < 0 || slot >= 3) return;
    ParticleHandle::Set(&muzzleHandles[slot], system);
    if (!system) return;
    // The system keeps the holder's handle, never a pointer to this weapon,
    // which may be gone before the system.
    system->owner = owner;
    system->callbackWord = static_cast<std::uint32_t>(slot);
    system->updateCallback = FollowHeldMuzzle;
}

float NPCWeapon::GetMinMediumRange() const { return Def() ? Def()->minMediumRange : 0.0f; }
float NPCWeapon::GetMinLongRange() const { return Def() ? Def()->minLongRange : 0.0f; }
float NPCWeapon::GetTooCloseForComfortRange() const { return Def() ? Def()->tooCloseRange : 0.0f; }
float NPCWeapon::GetStandMeleeRange() const { return Def() ? Def()->standMeleeRange : 0.0f; }
float NPCWeapon::GetLungeMeleeRange() const { return Def() ? Def()->lungeMeleeRange : 0.0f; }
float NPCWeapon::GetRunMeleeRange() const { return Def() ? Def()->runMeleeRange : 0.0f; }
float NPCWeapon::GetDamageValue() const { return Def() ? Def()->damage : 0.0f; }
float NPCWeapon::GetSecondDamageValue() const { return Def() ? Def()->secondDamage : 0.0f; }
int NPCWeapon::IsBoltActionRifle() const { return Def() ? Def()->boltAction : 0; }
int NPCWeapon::GetWeaponGroupType() const { return GetNPCWeaponGroupType(defIndex); }
int NPCWeapon::GetAnimClass() const { return GetNPCWeaponAnimClass(defIndex); }
int NPCWeapon::GetHoldClass() const { return GetNPCWeaponHoldClass(defIndex); }
