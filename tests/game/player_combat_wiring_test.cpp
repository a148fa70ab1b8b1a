// The player's hits, camera and view as the game wires them, in the running
// demo level: a soldier's bullets fly to the player and meet its ellipsoid,
// its health falls, the HUD points toward the soldier, "TargetHit" reaches
// the soldier's script and at 0 the player is dead; the player's camera
// entity carries the level camera at its head, the frame renderer reads the
// player's fields of view, and the player, camera and HUD natives reach
// them.

#include "demo_level_session.h"

#include "actors/camera_entity.h"
#include "actors/game_input_block.h"
#include "actors/player_hits.h"
#include "actors/player_entity.h"
#include "actors/projectile.h"
#include "actors/projectile_manager.h"
#include "actors/projectile_params.h"
#include "actors/soldier_entity.h"
#include "ai/ai_data.h"
#include "framework/level_camera.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "render/renderer_hooks.h"
#include "script/ai_object.h"
#include "script/natives/script_player_camera_natives.h"
#include "shell/display_manager.h"
#include "shell/hud.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The messages the entities post, by name and target, passed on as they go.
std::vector<std::pair<std::string, AIObject*>> g_posted;
void (*g_post)(const char*, AIObject*, const std::uint32_t*, int) = nullptr;

class RunningPlayerCombatTest : public testing::Test {
protected:
    void SetUp() override {
        m_session.emplace(true);
        ASSERT_TRUE(m_session->Started()) << m_session->Log().Text();
        for (int frame = 0; frame < 400 && !(Player() && Player()->m_state == PlayerEntity::eOnFoot && Officer());
             ++frame)
            Frame();
        ASSERT_NE(Player(), nullptr);
        std::string seen;
        for (int list = 0; list < 16; ++list)
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                seen += std::to_string(list) + ":" + std::to_string(e->KindWord()) + " ";
        ASSERT_NE(Officer(), nullptr) << "the demo's officer stands in the level; " << seen << m_session->Log().Text();
        g_posted.clear();
        EntityServices s = GetEntityServices();
        g_post = s.postMessage;
        s.postMessage = [](const char* name, AIObject* target, const std::uint32_t* args, int count) {
            g_posted.emplace_back(name, target);
            if (g_post) g_post(name, target, args, count);
        };
        SetEntityServices(s);
    }
    void TearDown() override {
        EntityServices s = GetEntityServices();
        if (g_post) s.postMessage = g_post;
        SetEntityServices(s);
        g_post = nullptr;
        g_posted.clear();
        m_session.reset();
        // The player's death blocks the game's input.
        GameInputBlock = 0;
        PlayerDeathSoundVoice = 0;
    }
    static void Frame() {
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
    }
    static PlayerEntity* Player() {
        GameEntity* e = LevelGlobalGet(0);
        return e ? e->AsPlayerEntity() : nullptr;
    }
    // The side-2 soldier.
    static SoldierEntity* Officer() {
        for (int list : {eListSoldiersSide2, eListSoldiers})
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                if (SoldierEntity* s = e->AsSoldierEntity(); s && s->Side() == 2) return s;
        return nullptr;
    }
    static int Posted(const char* name, AIObject* target) {
        int n = 0;
        for (const auto& [posted, to] : g_posted) n += posted == name && to == target ? 1 : 0;
        return n;
    }
    // A bullet from the soldier's head to the player's chest; the frames
    // until it lands (-1 when it does not).
    int Shoot(SoldierEntity* soldier, float damage) {
        PlayerEntity* p = Player();
        RwV3d from;
        soldier->GetHeadPosition(&from);
        const RwV3d to = *p->GetPosition();
        RwV3d d{to.x - from.x, to.y - from.y, to.z - from.z};
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        const RwV3d velocity{d.x / l * 40.0f, d.y / l * 40.0f, d.z / l * 40.0f};
        m_params.kind = 1;
        m_params.damage = damage;
        RwMatrix m;
        RwMatrixSetIdentity(&m);
        m.pos = from;
        const float before = p->m_health;
        if (!ProjectileManager::Spawn(0x200u | static_cast<std::uint32_t>(soldier->Side()), soldier, &m, &velocity,
                                      0, &m_params, nullptr))
            return -1;
        for (int frame = 1; frame <= 40; ++frame) {
            Frame();
            if (Player()->m_health != before) return frame;
        }
        return -1;
    }
    static bool HitArrowShown() {
        Hud* hud = DisplayManager::Get().GetHud();
        if (!hud) return false;
        for (int i = 0; i < 5; ++i)
            if (hud->IsElementVisible(kHudHitFirst + i)) return true;
        return false;
    }

    std::optional<DemoLevelSession> m_session;
    ProjectileParams m_params;
};

TEST_F(RunningPlayerCombatTest, ASoldiersBulletsHurtThePlayerTellTheSoldierAndKillAtNothing) {
    PlayerEntity* p = Player();
    SoldierEntity* soldier = Officer();
    // The soldier aims at the player and asks to hear of its hits.
    AIData* ai = soldier->GetAIController();
    ASSERT_NE(ai, nullptr);
    StoreEntityHandle(&ai->m_target, p);
    ai->SetStateBit(51, true);
    ASSERT_FALSE(HitArrowShown());

    const float max = static_cast<float>(std::max(1, static_cast<int>(p->m_maxHitPoints)));
    ASSERT_GT(Shoot(soldier, 0.4f * max), 0) << "the bullet meets the player's ellipsoid";
    EXPECT_NEAR(p->m_health, 0.6f, 1e-4f);
    EXPECT_TRUE(HitArrowShown()) << "the HUD points toward the soldier";
    EXPECT_EQ(Posted("TargetHit", soldier->GetAIObject()), 1) << "the soldier's script hears of its hit";
    EXPECT_EQ(p->m_state, PlayerEntity::eOnFoot);

    // Once the slowing is over, the next bullets take the rest.
    for (int shot = 0; shot < 4 && p->m_health > 0.0f; ++shot) {
        for (int frame = 0; frame < 200 && p->m_hitTimer > 0.0f; ++frame) Frame();
        ASSERT_GT(Shoot(soldier, 0.4f * max), 0);
    }
    EXPECT_FLOAT_EQ(p->m_health, 0.0f);
    Frame();
    EXPECT_EQ(p->m_state, PlayerEntity::eDead);
    EXPECT_EQ(p->m_dead, 1);
    EXPECT_GE(Posted("TargetHit", soldier->GetAIObject()), 2);
}

TEST_F(RunningPlayerCombatTest, TheCameraEntityCarriesTheLevelCameraAtTheHeadAndTheNativesReachIt) {
    PlayerEntity* p = Player();
    CameraEntity* camera = dynamic_cast<CameraEntity*>(p->m_cameraEntity);
    ASSERT_NE(camera, nullptr) << "the player made its camera entity";
    EXPECT_EQ(camera->m_listIndex, eListCameras);
    EXPECT_EQ(CameraEntity::Of(camera), camera);
    EXPECT_TRUE(IsCameraEntity(camera));
    EXPECT_EQ(camera->Owner(), p);
    Frame();
    // Standing still, the camera is the eye.
    RwMatrix eye;
    p->EyeMatrix(&eye);
    const RwMatrix* view = RwFrameGetLTM(RwCameraGetFrame(GetLevelCamera()));
    EXPECT_NEAR(view->pos.x, eye.pos.x, 0.5f);
    EXPECT_NEAR(view->pos.y, eye.pos.y, 0.5f);
    EXPECT_NEAR(view->pos.z, eye.pos.z, 0.5f);

    // The frame renderer reads the player's view.
    const RendererHooks& r = GetRendererHooks();
    ASSERT_TRUE(r.playerFieldOfView && r.playerHasViewModel && r.renderViewWeapon && r.playerViewWeaponWorld);
    EXPECT_FLOAT_EQ(r.playerFieldOfView(p), p->m_fov);

    // The natives' services: the script's shake, the health percentage,
    // the damage switch and the camera's mode.
    PlayerCameraNativeServices& n = GetPlayerCameraNativeServices();
    ASSERT_TRUE(n.cameraShake && n.setHealthPercentage && n.setDamageDisabled && n.setCameraMode);
    n.cameraShake(p, 4.0f, 30.0f, 0.1f);
    EXPECT_FLOAT_EQ(camera->m_shakeTime, 30.0f);
    EXPECT_FLOAT_EQ(camera->m_shakeAmplitude, 2.0f);
    n.setHealthPercentage(p, 57.0f);
    EXPECT_FLOAT_EQ(p->m_health, 0.57f);
    n.setDamageDisabled(p, true);
    EXPECT_EQ(p->m_invulnerable, 1);
    n.setDamageDisabled(p, false);
    n.setCameraMode(camera, 3);
    EXPECT_EQ(camera->Mode(), 3);
    EXPECT_FALSE(p->CanZoom()) << "no zoom while the camera does not follow the head";
    n.setCameraMode(camera, 0);
    EXPECT_EQ(camera->m_previousMode, 3);
}

}  // namespace
