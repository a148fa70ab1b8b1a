/*
 * Winds up, launches and puts away thrown items. Fire and StartAltThrow only start an animation;
 * the projectile leaves when HandleAnimEvent receives the release event and calls Throw. throwDone
 * then marks the throw as made, so that the next animation end lowers this item and draws the
 * previous weapon. altThrow is set at the wind-up and read at the release, where it picks the
 * speed and the bounce.
 */
#include "actors/player/weapons/player_thrown_weapon.h"

#include "actors/player/weapon_owner.h"
#include "actors/projectiles/projectile_manager.h"
#include "core/host_log.h"
#include "world/entity/game_entity.h"

#include <cmath>

ProjectileParams ThrownProjectileParams(const PlayerWeaponDef& d, bool alt, int kindA, int kindB) {
    ProjectileParams p;
    // kindA wins over kindB here, but the fuse below looks at kindB alone: with both set the kind
    // is 5 and the fuse still 18000.
    p.kind = kindA ? 5 : kindB ? 6 : 2;
    p.damage = static_cast<float>(d.damage);
    p.applyGravity = 1;
    p.gravity = d.gravity;
    p.restitution = alt ? d.throwRestitutionAlt : d.throwRestitution;
    p.friction = alt ? d.throwFrictionAlt : d.throwFriction;
    p.blastRadius = d.blastRadius;
    p.fuseTime = kindB ? 18000.0f : d.fuseTime;
    p.blastDamage = d.blastDamage;
    for (int i = 0; i < 5; ++i) p.explosionValues[i] = d.blastParams[i];
    for (int i = 0; i < 6; ++i) p.explosionValues[5 + i] = d.blastParamsB[i];
    return p;
}

void PlayerThrownWeapon::Init(WeaponOwner* holder, RpClump* body, int type, int inLoadout) {
    PlayerWeapon::Init(holder, body, type, inLoadout);
    // Set after the base Init, which writes eClassBase.
    weaponClass = eClassThrown;
    throwReleased = windUp = throwDone = altThrow = 0;
}

int PlayerThrownWeapon::Fire() {
    if (!def) return 0;
    if (rounds <= 0 && def->usesAmmo) return 0;
    // The round is not taken here but in Throw. A missing animation leaves atRest as it was, and
    // the call still returns 1.
    if (PlayAnim(def->fireAnim, kAnimBlend)) atRest = 0;
    altThrow = 0;
    return 1;
}

void PlayerThrownWeapon::StartAltThrow() {
    if (!def) return;
    PlayAnim(def->throwAnim, kAnimBlend);
    windUp = 1;
    altThrow = 1;
    if (owner) owner->SetThrowing(true);
}

void PlayerThrownWeapon::Throw(int kindA, int kindB) {
    if (!def) return;
    const PlayerWeaponDef& d = *def;
    RwMatrix view;
    ViewMatrix(&view);
    // From the muzzle point, 35 units back along the view.
    RwMatrix launch;
    FireMatrix(&launch);
    RwV3d start{launch.pos.x - 35.0f * view.at.x, launch.pos.y - 35.0f * view.at.y, launch.pos.z - 35.0f * view.at.z};
    if (owner && owner->Stance() == 2) start.y += 10.0f;
    RwMatrix dir = view;
    // The turn pitches the throw about the view's right axis. It moves the matrix position as
    // well, so only dir.at is read afterwards.
    const RwV3d right = view.right;
    RwMatrixRotate(&dir, &right, d.throwPitch, rwCOMBINEPOSTCONCAT);
    const float speed = altThrow ? d.throwSpeedAlt : d.throwSpeed;
    const RwV3d velocity{dir.at.x * speed, dir.at.y * speed, dir.at.z * speed};

    throwParams = ThrownProjectileParams(d, altThrow != 0, kindA, kindB);

    RwMatrix m;
    RwMatrixSetIdentity(&m);
    m.pos = start;
    ProjectileManager::Spawn(kShotClassGrenade | TeamBit(), OwnerEntity(), &m, &velocity,
                             owner ? OwnerEntity()->GetShotUserValue() : 0, &throwParams, nullptr);
    // The release does not test the count again, so this guard keeps it from going below zero.
    if (d.usesAmmo && rounds > 0) rounds -= 1;
    if (owner) HostLog("player %d: throws weapon %d\n", owner->PlayerIndex(), weaponType);
    if (GetPlayerWeaponServices().reportThrow)
        GetPlayerWeaponServices().reportThrow(PlayerThrowReport{start, velocity, altThrow ? 0 : 1, weaponType});
}

void PlayerThrownWeapon::HandleAnimEvent(int eventId, const std::uint8_t* data, std::uint32_t size) {
    if (eventId == eEventThrowRelease) {
        if (def) Throw(def->throwKindA, def->throwKindB);
        throwReleased = 0;
        throwDone = 1;
        return;
    }
    // An end with no release before it falls through to the base handler, so only a finished throw
    // changes weapons.
    if (eventId == eEventAnimEnd && throwDone) {
        throwDone = 0;
        windUp = 0;
        if (owner) {
            owner->SetThrowing(false);
            Unequip();
            PlayerWeapon* previous = owner->Weapon(owner->PreviousWeaponType());
            if (previous && previous != this) {
                owner->RestoreWeapon(owner->PreviousWeaponType());
                // No idle animation is asked for, since the draw animation follows at once.
                previous->Equip(1, 0);
                // The draw's end makes the weapon ready; a draw the banks
                // lack would never end, so the weapon is ready at once.
                const std::uint32_t draw = previous->def ? previous->def->drawAnim : 0;
                // PlayViewAnim is called directly on the owner, past PlayAnim, so lastAnim has to
                // be recorded by hand.
                if (draw) previous->lastAnim = draw;
                if (draw && owner->PlayViewAnim(draw, 0.0f)) {
                    // The previous weapon's own AnimEnded clears this state when the draw ends;
                    // until then its CanFire returns 0.
                    previous->switchState = eSwitchDrawing;
                    previous->atRest = 0;
                } else {
                    previous->switchState = eSwitchNone;
                }
            }
        }
        atRest = 1;
        return;
    }
    PlayerWeapon::HandleAnimEvent(eventId, data, size);
}
