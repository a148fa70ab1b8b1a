// Grenades and their blasts in the running demo level, as the game composes
// them: a frag that the script's drop lets fall near the player bounces on
// the section's ground, comes to lie still and goes off at its fuse; its
// blast reaches the local player through the sections' sphere query, sets
// off a second grenade beside it a frame later and shakes the camera.

#include "running_demo.h"

#include "actors/dropped_grenades.h"
#include "actors/effect_particle_ids.h"
#include "actors/grenade_projectile.h"
#include "actors/projectile_manager.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "input/camera_shaker.h"
#include "render/particle_definitions.h"
#include "render/particle_systems.h"
#include "render/particles.h"
#include "world/collision/world_collision_query.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class RunningExplosivesTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 40 && !(IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3)); ++frame)
            Frame();
        ASSERT_TRUE(IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3));
    }
    void TearDown() override {
        ClearParticleMeshes();
        RunningDemo::TearDown();
    }
    // The live systems of a grenade blast's first effect.
    static int Blasts() {
        const ParticleDefinition* d = FindParticleDefinition(effect_particles::kGrenadeBlast[0]);
        int n = 0;
        for (ParticleSystem* s = d ? ActiveParticleSystems() : nullptr; s; s = s->next) n += s->definition == d;
        return n;
    }
};

TEST_F(RunningExplosivesTest, ADroppedFragRestsGoesOffAndReachesThePlayerAndTheGrenadeBesideIt) {
    GameEntity* player = LevelGlobalGet(0);
    ASSERT_NE(player, nullptr) << "the demo has its player";
    const RwV3d at = *player->GetPosition();
    float ground = FindGroundHeight(&at, nullptr, 100000.0f);
    ASSERT_GT(ground, kNoGroundHeight);
    ground += at.y;

    // 60 frames of fuse, 100 to the side of the player and 80 up.
    auto* frag = static_cast<GrenadeProjectile*>(
        DropGrenadeAtLocation(1, RwV3d{at.x + 100.0f, ground + 80.0f, at.z}, 50.0f, 60.0f));
    auto* beside = static_cast<GrenadeProjectile*>(
        DropGrenadeAtLocation(1, RwV3d{at.x + 150.0f, ground + 20.0f, at.z}, 50.0f, 6000.0f));
    ASSERT_TRUE(frag && beside);
    for (int frame = 0; frame < 40; ++frame) Frame();
    EXPECT_GT(frag->impacts, 0) << "it struck the ground";
    EXPECT_GE(frag->position.y, ground) << "and lies on it";
    EXPECT_NEAR(frag->position.y, ground, 10.0f);
    EXPECT_EQ(ProjectileManager::LiveCount(2), 2);

    const int blasts = Blasts();
    player->m_queryStamp = -5;
    for (int frame = 0; frame < 40 && ProjectileManager::LiveCount(2) == 2; ++frame) Frame();
    EXPECT_EQ(ProjectileManager::LiveCount(2), 1) << "the frag went at its fuse";
    EXPECT_EQ(Blasts(), blasts + 1) << "its explosion effect";
    EXPECT_NE(player->m_queryStamp, -5) << "the blast reached the player";
    EXPECT_EQ(g_cameraShaker.ImpactPreset(), 8);
    Frame();
    EXPECT_EQ(ProjectileManager::LiveCount(2), 0) << "the grenade beside it a frame later";
    EXPECT_EQ(Blasts(), blasts + 2);
}

}  // namespace
