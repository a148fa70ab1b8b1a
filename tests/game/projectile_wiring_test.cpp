// The projectiles and weapon definitions as the game wires them, in the
// running demo level: the disc's definitions are filled and in use, the
// cheat word the platform settings point at turns bullets off the ground,
// friendly fire is the session's switch, and the frame renderer draws the
// tracers of live bullets.

#include "running_demo.h"

#include "actors/projectiles/projectile.h"
#include "actors/defs/npc_weapon_defs.h"
#include "actors/defs/player_weapon_defs.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/projectiles/projectile_services.h"
#include "disctool/demo_weapons.h"
#include "godwriter/god_writer.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/placeholder_net_game.h"
#include "tnet/net_game.h"
#include "framework/framework_clock.h"
#include "framework/level_camera.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "game/platform_settings.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "render/particles.h"
#include "world/collision/world_collision_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

// Drives the running demo level a frame at a time and reads back what the projectile code did.
// Setup waits for level sections 1 to 3, so the ground and the tracer model are there before a
// test body starts. The shooting tests pick a point from the level camera, spawn through one
// helper, step frames, then compare live counts, tracer counts or the bullet's own fields. The
// other two read the weapon definition tables and the friendly fire switch without stepping frames
// themselves. Settings and session are global, so what a test points them at must be detached
// again.
class RunningProjectilesTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        // Loading is spread over frames, so this polls for at most 40 of them; the assertion below
        // turns a level that never finishes into a failure instead of an endless loop.
        for (int frame = 0; frame < 40 && !(IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3)); ++frame)
            Frame();
        ASSERT_TRUE(IsSectionLoaded(1) && IsSectionLoaded(2) && IsSectionLoaded(3));
    }
    void TearDown() override {
        // The cheat test leaves this pointing at a local of its own, gone by now, so it is cleared
        // before the base teardown runs.
        GetPlatformSettings().cheatFlags = nullptr;
        ClearParticleMeshes();
        RunningDemo::TearDown();
    }
    // A point above the demo's ground below the camera, and the ground's height.
    static bool GroundBelowView(RwV3d* above, float* ground) {
        const RwMatrix* view = RwFrameGetLTM(RwCameraGetFrame(GetLevelCamera()));
        // Samples at the camera's own height, 50 to 1950 units out along the view's horizontal
        // part, and stops at the first point with ground under it.
        for (int step = 1; step < 40; ++step) {
            RwV3d p{view->pos.x + view->at.x * 50.0f * step, view->pos.y, view->pos.z + view->at.z * 50.0f * step};
            const float h = FindGroundHeight(&p, nullptr, 100000.0f);
            // The height found is relative to the sample point: with the camera at 200 and h at
            // -150, the ground is at 50 and the start point at 150. Both outputs stay untouched
            // when no sample finds ground.
            if (h > kNoGroundHeight) {
                *above = RwV3d{p.x, p.y + h + 100.0f, p.z};
                *ground = p.y + h;
                return true;
            }
        }
        return false;
    }
    // Sets just kind and damage; the other parameters keep their defaults. The result can be null,
    // so callers that use the bullet check it first.
    Projectile* Shoot(const RwV3d& from, const RwV3d& velocity, int kind) {
        m_params.kind = kind;
        m_params.damage = 10.0f;
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        m.pos = from;
        return ProjectileManager::Spawn(0x202, nullptr, &m, &velocity, 0, &m_params, nullptr);
    }

    ProjectileParams m_params;
};

TEST_F(RunningProjectilesTest, TheCheatWordTurnsBulletsOffTheGround) {
    RwV3d above;
    float ground = 0.0f;
    ASSERT_TRUE(GroundBelowView(&above, &ground));
    const RwV3d down{0.0f, -30.0f, 0.0f};

    Shoot(above, down, 1);
    // The bullet starts 100 above the ground and falls 30 a frame, so it lands in about four
    // frames; ten leave room to spare.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(ProjectileManager::LiveCount(1), 0) << "without the cheat the ground ends the bullet";

    // The settings hold a pointer to this word, not a copy, so it has to stay in scope while
    // frames run.
    std::uint32_t cheats = 0x8;
    GetPlatformSettings().cheatFlags = &cheats;
    Projectile* bullet = Shoot(above, down, 1);
    ASSERT_NE(bullet, nullptr);
    // Stops at the first bounce, so the count is exactly 1 and the upward velocity is read before
    // the bullet can come down again.
    for (int i = 0; i < 8 && bullet->ricochets == 0; ++i) Frame();
    ASSERT_EQ(ProjectileManager::LiveCount(1), 1);
    EXPECT_EQ(bullet->ricochets, 1);
    EXPECT_GT(bullet->velocity.y, 0.0f) << "turned up off the ground";
    EXPECT_GT(bullet->position.y, ground);
}

TEST_F(RunningProjectilesTest, TheFrameRendererDrawsTracers) {
    // The tracer model comes with the level's particle meshes.
    ASSERT_NE(FindParticleMesh("TRACER"), nullptr);

    const RwMatrix* view = RwFrameGetLTM(RwCameraGetFrame(GetLevelCamera()));
    const RwV3d ahead{view->pos.x + view->at.x * 300.0f, view->pos.y + view->at.y * 300.0f,
                      view->pos.z + view->at.z * 300.0f};
    // At half a unit a frame along the view, the seven frames below move it about 3.5 units, so it
    // stays in front of the camera.
    const RwV3d slow{view->at.x * 0.5f, view->at.y * 0.5f, view->at.z * 0.5f};
    ASSERT_NE(Shoot(ahead, slow, 0), nullptr);
    Frame();
    EXPECT_EQ(ProjectileManager::TracersDrawn(0), 0) << "hidden while young";
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(ProjectileManager::LiveCount(0), 1);
    EXPECT_EQ(ProjectileManager::TracersDrawn(0), 1);
}

TEST_F(RunningProjectilesTest, TheDiscsWeaponDefinitionsAreFilledAndInUseOnceTheGameStarts) {
    const NPCWeaponDef* rifle = GetNPCWeaponDef(kDemoNPCRifle);
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->inUse, 1);
    EXPECT_FLOAT_EQ(rifle->projectile.damage, 25.0f);
    EXPECT_FLOAT_EQ(rifle->projectileSpeed, 60.0f);
    EXPECT_EQ(rifle->clipSize, 8);
    EXPECT_FLOAT_EQ(rifle->shotInterval, 12.0f);
    EXPECT_FLOAT_EQ(rifle->minLongRange, 2000.0f);
    // The lookup by data key must lead back to the same index the definition was fetched with.
    EXPECT_EQ(FindNPCWeaponDefById(GodKey(kDemoNPCRifleDataKey)), kDemoNPCRifle);

    const NPCWeaponDef* grenade = GetNPCWeaponDef(kDemoNPCGrenade);
    EXPECT_EQ(grenade->inUse, 1);
    EXPECT_EQ(GetNPCWeaponGroupType(kDemoNPCGrenade), kNPCWeaponGroupGrenade);
    EXPECT_FLOAT_EQ(grenade->projectile.gravity, -0.4f);
    EXPECT_FLOAT_EQ(grenade->projectile.fuseTime, 180.0f);
    EXPECT_FLOAT_EQ(grenade->projectile.blastRadius, 400.0f);
    EXPECT_FLOAT_EQ(grenade->projectile.blastDamage, 100.0f);

    const PlayerWeaponDef* player = GetPlayerWeaponDef(kDemoPlayerRifle);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->weaponAssetId, GodKey(kDemoPlayerRifleKey));
    EXPECT_EQ(player->damage, 34u);
    EXPECT_EQ(player->clipSize, 5);
    EXPECT_FLOAT_EQ(player->fireInterval, 9.0f);
    // The definition holds the tangent of 20 degrees, about 0.364, not the angle itself.
    EXPECT_NEAR(player->zoomFovTan, std::tan(20.0f * 3.14159265f / 180.0f), 1e-5f);
    EXPECT_FLOAT_EQ(player->zoomMagnification[0], 2.0f);
    EXPECT_TRUE(m_session->Log().Text().find("weapons: NPC weapon 0 in use") != std::string::npos);
}

TEST_F(RunningProjectilesTest, FriendlyFireIsTheSessionsSwitch) {
    EXPECT_EQ(ProjectileFriendlyFire(), 0) << "no network game";
    cNetGameSession& session = GetNetGameSession();
    cPlaceholderNetGame game;
    game.startHosting();
    session.useNetGame(&game, true);
    ASSERT_EQ(session.netGame(), &game);
    // The last argument is the friendly fire switch; changing it on the installed game takes
    // effect at the next query, with no need to install the game again.
    session.netGame()->setGameParameters(0, 0, 0, 0, 1);
    EXPECT_EQ(ProjectileFriendlyFire(), 1);
    session.netGame()->setGameParameters(0, 0, 0, 0, 0);
    EXPECT_EQ(ProjectileFriendlyFire(), 0);
    // The game is a local, so the global session must let go of it before this scope ends.
    session.useNetGame(nullptr);
}

}  // namespace
