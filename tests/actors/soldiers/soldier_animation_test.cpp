// The soldier's animation side and its aiming: the five-way blends as a
// sequence of slot weights, their sectors and switching off, head bone
// offsets, the flying hat, the animation key events, the dodge test, the
// posture line of fire, the scattered shot point and the grenade drops.

#include "collision_fixture.h"

#include "actors/projectiles/dropped_grenades.h"
#include "actors/projectiles/projectile.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/projectiles/projectiles.h"
#include "actors/soldiers/soldier_entity.h"
#include "core/math_routines.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/world_entity_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr float kPiSoldierAnimation = 3.14159265358979f;

// Leaves the pose alone: these tests read play weights and slot state, so the plays only have to
// exist.
void NoPose(AnimObject*, AnimInterpolator*, GameEntity*, int) {}

// A clip's event list as it lies in a bank: the count, then the events.
struct Events {
    // The first word is the event count, so a default Events is already a valid list with no
    // events.
    std::vector<std::uint32_t> words{0};
    // Appends one six-word event and raises the count: the id, a word left at 0, the raw bits of
    // x, y and z, then another 0. One vector event thus makes 7 words in all, two make 13.
    // Returning the object lets calls be chained.
    Events& Add(std::uint32_t id, const RwV3d& v) {
        ++words[0];
        std::uint32_t e[6] = {id, 0, 0, 0, 0, 0};
        std::memcpy(&e[2], &v.x, 4);
        std::memcpy(&e[3], &v.y, 4);
        std::memcpy(&e[4], &v.z, 4);
        words.insert(words.end(), e, e + 6);
        return *this;
    }
    // The pointer leads into the vector's own storage, so another Add may move the words and leave
    // it stale. Finish the list first, and keep the Events alive while a play uses it.
    const AnimEventList* List() const { return reinterpret_cast<const AnimEventList*>(words.data()); }
};

// Adds a running animation system to the collision fixture, and keeps every soldier it makes until
// teardown. Soldiers from earlier rows of a test's table therefore still exist while later rows
// run.
class SoldierAnimTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        AnimSystemStart();
    }
    // The order is the reverse of the set-up: each soldier gives up its AnimObject and is
    // destroyed while the animation system still runs, and only then do that system and the
    // collision fixture stop.
    void TearDown() override {
        for (SoldierEntity* s : m_soldiers) {
            ReleasePrimaryAnimObject(s);
            GameEntity::Destroy(s, 0);
        }
        AnimSystemStop();
        CollisionTest::TearDown();
    }
    // A listed soldier standing at the position, facing +z, with a body
    // AnimObject when asked.
    SoldierEntity* Soldier(const RwV3d& at, int side = 1, bool animated = false) {
        // The soldier is built in place in memory from the entity allocator, so it has to go back
        // through GameEntity::Destroy and not through delete.
        void* memory = GameEntity::Allocate(SoldierEntity::kConsoleSize, 0, 0);
        if (!memory) return nullptr;
        auto* s = new (memory) SoldierEntity();
        // The side goes into the low bits beside 0x20: side 1 gives 0x21 and side 2 gives 0x22.
        // Tests that need a target make it with side 2.
        s->SetKindWord(0x20u | static_cast<std::uint32_t>(side));
        s->m_rootFrameRef.Set(TestFrameAt(at));
        // Several expected values further down rest on this 90: the head at 180, the target point
        // at 90, and the shot point's height of 0.7 * 90 = 63.
        s->m_halfHeight = 90.0f;
        if (animated) {
            s->m_animHandle = AnimObjectCreate(2);
            s->m_anim = AnimObjectFromHandle(s->m_animHandle);
            if (s->m_anim) s->m_anim->SetOwner(s);
        }
        GameEntity::AddToList(s, eListSoldiers);
        m_soldiers.push_back(s);
        return s;
    }
    // Five plays in one new layer, the first n of them with the events.
    static void PlayFive(AnimObject* anim, const std::vector<Events>& events = {}, int count = 5) {
        // The plays get a layer of their own because a blend looks for its five animations in the
        // newest layer. A count below 5 leaves that set incomplete on purpose.
        anim->PushLayer(0.0f);
        for (int i = 0; i < count; ++i) {
            const PlayHandle h = anim->PlayProcedural(NoPose, 1.0f, 1.0f);
            // The low byte of a play handle is its slot index. The slot keeps only the pointer to
            // the list, so the caller's events must outlive the updates that read them.
            if (i < static_cast<int>(events.size()))
                anim->Slot(static_cast<int>(static_cast<std::uint32_t>(h) & 0xFF)).events = events[i].List();
        }
    }
    // What each of the five slots contributes once blended in turn.
    static std::vector<float> Contributions(const AnimObject* anim, const std::int32_t plays[5]) {
        // Works from the top slot down: each takes its weight's share of what the slots above left
        // over, and slot 0 takes the remainder whatever its own weight is. With slot weights {1,
        // 1/2, 1/3, 1/4, 1/5}, slot 4 takes 0.2 and leaves 0.8, slot 3 takes 0.25 * 0.8 = 0.2, and
        // so on until all five hold 0.2.
        std::vector<float> c(5);
        float rest = 1.0f;
        for (int i = 4; i >= 0; --i) {
            const float w = i == 0 ? 1.0f : anim->GetWeight(plays[i]);
            c[i] = w * rest;
            rest *= 1.0f - w;
        }
        return c;
    }
    std::vector<SoldierEntity*> m_soldiers;
};

TEST_F(SoldierAnimTest, FiveWayWeightsBecomeASequenceOfSlotBlends) {
    SoldierEntity* s = Soldier({0, 0, 0}, 1, true);
    ASSERT_NE(s->m_anim, nullptr);
    PlayFive(s->m_anim);
    std::int32_t plays[5];
    PlayHandle after = 0;
    // Each handle found is passed back in to get the next play of the layer; 0 asks for the first.
    // The handles come out in slot blend order, bottom first.
    for (std::int32_t& p : plays) after = p = s->m_anim->GetLayerPlayHandle(0, after);
    // w is the share wanted for each animation, slot the weight its play must get: the share
    // divided by what the slots above leave. For {0, 0.3, 0, 0.5, 0.5}, slot 4 gets 0.5, slot 3
    // gets 0.5 / 0.5 = 1, and nothing is left for the 0.3 of slot 1.
    struct Case {
        float w[5];
        float slot[5];
    } cases[] = {
        {{1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},
        {{0.2f, 0.2f, 0.2f, 0.2f, 0.2f}, {1, 0.5f, 1.0f / 3.0f, 0.25f, 0.2f}},
        {{0.5f, 0.5f, 0, 0, 0}, {1, 0.5f, 0, 0, 0}},
        // A layer that takes everything caps at 1; those below it get 0.
        {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}},
        {{0, 0.3f, 0, 0.5f, 0.5f}, {1, 0, 0, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SoldierEntity::ApplyFiveWayWeights(s->m_anim, plays, c.w, 1.0f);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(s->m_anim->GetWeight(plays[i]), c.slot[i], 1e-5f) << i;
        // Unless one was capped, the sequence gives back what was wanted.
        if (c.w[3] + c.w[4] < 1.0f) {
            const std::vector<float> got = Contributions(s->m_anim, plays);
            for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], c.w[i], 1e-5f) << i;
        }
    }
    // Smoothing moves each weight part of the way.
    const float none[5] = {1, 0, 0, 0, 0};
    // Full smoothing first sets a known start with slot 4 at 0, so the half step that follows must
    // land on 0 + 0.5 * (1 - 0) = 0.5.
    SoldierEntity::ApplyFiveWayWeights(s->m_anim, plays, none, 1.0f);
    const float all[5] = {0, 0, 0, 0, 1};
    SoldierEntity::ApplyFiveWayWeights(s->m_anim, plays, all, 0.5f);
    EXPECT_FLOAT_EQ(s->m_anim->GetWeight(plays[4]), 0.5f);
    // Slot 0 is the base the others are blended over, so it stays at 1 even when its wanted share
    // is 0.
    EXPECT_FLOAT_EQ(s->m_anim->GetWeight(plays[0]), 1.0f);
}

TEST(SoldierFiveWay, TheTargetFallsInTheSectorBetweenTwoCorners) {
    // Up-right, up-left, down-left, down-right.
    const RwV3d corners[4] = {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}};
    // Sector n lies between corner n - 1 and corner n, and sector 0 wraps round from corner 3 to
    // corner 0. So {0.5, 0.9}, at about 61 degrees, falls between the corners at 45 and 135 and
    // gives 1, while {0.9, -0.5}, at about -29, gives 0. The exact centre belongs to no side and
    // counts as 0.
    struct Case {
        RwV3d t;
        int sector;
    } cases[] = {{{1, 0, 1}, 0}, {{0, 1, 1}, 1}, {{-1, 0, 1}, 2}, {{0, -1, 1}, 3},
                 {{0.5f, 0.9f, 1}, 1}, {{0.9f, -0.5f, 1}, 0}, {{0, 0, 1}, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SoldierEntity::FiveWayQuadrant(corners, c.t), c.sector) << c.t.x << "," << c.t.y;
}

TEST_F(SoldierAnimTest, TheAimBlendWeighsTheCentreAndTheCornersOfItsSector) {
    SoldierEntity* s = Soldier({0, 0, 0}, 1, true);
    ASSERT_NE(s->m_anim, nullptr);
    std::vector<Events> events(5);
    // Event 5 on the centre clip gives the point the aim starts from, and event 6 on each clip
    // gives the direction that clip aims in. Plays 1 to 4 take the corners in order, so corner i
    // belongs to weight i + 1.
    events[0].Add(5, {0, 100, 0}).Add(6, {0, 0, 1});
    const RwV3d corners[4] = {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}};
    for (int i = 0; i < 4; ++i) events[i + 1].Add(6, corners[i]);
    PlayFive(s->m_anim, events);
    s->EnableFiveWayBlend(1);
    EXPECT_EQ(s->m_blendALayer, 0) << "its animations are being played now";
    // Aim points are world positions and the aim starts at (0, 100, 0), so {500, 600, 500} is the
    // direction (500, 500, 500), the first corner exactly. The last row uses tan(22.5 degrees) =
    // 0.41421356 on both axes, half of the corner's 45 degrees, hence equal shares for centre and
    // corner.
    struct Case {
        RwV3d aim;
        float w[5];
    } cases[] = {
        {{0, 100, 500}, {1, 0, 0, 0, 0}},      // straight ahead: the centre
        {{500, 600, 500}, {0, 1, 0, 0, 0}},    // at the first corner
        {{-500, -400, 500}, {0, 0, 0, 1, 0}},  // at the third
        // Half way to the first corner, by angle.
        {{500 * 0.41421356f, 100 + 500 * 0.41421356f, 500}, {0.5f, 0.5f, 0, 0, 0}},
    };
    s->m_weapon.hasShotLocation = 1;
    for (const Case& c : cases) {
        s->m_weapon.shotLocation = c.aim;
        // A single update per row has to reach the expected weights; unlike the movement blend, no
        // half step is expected here.
        s->UpdateFiveWayBlendA();
        ASSERT_EQ(s->m_blendFlags & 1u, 1u);
        const std::vector<float> got = Contributions(s->m_anim, s->m_blendAPlays);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], c.w[i], 1e-3f) << c.aim.x << " " << i;
    }
    EXPECT_FLOAT_EQ(s->m_aimOrigin.y, 100.0f);
    EXPECT_FLOAT_EQ(s->m_headLookPoint.x, cases[3].aim.x) << "the head looks where it aims";

    // Sound behaviour: a corner of no depth keeps last frame's weights.
    SoldierEntity* flat = Soldier({0, 0, 0}, 1, true);
    // The copy changes only the first corner's clip, so this soldier differs from the one above in
    // nothing but that corner's depth of 1e-7.
    std::vector<Events> e2 = events;
    e2[1] = Events{};
    e2[1].Add(6, {1, 1, 1e-7f});
    PlayFive(flat->m_anim, e2);
    flat->EnableFiveWayBlend(1);
    flat->m_weapon.hasShotLocation = 1;
    // The first update aims straight ahead and leaves weights of {1, 0, 0, 0, 0}. Had the second
    // one blended toward the flat corner, play 1 would have gained weight, so finding the centre
    // still at 1 shows that the old weights were kept.
    flat->m_weapon.shotLocation = RwV3d{0, 100, 500};
    flat->UpdateFiveWayBlendA();
    flat->m_weapon.shotLocation = RwV3d{500, 600, 500};  // toward the flat corner
    flat->UpdateFiveWayBlendA();
    const std::vector<float> kept = Contributions(flat->m_anim, flat->m_blendAPlays);
    EXPECT_NEAR(kept[0], 1.0f, 1e-5f);
    EXPECT_NEAR(kept[1], 0.0f, 1e-5f);
}

// Sound behaviour: a five-way blend missing its animations switches off;
// one whose animations leave the newest layer ends.
TEST_F(SoldierAnimTest, BlendsWithoutTheirAnimationsSwitchOff) {
    struct Case {
        const char* what;
        int plays;
        bool pushAfter;
        bool on;
    } cases[] = {{"five", 5, false, true}, {"four", 4, false, false}, {"none", 0, false, false},
                 {"replaced", 5, true, false}};
    for (const Case& c : cases) {
        // Both blends follow the same rules, so each row runs twice: 0 is the aim blend with bit 0
        // of m_blendFlags, 1 the movement blend with bit 1.
        for (int which = 0; which < 2; ++which) {
            SoldierEntity* s = Soldier({0, 0, 0}, 1, true);
            PlayFive(s->m_anim, {}, c.plays);
            which == 0 ? s->EnableFiveWayBlend(1) : s->EnableFiveWayBlendAlt(1);
            which == 0 ? s->UpdateFiveWayBlendA() : s->UpdateFiveWayBlendB();
            if (c.pushAfter) {
                // The extra layer makes the five plays no longer the newest set, and the next
                // update has to notice this and clear the blend's bit.
                s->m_anim->PushLayer(0.2f);
                s->m_anim->PlayProcedural(NoPose, 1.0f, 1.0f);
                which == 0 ? s->UpdateFiveWayBlendA() : s->UpdateFiveWayBlendB();
            }
            EXPECT_EQ((s->m_blendFlags >> which) & 1u, c.on ? 1u : 0u) << c.what << " blend " << which;
        }
    }
}

TEST_F(SoldierAnimTest, TheMovementBlendFollowsTheMoveAngle) {
    const float d = 0.70710677f;
    // A side's share is d times the cosine of the angle between it and the move. At 0 one clip
    // gets 0.7071 and the centre keeps 0.2929; at a quarter of pi two clips get 0.7071 * 0.7071 =
    // 0.5 each and the centre gets nothing. Angle 0 uses play 1, pi play 2, and plus or minus half
    // pi plays 3 and 4.
    struct Case {
        float angle;
        float w[5];
    } cases[] = {{0, {1 - d, d, 0, 0, 0}},          {kPiSoldierAnimation / 2, {1 - d, 0, 0, d, 0}},
                 {kPiSoldierAnimation, {1 - d, 0, d, 0, 0}},         {-kPiSoldierAnimation / 2, {1 - d, 0, 0, 0, d}},
                 {kPiSoldierAnimation / 4, {0, 0.5f, 0, 0.5f, 0}}};
    for (const Case& c : cases) {
        // A fresh soldier for each row, because only the first update after enabling sets the
        // weights in full. A reused one would end part of the way between two rows.
        SoldierEntity* s = Soldier({0, 0, 0}, 1, true);
        PlayFive(s->m_anim);
        s->EnableFiveWayBlendAlt(1);
        s->m_moveAngle = c.angle;
        s->UpdateFiveWayBlendB();
        const std::vector<float> got = Contributions(s->m_anim, s->m_blendBPlays);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], c.w[i], 1e-4f) << c.angle << " " << i;
        // Its animations drive the root.
        EXPECT_NE(s->m_anim->Slot(static_cast<int>(static_cast<std::uint32_t>(s->m_blendBPlays[0]) & 0xFF)).flags &
                      eAnimPlayExtractRoot,
                  0);
    }
    // Once running it moves half way each frame.
    SoldierEntity* s = Soldier({0, 0, 0}, 1, true);
    PlayFive(s->m_anim);
    s->EnableFiveWayBlendAlt(1);
    s->m_moveAngle = 0;
    s->UpdateFiveWayBlendB();
    s->m_moveAngle = kPiSoldierAnimation;
    s->UpdateFiveWayBlendB();
    // At angle 0 slot 1 stood at 0.7071. At pi its wanted weight is 0, so one half step leaves
    // 0.3536. This reads the slot's own weight, not its contribution.
    EXPECT_NEAR(s->m_anim->GetWeight(s->m_blendBPlays[1]), 0.5f * d / 1.0f, 1e-4f);
}

TEST_F(SoldierAnimTest, ANewAnimationStartsAWaitingBlendAndEndsARunningOne) {
    SoldierEntity* s = Soldier({0, 0, 0}, 1, true);
    s->EnableFiveWayBlend(1);
    EXPECT_EQ(s->m_blendALayer, -1) << "no set is being played: it waits";
    // The same call has opposite effects depending on what the blend holds. Without play handles
    // yet, the blend takes this animation's layer as its own and stays on; once an update has
    // filled m_blendAPlays, another PlayAnim clears its bit.
    s->PlayAnim(0x1234, 0, 1, 0, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(s->m_blendALayer, 0);
    EXPECT_EQ(s->m_blendFlags & 1u, 1u);
    PlayFive(s->m_anim);
    s->UpdateFiveWayBlendA();
    ASSERT_NE(s->m_blendAPlays[0], kNoPlayHandle);
    s->PlayAnim(0x1234, 0, 1, 0, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(s->m_blendFlags & 1u, 0u) << "a blend that has its animations ends";
    // Head tracking stops both blends.
    s->EnableFiveWayBlend(1);
    s->EnableFiveWayBlendAlt(1);
    // The whole flag word is compared: bits 0 and 1 of the two blends must be gone, and bit 2 is
    // all that head tracking leaves set.
    s->SetHeadTrack(1, 0, 1.0f);
    EXPECT_EQ(s->m_blendFlags, 4u);
}

TEST_F(SoldierAnimTest, HeadTrackingRunsAProceduralPlayOnTheBody) {
    SoldierEntity* s = Soldier({0, 0, 0}, 1, true);
    s->m_anim->PushLayer(0.0f);
    s->m_anim->PlayProcedural(NoPose, 1.0f, 1.0f);
    // The last argument is the fade time in seconds, while updates count frames at 60 a second. 15
    // frames are 0.25 s, half of 0.5 s, so the weight must be 0.5.
    s->SetHeadTrack(1, 0, 0.5f);
    s->UpdateHeadTrack(15.0f);
    ASSERT_NE(s->m_headTrackPlay, kNoPlayHandle);
    EXPECT_FLOAT_EQ(s->m_anim->GetWeight(s->m_headTrackPlay), 0.5f);
    // A new layer takes it away; without hold the tracking ends.
    s->m_anim->PushLayer(0.1f);
    s->m_anim->PlayProcedural(NoPose, 1.0f, 1.0f);
    // The tracking play was in the layer that has just been covered. As the second argument of
    // SetHeadTrack was 0, tracking is not carried over to the new layer, and its bits 2 and 4 are
    // cleared.
    s->UpdateHeadTrack(1.0f);
    EXPECT_EQ(s->m_headTrackPlay, kNoPlayHandle);
    EXPECT_EQ(s->m_blendFlags & 0x14u, 0u);
    // Switched off, the play fades and stops; none is left holding the head.
    s->SetHeadTrack(1, 1, 0.0f);
    s->UpdateHeadTrack(1.0f);
    // The handle is kept so that the fade out can be checked against it: switching off puts
    // another play in its place.
    const PlayHandle play = s->m_headTrackPlay;
    ASSERT_NE(play, kNoPlayHandle);
    const int playing = s->m_anim->CountPlaying();
    // A fade of 2 / 60 s lasts two one-frame updates, so the first leaves the weight at 0.5 and
    // the second ends the play.
    s->SetHeadTrack(0, 0, 2.0f / 60.0f);
    s->UpdateHeadTrack(1.0f);
    EXPECT_EQ(s->m_anim->GetWeight(play), 0.0f);
    EXPECT_FLOAT_EQ(s->m_anim->GetWeight(s->m_headTrackPlay), 0.5f) << "half way out";
    // The old handle reads 0 while the count has not changed, so one play ended for the one that
    // began. A higher count would mean that the old play was left running.
    EXPECT_EQ(s->m_anim->CountPlaying(), playing);
    s->UpdateHeadTrack(1.0f);
    EXPECT_EQ(s->m_headTrackPlay, kNoPlayHandle);
    EXPECT_EQ(s->m_anim->CountPlaying(), playing - 1);
    EXPECT_EQ(s->m_blendFlags & 0x1Cu, 0u);
}

// Sound behaviour: head bone offsets stay inside their tables; a parent
// index not below its bone is none.
TEST(SoldierHeadBones, OffsetsSubtractTheirAncestorsOnly) {
    const RwV3d skin[5] = {{10, 0, 0}, {12, 5, 0}, {12, 9, 1}, {3, 3, 3}, {1, 1, 1}};
    const RwV3d reference[5] = {{0, 0, 0}, {1, 5, 0}, {0, 4, 0}, {0, 0, 0}, {0, 0, 0}};
    const int parents[5] = {-1, 0, 1, 3, 7};
    // One row more than the five bones. The 99 put into it shows whether the function writes past
    // its count.
    float out[6][4] = {};
    out[5][0] = 99.0f;
    SoldierEntity::HeadBoneOffsets(5, skin, reference, parents, out);
    // Each offset is the skin position less the bone's own reference and less the offsets of its
    // ancestors. Bone 2: (12, 9, 1) - (0, 4, 0) - (1, 0, 0) - (10, 0, 0) = (1, 5, 1). Bones 3 and
    // 4 name themselves and 7 as parent; neither is below the bone, so nothing of an ancestor is
    // taken off.
    const float expected[5][3] = {{10, 0, 0}, {1, 0, 0}, {1, 5, 1}, {3, 3, 3}, {1, 1, 1}};
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(out[i][k], expected[i][k]) << i << " " << k;
    EXPECT_EQ(out[5][0], 99.0f) << "nothing past the count";
}

// Turns +z by the quaternion.
RwV3d Turned(const Quat& q) {
    RwMatrix m;
    MatrixFromQuat(&m, &q);
    // The at row of a rotation matrix is where the +z axis ends up.
    return m.at;
}

TEST(SoldierHeadTurn, TheHeadTurnsTowardTheLookPointWithinItsLimits) {
    const float deg = kPiSoldierAnimation / 180.0f;
    // Yaw is positive toward +x and pitch positive upward. {1, 0, -1} lies 135 degrees round and
    // must stop at 75; 60 degrees up must stop at 30. A zero direction has no angle at all and
    // must give no turn.
    struct Case {
        const char* what;
        RwV3d direction;
        float yaw, pitch;  // of the turned forward axis, degrees
    } cases[] = {{"ahead", {0, 0, 1}, 0, 0},
                 {"40 to the side", {std::sin(40 * deg), 0, std::cos(40 * deg)}, 40, 0},
                 {"behind and to the side: 75 at most", {1, 0, -1}, 75, 0},
                 {"the other side", {-1, 0, -1}, -75, 0},
                 {"20 down", {0, -std::sin(20 * deg), std::cos(20 * deg)}, 0, -20},
                 {"60 up: 30 at most", {0, std::sin(60 * deg), std::cos(60 * deg)}, 0, 30},
                 {"nowhere", {0, 0, 0}, 0, 0}};
    for (const Case& c : cases) {
        const RwV3d f = Turned(SoldierEntity::HeadTurn(c.direction));
        EXPECT_NEAR(std::atan2(f.x, f.z) / deg, c.yaw, 0.5f) << c.what;
        // The clamp keeps a rounding error just past 1 from turning the arcsine into a NaN.
        EXPECT_NEAR(std::asin(std::clamp(f.y, -1.0f, 1.0f)) / deg, c.pitch, 0.5f) << c.what;
    }
}

TEST_F(SoldierAnimTest, AFlyingHatLandsOnFlatGroundAndBouncesOffSteepSlopes) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddFloor(w, -2000, -2000, 2000, 2000, 0.0f, 4);
    // A slope steeper than the landing test: its normal's y is about 0.45.
    rwwriter::AddQuad(w, {300, 0, -500}, {300, 0, 500}, {400, 200, 500}, {400, 200, -500});
    // The box takes its larger corner first, then the smaller.
    w.box = RwBBox{{3000, 3000, 3000}, {-3000, -1000, -3000}};
    AddWorld(w);
    // State 2 is a hat in flight and 3 one that has landed. Over the 5 frames of the update the
    // first hat would go from y = 20 to -30, through the floor. The second would go from x = 290
    // to 390, through the slope, which stands at x = 330 at its height of 60. The third meets
    // nothing.
    struct Case {
        const char* what;
        RwV3d from, velocity;
        int state;
    } cases[] = {{"falls onto the floor", {0, 20, 0}, {1, -10, 0}, 3},
                 {"off the slope", {290, 60, 0}, {20, 0, 0}, 2},
                 {"in the air", {0, 500, 0}, {0, 1, 0}, 2}};
    for (const Case& c : cases) {
        SoldierEntity* s = Soldier({0, 0, 0});
        RwFrame* frame = TestFrameAt(c.from);
        RpClump* hat = RpClumpCreate();
        RpClumpSetFrame(hat, frame);
        s->m_hatClump.Set(hat);
        s->m_hatState = 2;
        s->m_hatVelocity = c.velocity;
        s->m_hatSpinAxis = RwV3d{0, 0, 1};
        s->UpdateHat(5.0f);
        EXPECT_EQ(s->m_hatState, c.state) << c.what;
        const RwV3d at = RwFrameGetMatrix(frame)->pos;
        if (c.state == 3) {
            EXPECT_NEAR(at.y, 0.0f, 1e-3f) << c.what;
        }
        if (std::strcmp(c.what, "off the slope") == 0) {
            EXPECT_LT(s->m_hatVelocity.x, 0.0f) << "turned back";
        }
        if (std::strcmp(c.what, "in the air") == 0) {
            EXPECT_FLOAT_EQ(at.y, 505.0f);
            // The step uses the velocity from before gravity: 500 + 1 * 5 = 505. The velocity then
            // loses 0.5 a frame, 1 - 5 * 0.5 = -1.5.
            EXPECT_FLOAT_EQ(s->m_hatVelocity.y, -1.5f);
        }
        s->m_hatClump.Release(true);
    }
}

TEST_F(SoldierAnimTest, KeyEventsByIdAndNoneWhileTheSecondFlag53IsSet) {
    SoldierEntity* s = Soldier({0, 0, 0});
    float half = 0.5f;
    // Event data are plain 32-bit words, so a float travels as its bits.
    std::uint32_t halfBits;
    std::memcpy(&halfBits, &half, 4);
    // One soldier goes through all the rows, so each row lists the state after it, including what
    // earlier rows left: the vision of 0.5 set by the first 2600 row stays to the end. For 2400,
    // data 1 and 0 set and clear the first hidden flag, 3 sets the second, and 4 and 5 switch
    // gravity on and off. The order of the rows matters.
    struct Case {
        int event;
        std::uint32_t data[4];
        bool blocked;
        std::uint32_t gravity;
        float vision;
        int allRound, attached, hidden0, hidden1;
    } cases[] = {
        {2400, {1, 0, 0, 0}, false, 0, 1.0f, 0, 0, 1, 0},
        {2400, {3, 0, 0, 0}, false, 0, 1.0f, 0, 0, 1, 1},
        {2400, {0, 0, 0, 0}, false, 0, 1.0f, 0, 0, 0, 1},
        {2400, {4, 0, 0, 0}, false, eEntityGravity, 1.0f, 0, 0, 0, 1},
        {2400, {5, 0, 0, 0}, false, 0, 1.0f, 0, 0, 0, 1},
        {2600, {halfBits, 1, 0, 0}, false, 0, 0.5f, 1, 0, 0, 1},
        {2600, {halfBits, 7, 1, 0}, false, 0, 0.5f, 1, 0, 0, 1},  // the vehicle's: none
        {2700, {2, 0, 0, 0}, false, 0, 0.5f, 1, 1, 0, 1},
        {2700, {3, 0, 0, 0}, false, 0, 0.5f, 1, 0, 0, 1},
        {2400, {4, 0, 0, 0}, true, 0, 0.5f, 1, 0, 0, 1},  // flag 53: ignored
        {1900, {0, 0, 0, 0}, false, 0, 0.5f, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // Set or cleared anew for each row. A blocked event still returns 1, so only the unchanged
        // state shows that it was ignored.
        s->SetFlag2(eFlag2Secondary21, c.blocked);
        EXPECT_EQ(s->OnAnimationEvent(c.event, c.data, 0), 1) << c.event;
        EXPECT_EQ(s->StateFlags() & eEntityGravity, c.gravity) << c.event << " " << c.data[0];
        EXPECT_FLOAT_EQ(s->GetVisionMultiplier(), c.vision) << c.event;
        EXPECT_EQ(s->GetAllRoundVision(), c.allRound) << c.event;
        EXPECT_EQ(s->m_attached, c.attached) << c.event;
        EXPECT_EQ(s->m_weaponHidden[0], c.hidden0) << c.event << " " << c.data[0];
        EXPECT_EQ(s->m_weaponHidden[1], c.hidden1) << c.event << " " << c.data[0];
    }
    // With the flag left set, the events below would be ignored for that reason and the null data
    // would never be put to the test.
    s->SetFlag2(eFlag2Secondary21, false);
    // Sound behaviour: an event without its data does nothing.
    for (int event : {1302, 2000, 2400, 2600, 2700, 2900}) EXPECT_EQ(s->OnAnimationEvent(event, nullptr, 0), 1);
    EXPECT_FLOAT_EQ(s->GetVisionMultiplier(), 0.5f);
}

TEST_F(SoldierAnimTest, TheDodgeTestSweepsEachSideAndRestsThirtyFrames) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddFloor(w, -2000, -2000, 2000, 2000, 0.0f, 4);
    // A wall 100 to the soldier's right (+x).
    rwwriter::AddBox(w, {100, 0, -500}, {120, 300, 500});
    w.box = RwBBox{{3000, 3000, 3000}, {-3000, -1000, -3000}};
    AddWorld(w);
    SoldierEntity* s = Soldier({0, 0, 0});
    struct Case {
        int direction, posture;
        int result;
    } cases[] = {{0, 0, 1}, {1, 0, 0}, {2, 0, 1}, {3, 0, 1}, {1, 8, 0}};
    for (const Case& c : cases) {
        // Clears the cooldowns and weights, so that each row makes its own sweep and does not get
        // the answer remembered from the row before.
        for (SoldierEntity::Dodge& d : s->m_dodge) d = SoldierEntity::Dodge{};
        EXPECT_EQ(s->GetDodgeDirection(c.direction, c.posture, 0), c.result) << c.direction;
        EXPECT_FLOAT_EQ(s->m_dodge[c.direction].cooldown, 30.0f);
        EXPECT_EQ(s->m_dodge[c.direction].weight < 1.0f, c.result == 0) << c.direction;
    }
    // While it rests, a side that was blocked stays refused and a clear one
    // stays allowed, whatever is there now.
    EXPECT_EQ(s->GetDodgeDirection(1, 0, 0), 0);
    EXPECT_EQ(s->GetDodgeDirection(0, 0, 0), 1);
    // Unsupported, or outside its defend area, it does not dodge.
    for (SoldierEntity::Dodge& d : s->m_dodge) d = SoldierEntity::Dodge{};
    s->SetState(eEntityNoSupport);
    EXPECT_EQ(s->GetDodgeDirection(0, 0, 0), 0);
    s->ClearState(eEntityNoSupport);
    // This flag brings the defend area into the test. A dodge leads out of a radius of 50 and is
    // refused; with 500 it stays inside and is allowed.
    s->m_ai.m_aiFlags |= 0x2000;
    s->m_ai.m_defendRadius = 50.0f;
    EXPECT_EQ(s->GetDodgeDirection(0, 0, 0), 0);
    s->m_ai.m_defendRadius = 500.0f;
    EXPECT_EQ(s->GetDodgeDirection(3, 0, 0), 1);
    // With a shot wanted from there, it needs a target in its line of fire.
    s->m_ai.m_aiFlags &= ~0x2000u;
    for (SoldierEntity::Dodge& d : s->m_dodge) d = SoldierEntity::Dodge{};
    EXPECT_EQ(s->GetDodgeDirection(0, 0, 1), 0) << "no target";
    // Placed toward -x, so that the line to it from anywhere left of x = 100 does not cross the
    // wall.
    SoldierEntity* target = Soldier({-500, 0, 1000}, 2);
    s->m_ai.m_target = target->GetHandle();
    EXPECT_EQ(s->GetDodgeDirection(0, 0, 1), 1);
}

TEST_F(SoldierAnimTest, ThePostureLineOfFire) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddFloor(w, -2000, -2000, 2000, 2000, 0.0f, 4);
    // A low wall between the soldier and its target: it hides the prone
    // muzzle (34 up) and not the standing one (109 up).
    rwwriter::AddBox(w, {-300, 0, 400}, {300, 60, 420});
    w.box = RwBBox{{3000, 3000, 3000}, {-3000, -1000, -3000}};
    AddWorld(w);
    SoldierEntity* s = Soldier({0, 0, 0});
    SoldierEntity* target = Soldier({0, 0, 1000}, 2);
    const RwV3d origin{0, 0, 0};
    EXPECT_EQ(s->CheckPostureTransition(&origin, nullptr, 0, nullptr, nullptr, -1), 0) << "no target";
    // twoRays asks for the check with two rays, which must agree with the single one here. Posture
    // -1 gives the same answer as 0 for this standing soldier.
    struct Case {
        int posture, twoRays;
        int clear;
    } cases[] = {{0, 0, 1}, {0, 1, 1}, {-1, 0, 1}, {2, 0, 0}, {2, 1, 0}, {5, 0, 0}};
    for (const Case& c : cases) {
        // Both outputs start at -1, a value no row expects, so an output that was never written
        // would show up.
        float distance = -1.0f;
        int inCover = -1;
        EXPECT_EQ(s->CheckPostureTransition(&origin, target, c.twoRays, &inCover, &distance, c.posture), c.clear)
            << c.posture;
        EXPECT_EQ(inCover, 0);
        if (c.posture == 5) continue;  // no such posture class: nothing tested
        EXPECT_EQ(s->m_ai.m_clearShot, c.clear) << c.posture;
        if (c.clear) {
            // 1e37 stands for a ray that met nothing, so a caller looking for the nearest obstacle
            // can compare distances without a special case.
            EXPECT_EQ(distance, 1e37f);
        } else {
            EXPECT_NEAR(distance, 400.0f, 25.0f) << "to the wall";
        }
    }
}

TEST_F(SoldierAnimTest, TheShotLocationScattersAroundTheLineToTheTarget) {
    SoldierEntity* s = Soldier({0, 0, 0});
    SoldierEntity* target = Soldier({0, 0, 1000}, 2);
    // Without a target, or not wanted: none, and that is success.
    s->m_weapon.hasShotLocation = 1;
    // The flag was raised beforehand, so that the 0 expected next proves that the call cleared it.
    EXPECT_EQ(s->SetAdvancedShotLocation(1), 1);
    EXPECT_EQ(s->m_weapon.hasShotLocation, 0);
    s->m_ai.m_target = target->GetHandle();
    s->m_weapon.hasShotLocation = 1;
    EXPECT_EQ(s->SetAdvancedShotLocation(0), 1);
    EXPECT_EQ(s->m_weapon.hasShotLocation, 0);
    // No spread: straight on the line at 0.7 of the way to its chest.
    s->m_spreadYaw = s->m_spreadPitch = 0.0f;
    EXPECT_EQ(s->SetAdvancedShotLocation(1), 1);
    EXPECT_EQ(s->m_weapon.hasShotLocation, 1);
    // The target point is at (0, 90, 1000) and the line starts at the soldier's root, so 0.7 of it
    // is (0, 63, 700).
    ExpectNear(s->m_weapon.shotLocation, RwV3d{0, 0.7f * 90.0f, 700.0f}, 0.05f);
    // Scattered, it stays within the spread of that point.
    s->m_spreadYaw = 5.0f;
    s->m_spreadPitch = 5.0f;
    // The scatter differs from call to call, so the limits are checked over twenty shots and not
    // against one exact point.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(s->SetAdvancedShotLocation(1), 1);
        const RwV3d p = s->m_weapon.shotLocation;
        // 700 * tan(5 degrees) is about 61; the factor 1.2 leaves some room, up to about 73.
        EXPECT_LT(std::fabs(p.x), 700.0f * std::tan(5.0f * kPiSoldierAnimation / 180.0f) * 1.2f);
        // The spread turns the line without changing its length, so every point lies 0.7 * 1004 =
        // 703 from the root.
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 0.7f * std::sqrt(90.0f * 90.0f + 1e6f), 0.5f);
    }
    // Two blocked tries fail and keep what there was.
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    // At z = 300 the scatter is well under 40 units to the side, so a wall 600 wide and 400 high
    // blocks every try whichever way it goes.
    rwwriter::AddBox(w, {-300, -100, 300}, {300, 300, 320});
    w.box = RwBBox{{3000, 3000, 3000}, {-3000, -1000, -3000}};
    AddWorld(w);
    const RwV3d before = s->m_weapon.shotLocation;
    EXPECT_EQ(s->SetAdvancedShotLocation(1), 0);
    EXPECT_EQ(s->m_weapon.hasShotLocation, 1);
    // No tolerance at all: a failed call must leave the earlier point exactly as it was, and its
    // flag still set.
    ExpectNear(s->m_weapon.shotLocation, before, 0.0f);
}

TEST_F(SoldierAnimTest, HeadAndTargetPointsFromTheRootByPosture) {
    SoldierEntity* s = Soldier({10, 5, 20});
    // The head is at the full height of 180 for posture 0, at half of it for 9 and a quarter for
    // 8; the target point is at half the head's height. The root is away from the origin, so
    // leaving out its position would show.
    struct Case {
        int posture;
        float head, target;
    } cases[] = {{0, 180, 90}, {9, 90, 45}, {8, 45, 22.5f}};
    for (const Case& c : cases) {
        s->m_posture = c.posture;
        RwV3d head, target;
        s->GetHeadPosition(&head);
        s->GetTargetPoint(&target, nullptr);
        ExpectNear(head, RwV3d{10, 5 + c.head, 20});
        ExpectNear(target, RwV3d{10, 5 + c.target, 20});
    }
}

TEST_F(SoldierAnimTest, ADeadSoldiersWeaponFallingThroughTheFloorIsPutBackAndDropped) {
    AddFloorWorld(0.0f);
    // The first frame only looks, so 5 frames of falling move the weapon four times: 500 - 4 * 5 =
    // 480. A still weapon needs nine updates before it is dropped. In the last row it would sink
    // to 50 - 80 = -30 and must be put back to 50, where it was a frame earlier.
    struct Case {
        const char* what;
        float startY;
        float step;  // how far the weapon's frame falls each frame
        int frames;
        int dropped;
        float restY;  // where it ends
    } cases[] = {{"lies still", 50.0f, 0.0f, 8, 0, 50.0f},
                 {"lies still past 8 frames", 50.0f, 0.0f, 9, 1, 50.0f},
                 {"falls in the air", 500.0f, 5.0f, 5, 0, 480.0f},
                 // The sweep reaches 50 past its ends: a weapon about to sink
                 // in is caught where it was.
                 {"nears the floor", 50.0f, 5.0f, 3, 1, 50.0f},
                 {"falls through the floor", 50.0f, 80.0f, 3, 1, 50.0f}};
    for (const Case& c : cases) {
        SoldierEntity* s = Soldier({0, c.startY, 0});
        s->SetPickup(5, 1);
        s->SetState(eEntityDead);
        // With an identity hold matrix the weapon sits right on the root frame, so moving that
        // frame moves the weapon.
        RwMatrixSetIdentity(&s->m_weapon.holdMatrix);
        RwFrame* f = s->GetRootFrame();
        // The first pass leaves the frame where it is, so that UpdateDeadWeapon has a starting
        // position to compare the next one with. The loop ends at the drop, so that no later step
        // moves the weapon from its resting place.
        for (int i = 0; i < c.frames && !s->m_weaponDropped; ++i) {
            if (i > 0) {
                const RwV3d down{0, -c.step, 0};
                RwFrameTranslate(f, &down, rwCOMBINEPOSTCONCAT);
            }
            s->UpdateDeadWeapon(1.0f);
        }
        EXPECT_EQ(s->m_weaponDropped, c.dropped) << c.what;
        EXPECT_NEAR(RwFrameGetLTM(f)->pos.y, c.restY, 1e-3f) << c.what;
    }
}

// The render callback below captures nothing, so it reports through this list: one alpha for each
// clump, in the order drawn.
std::vector<int> g_submitted;

// Stores the alpha of the first material it meets. A value that is no longer negative stops later
// atomics from replacing it, so callers must start with -1, which also remains if no atomic has a
// material.
RpAtomic* FirstAlpha(RpAtomic* atomic, void* data) {
    RpGeometry* g = RpAtomicGetGeometry(atomic);
    if (g && RpGeometryGetNumMaterials(g) > 0 && *static_cast<int*>(data) < 0)
        *static_cast<int*>(data) = RpMaterialGetColor(RpGeometryGetMaterial(g, 0))->alpha;
    return atomic;
}

TEST_F(SoldierAnimTest, BodyHeadAndHatAreDrawnInTurnAtTheFadeAlpha) {
    SoldierEntity* s = Soldier({0, 0, 0});
    RpClump* clumps[3] = {BoxModel({0, 0, 0}, 10), BoxModel({0, 0, 0}, 5), BoxModel({0, 0, 0}, 2)};
    s->m_renderClump.Set(clumps[0]);
    s->m_headClump.Set(clumps[1]);
    s->m_hatClump.Set(clumps[2]);
    EntityServices saved = GetEntityServices();
    EntityServices services = saved;
    services.renderClumpAtomics = [](RpClump* clump, int) {
        int alpha = -1;
        RpClumpForAllAtomics(clump, FirstAlpha, &alpha);
        g_submitted.push_back(alpha);
    };
    SetEntityServices(services);
    g_submitted.clear();
    EXPECT_EQ(s->Render(nullptr), 1);
    EXPECT_EQ(g_submitted, (std::vector<int>{255, 255, 255}));
    s->SetFadeLevel(0.5f);
    g_submitted.clear();
    s->Render(nullptr);
    ASSERT_EQ(g_submitted.size(), 3u);
    // 0.5 * 255 = 127.5, cut down to 127.
    for (int alpha : g_submitted) EXPECT_EQ(alpha, 127);
    // And back to opaque once drawn.
    int after = -1;
    RpClumpForAllAtomics(clumps[1], FirstAlpha, &after);
    EXPECT_EQ(after, 255);
    // The services are shared by the whole program, so the saved ones go back before the test
    // ends; otherwise later tests would draw into g_submitted.
    SetEntityServices(saved);
    s->m_hatClump.Release(true);
    s->m_headClump.Release(true);
    s->m_renderClump.Release(true);
}

TEST_F(SoldierAnimTest, GravityFallsStraightDownAndAQuarterAsFastWhenBlownAway) {
    SoldierEntity* s = Soldier({0, 0, 0});
    // Gravity acts only with both the gravity and the world collision flags set, and neither on
    // the ground nor without support. With an air state of 1 it is a quarter: -5 / 4 = -1.25.
    struct Case {
        std::uint32_t flags;
        int air;
        float dv;
    } cases[] = {{eEntityGravity | eEntityWorldCollision, 0, -5.0f},
                 {eEntityGravity | eEntityWorldCollision, 1, -1.25f},
                 {eEntityGravity, 0, 0.0f},
                 {eEntityGravity | eEntityWorldCollision | eEntityOnGround, 0, 0.0f},
                 {eEntityGravity | eEntityWorldCollision | eEntityNoSupport, 0, 0.0f}};
    for (const Case& c : cases) {
        // SetState adds flags to those already there, so the ones from the row before have to be
        // cleared first.
        s->ClearState(eEntityGravity | eEntityWorldCollision | eEntityOnGround | eEntityNoSupport);
        s->SetState(c.flags);
        s->m_airState = c.air;
        MoveState move = MoveStateReset();
        // The velocity is zero after the reset, so what it holds after the call is the change
        // itself.
        move.m_gravity = -5.0f;
        s->ApplyGravity(&move);
        EXPECT_FLOAT_EQ(move.m_velocity.y, c.dv) << c.flags << " " << c.air;
    }
}

TEST_F(SoldierAnimTest, DroppedGrenadesTakeTheirTypesSettingsInTurn) {
    ProjectilesInit();
    // Type 2 is the stick grenade (spawn flags 1026), any other the frag (1025).
    struct Case {
        int type;
        std::uint32_t flags;
    } cases[] = {{1, 1025}, {2, 1026}, {0, 1025}, {7, 1025}};
    for (const Case& c : cases) {
        Projectile* p = DropGrenadeAtLocation(c.type, RwV3d{1, 2, 3}, 150.0f, 90.0f);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->params, nullptr);
        // Only the low 16 bits hold the spawn flags compared here; the upper half is left out of
        // the check.
        EXPECT_EQ(p->flags & 0xFFFFu, c.flags) << c.type;
        ExpectNear(p->position, RwV3d{1, 2, 3});
        EXPECT_EQ(p->params->kind, 2);
        EXPECT_FLOAT_EQ(p->params->damage, 150.0f);
        EXPECT_FLOAT_EQ(p->params->fuseTime, 90.0f);
        // The damage is stored twice, once as the record's own and once among the explosion
        // values, and the two must agree.
        EXPECT_FLOAT_EQ(p->params->explosionValues[2], 150.0f);
        EXPECT_FLOAT_EQ(p->params->explosionValues[10], 10.0f);
    }
    // Eight records in turn: the ninth drop takes the first's again.
    const ProjectileParams* records[9];
    for (const ProjectileParams*& r : records) {
        Projectile* p = DropGrenadeAtLocation(1, RwV3d{0, 0, 0}, 10.0f, 10.0f);
        r = p ? p->params : nullptr;
    }
    // The rows above already used up some records, but any nine drops in a row come back to where
    // they began. A record is therefore shared again after eight more drops, and a grenade's
    // settings are its own only until then.
    EXPECT_EQ(records[0], records[8]);
    EXPECT_NE(records[0], records[1]);
    ProjectilesLevelEnd();
}

}  // namespace
