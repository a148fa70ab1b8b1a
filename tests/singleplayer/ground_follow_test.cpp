/*
 * Checks how an entity's frame is hung below the frame of the ground it stands on and let go
 * again. The fixture makes each frame at a position and keeps it for the teardown; the tests link
 * those frames into chains and read the outcome from the parent pointer and the world matrix. In
 * these cases FollowGround returns true when it has changed the parent, and the height it then
 * hands out is the entity's world y.
 */
#include "singleplayer/entities/ground_follow.h"

#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "support/rw_engine_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class GroundFollowTest : public RwEngineTest {
protected:
    void TearDown() override {
        // The links are cut for the whole list before the first destroy, so that no frame is
        // destroyed while it still hangs in a hierarchy with others of the list.
        for (RwFrame* f : m_frames) RwFrameRemoveChild(f);
        for (RwFrame* f : m_frames) RwFrameDestroy(f);
        m_frames.clear();
        RwEngineTest::TearDown();
    }
    RwFrame* At(RwV3d position) {
        RwFrame* f = RwFrameCreate();
        // The replace makes this position the frame's whole local matrix, so it counts as a world
        // position only until the frame gets a parent.
        RwFrameTranslate(f, &position, rwCOMBINEREPLACE);
        m_frames.push_back(f);
        return f;
    }

private:
    std::vector<RwFrame*> m_frames;
};

TEST_F(GroundFollowTest, FrameIsAncestorWalksTheParentChain) {
    RwFrame* root = At({0, 0, 0});
    RwFrame* child = At({0, 0, 0});
    RwFrame* grandchild = At({0, 0, 0});
    RwFrameAddChild(root, child);
    RwFrameAddChild(child, grandchild);
    EXPECT_EQ(SinglePlayer::FrameIsAncestor(root, grandchild), 1);
    EXPECT_EQ(SinglePlayer::FrameIsAncestor(child, grandchild), 1);
    EXPECT_EQ(SinglePlayer::FrameIsAncestor(grandchild, root), 0);
    // A frame does not count as its own ancestor.
    EXPECT_EQ(SinglePlayer::FrameIsAncestor(grandchild, grandchild), 0);
}

// A chain longer than 256 parents is not walked to its end.
TEST_F(GroundFollowTest, FrameIsAncestorStopsAfter256Parents) {
    RwFrame* top = At({0, 0, 0});
    RwFrame* f = top;
    for (int i = 0; i < 300; ++i) {
        RwFrame* next = At({0, 0, 0});
        RwFrameAddChild(f, next);
        f = next;
    }
    EXPECT_EQ(SinglePlayer::FrameIsAncestor(top, f), 0) << "300 parents up";
    RwFrame* mid = f;
    // 256 steps up from the lowest frame end on the one 44 below the top (300 - 256), the last
    // that the walk still compares.
    for (int i = 0; i < 256; ++i) mid = RwFrameGetParent(mid);
    EXPECT_EQ(SinglePlayer::FrameIsAncestor(mid, f), 1) << "the 256th parent is still met";
}

TEST_F(GroundFollowTest, ALiftTakesTheEntityAlongAndLeavingItKeepsTheWorldPlace) {
    RwFrame* lift = At({100, 50, 0});
    RwFrame* entity = At({110, 60, 5});
    float height = 0.0f;
    // To stay at (110, 60, 5) in the world below a lift at (100, 50, 0), the entity needs the
    // local offset (10, 10, 5).
    ASSERT_TRUE(SinglePlayer::FollowGround(entity, lift, &height));
    EXPECT_EQ(RwFrameGetParent(entity), lift);
    EXPECT_FLOAT_EQ(height, 60.0f);
    const RwV3d& at = RwFrameGetLTM(entity)->pos;
    EXPECT_NEAR(at.x, 110.0f, 1e-4f);
    EXPECT_NEAR(at.z, 5.0f, 1e-4f);
    EXPECT_FALSE(SinglePlayer::FollowGround(entity, lift, &height)) << "already its child";
    const RwV3d up{0, 40, 0};
    // The lift rises from y 50 to 90, and the kept offset of 10 puts the entity at 100 without a
    // further FollowGround.
    RwFrameTranslate(lift, &up, rwCOMBINEPOSTCONCAT);
    EXPECT_NEAR(RwFrameGetLTM(entity)->pos.y, 100.0f, 1e-4f) << "it rides the lift";
    ASSERT_TRUE(SinglePlayer::FollowGround(entity, nullptr, &height));
    EXPECT_EQ(RwFrameGetParent(entity), nullptr);
    EXPECT_FLOAT_EQ(height, 100.0f);
    EXPECT_NEAR(RwFrameGetLTM(entity)->pos.x, 110.0f, 1e-4f);
    EXPECT_FALSE(SinglePlayer::FollowGround(entity, nullptr, &height)) << "nothing to leave";
}

// An entity never becomes the child of a frame that hangs below it.
TEST_F(GroundFollowTest, NoLoopWithAFrameBelowTheEntity) {
    RwFrame* entity = At({0, 0, 0});
    RwFrame* below = At({0, -10, 0});
    RwFrameAddChild(entity, below);
    EXPECT_FALSE(SinglePlayer::FollowGround(entity, below, nullptr));
    EXPECT_EQ(RwFrameGetParent(entity), nullptr);
}

}  // namespace
