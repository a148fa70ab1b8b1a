/*
 * Checks how a clip becomes a pose and a pose becomes node matrices. Clips are parsed from a
 * one-entry heap bank and bound to an interpolator, whose time is then set or advanced; the pose
 * it fills is read back as a turn about y and an x offset. Blending and mirroring work on poses
 * filled in by hand. The last test exhausts the interpolator pool and the scheme table, which are
 * shared state that the fixture starts afresh.
 */
#include "anim_fixture.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_pose.h"
#include "world/animation/anim_scheme.h"
#include "world/animation/game_anim_scheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace animwriter;

class AnimInterpolatorTest : public AnimTest {
protected:
    const AnimClip* Clip(const animwriter::Clip& clip) {
        Bank b;
        b.entries.push_back(Entry{clip, 0});
        const AnimBank* bank = HeapBank(b);
        const AnimClip* found = nullptr;
        EXPECT_TRUE(bank && AnimBankFind(bank, AnimKey(clip.name), &found, nullptr));
        return found;
    }
    AnimInterpolator* Bound(const AnimClip* clip) {
        AnimInterpolator* ip = AnimInterpolatorCreate(false, 0);
        m_made.push_back(ip);
        EXPECT_TRUE(ip->Bind(clip));
        return ip;
    }
    // Interpolators go first, because the clips they are bound to lie in heap banks that the base
    // TearDown frees.
    void TearDown() override {
        for (AnimInterpolator* ip : m_made) AnimInterpolatorFree(ip);
        AnimTest::TearDown();
    }

private:
    std::vector<AnimInterpolator*> m_made;
};

// One node with a rotation track of the given keys (ticks, half-turn
// about y as a fraction) and a translation along x.
animwriter::Clip Keyed(const std::vector<std::pair<std::int16_t, float>>& keys, float seconds) {
    animwriter::Clip c;
    c.name = "KEYED";
    c.duration = seconds;
    RotationTrack r;
    TranslationTrack t;
    for (auto [tick, turn] : keys) {
        // A quaternion stores half the angle. For turn = 0.8 the angle is 0.8 pi, half is about
        // 1.257, and the key gets y = 0.951 and w = 0.309; TurnOf turns that back into 0.8. The x
        // translation of the same key is 80, so one expected number checks both tracks.
        const float half = turn * 3.14159265f * 0.5f;
        r.keys.push_back(RotationKey{0, std::sin(half), 0, std::cos(half), tick});
        t.keys.push_back(TranslationKey{turn * 100.0f, 0, 0, tick});
    }
    c.keys.rotations.push_back(r);
    c.keys.translations.push_back(t);
    return c;
}

float TurnOf(const AnimPose& pose) { return 2.0f * std::atan2(pose.Rotation(0).y, pose.Rotation(0).w) / 3.14159265f; }

TEST_F(AnimInterpolatorTest, KeysAreSlerpedAndLerpedAndTheLastKeyHolds) {
    AnimInterpolator* ip = Bound(Clip(Keyed({{0, 0.0f}, {60, 0.8f}, {120, 0.4f}}, 2.5f)));
    struct Case {
        float time;
        float turn;
    };
    // 60 ticks make about a second. At 0.5 the turn is halfway from 0 to 0.8; one tick past the
    // second key it is 0.8 - 0.4 / 60 = 0.7933; at 2.4 the last key, at tick 120, is behind and
    // holds 0.4. The times must rise, since SetTime ignores a time behind the current one.
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.4f}, {1.0f + 1.0f / 60, 0.7933f}, {1.5f, 0.6f}, {2.4f, 0.4f}};
    for (const Case& c : cases) {
        ip->SetTime(false, c.time);
        EXPECT_NEAR(TurnOf(*ip->pose), c.turn, 0.01f) << c.time;
        EXPECT_NEAR(ip->pose->Translation(0).x, c.turn * 100.0f, 1.0f) << c.time;
        EXPECT_NEAR(ip->pose->time, c.time, 1e-6f);
    }
    ip->SetTime(false, 1.0f);
    EXPECT_NEAR(ip->time, 2.4f, 1e-6f) << "a time behind does nothing";

    // One key holds; two keys of one time give t = 0, not 0/0.
    AnimInterpolator* single = Bound(Clip(Keyed({{30, 0.25f}}, 1.0f)));
    single->SetTime(false, 0.9f);
    EXPECT_NEAR(TurnOf(*single->pose), 0.25f, 1e-3f);
    AnimInterpolator* same = Bound(Clip(Keyed({{0, 0.5f}, {0, 0.75f}, {60, 1.0f}}, 1.0f)));
    same->SetTime(false, 0.0f);
    EXPECT_FALSE(std::isnan(same->pose->Rotation(0).w));
    EXPECT_NEAR(TurnOf(*same->pose), 0.5f, 1e-3f);
}

TEST_F(AnimInterpolatorTest, AdvancingPastTheEndWrapsOnceAndRunsTheCallbacks) {
    struct Counts {
        int loops = 0;
        int timed = 0;
    } counts;
    AnimInterpolator* ip = Bound(Clip(Keyed({{0, 0.0f}, {60, 0.8f}}, 1.0f)));
    ip->SetLoopCallback(
        [](AnimInterpolator*, void* d) {
            ++static_cast<Counts*>(d)->loops;
            return true;
        },
        &counts);
    ip->SetCallback(
        [](AnimInterpolator*, void* d) {
            ++static_cast<Counts*>(d)->timed;
            return false;  // disarms
        },
        &counts, 0.4f);
    ip->Advance(false, 0.3f);
    EXPECT_EQ(counts.timed, 0);
    ip->Advance(false, 0.1f);
    EXPECT_EQ(counts.timed, 1) << "due as the time reaches it";
    EXPECT_EQ(ip->callback, nullptr);
    // 0.4 + 0.8 = 1.2 wraps to 0.2 in a clip of length 1. The next advance reaches 2.7, which
    // passes the end twice and leaves 0.7, yet adds a single loop call. The turn there is 0.7 *
    // 0.8 = 0.56.
    ip->Advance(false, 0.8f);
    EXPECT_NEAR(ip->time, 0.2f, 1e-5f);
    ip->Advance(false, 2.5f);
    EXPECT_NEAR(ip->time, 0.7f, 1e-5f);
    EXPECT_EQ(counts.loops, 2) << "once per advance, however many wraps";
    EXPECT_NEAR(TurnOf(*ip->pose), 0.56f, 0.01f) << "the cursors started again";
    EXPECT_EQ(ip->rotationCursor[0], 0);

    // Root only evaluates the root node alone.
    animwriter::Clip two = TurningClip("TWO", 1.0f, 2);
    two.keys.rootNode = 1;
    AnimInterpolator* root = Bound(Clip(two));
    // A marker that turning about y would not produce, so x still being 1 afterwards shows that
    // node 0 was not evaluated.
    root->pose->Rotation(0) = Quat{1, 0, 0, 0};
    root->Advance(true, 0.5f);
    EXPECT_EQ(root->pose->Rotation(0).x, 1.0f) << "node 0 left as it was";
    EXPECT_GT(root->pose->Rotation(1).y, 0.3f);
}

TEST_F(AnimInterpolatorTest, PosesBlendAlongTheShorterWay) {
    AnimPose a, b, out;
    a.desc.nodeCount = 8;
    a.desc.rotationMask = 0x81;  // nodes 0 and 7
    a.desc.translationMask = 0x80;
    a.Rotation(0) = Quat{0, 0, 0, 1};
    a.Rotation(7) = Quat{0, 0.70710677f, 0, 0.70710677f};
    a.Translation(7) = Quat{10, 0, 0, 0};
    b.desc.nodeCount = 2;
    b.desc.rotationMask = 0x3;
    // The dot product with a's rotation is -1. Averaging the two as they stand would cancel to
    // zero at factor 0.5, so the blend has to flip one sign first.
    b.Rotation(0) = Quat{0, 0, 0, -1};  // the identity with the other sign
    b.Rotation(1) = Quat{1, 0, 0, 0};
    AnimPoseInterpolate(&out, &a, &b, 0.5f);
    EXPECT_EQ(out.desc.nodeCount, 8);
    EXPECT_EQ(out.desc.rotationMask, 0x83u);
    EXPECT_NEAR(std::fabs(out.Rotation(0).w), 1.0f, 1e-6f) << "opposite-signed equal rotations stay that rotation";
    EXPECT_EQ(out.Rotation(1).x, 1.0f) << "only b has node 1";
    EXPECT_FLOAT_EQ(out.Rotation(7).y, 0.70710677f) << "only a has node 7";
    EXPECT_EQ(out.Translation(7).x, 10.0f);

    AnimPose c = b;
    c.Rotation(1) = Quat{0, 0, 1, 0};
    AnimPoseInterpolate(&c, &c, &b, 0.0f);
    EXPECT_EQ(c.Rotation(1).z, 1.0f) << "factor 0 gives the first, also in place";
}

TEST_F(AnimInterpolatorTest, MirroringTakesThePartnersRotationInsideTheSkeletonOnly) {
    EXPECT_EQ(AnimMirrorNode(8), 9);
    EXPECT_EQ(AnimMirrorNode(23), 37);
    EXPECT_EQ(AnimMirrorNode(24), 10);
    EXPECT_EQ(AnimMirrorNode(42), 46);
    EXPECT_EQ(AnimMirrorNode(38), 38);
    EXPECT_EQ(AnimMirrorNode(47), 47);
    AnimInterpolator* ip = AnimInterpolatorCreate(false, 0);
    ASSERT_TRUE(ip->ApplyScheme(kGameAnimSchemeId));
    AnimPose& pose = *ip->pose;
    // Twelve nodes take in the pair 8 and 9, but not node 24, the partner of node 10. Both cases
    // of the mirror rule are covered: 9 takes its rotation from 8, while 10 has to fall back on
    // its own.
    pose.desc.nodeCount = 12;
    pose.desc.rotationMask = 0xFFF;
    pose.desc.translationMask = 1u << 9;
    for (int i = 0; i < 12; ++i) pose.Rotation(i) = Quat{0, 0, 0, 1};
    pose.Rotation(8) = Quat{0, 0.6f, 0, 0.8f};
    pose.Rotation(10) = Quat{0, 0, 0.6f, 0.8f};
    pose.Translation(9) = Quat{3, 4, 5, 0};
    for (int i = 24; i < 64; ++i) pose.entries[i] = Quat{1, 0, 0, 0};  // what lies past the skeleton
    RwMatrix locals[12];
    AnimSchemeApply(ip, locals, 12, 1);
    RwMatrix want;
    // Mirroring negates y and z of the rotation and keeps w, so node 8's y of 0.6 is expected on
    // node 9 as -0.6.
    const Quat eight{0, -0.6f, 0, 0.8f};
    MatrixFromQuat(&want, &eight);
    EXPECT_NEAR(locals[9].at.x, want.at.x, 1e-5f) << "node 9 turns as node 8, mirrored";
    const Quat ten{0, 0, -0.6f, 0.8f};
    MatrixFromQuat(&want, &ten);
    EXPECT_NEAR(locals[10].right.y, want.right.y, 1e-5f) << "node 24 is not in this skeleton: node 10 is its own partner";
    EXPECT_EQ(locals[9].pos.x, -3.0f) << "translations mirror their x";
    EXPECT_EQ(locals[9].pos.y, 4.0f);
    AnimInterpolatorFree(ip);
}

TEST_F(AnimInterpolatorTest, PoolsRunOutAndSchemesAreUnique) {
    std::vector<AnimInterpolator*> full;
    for (int i = 0; i < kAnimInterpolatorPoolCount; ++i) full.push_back(AnimInterpolatorCreate(false, 0));
    EXPECT_EQ(AnimInterpolatorCreate(false, 0), nullptr);
    AnimInterpolator* heap = AnimInterpolatorCreate(true, 20);
    ASSERT_NE(heap, nullptr) << "the heap still has room";
    EXPECT_NE(heap->extra, nullptr);
    for (AnimInterpolator* ip : full) AnimInterpolatorFree(ip);
    AnimInterpolatorFree(heap);
    EXPECT_EQ(AnimInterpolatorsInUse(), 0);

    EXPECT_FALSE(RegisterGameAnimScheme()) << "the id is taken";
    // Registers ids from 1 upwards until one is refused. The count below includes the game's own
    // scheme and comes to kAnimMaxSchemes - 1, so the table takes one entry fewer than the
    // constant says. Had the loop stopped early on a taken id, that count would come out short.
    for (std::uint32_t id = 1; AnimSchemeRegister(AnimScheme{id}); ++id) {
    }
    EXPECT_FALSE(AnimSchemeRegister(AnimScheme{999}));
    EXPECT_NE(AnimSchemeFind(kGameAnimSchemeId), nullptr);
    int registered = 0;
    for (std::uint32_t id = 0; id < 64; ++id) registered += AnimSchemeFind(id) != nullptr;
    EXPECT_EQ(registered, kAnimMaxSchemes - 1);
}

}  // namespace
