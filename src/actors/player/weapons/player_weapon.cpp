/*
 * Runs the behaviour shared by the player's weapons: setup, equipping, firing with recoil,
 * reloading, melee and the death sequence. Fire passes through BeginShot, which checks the
 * interval and the clip, then adds recoil, builds the shot matrix and spawns the projectile.
 * Longer actions start an animation and set flags such as reloading, switchState or deathStep;
 * HandleAnimEvent passes the animation's end to AnimEnded, which reads those flags to take the
 * next step. Where an animation cannot play, most of these steps are completed at once so that the
 * weapon does not wait for an end that will not come.
 */
#include "actors/player/weapons/player_weapon.h"

#include "actors/player/weapon_owner.h"
#include "actors/projectiles/projectile_manager.h"
#include "core/host_log.h"
#include "framework/run_state.h"
#include "levelobjects/level/level_shell.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_random.h"
#include "render/fade.h"
#include "world/banks/model_helpers.h"
#include "world/collision/world_line_query.h"
#include "world/entity/game_entity.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// File-scope: the hooks src/game installs for every player weapon.
PlayerWeaponServices g_services;
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// The view model's node ids of a type-4 drum and the node it turns on.
constexpr int kDrumBoneId = 11551;
constexpr int kDrumParentBoneId = 11556;

// Keeps 31 random bits and scales them to 0..1. The largest value, 0x7fffffff, rounds up to 2^31
// as a float, so exactly 1 is possible.
float RandomUnit() { return static_cast<float>(RpRandom() & 0x7fffffff) * (1.0f / 2147483648.0f); }
float RandomBetween(float a, float b) { return a + (b - a) * RandomUnit(); }

RwV3d Add(RwV3d a, RwV3d b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
RwV3d Scale(RwV3d a, float s) { return {a.x * s, a.y * s, a.z * s}; }

// Turns the matrix about one of its own axes.
void TurnAboutOwnAxis(RwMatrix* m, const RwV3d& axis, float degrees) {
    if (degrees == 0.0f) return;
    // The rotation is applied after the matrix and so swings its position about the world origin
    // too; the position is saved and put back to turn the axes alone.
    const RwV3d pos = m->pos;
    RwMatrixRotate(m, &axis, degrees, rwCOMBINEPOSTCONCAT);
    m->pos = pos;
}

// A blend of two matrices: positions along the line, axes blended and made
// orthonormal again.
void BlendMatrices(RwMatrix* out, const RwMatrix& a, const RwMatrix& b, float t) {
    *out = a;
    auto lerp = [t](RwV3d p, RwV3d q) { return RwV3d{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t}; };
    out->right = lerp(a.right, b.right);
    out->up = lerp(a.up, b.up);
    out->at = lerp(a.at, b.at);
    out->pos = lerp(a.pos, b.pos);
    // Blended axes are shorter than unit length and not square to each other. Fire scales the at
    // axis by the muzzle speed, so without this step a blended shot would also be slower.
    RwMatrixOrthoNormalize(out, out);
}

}  // namespace

// Returned by reference so that the hooks can be filled in. A hook may be empty, so test it before
// calling.
PlayerWeaponServices& GetPlayerWeaponServices() { return g_services; }

int PlayerWeapon::ClassOfType(int type) {
    switch (type) {
        case 0: case 1: case 27: case 28: return eClassRocket;
        case 29: case 35: return eClassVehicleGun;
        case 19: case 20: case 21: case 22: case 31: case 33: case 34: case 38: return eClassThrown;
        default: return eClassBase;
    }
}

PlayerWeapon::PlayerWeapon() {
    shellParams.kind = 1;
    throwParams.kind = 1;
}

PlayerWeapon::~PlayerWeapon() { UnloadModel(); }

// Puts all of the state below back to its start, with a full clip and no reserve. Derived classes
// call this first and then set their own weaponClass.
void PlayerWeapon::Init(WeaponOwner* holder, RpClump* body, int type, int inLoadout) {
    equipped = 0;
    owner = holder;
    weaponType = type;
    weaponClass = eClassBase;
    modelLoaded = 0;
    switchState = 0;
    def = GetPlayerWeaponDef(type);
    bodyModel = body;
    // The old model goes first, so a repeated Init does not load a second one over it.
    if (inLoadout) {
        UnloadModel();
        LoadModel();
    }
    rounds = def ? def->clipSize : 0;
    // Large enough that the first shot is not held back by the fire interval.
    timeSinceShot = 10000.0f;
    ready = 1;
    reserve = 0;
    flashScaleNow = flashTwistNow = 1.0f;
    active = 1;
    partner = nullptr;
    atRest = 1;
    meleeActive = reloading = deathStep = 0;
    spreadLevel = recoilYaw = recoilPitch = 0.0f;
    std::memset(kickHistory, 0, sizeof kickHistory);
    recoilActive = burstShots = shotFired = fireAnimActive = fireSoundPlaying = reloadInterrupted = 0;
    reloadStep = 0;
    altModeOn = altModeOff = altMode = stanceAnimPending = 0;
    for (int s = 0; s < kStances; ++s) {
        // These are working copies: recoil shifts them shot by shot while the shared definition
        // stays unchanged.
        viewOffsets[s] = def ? def->viewOffsetB[s] : RwV3d{0, 0, 0};
        zoomViewOffsets[s] = def ? def->zoomOffsetB[s] : RwV3d{0, 0, 0};
    }
    fireMode = def ? def->fireMode : 0;
}

void PlayerWeapon::Deactivate() {
    UnloadModel();
    active = 0;
}

GameEntity* PlayerWeapon::OwnerEntity() const { return owner ? owner->Entity() : nullptr; }
// Clamped because the result indexes the per-stance arrays of the definition and of this weapon.
int PlayerWeapon::Stance() const { return owner ? std::clamp(owner->Stance(), 0, kStances - 1) : 0; }
bool PlayerWeapon::Zoomed() const { return owner && owner->IsZoomed(); }
std::uint32_t PlayerWeapon::TeamBit() const { return owner && OwnerEntity()->Side() == 2 ? 2u : 1u; }

bool PlayerWeapon::PlayAnim(std::uint32_t key, float blend) {
    if (!key) return false;
    // Recorded before playing, so lastAnim names the animation asked for even if it could not
    // play. Callers use the false result to finish the step themselves.
    lastAnim = key;
    // A missing animation is skipped: the weapon stays usable.
    return owner && owner->PlayViewAnim(key, blend);
}

void PlayerWeapon::ShowAmmo() {
    LevelShell& shell = GetLevelShell();
    if (shell.HasHud() && def) shell.FlashAmmo(rounds, def->clipSize);
    if (owner && owner->CurrentWeapon() == this) owner->ShowAmmo();
}

void PlayerWeapon::ViewMatrix(RwMatrix* out) const {
    if (owner) {
        owner->ViewMatrix(out);
        return;
    }
    RwMatrixSetIdentity(out);
}

int PlayerWeapon::Equip(int updateHud, int playIdle) {
    equipped = 1;
    // A paired weapon follows this one's equipped flag here and in Unequip; nothing else of it is
    // touched.
    if (partner) partner->equipped = 1;
    if (playIdle && def && !PlayAnim(def->idleAnim, 0.0f)) HostLog("WARNING: Missing idle anim 0x%x.\n", def->idleAnim);
    if (def && def->hasStanceAnchors) CacheStanceAnchors();
    zoomClock = 0.0f;
    if (owner) owner->ClearZoom(false);
    ready = 1;
    LevelShell& shell = GetLevelShell();
    if (updateHud && weaponClass != eClassThrown && def) ShowAmmo();
    if (shell.HasHud()) {
        shell.SetWeaponClass(weaponType);
        if (def) shell.FlashAmmo(rounds, def->clipSize);
        shell.SetCrosshairMode(weaponType == 32 ? 3 : 0);
    }
    if (weaponType == 32) PlayFireAnim();
    if (weaponType == 4 && def) {
        // One shot turns the drum by one chamber: a clip of 50 gives 7.2 degrees. An empty clip
        // size gives no turn and avoids dividing by zero.
        drumStep = def->clipSize > 0 ? 360.0f / static_cast<float>(def->clipSize) : 0.0f;
        RpHAnimHierarchy* h = ClumpGetAnimHierarchy(ViewModel());
        // Node ids are turned into indices once per equip; -1 marks a node that is not there.
        drumBones[0] = h ? RpHAnimIDGetIndex(h, kDrumBoneId) : -1;
        drumBones[1] = h ? RpHAnimIDGetIndex(h, kDrumParentBoneId) : -1;
    }
    return 1;
}

void PlayerWeapon::Unequip() {
    equipped = 0;
    if (partner) partner->equipped = 0;
    zoomClock = 0.0f;
    // Unlike Equip, this also drops the zoom that a shot asked for.
    if (owner) owner->ClearZoom(true);
    ready = 1;
    altModeOn = altModeOff = altMode = 0;
}

// Tells whether the weapon's and owner's state allow a shot. The fire interval and the rounds are
// left to BeginShot, so an empty weapon can still get as far as its click.
int PlayerWeapon::CanFire() const {
    if (switchState || altModeOn || meleeActive || fireAnimActive) return 0;
    if (owner && (owner->IsThrowing() || owner->IsBusy())) return 0;
    if (owner && (owner->PlayerState() == WeaponOwner::eAttached || owner->PlayerState() == WeaponOwner::eOnLadder))
        return 0;
    return ready ? 1 : 0;
}

int PlayerWeapon::CanMelee() const {
    if (altModeOn || altMode || meleeActive) return 0;
    if (!owner) return 1;
    if (owner->IsZoomed() || owner->IsThrowing()) return 0;
    const int s = owner->PlayerState();
    // The numbers are WeaponOwner states: in a vehicle, on a mounted gun, attached and on a
    // ladder. A passenger (6) is not held back.
    return s == 5 || s == 7 || s == 12 || s == 13 ? 0 : 1;
}

int PlayerWeapon::CanChangeStance() const {
    if (altMode || altModeOn) return 0;
    if (!owner) return 1;
    const int s = owner->PlayerState();
    return s == 5 || s == 7 || s == 12 || s == 13 ? 0 : 1;
}

// True only for an empty clip, while CanReload also accepts a partly used one. With 12 of 30
// rounds left and some in reserve, this gives 0 and CanReload gives 1.
int PlayerWeapon::NeedsReload() { return rounds <= 0 && reserve >= 1 && !reloading && ready ? 1 : 0; }

int PlayerWeapon::CanReload() {
    if (!def) return 0;
    if (!(rounds < def->clipSize && reserve > 0 && !reloading && !meleeActive && ready)) return 0;
    // Type 15 has to be shot empty before it can be reloaded.
    return weaponType == 15 && rounds > 0 ? 0 : 1;
}

void PlayerWeapon::PlayFireAnim() {
    if (!def || !atRest) return;
    if (PlayAnim(def->fireAnim, kAnimBlend)) atRest = 0;
}

// Opens a shot: returns 0 if the interval has not passed or the clip is empty, and otherwise
// resets the clock and the bullet parameters. A return of 1 also guarantees that def is set, which
// callers rely on.
int PlayerWeapon::BeginShot(bool emptyClickTest) {
    if (!def) return 0;
    if (timeSinceShot < def->fireInterval) return 0;
    // A shot within 5 of the interval counts as rapid fire: with an interval of 100, a shot at 103
    // is rapid and one at 106 starts afresh with a sure flash.
    if (timeSinceShot <= def->fireInterval + 5.0f) {
        if (def->alwaysFlash) {
            flashThisShot = 1;
        } else {
            ++rapidShots;
            // The count serves as a bit mask on the random number, so the chance of a flash
            // follows its set bits: a count of 1 or 2 gives one half, a count of 3 gives three
            // quarters.
            flashThisShot = (static_cast<std::int32_t>(RpRandom()) & rapidShots) != 0 ? 1 : 0;
        }
    } else {
        rapidShots = 0;
        flashThisShot = 1;
    }
    bulletParams.kind = 0;
    bulletParams.damage = 0.0f;
    bulletParams.trails[0] = bulletParams.trails[1] = ProjectileTrail{};
    shotFired = 1;
    // Reset before the empty test, so that the empty click is held to the same interval as a shot.
    timeSinceShot = 0.0f;
    if (emptyClickTest && rounds == 0 && def->usesAmmo) {
        fireMode = 1;
        ++effects;  // the empty click, at the head
        RwV3d head{0.0f, 0.0f, 0.0f};
        if (owner) OwnerEntity()->GetHeadPosition(&head);
        PlayGlobalSound(42, &head, OwnerEntity());
        return 0;
    }
    return 1;
}

// Gives 1 at obstructMin, falling to 0 at obstructMax, and 1 outside the range. With a range of 20
// to 100, a distance of 40 gives 1 - 20/80 = 0.75.
float PlayerWeapon::ObstructionT(float h, float obstructMin, float obstructMax, bool* obstructed) {
    const bool inside = obstructMin <= h && h <= obstructMax;
    if (obstructed) *obstructed = inside;
    if (!inside) return 1.0f;
    const float width = obstructMax - obstructMin;
    // A range of no width would divide by zero.
    if (!(width > 0.0f)) return 1.0f;
    return 1.0f - (h - obstructMin) / width;
}

// Traces three times obstructMax along the view. A miss returns one more than that length, which
// lies beyond obstructMax and so reads as unobstructed: a maximum of 100 gives 301.
float PlayerWeapon::ObstructionDistance(const RwMatrix& view) const {
    const float length = def ? 3.0f * def->obstructMax : 0.0f;
    if (!(length > 0.0f)) return length + 1.0f;
    const RwV3d start = view.pos;
    const RwV3d end = Add(start, Scale(view.at, length));
    RwV3d hit;
    if (!WorldLineQuery(&start, &end, &hit, nullptr, 0, 0, 1)) return length + 1.0f;
    const float dx = hit.x - start.x, dy = hit.y - start.y, dz = hit.z - start.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int PlayerWeapon::Fire() {
    if (!BeginShot(true)) return 0;
    const PlayerWeaponDef& d = *def;
    const int s = Stance();
    const bool zoomed = Zoomed();
    ShakeForShot();
    fireMode = d.fireMode;
    // Started only if it is not already running, so a burst shares one looping sound; StartReload
    // ends it through EndFireSound.
    if (!fireSoundPlaying && d.fireSoundLoops && !isSecondary) {
        fireVoice = PlayAtPlayer(d.fireSoundId);
        fireSoundPlaying = 1;
    }

    // Recoil.
    if (burstShots >= d.recoilFreeShots[s]) {
        const float k = zoomed ? d.zoomKickYaw[s] : d.kickYaw[s];
        const float p = zoomed ? d.zoomKickPitch[s] : d.kickPitch[s];
        const float cap = zoomed ? d.zoomSpreadMax[s] : d.spreadMax[s];
        float yaw = RandomBetween(-k, k);
        // Yaw kicks go either way, pitch kicks only one way, so a burst climbs.
        float pitch = RandomBetween(0.0f, p);
        if (!recoilActive) {
            pitch += 2.0f;
            recoilActive = 1;
        } else {
            // Carries on the trend of the last two kicks: after yaw kicks of 0.5 and then 0.8, the
            // new one gets 0.3 added. Slots 0 and 1 hold the latest kick, 3 and 4 the one before.
            yaw += kickHistory[0] - kickHistory[3];
            pitch += kickHistory[1] - kickHistory[4];
        }
        // The older slots must be filled before the latest ones are overwritten.
        kickHistory[3] = kickHistory[0];
        kickHistory[4] = kickHistory[1];
        kickHistory[0] = yaw;
        kickHistory[1] = pitch;
        lastKickYaw = yaw;
        const float newYaw = recoilYaw + yaw;
        const float newPitch = recoilPitch + pitch;
        // If either axis would pass the cap, the whole kick is dropped. With a cap of 5 and a yaw
        // of 4.5, a kick of 0.8 leaves the pitch unchanged too.
        if (std::fabs(newYaw) <= cap && std::fabs(newPitch) <= cap) {
            RwV3d& offsets = zoomed ? zoomViewOffsets[s] : viewOffsets[s];
            // The view offsets move by exactly what the recoil sums gain, pitch with its sign
            // turned, so that ResetRecoil can take it all back from those sums.
            offsets.x -= newPitch - recoilPitch;
            offsets.y += newYaw - recoilYaw;
            recoilYaw = newYaw;
            recoilPitch = newPitch;
        }
        const float growth = zoomed ? d.zoomSpreadGrowth[s] : d.spreadGrowth[s];
        // Grows by a fixed ratio after the first step: with a cap of 4 and a growth of 2 it runs
        // 1, 1.5, 2.25. The last step may pass the cap. A cap of 0 fails the test, so it is not
        // divided by.
        if (spreadLevel < cap) spreadLevel = spreadLevel == 0.0f ? 1.0f : spreadLevel + growth * spreadLevel / cap;
        ++burstShots;
    }

    // The shot matrix.
    RwMatrix view, muzzle, m;
    ViewMatrix(&view);
    FireMatrix(&muzzle);
    bool obstructed = false;
    // A near obstacle moves the shot from the view toward the muzzle: at obstructMax the blend is
    // still the view, at obstructMin it is the muzzle. The same t scales the recoil turns, which
    // apply in full when nothing is in the way.
    const float t = ObstructionT(ObstructionDistance(view), d.obstructMin, d.obstructMax, &obstructed);
    if (obstructed)
        BlendMatrices(&m, view, muzzle, t);
    else
        m = view;
    // Copied before the first turn, so the yaw goes about the up axis as it was before the pitch.
    // The jitter below uses the axes of the matrix as already turned.
    const RwV3d right = m.right, up = m.up;
    TurnAboutOwnAxis(&m, right, -(t * recoilPitch));
    TurnAboutOwnAxis(&m, up, t * recoilYaw);
    const float j = zoomed ? d.zoomAimJitter[s] : d.aimJitter[s];
    if (j > 0.0f) {
        TurnAboutOwnAxis(&m, m.right, RandomBetween(-j, j));
        TurnAboutOwnAxis(&m, m.up, RandomBetween(-j, j));
    }

    if (d.usesAmmo && !isSecondary) rounds -= 1;
    const std::uint32_t flags = kShotClassBullet | TeamBit();
    // Taken after recoil and jitter, so the projectile flies along the matrix it is spawned with.
    const RwV3d velocity = Scale(m.at, d.muzzleSpeed);
    bulletParams.kind = isSecondary ? 0 : 1;
    bulletParams.damage = static_cast<float>(d.damage);
    ProjectileManager::Spawn(flags, OwnerEntity(), &m, &velocity, owner ? OwnerEntity()->GetShotUserValue() : 0, &bulletParams,
                             isSecondary ? &d.tracerStyle : nullptr);
    if (isSecondary) {
        PlayGlobalSound(37, owner ? OwnerEntity()->GetPosition() : nullptr, OwnerEntity());
        SpawnSecondaryFlashes(m, !(owner && OwnerEntity()->GetVehicle()));
    }

    if (!isSecondary && atRest) {
        // When zoomed, these types have no fire animation to play unless the definition gives one.
        // atRest and fireAnimActive then stay as they are, and CanFire is not held up by an
        // animation.
        const bool skip = (weaponType == 0 || weaponType == 13 || weaponType == 17 || weaponType == 18) &&
                          !d.hasZoomFireAnim && zoomed;
        const std::uint32_t anim = zoomed && d.hasZoomFireAnim ? d.zoomFireAnim : altMode ? d.altFireAnim : d.fireAnim;
        if (!skip && PlayAnim(anim, kAnimBlend)) {
            atRest = 0;
            fireAnimActive = 1;
        }
    }
    flashTwistNow = RandomBetween(-d.flashTwist, d.flashTwist);
    flashScaleNow = 1.0f + RandomBetween(-d.flashScaleRange, d.flashScaleRange);
    if (weaponType == 4) {
        // Wrapped once past a full turn, which is enough because a step is at most 360 degrees.
        drumAngle += drumStep;
        if (drumAngle > 360.0f) drumAngle -= 360.0f;
    }
    ShowAmmo();
    return 1;
}

int PlayerWeapon::StartReload() {
    // The firing sound and the zoom are ended before the reserve is looked at, so this happens
    // even when the call returns 0.
    EndFireSound();
    if (owner && owner->IsZoomed() && !altMode) owner->RequestZoomOff();
    if (reserve == 0 || !def) return 0;
    fireMode = def->fireMode;
    meleeActive = 0;
    reloading = 1;
    atRest = 0;
    ready = 0;
    // The rounds go in when the reload's animation ends; one the banks lack
    // is skipped, and its step is done at once.
    if (def->reloadsSingly) {
        reloadStep = 1;
        // RunSingleReload carries on from step 1 until a step finds an animation to wait for.
        if (!PlayAnim(def->reloadStartAnim, kAnimBlend)) RunSingleReload();
    } else if (!PlayAnim(altMode ? def->altReloadAnim : def->reloadAnim, kAnimBlend)) {
        FinishReload();
        ready = 1;
    }
    return 1;
}

// Takes the step due when an animation ends: step 1 begins the inserts, step 2 adds one round and
// repeats or goes to the closing animation, step 3 ends the reload. Returns false if the animation
// it wanted did not play, which tells the caller to step again.
bool PlayerWeapon::StepSingleReload() {
    if (reloadStep == 1) {
        reloadStep = 2;
        ready = 0;
        return PlayAnim(def->reloadInsertAnim, kAnimBlend);
    }
    if (reloadStep == 2) {
        // An insert with nothing left in reserve (taken meanwhile) adds
        // nothing and ends the reload.
        if (reserve > 0) {
            rounds += 1;
            reserve -= 1;
        }
        ShowAmmo();
        // With 3 of 5 rounds in and 1 in reserve, this insert makes 4 and 0, so the closing
        // animation follows although the clip is not full.
        if (reserve > 0 && rounds < def->clipSize) return PlayAnim(def->reloadInsertAnim, kAnimBlend);
        reloadStep = 3;
        return PlayAnim(def->reloadEndAnim, kAnimBlend);
    }
    reloadStep = 0;
    ready = 1;
    reloading = 0;
    return true;
}

void PlayerWeapon::RunSingleReload() {
    // Each step either waits for its animation or adds a round toward a
    // full clip or an empty reserve, so this ends.
    while (reloading && !StepSingleReload()) {
    }
}

void PlayerWeapon::FinishReload() {
    const int clip = def ? def->clipSize : 0;
    // Moves what the clip lacks, as far as the reserve goes: 12 of 30 rounds with 10 in reserve
    // become 22 and 0. The lower bound of zero keeps an overfull clip from giving rounds back.
    const int n = std::max(0, std::min(clip - rounds, reserve));
    reserve -= n;
    rounds += n;
    ShowAmmo();
    reloading = 0;
}

void PlayerWeapon::StartMelee() {
    if (def) PlayAnim(def->meleeAnim, kAnimBlend);
    atRest = 0;
    meleeActive = 1;
    ready = 1;
    // The strike breaks off a reload without adding rounds. reloadStep is kept, and AnimEnded uses
    // it to recognise the cut-short single reload and make the weapon ready.
    if (reloading) {
        reloading = 0;
        reloadInterrupted = 1;
    }
}

// Takes a fraction of the stance's unzoomed maximum; GetSpreadFraction is the reverse and gives 0
// where that maximum is 0.
void PlayerWeapon::SetSpreadLevel(float fraction) {
    if (def) spreadLevel = fraction * def->spreadMax[Stance()];
}

float PlayerWeapon::GetSpreadFraction() const {
    if (!def || def->spreadMax[Stance()] == 0.0f) return 0.0f;
    return spreadLevel / def->spreadMax[Stance()];
}

// Undoes the shifts Fire made. There is one pair of recoil sums for all stances, so the offsets
// come back right only if stance and zoom are those the kicks were applied to.
void PlayerWeapon::ResetRecoil(int zoomed) {
    const int s = Stance();
    RwV3d& offsets = zoomed ? zoomViewOffsets[s] : viewOffsets[s];
    offsets.x += recoilPitch;
    offsets.y -= recoilYaw;
    spreadLevel = recoilYaw = recoilPitch = 0.0f;
    burstShots = 0;
    recoilActive = 0;
}

namespace {

void RespawnAfterFade() {
    // Cleared first, so that this callback does not stay set for a later fade.
    SetFadeCallback(nullptr, 1);
    if (GetPlayerWeaponServices().respawnLocalPlayer) GetPlayerWeaponServices().respawnLocalPlayer();
}

}  // namespace

// A sequence stepped by deathStep: the death animation, the fall, then the fade with the lying
// pose. The first call starts it and AnimEnded calls again at the end of each animation; a missing
// animation drops straight into the next case.
void PlayerWeapon::HandleDeath() {
    if (!def || !owner) return;
    const PlayerDeathAnims& shared = GetPlayerDeathAnims();
    const int stance = Stance();
    switch (deathStep) {
        case 0:
            // The step stays 0 during a pause, so the call has to be made again for the sequence
            // to begin.
            if (GamePaused()) return;
            owner->SetDeathVariant(1 + static_cast<int>(RpRandom() & 1));
            deathStep = 1;
            // Its end steps the sequence on; without the clip nothing would.
            if (PlayAnim(def->deathAnim ? def->deathAnim : shared.ids[0], 0.0f)) break;
            [[fallthrough]];
        case 1:
            // Standing, the fall is clip 1 or 2 by the death variant; crouched it is clip 3 and
            // prone clip 4. The lying poses below are in the same order, five further on.
            deathStep = 2;
            // Without a fall the sequence goes on at once: the death still
            // fades out and ends.
            if (PlayAnim(stance == 0 ? shared.ids[owner->DeathVariant() == 2 ? 2 : 1] : shared.ids[stance == 1 ? 3 : 4],
                         0.0f))
                break;
            [[fallthrough]];
        case 2:
            // A game that ends already keeps its own fade.
            if (!(RunState & eRunLevelEnd)) {
                // Set before the fade starts, so that the fade's end finds it and respawns the
                // player.
                SetFadeCallback(RespawnAfterFade, 1);
                StartFade(1, 2.0f);
            }
            PlayAnim(stance == 0 ? shared.ids[owner->DeathVariant() == 2 ? 7 : 6] : shared.ids[stance == 1 ? 8 : 9],
                     kAnimBlend);
            // Step 3 has no case of its own, so later animation ends do not start the fade again.
            deathStep = 3;
            break;
        default: break;
    }
}

// Picks what follows an animation by priority: death first, then a weapon switch, then reloads,
// and an idle or crawl animation only when none of these is running.
void PlayerWeapon::AnimEnded() {
    if (deathStep >= 1) {
        HandleDeath();
        return;
    }
    if (switchState == eSwitchHolstering) {
        // The holster animation runs; its end takes out the next weapon.
        switchState = eSwitchHolstered;
        ready = 0;
        // If the holster animation cannot play, the switch is finished at once; otherwise its end
        // arrives here again in the eSwitchHolstered state.
        if (!def || !PlayAnim(def->holsterAnim, kAnimBlend)) {
            if (owner) owner->FinishWeaponSwitch();
            return;
        }
        atRest = 0;
        return;
    } else if (switchState == eSwitchHolstered) {
        if (owner) owner->FinishWeaponSwitch();
        return;
    } else if (switchState == eSwitchDrawing) {
        switchState = eSwitchNone;
        ready = 1;
    }
    if (altModeOn) {
        altModeOn = 0;
        altMode = 1;
    }
    if (reloading && def && def->reloadsSingly) {
        // A false result means the next animation was missing, so the remaining steps run on until
        // one can play or the reload is done.
        if (!StepSingleReload()) RunSingleReload();
    } else if (reloading) {
        FinishReload();
        ready = 1;
    } else if (reloadStep != 0) {
        // A single-round reload cut short by a melee strike ends here.
        reloadStep = 0;
        ready = 1;
    } else if (def && owner && owner->Stance() == 2 && owner->CrawlAnim() != 0) {
        PlayAnim(owner->CrawlAnim() == 2 || owner->CrawlAnim() == 4 ? def->crawlBackAnim : def->crawlAnim, 0.0f);
    } else if (def) {
        PlayAnim(altMode ? def->altIdleAnim : def->idleAnim, 0.0f);
    }
    fireAnimActive = 0;
    meleeActive = 0;
    stanceAnimPending = 0;
    // A running reload or draw keeps its animation going.
    atRest = reloading || switchState != eSwitchNone ? 0 : 1;
}

void PlayerWeapon::HandleAnimEvent(int eventId, const std::uint8_t* data, std::uint32_t size) {
    switch (eventId) {
        case eEventAnimEnd: AnimEnded(); break;
        case eEventSound:
        case eEventParticleLocal:
        case eEventParticleWorld:
        case eEventMuzzleFlash: EventEffect(eventId, data, size); break;
        case eEventMelee: MeleeStrike(); break;
        case eEventRoundsIn: {
            std::int32_t kind = 0;
            // The event must hold at least the four bytes copied below; a shorter one is ignored.
            // The copy also avoids reading an integer from an unaligned address.
            if (size < 4) break;
            std::memcpy(&kind, data, 4);
            // FinishReload clears reloading, so the animation's end does not load the clip a
            // second time.
            if (kind == 6 && reloading) FinishReload();
            break;
        }
        case eEventShellCase: EventEffect(eventId, data, size); break;
        default: break;
    }
}

// Needs def to be set. The parameters are cleared first, so nothing stays from an earlier shot,
// and the flight values are taken from the definition last.
void PlayerWeapon::FillBlastParams(ProjectileParams* p, int kind) const {
    *p = ProjectileParams{};
    const PlayerWeaponDef& d = *def;
    p->kind = kind;
    p->damage = static_cast<float>(d.damage);
    TakeShellFlight(d, p);
}
