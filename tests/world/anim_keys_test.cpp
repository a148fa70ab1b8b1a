/*
 * Checks the packed key format from single keys up to whole key blocks. Rotation, translation and
 * time decoding are compared with values worked out by hand, and half floats also go through the
 * writer and back. Blocks from the writer are then damaged in one way at a time to see that the
 * check refuses them, and tracks are located by their byte offset.
 */
#include "animwriter/anim_bank_writer.h"
#include "world/animation/anim_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Eight bytes, low byte first: 0x2000 becomes 00 20. The detour through an unsigned type keeps the
// sign bit from being smeared over the high byte's shift.
std::vector<std::uint8_t> Key(std::int16_t a, std::int16_t b, std::int16_t c, std::int16_t tick) {
    std::vector<std::uint8_t> k;
    for (std::int16_t v : {a, b, c, tick}) {
        k.push_back(static_cast<std::uint8_t>(v));
        k.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
    return k;
}

TEST(AnimKeys, RotationKeysDecodeToUnitQuaternionsWithNonNegativeW) {
    struct Case {
        std::int16_t x, y, z;
        Quat want;
    };
    const Case cases[] = {
        {0, 0, 0, {0, 0, 0, 1}},
        {16384, 0, 0, {0.5f, 0, 0, 0.8660254f}},
        {0, -32768, 0, {0, -1, 0, 0}},
        // Parts already longer than 1: w is 0, not the root of a negative number.
        {-32768, -32768, 0, {-1, -1, 0, 0}},
    };
    for (const Case& c : cases) {
        const Quat q = AnimRotationKey(Key(c.x, c.y, c.z, 0).data());
        EXPECT_FLOAT_EQ(q.x, c.want.x);
        EXPECT_FLOAT_EQ(q.y, c.want.y);
        EXPECT_FLOAT_EQ(q.z, c.want.z);
        EXPECT_NEAR(q.w, c.want.w, 1e-6f);
        EXPECT_FALSE(std::isnan(q.w));
    }
}

TEST(AnimKeys, HalfFloatsTimesAndTheWritersEncoding) {
    // Five exponent bits biased by 8 sit above ten mantissa bits, unlike the usual half float with
    // its bias of 15. 0x4000 has e = 16, so 2^(16 - 8) = 256. 0xA200 is negative with e = 8 and
    // mantissa 512 / 1024, so -(1 + 0.5) = -1.5.
    EXPECT_EQ(AnimHalfToFloat(0x4000), 256.0f);  // e = 16
    EXPECT_EQ(AnimHalfToFloat(0x2000), 1.0f);    // e = 8
    EXPECT_EQ(AnimHalfToFloat(0x0000), 0.0f);
    EXPECT_EQ(AnimHalfToFloat(0x03FF), 0.0f) << "e = 0 is zero whatever the mantissa";
    EXPECT_EQ(AnimHalfToFloat(0xA200), -1.5f);
    for (float v : {1.0f, -1.5f, 64.0f, 0.125f, 1000.0f, -3.75f})
        EXPECT_EQ(AnimHalfToFloat(animwriter::HalfFromFloat(v)), v) << v;
    EXPECT_EQ(animwriter::HalfFromFloat(0.0f), 0);

    EXPECT_FLOAT_EQ(AnimKeyTime(Key(0, 0, 0, 60).data()), 60.0f / 59.999f);
    EXPECT_GT(AnimKeyTime(Key(0, 0, 0, 60).data()), 1.0f) << "just over a second";
    const RwV3d t = AnimTranslationKey(Key(0x2000, 0x4000, static_cast<std::int16_t>(0xA200), 0).data());
    EXPECT_EQ(t.x, 1.0f);
    EXPECT_EQ(t.y, 256.0f);
    EXPECT_EQ(t.z, -1.5f);
}

TEST(AnimKeys, BlocksThatCannotBePlayedAreNamed) {
    animwriter::KeyBlock good;
    good.nodeCount = 3;
    good.rotations = {{0, {{}, {}}, {}, {}}, {2, {{}}, {}, {}}};
    good.translations = {{1, {{}}}};
    const auto ok = animwriter::WriteKeyBlock(good);
    EXPECT_EQ(AnimKeyBlockCheck(ok.data(), static_cast<std::uint32_t>(ok.size())), nullptr);

    struct Case {
        const char* what;
        animwriter::KeyBlock block;
        int cut;  // bytes taken off the end
    };
    // Changes a copy, so each case differs from the accepted block in one respect and good itself
    // stays whole.
    auto with = [&](auto change) {
        animwriter::KeyBlock b = good;
        change(b);
        return b;
    };
    const Case cases[] = {
        {"more than 64 nodes", with([](auto& b) { b.nodeCount = 65; }), 0},
        {"a rotation count that disagrees with the mask", with([](auto& b) { b.rotationCount = 1; }), 0},
        {"a translation count that disagrees with the mask", with([](auto& b) { b.translationMask = 3; }), 0},
        {"a mask naming a node beyond the node count", with([](auto& b) { b.rotations[1].node = 3; }), 0},
        {"keys running past the block", good, 1},
        {"a descriptor past the block", with([](auto& b) { b.translations[0].keys.clear(); }), 4},
    };
    for (const Case& c : cases) {
        const auto bytes = animwriter::WriteKeyBlock(c.block);
        EXPECT_NE(AnimKeyBlockCheck(bytes.data(), static_cast<std::uint32_t>(bytes.size() - c.cut)), nullptr) << c.what;
    }
    EXPECT_NE(AnimKeyBlockCheck(ok.data(), 23), nullptr) << "shorter than its header";

    // Tracks are found past each other's keys; a shared one has no keys here.
    animwriter::KeyBlock shared = good;
    shared.rotations[0].keys.clear();
    shared.rotations[0].shared = animwriter::SharedTrack{0, 0, 5};
    const auto s = animwriter::WriteKeyBlock(shared);
    const auto size = static_cast<std::uint32_t>(s.size());
    // Offsets follow from a 24-byte header, 4 bytes for each track's descriptor and 8 for each
    // key. Track 0 is shared and takes only its descriptor, so track 1 starts at 28; that one has
    // a single key, which puts track 2 at 40. There is no fourth track, hence -1.
    EXPECT_EQ(AnimTrackFind(s.data(), size, 0), 24);
    EXPECT_EQ(AnimTrackFind(s.data(), size, 1), 28);
    EXPECT_EQ(AnimTrackFind(s.data(), size, 2), 28 + 4 + 8);
    EXPECT_EQ(AnimTrackFind(s.data(), size, 3), -1);
    // The rank counts the set bits below the given node: under bit 4 these are bits 1 and 2.
    EXPECT_EQ(AnimMaskRank(0b10110, 4), 2);
}

}  // namespace
