#pragma once
// Private to its room: what the player's hits share inside the player's room.
// What the player's hits share with the areas around them: the global
// invulnerability word (kept with the settings record, which clears it) and
// the global sound aliases the hits play.

#include "core/settings_record.h"

#include <cstdint>

// CGlobalSounds attribute numbers: hurt and death by the hit's melee value
// (0 a projectile, 1 a blow, 2 a damage pulse), the blast's death.
constexpr int kPlayerHurtSound[3] = {54, 55, 56};
constexpr int kPlayerDeathSound[3] = {57, 58, 61};
constexpr int kPlayerExplosionDeathSound = 59;

// A hit's damage as a fraction of the player's hit points: a maximum below
// 1 counts as 1.
float PlayerDamageFraction(float damage, int maxHitPoints);

// The damage fraction of a shaped blast (the projectile's explosion values)
// at distance d for the posture (0 standing or in a vehicle, 1 crouched, 2
// prone); false when the posture is beyond its own radius and is not hurt.
bool ShapedBlastFraction(const float values[11], float blastRadius, float damage, int maxHitPoints, int posture,
                         float d, float* fraction);
