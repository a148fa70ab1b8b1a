#pragma once
// Two gameplay tables that the shell object fills from level data: damage
// scales by hit zone (0-8), and eleven rows of scales by game difficulty
// (0-2). A reader asking outside a table gets 1.0.

constexpr int kHitZones = 9;
constexpr int kDifficultyRows = 11;
constexpr int kDifficultyLevels = 3;

// Zero until level data writes it; nothing resets it.
float HitZoneDamageScale(int zone);
void SetHitZoneDamageScale(int zone, float scale);
// Row `row` for game difficulty `difficulty`.
float DifficultyScale(int row, int difficulty);
void SetDifficultyScale(int row, int difficulty, float scale);
// The level start: every difficulty scale 1.0.
void ResetDifficultyScales();
