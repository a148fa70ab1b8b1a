/*
 * Turns a record kind into a row of the level's factor table and reads it at the current
 * difficulty. Whatever cannot be looked up gives 1.0, so callers can multiply by the result
 * without a check.
 */
#include "singleplayer/difficulty/difficulty_scaling.h"

#include "core/profile_block.h"
#include "levelobjects/level/shell_gameplay_tables.h"

#include <cmath>

namespace SinglePlayer {

float DifficultyFactor(int kind) {
    int row = -1;
    if (kind >= 194 && kind <= 198) row = kind - 194;
    // Kind 199 has no row, so the second range subtracts one more: 198 is row 4, 200 is row 5 and
    // 203 is row 8.
    if (kind >= 200 && kind <= 205) row = kind - 195;
    const int difficulty = GameDifficulty();
    if (row < 0 || difficulty < 0 || difficulty > 2) return 1.0f;
    const float f = DifficultyScale(row, difficulty);
    return std::isfinite(f) ? f : 1.0f;
}

float PlayerBulletDamageFactor() { return DifficultyFactor(kFactorPlayerBulletDamage); }
float NpcDamageFactor() { return DifficultyFactor(kFactorNpcDamage); }
float AimDriftFactor() { return DifficultyFactor(kFactorAimDrift); }

}  // namespace SinglePlayer
