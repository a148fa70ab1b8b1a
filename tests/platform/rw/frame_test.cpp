/*
 * Builds small frame trees and checks what has to follow when a frame moves, changes parent, is
 * cloned or is destroyed. World matrices are read through RwFrameGetLTM, which must be up to date
 * at each read without a separate sync. An atomic's place in the world's sectors is different,
 * since it is checked after RwFrameSyncDirty. Destroying a frame does not destroy its children, so
 * each test has to take apart the trees it ends up with.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "support/rw_engine_fixture.h"

namespace {

class FrameTest : public RwEngineTest {};

// Address of a temporary vector, for the engine's pointer arguments.
const RwV3d* V(float x, float y, float z) {
    // Four slots used in turn: a pointer holds its value until the fourth later call writes over
    // it. That is enough for arguments used at once, but the pointer must not be kept.
    static RwV3d slots[4];
    static int next = 0;
    RwV3d* v = &slots[next++ % 4];
    *v = RwV3d{x, y, z};
    return v;
}

RwV3d Pos(RwFrame* f) {
    return RwFrameGetLTM(f)->pos;
}

void ExpectNear(const RwV3d& a, const RwV3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Callback for RwFrameForAllChildren. The data pointer must be a vector of frames, and returning
// the child lets the walk go on to the next one.
RwFrame* Collect(RwFrame* child, void* data) {
    static_cast<std::vector<RwFrame*>*>(data)->push_back(child);
    return child;
}

}  // namespace

TEST_F(FrameTest, WorldMatricesFollowMovesOfEveryParent) {
    RwFrame* root = RwFrameCreate();
    RwFrame* arm = RwFrameCreate();
    RwFrame* hand = RwFrameCreate();
    RwFrameAddChild(root, arm);
    RwFrameAddChild(arm, hand);
    const RwV3d ten{10, 0, 0};
    const RwV3d one{0, 1, 0};
    RwFrameTranslate(arm, &ten, rwCOMBINEREPLACE);
    RwFrameTranslate(hand, &one, rwCOMBINEREPLACE);
    ExpectNear(Pos(hand), RwV3d{10, 1, 0});

    // Move and turn the root after the hand's matrix was read: the hand follows.
    const RwV3d up{0, 1, 0};
    RwFrameTranslate(root, V(0, 0, 5), rwCOMBINEREPLACE);
    ExpectNear(Pos(hand), RwV3d{10, 1, 5});
    // Combined before the root's own move, the turn leaves the root at z = 5. The hand's offset
    // (10, 1, 0) turns to (0, 1, -10), and adding 5 gives z = -5.
    RwFrameRotate(root, &up, 90.0f, rwCOMBINEPRECONCAT);
    ExpectNear(Pos(hand), RwV3d{0, 1, -5});

    // Changing the modelling matrix in place takes effect after the update call.
    RwFrameGetMatrix(arm)->pos = RwV3d{20, 0, 0};
    RwFrameUpdateObjects(arm);
    // The arm now reaches 20 instead of 10, so z is -20 + 5 = -15.
    ExpectNear(Pos(hand), RwV3d{0, 1, -15});

    // Detached, the hand keeps its own matrix only.
    RwFrameRemoveChild(hand);
    ExpectNear(Pos(hand), RwV3d{0, 1, 0});
    // The hand is no longer below the root, so destroying the root's hierarchy would not reach it.
    RwFrameDestroy(hand);
    RwFrameDestroyHierarchy(root);
    EXPECT_EQ(RwFrameGetRegistry().LiveObjects(), 0);
}

TEST_F(FrameTest, ChildrenKeepTheirOrderAndCyclesAreRefused) {
    RwFrame* root = RwFrameCreate();
    RwFrame* a = RwFrameCreate();
    RwFrame* b = RwFrameCreate();
    RwFrame* c = RwFrameCreate();
    RwFrameAddChild(root, a);
    RwFrameAddChild(root, b);
    RwFrameAddChild(root, c);
    std::vector<RwFrame*> seen;
    RwFrameForAllChildren(root, Collect, &seen);
    EXPECT_EQ(seen, (std::vector<RwFrame*>{a, b, c}));

    // Accepting either call would close a loop in the tree, and walks up or down it would not end.
    // The root must still have no parent after the refusal.
    EXPECT_EQ(RwFrameAddChild(b, root), nullptr);  // root is b's ancestor
    EXPECT_EQ(RwFrameAddChild(a, a), nullptr);
    EXPECT_EQ(RwFrameGetParent(root), nullptr);

    // Re-parenting moves the frame to the end of its new parent's children.
    RwFrameAddChild(c, a);
    seen.clear();
    RwFrameForAllChildren(root, Collect, &seen);
    EXPECT_EQ(seen, (std::vector<RwFrame*>{b, c}));
    EXPECT_EQ(RwFrameGetParent(a), c);
    // The count includes the frame asked and goes below its children: root, b, c, and a under c.
    EXPECT_EQ(RwFrameCount(root), 4);

    // Destroying one frame leaves its children as roots.
    RwFrameDestroy(c);
    EXPECT_EQ(RwFrameGetParent(a), nullptr);
    // Since c is gone, a is a root of its own and needs its own call; b is still under the root.
    RwFrameDestroy(a);
    RwFrameDestroyHierarchy(root);
    EXPECT_EQ(RwFrameGetRegistry().LiveObjects(), 0);
}

TEST_F(FrameTest, CloneCopiesShapeAndMatricesIndependently) {
    RwFrame* root = RwFrameCreate();
    RwFrame* a = RwFrameCreate();
    RwFrame* b = RwFrameCreate();
    RwFrameAddChild(root, a);
    RwFrameAddChild(a, b);
    RwFrameTranslate(b, V(1, 2, 3), rwCOMBINEREPLACE);
    RwFrame* copy = RwFrameCloneHierarchy(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RwFrameCount(copy), 3);
    // Finds the frame in the copy that has the same place as b has in the source tree.
    RwFrame* copyB = RwFrameFindCorresponding(root, copy, b);
    ASSERT_NE(copyB, nullptr);
    ExpectNear(Pos(copyB), RwV3d{1, 2, 3});
    // The copy shares no parent with the source, so its world position must not change.
    RwFrameTranslate(root, V(100, 0, 0), rwCOMBINEREPLACE);
    ExpectNear(Pos(copyB), RwV3d{1, 2, 3});
    RwFrameDestroyHierarchy(root);
    RwFrameDestroyHierarchy(copy);
}

TEST_F(FrameTest, MovingAFrameReTiesItsAtomicAtTheNextSync) {
    // The upper corner comes first, then the lower one, so the world reaches from -100 to 100 on
    // each axis.
    const RwBBox box{RwV3d{100, 100, 100}, RwV3d{-100, -100, -100}};
    RpWorld* world = RpWorldCreate(&box);
    RwFrame* frame = RwFrameCreate();
    RpAtomic* atomic = RpAtomicCreate();
    const RwSphere sphere{RwV3d{0, 0, 0}, 1};
    RpAtomicSetBoundingSphere(atomic, &sphere);
    RpAtomicSetFrame(atomic, frame);
    RpWorldAddAtomic(world, atomic);
    EXPECT_EQ(world->sectors[0]->numAtomics, 1);

    RwFrameTranslate(frame, V(500, 0, 0), rwCOMBINEREPLACE);
    // Moving the frame alone is not relied on to change the sectors; the sync is where the atomic
    // is tied anew.
    RwFrameSyncDirty();
    EXPECT_EQ(world->sectors[0]->numAtomics, 0);
    EXPECT_EQ(RpAtomicGetWorld(atomic), world);  // still in the world, outside its sectors
    // Replaces the earlier move, so the frame stands at 50 and not at 550, and is back inside the
    // box.
    RwFrameTranslate(frame, V(50, 0, 0), rwCOMBINEREPLACE);
    RwFrameSyncDirty();
    EXPECT_EQ(world->sectors[0]->numAtomics, 1);

    RpAtomicDestroy(atomic);
    // Destroying the atomic also took it out of the world, which is destroyed only afterwards.
    EXPECT_EQ(world->numAtomics, 0);
    RwFrameDestroy(frame);
    RpWorldDestroy(world);
}

// The world sphere is kept between asks; every way its frame's world matrix,
// its frame or its model sphere can change makes it anew.
TEST_F(FrameTest, AnAtomicsKeptWorldSphereFollowsEveryChangeOfItsFrameOrModelSphere) {
    RwFrame* root = RwFrameCreate();
    RwFrame* arm = RwFrameCreate();
    RwFrame* other = RwFrameCreate();
    RwFrameAddChild(root, arm);
    RpAtomic* atomic = RpAtomicCreate();
    const RwSphere model{RwV3d{1, 0, 0}, 2};
    RpAtomicSetBoundingSphere(atomic, &model);
    RpAtomicSetFrame(atomic, arm);
    RwFrameTranslate(other, V(0, 0, 100), rwCOMBINEREPLACE);
    // Asks for the sphere after each step; the text names the step in a failure message. The steps
    // build on one another, so their order matters.
    const auto expect = [atomic](RwV3d centre, float radius, const char* after) {
        const RwSphere* s = RpAtomicGetWorldBoundingSphere(atomic);
        EXPECT_NEAR(s->center.x, centre.x, 1e-4f) << after;
        EXPECT_NEAR(s->center.y, centre.y, 1e-4f) << after;
        EXPECT_NEAR(s->center.z, centre.z, 1e-4f) << after;
        EXPECT_NEAR(s->radius, radius, 1e-4f) << after;
    };
    expect({1, 0, 0}, 2, "first ask");
    expect({1, 0, 0}, 2, "asked again");
    RwFrameTranslate(arm, V(10, 0, 0), rwCOMBINEREPLACE);
    expect({11, 0, 0}, 2, "its frame moved");
    RwFrameTranslate(root, V(0, 5, 0), rwCOMBINEREPLACE);
    expect({11, 5, 0}, 2, "its frame's parent moved");
    // Applied after the root's own move, so that move grows too: y is 5 * 3 = 15. The arm's 10
    // plus the model centre's 1 give x = 11 * 3 = 33, and the radius is 2 * 3 = 6.
    RwFrameScale(root, V(3, 3, 3), rwCOMBINEPOSTCONCAT);
    expect({33, 15, 0}, 6, "its frame's parent scaled");
    // Only the position is overwritten and the scale of 3 stays: -7 + 3 * 1 = -4. No update call
    // follows, so the kept sphere has to notice the write by itself.
    RwFrameGetLTM(arm)->pos = RwV3d{-7, 0, 0};
    expect({-4, 0, 0}, 6, "its world matrix written in place");
    RwFrameGetMatrix(arm)->pos = RwV3d{0, 0, 0};
    // Rebuilds the world matrix from the parent and drops the position written by hand: the root's
    // y of 15 and the scaled centre at x = 3.
    RwFrameUpdateObjects(arm);
    expect({3, 15, 0}, 6, "its modelling matrix changed in place and updated");
    RpAtomicGetBoundingSphere(atomic)->radius = 4;
    expect({3, 15, 0}, 12, "its model sphere written in place");
    // Centre and radius are scaled again: y = 15 + 3 * 1 = 18 and radius 3.
    const RwSphere moved{RwV3d{0, 1, 0}, 1};
    RpAtomicSetBoundingSphere(atomic, &moved);
    expect({0, 18, 0}, 3, "its model sphere set");
    RpAtomicSetFrame(atomic, other);
    expect({0, 1, 100}, 1, "moved to another frame");
    // Changes the frame through the object part and not through RpAtomicSetFrame; the kept sphere
    // must follow this way as well.
    RwObjectHasFrameSetFrame(&atomic->object, arm);
    expect({0, 18, 0}, 3, "taken by another frame");
    // Without the root, its scale and height are gone and only the arm's own matrix counts.
    RwFrameRemoveChild(arm);
    expect({0, 1, 0}, 1, "its frame detached from its parent");
    RwFrameAddChild(other, arm);
    expect({0, 1, 100}, 1, "its frame given a new parent");

    RpAtomicDestroy(atomic);
    // The arm is now below other and goes with it, which leaves the root without children for the
    // single destroy.
    RwFrameDestroyHierarchy(other);
    RwFrameDestroy(root);
    EXPECT_EQ(RwFrameGetRegistry().LiveObjects(), 0);
}
