// The character tables and faces soldiers and puppets share: 22 fixed-speed
// characters, 35 hats on their own head tags, and the faces picked by a
// random value.

#include "actors/soldiers/character_faces.h"
#include "actors/soldiers/character_tables.h"
#include "god/god_id.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the lookup tables from both ends: each row's key is turned into an ID, looked up, and
// compared with what the row itself holds. Keys from both tables go into one set, so a key
// repeated within or across tables makes the final count too small. The face tests pass fixed
// random values and compare the chosen names, so no generator is involved.
TEST(CharacterTables, EveryRowHasAKeyOfItsOwnAndHatsTheirTags) {
    std::set<std::string> keys;
    for (int i = 0; i < CharacterTables::kFixedSpeedRows; ++i) {
        ASSERT_NE(CharacterTables::FixedSpeedKey(i), nullptr);
        keys.insert(CharacterTables::FixedSpeedKey(i));
        float speed = 0.0f;
        EXPECT_TRUE(CharacterTables::FixedSpeed(GodNameToId(CharacterTables::FixedSpeedKey(i)), &speed));
        EXPECT_FLOAT_EQ(speed, CharacterTables::FixedSpeedOfRow(i));
    }
    for (int i = 0; i < CharacterTables::kHatTagRows; ++i) {
        ASSERT_NE(CharacterTables::HatKey(i), nullptr);
        keys.insert(CharacterTables::HatKey(i));
        EXPECT_EQ(CharacterTables::HatTag(GodNameToId(CharacterTables::HatKey(i))), CharacterTables::HatTagOfRow(i));
    }
    EXPECT_EQ(keys.size(), static_cast<std::size_t>(CharacterTables::kFixedSpeedRows + CharacterTables::kHatTagRows));
    // Row numbers run from 0, so 22 is one past the last fixed-speed row. Outside the range on
    // either side the key is null.
    EXPECT_EQ(CharacterTables::FixedSpeedKey(22), nullptr);
    EXPECT_EQ(CharacterTables::HatKey(-1), nullptr);

    struct Tag {
        int row;
        std::uint32_t tag;
    };
    // Row r carries the number r + 1, with the first letter in the highest byte: row 9 gives
    // 'HT10'.
    for (const Tag& t : {Tag{0, 0x48543031u}, Tag{9, 0x48543130u}, Tag{34, 0x48543335u}})
        EXPECT_EQ(CharacterTables::HatTagOfRow(t.row), t.tag) << t.row;  // 'HT01', 'HT10', 'HT35'

    // Others: no fixed speed, the hat on 'HAT'.
    float speed = 7.0f;
    EXPECT_FALSE(CharacterTables::FixedSpeed(GodNameToId("Characters+Someone"), &speed));
    EXPECT_FALSE(CharacterTables::FixedSpeed(GodID{}, &speed));
    // The 7 set beforehand must survive, since a failed lookup leaves the caller's value alone.
    EXPECT_FLOAT_EQ(speed, 7.0f);
    EXPECT_EQ(CharacterTables::HatTag(GodNameToId("Characters+Hats+HT36")), CharacterTables::kDefaultHatTag);
    EXPECT_EQ(CharacterTables::HatTag(GodID{}), 0x48415400u);
}

TEST(CharacterFaces, PainFacesByModuloFiveDeathFacesByTheLowTwoBits) {
    struct Case {
        std::uint32_t random;
        const char* hit;
        const char* death;
    };
    // For 7, 7 % 5 = 2 picks HitC and 7 & 3 = 3 picks DeathD. 0xFFFFFFFF divides evenly by 5 and
    // gives HitA, which holds only while the value is treated as unsigned.
    const Case cases[] = {
        {0, "FA_QO1A1X_HitA", "FA_QO1A1M_DeathA"}, {1, "FA_QO1A1Y_HitB", "FA_QO1A1N_DeathB"},
        {4, "FA_QO1A2B_HitE", "FA_QO1A1M_DeathA"}, {7, "FA_QO1A1Z_HitC", "FA_QO1A1P_DeathD"},
        {0xFFFFFFFFu, "FA_QO1A1X_HitA", "FA_QO1A1P_DeathD"}, {8, "FA_QO1A2A_HitD", "FA_QO1A1M_DeathA"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(CharacterFaces::HitFaceName(c.random), c.hit) << c.random;
        EXPECT_STREQ(CharacterFaces::DeathFaceName(c.random), c.death) << c.random;
    }
    // Without a head nothing plays, and the missing idle mask is 0.
    EXPECT_FALSE(CharacterFaces::PlayHitFace(nullptr));
    EXPECT_FALSE(CharacterFaces::PlayDeathFace(nullptr));
    EXPECT_EQ(CharacterFaces::PlayIdleFace(nullptr), 0u);
}

}  // namespace
