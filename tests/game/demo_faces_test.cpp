// The characters' faces as the running demo plays them: the puppet's head
// rests on its idle mask while it walks, whose blink and mouth move the
// head's face bones; a bullet gives it a pain face that goes back to the
// mask, and the killing one a death face that stays. Every face starts
// from the head's rest, whatever its bone offsets. The rifleman, who wears
// the same head, shares the faces.

#include "running_demo.h"
#include "native_call.h"

#include "actors/character_faces.h"
#include "actors/gimp_entity.h"
#include "actors/soldier_entity.h"
#include "animwriter/face_anims.h"
#include "core/name_hash.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_skin.h"
#include "platform/rw/rw_matrix.h"
#include "script/ai_object.h"
#include "script/state_machine_object.h"
#include "world/animation/anim_object.h"
#include "world/banks/model_helpers.h"
#include "world/entity/entity_handle.h"
#include "world/entity/entity_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kHeadBone = animwriter::kFaceHeadNode;
constexpr int kJawBone = animwriter::kFaceJawNode;
constexpr int kBrowBone = animwriter::kFaceBrowNode;

RpAtomic* FirstSkinned(RpAtomic* atomic, void* data) {
    if (RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomic))) {
        *static_cast<RpAtomic**>(data) = atomic;
        return nullptr;
    }
    return atomic;
}

// How far the head's skin carries the vertices of a bone from where the
// model put them: the bone's skin matrix times its posed matrix, as the
// renderer builds its palette.
RwV3d BoneMove(RpClump* head, int bone) {
    RpAtomic* atomic = nullptr;
    RpClumpForAllAtomics(head, FirstSkinned, &atomic);
    const RpSkin* skin = atomic ? RpSkinGeometryGetSkin(RpAtomicGetGeometry(atomic)) : nullptr;
    const RpHAnimHierarchy* h = atomic ? RpSkinAtomicGetHAnimHierarchy(atomic) : nullptr;
    if (!skin || !h || bone >= h->numNodes) return RwV3d{1e9f, 1e9f, 1e9f};
    RwMatrix palette;
    RwMatrixMultiply(&palette, &RpSkinGetSkinToBoneMatrices(skin)[bone], &h->pMatrixArray[bone]);
    return palette.pos;
}

float Length(const RwV3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

bool OneOf(std::uint32_t key, const std::vector<const char*>& names) {
    return std::any_of(names.begin(), names.end(), [key](const char* n) { return Fnv1Hash32(n) == key; });
}

const std::vector<const char*> kHits(animwriter::kHitFaceClips.begin(), animwriter::kHitFaceClips.end());
const std::vector<const char*> kDeaths(animwriter::kDeathFaceClips.begin(), animwriter::kDeathFaceClips.end());

class DemoFacesTest : public RunningDemo {
protected:
    static GimpEntity* Puppet() {
        for (GameEntity* e = GetEntityList(eListGimpsSideEven).head; e; e = e->m_next)
            if (GimpEntity* g = e->AsGimpEntity()) return g;
        return nullptr;
    }
    static SoldierEntity* OfSide(int side) {
        for (int list : {eListSoldiers, eListSoldiersSide2})
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                if (SoldierEntity* s = e->AsSoldierEntity(); s && s->Side() == side && !s->HasState(eEntityDead))
                    return s;
        return nullptr;
    }
    // Plays frames until the puppet and both soldiers stand.
    static bool UntilAllStand() {
        for (int frame = 0; frame < 300; ++frame) {
            Frame();
            if (Puppet() && OfSide(1) && OfSide(2)) return true;
        }
        return false;
    }
    static std::uint32_t HeadKey(AnimObject* head) { return head ? head->GetNewestLayerKey() : 0; }
    // The officer fires at the target until its face leaves the idle mask.
    static bool ShootUntilTheFaceChanges(GameEntity* target, const std::uint8_t* faceState, int limit) {
        SoldierEntity* officer = OfSide(2);
        if (!officer) return false;
        officer->m_ai.m_target = target->GetHandle();
        officer->m_spreadYaw = officer->m_spreadPitch = 0.0f;
        officer->SetFiring(1);
        const std::uint8_t before = *faceState;
        bool changed = false;
        for (int frame = 0; frame < limit && !changed; ++frame) {
            Frame();
            changed = *faceState != before;
        }
        officer->SetFiring(0);
        officer->m_ai.m_target = 0;
        return changed;
    }
};

TEST_F(DemoFacesTest, ThePuppetWalksOnItsIdleMaskWhoseBlinkAndMouthMoveItsFace) {
    ASSERT_TRUE(UntilAllStand()) << m_session->Log().Text();
    GimpEntity* g = Puppet();
    const std::uint32_t idle = Fnv1Hash32(CharacterFaces::kIdleFace);
    EXPECT_EQ(g->m_idleFace, idle) << "the demo's bank has the idle mask";
    EXPECT_EQ(g->m_faceState, 0);
    EXPECT_EQ(HeadKey(g->m_headAnim), idle);
    RpClump* head = g->m_head.Get();
    ASSERT_NE(head, nullptr);
    for (int bone = 0; bone < animwriter::kFaceNodes; ++bone)
        EXPECT_LT(Length(BoneMove(head, bone)), 0.05f) << "at rest, bone " << bone;

    // Over the mask's four seconds, walking: a blink drops the brows and
    // the mouth opens a little, while the head itself stays put.
    float brow = 0.0f, jaw = 0.0f, headMove = 0.0f;
    const float x0 = g->GetPosition()->x;
    float walked = 0.0f;
    for (int frame = 0; frame < 270; ++frame) {
        Frame();
        ASSERT_EQ(Puppet(), g);
        brow = std::min(brow, BoneMove(head, kBrowBone).y);
        jaw = std::min(jaw, BoneMove(head, kJawBone).y);
        headMove = std::max(headMove, Length(BoneMove(head, kHeadBone)));
        walked = std::max(walked, std::fabs(g->GetPosition()->x - x0));
    }
    EXPECT_GT(walked, 50.0f) << "it walked meanwhile";
    EXPECT_LT(brow, -0.9f) << "the blink";
    EXPECT_LT(jaw, -0.6f) << "the mouth";
    EXPECT_LT(headMove, 0.05f);
    EXPECT_EQ(HeadKey(g->m_headAnim), idle) << "the mask holds its end";
    EXPECT_EQ(g->m_faceState, 0);

    // The rifleman wears the same head and rests on the same mask.
    SoldierEntity* rifleman = OfSide(1);
    ASSERT_NE(rifleman, nullptr);
    EXPECT_EQ(rifleman->m_idleFace, idle);
    EXPECT_EQ(HeadKey(rifleman->m_headAnim), idle);
    ASSERT_NE(rifleman->m_headClump.Get(), nullptr);
    EXPECT_LT(Length(BoneMove(rifleman->m_headClump.Get(), kHeadBone)), 0.05f);
}

TEST_F(DemoFacesTest, AShotPuppetPullsAPainFaceBackToItsMaskAndTheKillingShotADeathFaceThatStays) {
    ASSERT_TRUE(UntilAllStand()) << m_session->Log().Text();
    GimpEntity* g = Puppet();
    const EntityHandle handle = g->GetHandle();
    RpClump* head = g->m_head.Get();
    ASSERT_TRUE(ShootUntilTheFaceChanges(g, &g->m_faceState, 60)) << "the officer's bullet hit the puppet";
    EXPECT_LT(g->GetHitPoints(), 100);
    EXPECT_EQ(g->m_faceState, 1);
    EXPECT_TRUE(OneOf(HeadKey(g->m_headAnim), kHits));
    // Its mouth opens and its head flinches, then it is back on its mask.
    float jaw = 0.0f, flinch = 0.0f;
    for (int frame = 0; frame < 20; ++frame) {
        Frame();
        jaw = std::min(jaw, BoneMove(head, kJawBone).y);
        flinch = std::max(flinch, Length(BoneMove(head, kHeadBone)));
    }
    EXPECT_LT(jaw, -1.0f);
    EXPECT_GT(flinch, 0.5f);
    for (int frame = 0; frame < 60 && g->m_faceState != 0; ++frame) Frame();
    EXPECT_EQ(g->m_faceState, 0) << "the pain face ended";
    EXPECT_EQ(HeadKey(g->m_headAnim), Fnv1Hash32(CharacterFaces::kIdleFace));

    // One point left: the next bullet kills it.
    g->SetHitPoints(1);
    ASSERT_TRUE(ShootUntilTheFaceChanges(g, &g->m_faceState, 60));
    EXPECT_EQ(g->m_faceState, 2);
    EXPECT_TRUE(OneOf(HeadKey(g->m_headAnim), kDeaths));
    for (int frame = 0; frame < 50; ++frame) {
        Frame();
        ASSERT_EQ(EntityFromHandleValue(handle), g) << "it lies a second before it goes";
    }
    EXPECT_EQ(g->m_faceState, 2) << "a death face does not end in the mask";
    EXPECT_TRUE(OneOf(HeadKey(g->m_headAnim), kDeaths));
    EXPECT_LT(BoneMove(head, kBrowBone).y, -2.0f) << "the brows fell over the eyes";
    EXPECT_LT(BoneMove(head, kJawBone).y, -2.0f) << "the jaw hangs";
}

// Each face, played on the puppet's head from the demo's bank, starts at
// the head's rest; the pain faces end there again and report it, the
// death faces keep their last pose.
class DemoFaceClipsTest : public DemoFacesTest {
protected:
    // Plays each face for the frames on the puppet, from its mask.
    static void PlayEach(const std::vector<const char*>& faces, bool death, int frames) {
        GimpEntity* g = Puppet();
        ASSERT_NE(g, nullptr);
        RpClump* head = g->m_head.Get();
        for (const char* name : faces) {
            SCOPED_TRACE(name);
            g->m_faceState = death ? 2 : 1;  // as a hit leaves it
            ASSERT_TRUE(CharacterFaces::PlayFace(g->m_headAnim, Fnv1Hash32(name), 0.0f));
            // Its first key lies at rest: the two frames' moves are one
            // step and two along the same straight line from it.
            RwV3d first[animwriter::kFaceNodes];
            Frame();
            for (int bone = 0; bone < animwriter::kFaceNodes; ++bone) first[bone] = BoneMove(head, bone);
            Frame();
            for (int bone = 0; bone < animwriter::kFaceNodes; ++bone) {
                const RwV3d second = BoneMove(head, bone);
                const RwV3d rest{2 * first[bone].x - second.x, 2 * first[bone].y - second.y,
                                 2 * first[bone].z - second.z};
                EXPECT_LT(Length(rest), 0.05f) << "bone " << bone;
            }
            float largest = 0.0f;
            for (int frame = 0; frame < frames; ++frame) {
                Frame();
                for (int bone = 0; bone < animwriter::kFaceNodes; ++bone)
                    largest = std::max(largest, Length(BoneMove(head, bone)));
            }
            EXPECT_GT(largest, 1.0f) << "the face moved";
            if (death) {
                EXPECT_EQ(g->m_faceState, 2);
                EXPECT_EQ(HeadKey(g->m_headAnim), Fnv1Hash32(name)) << "it holds";
                EXPECT_GT(Length(BoneMove(head, kJawBone)), 2.0f);
            } else {
                EXPECT_EQ(g->m_faceState, 0) << "its end took the head back to the mask";
                EXPECT_EQ(HeadKey(g->m_headAnim), Fnv1Hash32(CharacterFaces::kIdleFace));
                for (int bone = 0; bone < animwriter::kFaceNodes; ++bone)
                    EXPECT_LT(Length(BoneMove(head, bone)), 0.05f) << "back at rest, bone " << bone;
            }
            // Back to the mask for the next.
            CharacterFaces::PlayFace(g->m_headAnim, Fnv1Hash32(CharacterFaces::kIdleFace), 0.0f);
            Frames(2);
        }
    }
};

TEST_F(DemoFaceClipsTest, EveryPainFaceStartsAndEndsAtTheHeadsRestAndReturnsToTheMask) {
    ASSERT_TRUE(UntilAllStand()) << m_session->Log().Text();
    PlayEach(kHits, false, 50);
}

TEST_F(DemoFaceClipsTest, EveryDeathFaceStartsAtTheHeadsRestAndKeepsItsLastPose) {
    ASSERT_TRUE(UntilAllStand()) << m_session->Log().Text();
    PlayEach(kDeaths, true, 62);
}

TEST_F(DemoFacesTest, AShotRiflemanPullsAPainFaceOnTheSharedHead) {
    ASSERT_TRUE(UntilAllStand()) << m_session->Log().Text();
    SoldierEntity* rifleman = OfSide(1);
    RpClump* head = rifleman->m_headClump.Get();
    ASSERT_NE(head, nullptr);
    ASSERT_TRUE(ShootUntilTheFaceChanges(rifleman, &rifleman->m_faceState, 60));
    EXPECT_TRUE(OneOf(HeadKey(rifleman->m_headAnim), rifleman->m_faceState == 2 ? kDeaths : kHits));
    float jaw = 0.0f;
    for (int frame = 0; frame < 20; ++frame) {
        Frame();
        jaw = std::min(jaw, BoneMove(head, kJawBone).y);
    }
    EXPECT_LT(jaw, -1.0f);
}

// The rifleman's script plays faces on his head: the face natives find a
// soldier as they find a puppet. A face of no bank changes nothing; a pain
// face asked for by the script moves his jaw, and its end takes the head
// back to the mask.
TEST_F(DemoFacesTest, TheFaceNativesPlayOnTheRiflemansHead) {
    ASSERT_TRUE(UntilAllStand()) << m_session->Log().Text();
    SoldierEntity* rifleman = OfSide(1);
    RpClump* head = rifleman->m_headClump.Get();
    ASSERT_NE(head, nullptr);
    AIObject* ai = rifleman->GetAIObject();
    ASSERT_NE(ai, nullptr);
    ASSERT_NE(ai->GetStateMachine(), nullptr);
    const ObjectHandle owner = ai->GetStateMachine()->m_handle;
    const std::uint32_t idle = Fnv1Hash32(CharacterFaces::kIdleFace);
    ASSERT_EQ(HeadKey(rifleman->m_headAnim), idle);

    CallNative("PlayFacialAnimation", owner, {Fnv1Hash32("FA_NoSuchFace")});
    EXPECT_EQ(rifleman->m_faceState, 0);
    EXPECT_EQ(HeadKey(rifleman->m_headAnim), idle);

    const std::uint32_t face = Fnv1Hash32(animwriter::kHitFaceClips[2]);
    CallNative("PlayFacialAnimation", owner, {face});
    EXPECT_EQ(rifleman->m_faceState, 9);
    EXPECT_EQ(HeadKey(rifleman->m_headAnim), face);
    float jaw = 0.0f;
    for (int frame = 0; frame < 20; ++frame) {
        Frame();
        jaw = std::min(jaw, BoneMove(head, kJawBone).y);
    }
    EXPECT_LT(jaw, -1.0f) << "the face moved his jaw";
    for (int frame = 0; frame < 60 && rifleman->m_faceState != 0; ++frame) Frame();
    EXPECT_EQ(rifleman->m_faceState, 0) << "the face ended";
    EXPECT_EQ(HeadKey(rifleman->m_headAnim), idle);

    // With a line of speech on himself (an alias the level lacks plays
    // nothing), the face plays all the same.
    const std::uint32_t other = Fnv1Hash32(animwriter::kHitFaceClips[4]);
    EXPECT_EQ(CallNative("EfuncPlaySoundAndFacialAnim", owner, {0x1234u, 0x5678u, 0u, 0u, other}),
              (std::vector<ScriptCell>{0u}));
    EXPECT_EQ(rifleman->m_faceState, 9);
    EXPECT_EQ(HeadKey(rifleman->m_headAnim), other);
}

}  // namespace
