// The terrain angle natives' rule: the slope of the ground normal along a
// character's facing, in whole degrees from 0 to 359.

#include "script/natives/entities/script_scene_natives.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TerrainAngle, FlatGroundIsZeroAndSlopesWrapBelowZero) {
    const RwV3d right{1.0f, 0.0f, 0.0f};
    EXPECT_EQ(TerrainAngleOf(RwV3d{0.0f, 1.0f, 0.0f}, right), 0);
    // Ground rising 5 degrees ahead (along +z), and falling.
    const float a = 5.5f * 3.14159265f / 180.0f;
    const int up = TerrainAngleOf(RwV3d{0.0f, std::cos(a), -std::sin(a)}, right);
    const int down = TerrainAngleOf(RwV3d{0.0f, std::cos(a), std::sin(a)}, right);
    EXPECT_EQ(up + down, 360);
    EXPECT_TRUE(up == 5 || down == 5);
    EXPECT_TRUE(up == 355 || down == 355);
    // A normal along the right row gives no direction: 0.
    EXPECT_EQ(TerrainAngleOf(right, right), 0);
}

}  // namespace
