#include "levelobjects/level/shell_gameplay_tables.h"

namespace {

// Level-wide tables filled by the shell's record and read by the actors.
float g_hitZones[kHitZones] = {};
// Each row padded to four words, as the readers index it.
float g_difficulty[kDifficultyRows][4] = {};

}  // namespace

float HitZoneDamageScale(int zone) { return zone >= 0 && zone < kHitZones ? g_hitZones[zone] : 1.0f; }

void SetHitZoneDamageScale(int zone, float scale) {
    if (zone >= 0 && zone < kHitZones) g_hitZones[zone] = scale;
}

float DifficultyScale(int row, int difficulty) {
    if (row < 0 || row >= kDifficultyRows || difficulty < 0 || difficulty >= kDifficultyLevels) return 1.0f;
    return g_difficulty[row][difficulty];
}

void SetDifficultyScale(int row, int difficulty, float scale) {
    if (row >= 0 && row < kDifficultyRows && difficulty >= 0 && difficulty < kDifficultyLevels)
        g_difficulty[row][difficulty] = scale;
}

void ResetDifficultyScales() {
    for (auto& row : g_difficulty)
        for (float& v : row) v = 1.0f;
}
