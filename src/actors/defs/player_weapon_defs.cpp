/*
 * Holds the static table of player weapon records and the shared death animations, and hands out
 * access to both. Game start raises the serial, resets a few fields of each record and clears the
 * death animations. TakeShellFlight copies a record's flight and blast values into a projectile.
 */
#include "actors/defs/player_weapon_defs.h"

#include <cstring>

namespace {

// Zero-filled static storage, then the constructors' defaults of the
// embedded records.
struct Table {
    PlayerWeaponDef defs[kPlayerWeaponDefs];
    Table() {
        for (PlayerWeaponDef& d : defs) {
            // The clear must come first, as it wipes the ids and embedded records too. A maxAmmo
            // left at 0 would be a real limit, so it is set to -1 afterwards.
            std::memset(static_cast<void*>(&d), 0, sizeof d);
            d.weaponAssetId = GodID{};
            d.fireSoundId = GodID{};
            d.fireEndSoundId = GodID{};
            d.maxAmmo = -1;
        }
    }
};

// File-scope: the definitions the level's records fill, their change serial and the shared death animations, read by every player.
Table g_table;
std::uint32_t g_serial = 0;
PlayerDeathAnims g_deathAnims{};

}  // namespace

PlayerWeaponDef* GetPlayerWeaponDef(int type) {
    return static_cast<unsigned>(type) < static_cast<unsigned>(kPlayerWeaponDefs) ? &g_table.defs[type] : nullptr;
}

std::uint32_t PlayerWeaponDefsSerial() { return g_serial; }

PlayerDeathAnims& GetPlayerDeathAnims() { return g_deathAnims; }

void PlayerWeaponDefsInit() {
    ++g_serial;
    // Only these fields are reset; the others carry over from the previous game.
    for (PlayerWeaponDef& d : g_table.defs) {
        d.weaponAssetId = GodID{};
        d.fireSoundId = GodID{};
        d.fireEndSoundId = GodID{};
        d.blastParamsB[1] = 0.0f;
        d.spareValue = 0;
        d.weaponBank = -1;
        d.maxAmmo = -1;
    }
    g_deathAnims = PlayerDeathAnims{};
}

void PlayerWeaponDefsLevelStart() {}
void PlayerWeaponDefsLevelEnd() {}

void TakeShellFlight(const PlayerWeaponDef& d, ProjectileParams* p) {
    p->applyGravity = 1;
    p->gravity = d.gravity;
    p->restitution = d.classValueA;
    p->friction = d.classValueB;
    p->blastRadius = d.blastRadius;
    p->fuseTime = d.fuseTime;
    p->blastDamage = d.blastDamage;
    // blastParams fills values 0 to 4 and blastParamsB values 5 to 10, so blastParamsB[1] lands in
    // explosionValues[6].
    for (int i = 0; i < 5; ++i) p->explosionValues[i] = d.blastParams[i];
    for (int i = 0; i < 6; ++i) p->explosionValues[5 + i] = d.blastParamsB[i];
}
