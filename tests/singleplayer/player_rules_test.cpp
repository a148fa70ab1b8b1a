/*
 * Checks three rules of the campaign's player as plain functions of their arguments, without
 * engine, world or player entity: whether the carried state passes into the next level, whether a
 * target lies in the cone, and which way the player leans. Accepted cases come first, then cases
 * that break a condition.
 */
#include "singleplayer/player/player_rules.h"

#include "core/settings_record.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A state that passes the value checks, with weapon type 3, an empty second slot at -1 and half
// health; the tests spoil one field at a time.
CarryOverState Saved(int level) {
    CarryOverState s{};
    s.carriedWeaponTypes[0] = 3;
    s.carriedWeaponTypes[1] = -1;
    s.healthFraction = 0.5f;
    s.recordedLevel = level;
    return s;
}

// (the level it was saved in, the level that starts)
TEST(PlayerRules, CarryOverWithinAMissionOnly) {
    EXPECT_TRUE(SinglePlayer::CarryOverAllowed(0, true, Saved(37), 38));
    EXPECT_TRUE(SinglePlayer::CarryOverAllowed(0, true, Saved(1), 2));
    EXPECT_TRUE(SinglePlayer::CarryOverAllowed(0, true, Saved(2), 3));
    EXPECT_FALSE(SinglePlayer::CarryOverAllowed(0, true, Saved(3), 4));    // another mission
    EXPECT_FALSE(SinglePlayer::CarryOverAllowed(0, true, Saved(38), 38));  // not below
    EXPECT_FALSE(SinglePlayer::CarryOverAllowed(0, false, Saved(37), 38));
    EXPECT_FALSE(SinglePlayer::CarryOverAllowed(1, true, Saved(37), 38));  // after a restart
    // Level 0 is below 1, yet nothing is carried over from it.
    EXPECT_FALSE(SinglePlayer::CarryOverAllowed(0, true, Saved(0), 1));
    CarryOverState bad = Saved(37);
    bad.carriedWeaponTypes[0] = 32;
    EXPECT_FALSE(SinglePlayer::CarryOverAllowed(0, true, bad, 38));
    // Each bad value starts from a fresh good state, so a refusal can come only from the field
    // just changed.
    bad = Saved(37);
    bad.healthFraction = 1.5f;
    EXPECT_FALSE(SinglePlayer::CarryOverAllowed(0, true, bad, 38));
    bad = Saved(37);
    bad.inventoryEntries = 13;
    EXPECT_FALSE(SinglePlayer::CarryOverAllowed(0, true, bad, 38));
}

// Radius 1000, a target at 500: straight ahead and 30 degrees off are in the
// cone (cos > 0.85), 35 degrees is not; a healthy target never is.
TEST(PlayerRules, TheNearestTargetCone) {
    const float deg = 3.14159265f / 180.0f;
    EXPECT_TRUE(SinglePlayer::InTargetCone(1.0f, 500.0f, 1000.0f, 0.0f));
    // The cosine of 30 degrees is about 0.866 and just passes 0.85; that of 35 degrees is about
    // 0.819 and fails.
    EXPECT_TRUE(SinglePlayer::InTargetCone(std::cos(30.0f * deg), 500.0f, 1000.0f, 0.1f));
    EXPECT_FALSE(SinglePlayer::InTargetCone(std::cos(35.0f * deg), 500.0f, 1000.0f, 0.1f));
    // Position and direction are ideal here, so the 0.4 in the last argument alone rules the
    // target out.
    EXPECT_FALSE(SinglePlayer::InTargetCone(1.0f, 500.0f, 1000.0f, 0.4f));
    EXPECT_FALSE(SinglePlayer::InTargetCone(1.0f, 1001.0f, 1000.0f, 0.0f));
}

TEST(PlayerRules, LeanTargets) {
    EXPECT_FLOAT_EQ(SinglePlayer::LeanTarget(0, true, false, 0.4f), 0.4f);
    EXPECT_FLOAT_EQ(SinglePlayer::LeanTarget(0, false, true, 0.4f), -0.4f);
    EXPECT_FLOAT_EQ(SinglePlayer::LeanTarget(0, true, true, 0.4f), 0.4f);  // 29 wins
    EXPECT_FLOAT_EQ(SinglePlayer::LeanTarget(0, false, false, 0.4f), 0.0f);
    // A first argument of 2 cancels the lean although the left input is held.
    EXPECT_FLOAT_EQ(SinglePlayer::LeanTarget(2, true, false, 0.4f), 0.0f);
}

}  // namespace
