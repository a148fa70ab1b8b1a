// Blasts shake the camera and rumble the pad by their distance from the
// level camera, as the running demo composes it: the level camera follows
// the player's view, and a grenade going off far from it shakes and rumbles
// less than one going off beside the player.

#include "running_demo.h"

#include "actors/player/camera_entity.h"
#include "actors/projectiles/dropped_grenades.h"
#include "actors/player/player_entity.h"
#include "actors/projectiles/projectile.h"
#include "actors/projectiles/projectile_manager.h"
#include "framework/level_camera.h"
#include "framework/level_sections.h"
#include "input/camera_shaker.h"
#include "input/controller_input.h"
#include "input/input_services.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "render/particles.h"
#include "world/collision/world_collision_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

float Distance(const RwV3d& a, const RwV3d& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class CameraShakeDistanceTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 40 && !(IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3)); ++frame)
            Frame();
        ASSERT_TRUE(IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3));
        ASSERT_NE(Player(), nullptr) << "the demo has its player";
        // A few frames for the player's view to take the level camera.
        Frames(5);
    }
    void TearDown() override {
        ClearParticleMeshes();
        RunningDemo::TearDown();
    }

    struct Blast {
        RwV3d at;            // where the grenade went off
        RwV3d camera;        // where the level camera stood then
        float factor;        // the shaker's distance factor
        int rumble;          // the pad's large motor level
    };

    // A frag without damage dropped at the point goes off at its short
    // fuse; what the shaker and the pad made of it.
    static Blast GoOff(const RwV3d& at) {
        g_controllerInput.ResetVibration(0, true);
        Blast blast{};
        Projectile* frag = DropGrenadeAtLocation(1, at, 0.0f, 2.0f);
        EXPECT_NE(frag, nullptr);
        if (!frag) return blast;
        const int before = ProjectileManager::LiveCount(2);
        bool camera = true;
        for (int frame = 0; frame < 30 && ProjectileManager::LiveCount(2) == before; ++frame) {
            camera = LevelCameraPosition(&blast.camera) && camera;
            blast.at = frag->position;
            Frame();
        }
        EXPECT_TRUE(camera) << "the level camera has a position";
        EXPECT_LT(ProjectileManager::LiveCount(2), before) << "the frag went off";
        EXPECT_EQ(g_cameraShaker.ImpactPreset(), 8) << "a blast's impact shake";
        blast.factor = g_cameraShaker.DistanceFactor();
        blast.rumble = g_controllerInput.Port(0).vibration.level;
        return blast;
    }
};

TEST_F(CameraShakeDistanceTest, TheLevelCameraStandsWhereThePlayerLooksFrom) {
    RwV3d camera{};
    ASSERT_TRUE(InputCameraPosition(&camera)) << "the shaker sees the level camera";
    const RwV3d frame = RwFrameGetLTM(RwCameraGetFrame(GetLevelCamera()))->pos;
    EXPECT_EQ(camera.x, frame.x);
    EXPECT_EQ(camera.y, frame.y);
    EXPECT_EQ(camera.z, frame.z);
    EXPECT_LT(Distance(camera, *Player()->GetPosition()), 250.0f) << "at the player's head, not the demo's view";
    RwV3d entity{};
    ASSERT_NE(Player()->m_cameraEntity, nullptr);
    ASSERT_TRUE(Player()->m_cameraEntity->Position(&entity));
    EXPECT_LT(Distance(camera, entity), 1.0f) << "and where the player's camera entity is";
}

TEST_F(CameraShakeDistanceTest, AFarBlastShakesTheCameraAndRumblesThePadLessThanANearOne) {
    const RwV3d p = *Player()->GetPosition();
    float ground = FindGroundHeight(&p, nullptr, 100000.0f);
    ASSERT_GT(ground, kNoGroundHeight);
    ground += p.y;

    // Harmless frags (no damage): only the shake and the rumble differ.
    const Blast far = GoOff(RwV3d{p.x + 1500.0f, ground + 60.0f, p.z + 1500.0f});
    const Blast near = GoOff(RwV3d{p.x + 100.0f, ground + 60.0f, p.z});

    // The nearest distance counts for anything within 200 (after the
    // preset's 0.8 distance scale): the factor is then 0.5 and the rumble
    // full.
    EXPECT_FLOAT_EQ(near.factor, 0.5f);
    EXPECT_EQ(near.rumble, 255);
    const float e = std::max(Distance(far.camera, far.at) * 0.8f, 200.0f);
    EXPECT_GT(e, 1500.0f);
    EXPECT_NEAR(far.factor, 100.0f / e, 1e-3f) << "falls off with the distance from the level camera";
    EXPECT_NEAR(far.rumble, static_cast<int>(far.factor * 120.0f * 10.0f), 1);
    EXPECT_LT(far.rumble, near.rumble / 2);
}

}  // namespace
