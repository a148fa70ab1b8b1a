// The rig soldiers and puppets share keeps each one's own rule where they
// differ: a flying hat that meets a wall.

#include "collision_fixture.h"
#include "test_entity.h"

#include "actors/soldiers/character_rig.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CharacterRigTest : public CollisionTest {};

TEST_F(CharacterRigTest, AHatOffAWallTurnsByItsOwnersRule) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddFloor(w, -2000, -2000, 2000, 2000, 0.0f, 4);
    // Too steep to land on: its normal is (-2, 1, 0) made a unit.
    rwwriter::AddQuad(w, {300, 0, -500}, {300, 0, 500}, {400, 200, 500}, {400, 200, -500});
    w.box = RwBBox{{3000, 3000, 3000}, {-3000, -1000, -3000}};
    AddWorld(w);
    const float nx = -2.0f / std::sqrt(5.0f);
    struct Case {
        const char* what;
        CharacterRig::HatWallTurn turn;
        RwV3d spin;
        float vx;  // the horizontal speed of 20 turned back
    } cases[] = {{"a soldier's: along the unit horizontal normal", CharacterRig::HatWallTurn::eUnitNormal, {0, 0, 1},
                  -20.0f},
                 {"a puppet's: times the normal's x as it stands", CharacterRig::HatWallTurn::eRawNormal, {0, 0, 1},
                  20.0f * nx},
                 {"shot off along no direction: no spin, the same turn", CharacterRig::HatWallTurn::eRawNormal,
                  {0, 0, 0}, 20.0f * nx}};
    for (const Case& c : cases) {
        TestEntity* owner = Mover({0, 0, 0});
        RwFrame* frame = TestFrameAt({290, 60, 0});
        RpClump* hat = RpClumpCreate();
        RpClumpSetFrame(hat, frame);
        std::uint8_t state = 2;
        RwV3d velocity{20, 0, 0};
        // Five frames' flight crosses the slope at x 330.
        CharacterRig::UpdateHat(*owner, hat, nullptr, 0, &state, &velocity, c.spin, 5.0f, c.turn);
        EXPECT_EQ(state, 2) << c.what;
        EXPECT_NEAR(velocity.x, c.vx, 1e-3f) << c.what;
        EXPECT_FLOAT_EQ(velocity.y, -2.5f) << c.what;
        const RwMatrix* m = RwFrameGetMatrix(frame);
        EXPECT_NEAR(m->pos.x, 290.0f + 5.0f * c.vx, 1e-3f) << c.what;
        EXPECT_TRUE(std::isfinite(m->right.x) && std::isfinite(m->up.y) && std::isfinite(m->at.z)) << c.what;
        RpClumpDestroy(hat);
    }
}

}  // namespace
