/*
 * Pins two name hashes to fixed values. The pack key also folds separators and drops a version
 * suffix, so several spellings of one disc path give one key. Null and empty names give the
 * starting basis.
 */
#include "core/name_hash.h"

#include <gtest/gtest.h>

#include <string>

TEST(NameHash, Fnv1HashIgnoresLetterCase) {
    EXPECT_EQ(Fnv1Hash32("abc"), 0x634CAFEBu);
    EXPECT_EQ(Fnv1Hash32("ABC"), 0x634CAFEBu);
    EXPECT_EQ(Fnv1Hash32("Surfaces+Particles+ParticleEvents+BulletImpact"), 0x5DEC74E2u);
    EXPECT_EQ(Fnv1Hash32("surfaces+particles+particleevents+bulletimpact"), 0x5DEC74E2u);
    EXPECT_EQ(Fnv1Hash32(""), kFnv1Basis32);
    EXPECT_EQ(Fnv1Hash32(nullptr), kFnv1Basis32);
    // With no characters to mix in, the seed comes back unchanged.
    EXPECT_EQ(Fnv1Hash32("", 1234u), 1234u);
}

TEST(NameHash, LongNamesHashWholly) {
    std::string a(3000, 'x');
    std::string b = a;
    // The names differ only here, so a hash that stopped earlier would give equal results.
    b[2500] = 'y';
    EXPECT_NE(Fnv1Hash32(a.c_str()), Fnv1Hash32(b.c_str())) << "no length limit";
    EXPECT_NE(PackNameKey(a.c_str()), PackNameKey(b.c_str()));
}

TEST(NameHash, PackKeyOfAPathIgnoresCaseSeparatorAndVersion) {
    const std::uint64_t key = 0xBEF74E39507F119Bull;
    EXPECT_EQ(PackNameKey("LOC\\US\\GLOBAL.LOC"), key);
    EXPECT_EQ(PackNameKey("loc/us/global.loc;1"), key);
    EXPECT_EQ(PackNameKey("Loc\\us/Global.loc;23"), key);
    EXPECT_EQ(PackNameKey("ZEB.PAK"), 0x44458798B7637AFDull);
    EXPECT_NE(PackNameKey("\\LOC\\US\\GLOBAL.LOC"), key) << "a leading separator is part of the path";
    EXPECT_EQ(PackNameKey(""), kPackKeyBasis);
    // Dropping the version leaves nothing to hash, as with an empty name.
    EXPECT_EQ(PackNameKey(";1"), kPackKeyBasis);
    EXPECT_EQ(PackNameKey(nullptr), kPackKeyBasis);
}
