/*
 * Holds the decisions about carry-over, the target cone and the lean as functions of their
 * arguments, apart from the campaign table that CarryOverAllowed looks up. No state is kept
 * between calls.
 */
#include "singleplayer/player/player_rules.h"

#include "singleplayer/campaign/campaign_tables.h"

#include "core/settings_record.h"

namespace SinglePlayer {

namespace {

bool Plausible(const CarryOverState& s) {
    auto weaponOk = [](int w) { return w == -1 || (w >= 0 && w <= 38 && w != 32); };
    if (!weaponOk(s.carriedWeaponTypes[0]) || !weaponOk(s.carriedWeaponTypes[1])) return false;
    if (s.inventoryEntries < 0 || s.inventoryEntries > 12) return false;
    for (int c : s.inventoryCounts)
        if (c < 0) return false;
    // A NaN health fails both comparisons and is refused too.
    return s.healthFraction >= 0.0f && s.healthFraction <= 1.0f;
}

}  // namespace

bool CarryOverAllowed(int restartCount, bool stateValid, const CarryOverState& state, int currentLevel) {
    if (restartCount != 0 || !stateValid || !Plausible(state)) return false;
    const int w = state.recordedLevel;
    // Any earlier level of the mission will do, not just the one before: for current level 5, a
    // record from 3 passes this test and one from 5 does not.
    if (w <= 0 || w >= currentLevel) return false;
    const LevelInfoRecord* saved = CampaignLevelInfo(w);
    const LevelInfoRecord* current = CampaignLevelInfo(currentLevel);
    return saved && current && saved->mission == current->mission && current->carryOver == 1;
}

bool InTargetCone(float forwardDotDirection, float distance, float radius, float healthFraction) {
    if (!(radius > 0.0f) || distance > radius || !(healthFraction < 0.4f)) return false;
    // The cone narrows with distance. With radius 100 the dot must exceed 0.8 close up and 0.85 at
    // distance 50 (1 - 0.75 x 0.2), and the limit reaches 1 at the radius itself.
    const float r2 = radius * radius;
    return forwardDotDirection > 1.0f - (1.0f - distance * distance / r2) * 0.19999999f;
}

float LeanTarget(int playerState, bool input29, bool input30, float leanAngle) {
    if (playerState != 0) return 0.0f;
    if (input29) return leanAngle;
    if (input30) return -leanAngle;
    return 0.0f;
}

}  // namespace SinglePlayer
