/*
 * Checks that a name key always turns into the same two-part id, whatever its letter case, and
 * that null, empty and overlong keys are handled without harm.
 */
#include "god/god_id.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KeyCase {
    const char* key;
    std::uint32_t first;
    std::uint32_t second;
};

TEST(GodNameToId, KnownKeys) {
    const KeyCase cases[] = {
        {"", 0x050C5D3D, 0x050C5D3D},
        {"abc", 0xFCFBB1BD, 0x5076FAB9},
        {"ABC", 0xFCFBB1BD, 0x5076FAB9},
        {"a+b", 0xFCE91A85, 0x7C4CD741},
        {"ab", 0x2F76C745, 0x5076FAD8},
        {"+", 0xE3FB8A66, 0x2F76C725},
        {"Surfaces+Particles+ParticleEvents+BulletImpact", 0xAAEA3432, 0xA0D2BAED},
        {"scripts+classlist+playerclass+FILENAME", 0xC6E15333, 0x5540643A},
    };
    for (const KeyCase& c : cases) {
        GodID id;
        GodNameToId(c.key, &id);
        EXPECT_EQ(id.first, c.first) << c.key;
        EXPECT_EQ(id.second, c.second) << c.key;
    }
}

TEST(GodNameToId, NullIsTheEmptyKeyAndNeverNone) {
    GodID id = GodNameToId(nullptr);
    EXPECT_EQ(id, GodNameToId(""));
    EXPECT_FALSE(id.IsNone());
    GodNameToId("abc", nullptr);  // nowhere to write: nothing happens
}

TEST(GodNameToId, OverlongKeysAreCutNotOverrun) {
    std::string a(3000, 'x');
    std::string b = a + "different tail";
    EXPECT_EQ(GodNameToId(a.c_str()), GodNameToId(b.c_str()));
    // The result is not compared. A long run of separators just has to be worked through without
    // overrunning anything.
    std::string plus(2000, '+');
    GodNameToId(plus.c_str());
}

}  // namespace
