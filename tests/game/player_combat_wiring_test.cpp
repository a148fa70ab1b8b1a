// The player's hits, camera and view as the game wires them, in the running
// demo level: a soldier told by script to fire has its rifle's bullets fly
// to the player and meet its ellipsoid,
// its health falls, the HUD points toward the soldier, "TargetHit" reaches
// the soldier's script and at 0 the player is dead; in the next game the
// player kills the soldier and takes its gun as a third; the player's camera
// entity carries the level camera at its head, the frame renderer reads the
// player's fields of view, and the player, camera and HUD natives reach
// them.

#include "running_demo.h"
#include "native_call.h"

#include "actors/player/camera_entity.h"
#include "actors/pickups/pickup_entity.h"
#include "actors/player/game_input_block.h"
#include "actors/player/player_hits.h"
#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/projectiles/projectile.h"
#include "actors/projectiles/projectile_manager.h"
#include "actors/projectiles/projectile_params.h"
#include "actors/soldiers/soldier_entity.h"
#include "ai/controller/ai_data.h"
#include "disctool/demo_combat.h"
#include "disctool/demo_player.h"
#include "core/settings_record.h"
#include "framework/game_clock.h"
#include "framework/level_camera.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "render/renderer_hooks.h"
#include "render/screen_effects.h"
#include "script/objects/ai_object.h"
#include "script/natives/services/player_weapon_native_services.h"
#include "script/natives/effects/script_particle_natives.h"
#include "script/natives/player/script_player_camera_natives.h"
#include "script/objects/state_machine_object.h"
#include "shell/display_manager.h"
#include "shell/hud.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kPistol = 4;

// The messages the entities post, by name and target, passed on as they go.
std::vector<std::pair<std::string, AIObject*>> g_posted;
void (*g_post)(const char*, AIObject*, const std::uint32_t*, int) = nullptr;

class RunningPlayerCombatTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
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
        PadStandInSetSchedule({});
        EntityServices s = GetEntityServices();
        if (g_post) s.postMessage = g_post;
        SetEntityServices(s);
        g_post = nullptr;
        g_posted.clear();
        RunningDemo::TearDown();
        // A dead player's block stays until the next player is made; the
        // tests that follow may make none.
        GameInputBlock = 0;
    }
    // The fight's soldier, once its trigger has brought it in.
    static SoldierEntity* Target() {
        for (int list : {eListSoldiersSide2, eListSoldiers})
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                if (SoldierEntity* s = e->AsSoldierEntity(); s && std::string(s->m_name) == kDemoTargetName)
                    return s;
        return nullptr;
    }
    static SoldierEntity* WaitForTarget() {
        for (int frame = 0; frame < 400 && !Target(); ++frame) Frame();
        return Target();
    }
    static PickupEntity* PickupOfType(int type) {
        return FirstLive({eListPickups}, [type](GameEntity* e) -> PickupEntity* {
            auto* p = static_cast<PickupEntity*>(e);
            return p->GetType() == type ? p : nullptr;
        });
    }
    // Stands the player on the floor `back` before the soldier, facing it,
    // and holds the pad's fire for `frames` from the next frame.
    void StandBeforeAndFire(PlayerEntity* p, SoldierEntity* soldier, float back, int frames) {
        RwV3d at = *soldier->GetPosition();
        at.z -= back;
        at.y = p->m_eyeHeight;
        p->SetPosition(&at);
        for (int frame = 0; frame < 3; ++frame) {
            Face(p, soldier);
            Frame();
        }
        const std::uint32_t start = PadStandInFrame() + 1;
        Schedule("# fire\n" + std::to_string(start) + " 0 r1 128 128 128 128\n" + std::to_string(start + frames) +
                 " 0 - 128 128 128 128\n");
    }
    // Turns the player's body and view level toward the entity.
    static void Face(PlayerEntity* p, GameEntity* e) {
        RwMatrix* m = RwFrameGetMatrix(p->GetRootFrame());
        const RwV3d* q = e->GetPosition();
        RwV3d at{q->x - m->pos.x, 0.0f, q->z - m->pos.z};
        const float length = std::sqrt(at.x * at.x + at.z * at.z);
        at.x /= length;
        at.z /= length;
        m->at = at;
        m->up = RwV3d{0.0f, 1.0f, 0.0f};
        m->right = RwV3d{at.z, 0.0f, -at.x};
        RwFrameUpdateObjects(p->GetRootFrame());
        p->m_pitch = 0.0f;
        p->m_turnRate = p->m_turnVelocity = 0.0f;
    }
    static void Schedule(const std::string& script) {
        std::vector<PadDeviceChange> changes;
        std::string error;
        ASSERT_TRUE(PadScriptParse(script, &changes, &error)) << error;
        PadStandInSetSchedule(std::move(changes));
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
    // As the soldier's script would: its weapon told to fire once a second
    // until the player's health falls or the frames run out; the frames
    // played, or -1.
    int FireUntilHit(SoldierEntity* soldier, int limit = 240) {
        const ObjectHandle owner = soldier->GetAIObject()->GetStateMachine()->m_handle;
        const float before = Player()->m_health;
        for (int frame = 1; frame <= limit; ++frame) {
            if (frame % 60 == 1) CallNativeResult("SetFiring", owner, {1});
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

};

// The fight from end to end. A soldier fires at the player: its bullets
// meet the player's ellipsoid, the health falls, the HUD points toward the
// soldier, "TargetHit" reaches the soldier's script, and at nothing the
// player is dead. In the next game the player, carrying two weapons, shoots
// back and kills the soldier, and takes its dropped gun as a third: the
// rifle in hand drops with the rounds it has loaded.
TEST_F(RunningPlayerCombatTest, ASoldierKillsThePlayerAndInTheNextGameThePlayerKillsItAndTakesItsGun) {
    PlayerEntity* p = Player();
    SoldierEntity* soldier = WaitForTarget();
    ASSERT_NE(soldier, nullptr) << "the fight's trigger brought its soldier in; " << m_session->Log().Text();
    EXPECT_EQ(soldier->Side(), 2);
    // The soldier's script aims it at the player. Hearing of its hits is an
    // AI word no native sets: asked here as the entity code reads it.
    AIData* ai = soldier->GetAIController();
    ASSERT_NE(ai, nullptr);
    const ObjectHandle owner = soldier->GetAIObject()->GetStateMachine()->m_handle;
    CallNativeResult("SetMyTarget", owner, {CallNativeResult("GetPlayerAIObject", owner, {0})});
    ASSERT_EQ(ai->GetTarget(), p) << "its AI's target";
    ai->SetStateBit(51, true);
    ASSERT_FALSE(HitArrowShown());

    // Its rifle's own bullets: 25 points each of the player's 100.
    const int rounds = soldier->m_weapon.rounds;
    ASSERT_GT(FireUntilHit(soldier), 0) << "its bullets meet the player's ellipsoid, stance " << p->m_stance;
    EXPECT_LT(soldier->m_weapon.rounds, rounds) << "the rifle fired them";
    const float max = static_cast<float>(std::max(1, static_cast<int>(p->m_maxHitPoints)));
    const float step = 25.0f / max;
    EXPECT_NEAR(std::fmod(1.0f - p->m_health + 1e-4f, step), 0.0f, 2e-4f) << "health " << p->m_health;
    EXPECT_TRUE(HitArrowShown()) << "the HUD points toward the soldier";
    EXPECT_GE(Posted("TargetHit", soldier->GetAIObject()), 1) << "the soldier's script hears of its hit";
    EXPECT_EQ(p->m_state, PlayerEntity::eOnFoot);

    // Once the slowing is over, the next bullets take the rest.
    for (int shot = 0; shot < 12 && p->m_health > 0.0f; ++shot) {
        for (int frame = 0; frame < 200 && p->m_hitTimer > 0.0f; ++frame) Frame();
        ASSERT_GT(FireUntilHit(soldier), 0) << "health " << p->m_health;
    }
    EXPECT_FLOAT_EQ(p->m_health, 0.0f);
    Frame();
    EXPECT_EQ(p->m_state, PlayerEntity::eDead);
    EXPECT_EQ(p->m_dead, 1);
    EXPECT_GE(Posted("TargetHit", soldier->GetAIObject()), 2);

    // The next game.
    ASSERT_NO_FATAL_FAILURE(Restart());
    p = Player();
    soldier = WaitForTarget();
    ASSERT_NE(soldier, nullptr);
    // The rifle in hand and a pistol beside it.
    GetPlayerWeaponNativeServices().setWeapon(p, kPistol, 0, 1);
    ASSERT_EQ(p->m_currentWeapon, kDemoPlayerRifleType);
    ASSERT_EQ(p->OtherCarried(), kPistol);
    PlayerWeapon* rifle = p->CurrentWeapon();
    ASSERT_NE(rifle, nullptr);

    // On the floor before the soldier, facing it, the pad fires until it
    // falls.
    StandBeforeAndFire(p, soldier, 150.0f, 120);
    for (int frame = 0; frame < 130 && soldier->GetHitPoints() > 0; ++frame) {
        Face(p, soldier);
        Frame();
    }
    EXPECT_LE(soldier->GetHitPoints(), 0) << "the player's bullets killed the soldier";
    EXPECT_TRUE(m_session->Log().Contains("player 0: weapon 2 fired"));
    // Let go of the fire button.
    const std::uint32_t release = PadStandInFrame() + 1;
    Schedule("# stop\n" + std::to_string(release) + " 0 - 128 128 128 128\n");
    for (int frame = 0; frame < 10; ++frame) Frame();

    // Its gun drops; the player steps up to it and takes it.
    PickupEntity* dropped = nullptr;
    for (int frame = 0; frame < 300 && !(dropped && dropped->HasState(eEntityOnGround)); ++frame) {
        Frame();
        dropped = PickupOfType(kDemoTargetDropType);
    }
    ASSERT_NE(dropped, nullptr) << m_session->Log().Text();
    ASSERT_TRUE(dropped->HasState(eEntityOnGround));
    EXPECT_EQ(dropped->m_info.amount, static_cast<std::int32_t>(kDemoTargetDropRounds));
    ASSERT_EQ(p->m_currentWeapon, kDemoPlayerRifleType);
    const std::int32_t loaded = rifle->rounds;
    ASSERT_GT(loaded, 0);
    RwV3d at = *dropped->GetPosition();
    at.z -= 20.0f;
    at.y += p->m_eyeHeight;
    p->SetPosition(&at);
    Frame();
    const std::uint32_t now = PadStandInFrame() + 1;
    Schedule("# take it\n" + std::to_string(now) + " 0 cross 128 128 128 128\n" + std::to_string(now + 3) +
             " 0 - 128 128 128 128\n");
    for (int frame = 0; frame < 6; ++frame) Frame();
    EXPECT_EQ(PickupOfType(kDemoTargetDropType), nullptr) << "taken";
    const int taken = PickupTypeToWeaponType(static_cast<int>(kDemoTargetDropType));
    EXPECT_TRUE(m_session->Log().Contains("takes weapon pickup 4 x20 (weapon 11)"));
    EXPECT_TRUE((p->m_carried[0] == taken && p->m_carried[1] == kPistol) ||
                (p->m_carried[1] == taken && p->m_carried[0] == kPistol))
        << "the third takes the rifle's place: " << p->m_carried[0] << ", " << p->m_carried[1];
    EXPECT_EQ(p->Weapon(taken)->rounds + p->Weapon(taken)->reserve, static_cast<int>(kDemoTargetDropRounds));
    PickupEntity* ours = PickupOfType(kDemoPlayerRiflePickupType);
    ASSERT_NE(ours, nullptr) << "the rifle in hand drops";
    EXPECT_EQ(ours->m_info.amount, loaded) << "with its loaded rounds";
    EXPECT_EQ(rifle->rounds, 0);
}

// A next level written before the level end: the carried state keeps the
// level it was saved in, not the next one.
TEST_F(RunningPlayerCombatTest, TheCarriedStateKeepsTheLevelItWasSavedIn) {
    ASSERT_NE(Player(), nullptr);
    const int here = GetCurrentLevel();
    SetPreviousLevel(here);
    SetCurrentLevel(here + 1);
    LevelEndProgress(LevelEndPath::NextLevel);
    EXPECT_EQ(GetSettingsRecord()->carriedState.recordedLevel, here);
    SetCurrentLevel(here);
    SetPreviousLevel(-1);
}

// The player shoots the fight's soldier dead and goes on firing into its
// body: its script's death handler runs once (it prints 54 once, and its
// body goes two seconds after the death, 55); the body, dead, takes no
// more hits and is in no one's way: the player walks through where it
// stands.
TEST_F(RunningPlayerCombatTest, AFallenSoldiersDeathIsToldOnceAndItsBodyBlocksNoOne) {
    PlayerEntity* p = Player();
    SoldierEntity* soldier = WaitForTarget();
    ASSERT_NE(soldier, nullptr) << m_session->Log().Text();
    StandBeforeAndFire(p, soldier, 100.0f, 25);
    int diedAt = -1;
    for (int frame = 0; frame < 30; ++frame) {
        Face(p, soldier);
        Frame();
        if (diedAt < 0 && soldier->GetHitPoints() <= 0) diedAt = frame;
    }
    ASSERT_GE(diedAt, 0) << "the player's bullets killed the soldier";
    EXPECT_LT(diedAt, 15) << "and more were fired after";
    EXPECT_GE(Count("player 0: weapon 2 fired"), 3);
    EXPECT_EQ(Count(": prints 54\n"), 1) << m_session->Log().Text();
    EXPECT_TRUE(soldier->HasState(eEntityDead)) << "its script marked it dead";
    EXPECT_FALSE(soldier->HasState(eEntityCollision)) << "its body left entity collision";

    // Forward, through the place the body stands.
    const float bodyZ = soldier->GetPosition()->z;
    const std::uint32_t walk = PadStandInFrame() + 1;
    Schedule("# walk\n" + std::to_string(walk) + " 0 - 128 0 128 128\n" + std::to_string(walk + 70) +
             " 0 - 128 128 128 128\n");
    for (int frame = 0; frame < 75; ++frame) Frame();
    EXPECT_GT(Player()->GetPosition()->z, bodyZ + 20.0f) << "walked through the body at " << bodyZ;
    EXPECT_EQ(Count(": prints 55\n"), 0) << "the body still stood there";
    for (int frame = 0; frame < 150 && Count(": prints 55\n") == 0; ++frame) Frame();
    EXPECT_EQ(Count(": prints 55\n"), 1) << "the body went two seconds after the death";
    EXPECT_EQ(Count(": prints 54\n"), 1);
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

    // A shell impact played by the script beside the player shocks it: a
    // longer, stronger shake, the blur and the slowed clock.
    const ScriptParticleServices& particles = GetScriptParticleServices();
    ASSERT_TRUE(particles.shockPlayer);
    particles.shockPlayer(5.0f, 1.0f);
    EXPECT_FLOAT_EQ(camera->m_shakeTime, 60.0f);
    EXPECT_FLOAT_EQ(camera->m_shakeAmplitude, 10.0f);
    EXPECT_LT(ClockTimeScale, 1.0f);
    ScriptTimeScale(1.0f, 0.0f);
    ClockTimeScale = 1.0f;
    EndMotionBlur();
}

// The level's end keeps what the player carries in the settings record for
// the next level: hit points, health, the level, the weapons with their
// total rounds and the inventory.
TEST_F(RunningPlayerCombatTest, TheLevelsEndKeepsWhatThePlayerCarries) {
    PlayerEntity* p = Player();
    GetPlayerWeaponNativeServices().setWeapon(p, kPistol, 0, 1);
    ASSERT_EQ(p->OtherCarried(), kPistol);
    const int hand = p->m_currentWeapon;
    PlayerWeapon* inHand = p->Weapon(hand);
    PlayerWeapon* pistol = p->Weapon(kPistol);
    ASSERT_TRUE(inHand && pistol);
    inHand->rounds = 7;
    inHand->reserve = 30;
    pistol->rounds = 6;
    pistol->reserve = 0;
    p->m_health = 0.5f;
    p->m_inventory.Carry(PlayerInventory::kMedicalKit, 2);
    p->m_inventory.Carry(3, 4);
    LevelEndProgress(LevelEndPath::NextLevel);
    const CarryOverState& kept = GetSettingsRecord()->carriedState;
    EXPECT_FLOAT_EQ(kept.healthFraction, 0.5f);
    EXPECT_EQ(kept.maxHealth, p->m_maxHitPoints);
    EXPECT_EQ(kept.recordedLevel, GetCurrentLevel());
    EXPECT_EQ(kept.currentWeaponType, hand);
    EXPECT_EQ(kept.currentWeaponSlot, p->m_activeCarried);
    const int handSlot = p->m_carried[0] == hand ? 0 : 1;
    EXPECT_EQ(kept.carriedWeaponTypes[handSlot], hand);
    EXPECT_EQ(kept.carriedWeaponAmmo[handSlot], 37);
    EXPECT_EQ(kept.carriedWeaponTypes[1 - handSlot], kPistol);
    EXPECT_EQ(kept.carriedWeaponAmmo[1 - handSlot], 6);
    EXPECT_EQ(kept.inventoryCounts[PlayerInventory::kMedicalKit], 2);
    EXPECT_EQ(kept.inventoryCounts[3], 4);
}

}  // namespace
