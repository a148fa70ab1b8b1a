#include "singleplayer/entities/tunnel_check.h"

#include "collision_fixture.h"
#include "platform/rw/rw_frame.h"

#include <gtest/gtest.h>

namespace {

// A wall across x = 500 (x 500 to 540), 400 high, on a floor at 0.
class TunnelCheckTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
        rwwriter::AddFloor(w, -2000, -2000, 2000, 2000, 0.0f, 4);
        rwwriter::AddBox(w, RwV3d{500, 0, -1000}, RwV3d{540, 400, 1000});
        w.box = RwBBox{{3000, 3000, 3000}, {-3000, -1000, -3000}};
        AddWorld(w, 0);
    }

    // Moves the mover's frame from `from` to `to` and runs the check.
    bool Step(TestEntity* e, RwV3d from, RwV3d to) {
        RwFrame* frame = e->GetRootFrame();
        RwFrameTranslate(frame, &to, rwCOMBINEREPLACE);
        RwFrameUpdateObjects(frame);
        return SinglePlayer::StopAtWall(e, frame, from, to);
    }
};

TEST_F(TunnelCheckTest, AMover300UnitsIntoAWallStops10UnitsBeforeIt) {
    TestEntity* e = Mover({300, 0, 0});
    ASSERT_NE(e, nullptr);
    e->m_queryMask = SinglePlayer::kStepCheckBit;
    ASSERT_TRUE(Step(e, {300, 0, 0}, {600, 0, 0}));
    ExpectNear(At(e), RwV3d{490, 0, 0}, 1e-2f);
}

TEST_F(TunnelCheckTest, NoCheckWithoutTheBitOrAWall) {
    TestEntity* e = Mover({300, 0, 0});
    ASSERT_NE(e, nullptr);
    e->m_queryMask = 0;
    EXPECT_FALSE(Step(e, {300, 0, 0}, {600, 0, 0}));
    ExpectNear(At(e), RwV3d{600, 0, 0});
    e->m_queryMask = SinglePlayer::kStepCheckBit;
    EXPECT_FALSE(Step(e, {100, 0, 0}, {400, 0, 0})) << "nothing in the way";
    ExpectNear(At(e), RwV3d{400, 0, 0});
}

// A start closer to the wall than 10 units stays where it started, never
// behind it.
TEST_F(TunnelCheckTest, NeverMovesBackPastThePreviousPlace) {
    TestEntity* e = Mover({495, 0, 0});
    ASSERT_NE(e, nullptr);
    e->m_queryMask = SinglePlayer::kStepCheckBit;
    ASSERT_TRUE(Step(e, {495, 0, 0}, {700, 0, 0}));
    ExpectNear(At(e), RwV3d{495, 0, 0}, 1e-2f);
}

}  // namespace
