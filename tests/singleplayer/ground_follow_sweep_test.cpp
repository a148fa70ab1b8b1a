// The campaign's ground following through the world's own sweep: an entity
// that the sweep finds standing on a moving thing rides it, and steps off
// it keeping its place in the world.

#include "collision_fixture.h"

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "singleplayer/entities/ground_follow.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/entity_variants.h"

#include <gtest/gtest.h>

namespace {

class GroundFollowSweepTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        GetEntityVariants().followGround = SinglePlayer::FollowGround;
    }
    void TearDown() override {
        GetEntityVariants().followGround = nullptr;
        CollisionTest::TearDown();
    }
    struct Result {
        int step = 0, groundFound = 0, contact = 0, ground = 0, wall = 0;
        float groundHeight = 0.0f;
    };
    static Result Move(GameEntity* e) {
        Result r;
        const RwV3d radii{e->m_radius, e->m_halfHeight, e->m_radius};
        MoveEllipsoid(e, e->GetRootFrame(), &e->m_centreOffset, &r.step, &radii, &r.groundHeight, &r.groundFound,
                      &r.contact, e->m_stepHeight, &r.ground, &r.wall, nullptr);
        return r;
    }
    static void Shift(RwFrame* f, const RwV3d& by) {
        RwFrameTranslate(f, &by, rwCOMBINEPOSTCONCAT);
        RwFrameUpdateObjects(f);
    }
    static RwV3d World(GameEntity* e) { return RwFrameGetLTM(e->GetRootFrame())->pos; }
};

TEST_F(GroundFollowSweepTest, AnEntityRidesWhatItStandsOnAndStepsOffKeepingItsPlace) {
    AddFloorWorld(-2000);
    TestEntity* lift = Obstacle({0, -150, 0}, 50);
    TestEntity* rider = Mover({0, -10, 0});
    ASSERT_TRUE(lift && rider);
    const Result r = Move(rider);
    ASSERT_EQ(r.ground, 1);
    RwFrame* parent = RwFrameGetParent(rider->GetRootFrame());
    ASSERT_NE(parent, nullptr) << "re-parented onto what it stands on";
    EXPECT_TRUE(SinglePlayer::FrameIsAncestor(lift->GetRootFrame(), rider->GetRootFrame()) ||
                parent == lift->GetRootFrame());
    EXPECT_EQ(r.groundFound, 1);
    EXPECT_NEAR(r.groundHeight, World(rider).y, 1e-3f) << "the height of its world place";
    const RwV3d before = World(rider);
    // The lift rises and moves across: the rider goes along.
    Shift(lift->GetRootFrame(), {120, 40, 0});
    EXPECT_NEAR(World(rider).x, before.x + 120, 1e-3f);
    EXPECT_NEAR(World(rider).y, before.y + 40, 1e-3f);
    // Off the lift, the next sweep finds no ground frame: detached, in place.
    Shift(rider->GetRootFrame(), {2000, 0, 0});
    const RwV3d away = World(rider);
    Move(rider);
    EXPECT_EQ(RwFrameGetParent(rider->GetRootFrame()), nullptr);
    EXPECT_NEAR(World(rider).x, away.x, 1e-2f);
    EXPECT_NEAR(World(rider).z, away.z, 1e-2f);
}

}  // namespace
