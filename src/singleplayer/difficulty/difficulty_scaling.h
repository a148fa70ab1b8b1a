#pragma once
// The single-player program's use of the level's difficulty-factor
// triples: the damage the player takes from a bullet (kind 195), the damage
// value of the weapons soldiers and scripted puppets hold (203) and the aim
// drift of the player's weapon (201).

namespace SinglePlayer {

constexpr int kFactorPlayerBulletDamage = 195;
constexpr int kFactorAimDrift = 201;
constexpr int kFactorNpcDamage = 203;

// The factor of a record kind (194..198, 200..205) at the current
// difficulty: 1.0 at any difficulty but 0, 1 and 2, for another kind, and
// for a factor that is not a finite number.
float DifficultyFactor(int kind);
float PlayerBulletDamageFactor();
float NpcDamageFactor();
float AimDriftFactor();

}  // namespace SinglePlayer
