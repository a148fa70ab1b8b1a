// The mounted weapons as the game wires them, in the running demo level:
// the level's selector and behaviour fill the gun's kind, its trigger's
// script makes it; the player steps up, takes it with the action input,
// turns it, fires it and leaves it, while the renderer's hooks see him on
// it and the trigger's script hears both; the AI's hooks read its arc,
// cone and who may take it; a carrier's hook makes a weapon of its own.

#include "running_demo.h"
#include "native_call.h"

#include "actors/mounted_weapon_entity.h"
#include "actors/player_entity.h"
#include "actors/soldier_entity.h"
#include "ai/path_graph_node.h"
#include "ai/ai_actor_services.h"
#include "disctool/demo_mounted.h"
#include "disctool/demo_player.h"
#include "framework/level_camera.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_matrix.h"
#include "render/renderer_hooks.h"
#include "script/ai_object.h"
#include "script/natives/script_natives.h"
#include "script/state_machine_object.h"
#include "script/script_image.h"
#include "script/script_vm.h"
#include "world/entity/entity_list.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

class RunningMountedWeaponTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 60 && !Player(); ++frame) Frame();
        ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
        for (int frame = 0; frame < 300 && Player()->m_state == PlayerEntity::eOnSpline; ++frame) Frame();
        for (int frame = 0; frame < 60 && !Gun(); ++frame) Frame();
    }
    void TearDown() override {
        PadStandInSetSchedule({});
        RunningDemo::TearDown();
    }
    static MountedWeaponEntity* Gun() {
        // The level's gun (the projectile generators' fixed guns are of
        // other kinds).
        for (GameEntity* e = GetEntityList(eListMountedWeapons).head; e; e = e->m_next) {
            MountedWeaponEntity* w = e->AsMountedWeaponEntity();
            if (!e->HasState(eEntityDestroyPending) && w && w->m_kind == kDemoMountedKind) return w;
        }
        return nullptr;
    }
    static void Schedule(const std::string& script) {
        std::vector<PadDeviceChange> changes;
        std::string error;
        ASSERT_TRUE(PadScriptParse(script, &changes, &error)) << error;
        PadStandInSetSchedule(std::move(changes));
    }
    // From the next pad frame: the buttons and right stick for n frames,
    // then rest.
    static void Hold(const std::string& buttons, int n, int rx = 128, int ry = 128) {
        const std::uint32_t now = PadStandInFrame() + 1;
        Schedule(std::to_string(now) + " 0 " + buttons + " 128 128 " + std::to_string(rx) + " " + std::to_string(ry) +
                 "\n" + std::to_string(now + static_cast<std::uint32_t>(n)) + " 0 - 128 128 128 128\n");
        Frames(n + 3);
    }
    bool Printed(int value) const {
        return m_session->Log().Contains(": prints " + std::to_string(value) + "\n");
    }
};

TEST_F(RunningMountedWeaponTest, ThePlayerTakesTheLevelsGunTurnsItFiresItAndLeavesIt) {
    MountedWeaponEntity* gun = Gun();
    ASSERT_NE(gun, nullptr) << m_session->Log().Text();
    EXPECT_TRUE(Printed(70)) << "the trigger's script made it";
    const MountedWeaponDef* def = gun->Def();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->loaded, 1) << "the selector's kind asset arrived";
    EXPECT_NEAR(def->viewWindow, std::tan(30.0f * 3.14159265f / 180.0f), 1e-5f);
    EXPECT_FLOAT_EQ(def->yawLimit, 60.0f);

    const EntityServices& s = GetEntityServices();
    const RendererHooks& r = GetRendererHooks();
    PlayerEntity* p = Player();
    EXPECT_EQ(s.mountedWeaponUser(gun), nullptr);
    EXPECT_FALSE(r.playerOnMountedGun(p));

    // Behind the gun, at its use point, it is offered; the action takes it.
    RwMatrix use;
    ASSERT_EQ(gun->GetUsePoint(&use, 0, 0), 1);
    RwV3d at{use.pos.x, kDemoMountedAt[1] + p->m_eyeHeight, use.pos.z};
    p->SetPosition(&at);
    Frames(2);
    EXPECT_EQ(p->m_actions[5], 1) << "use the mounted weapon";
    Hold("cross", 3);
    ASSERT_EQ(p->m_state, PlayerEntity::eMountedWeapon) << m_session->Log().Text();
    EXPECT_EQ(s.mountedWeaponUser(gun), p);
    EXPECT_EQ(p->m_onMountedWeapon, 1);
    EXPECT_TRUE(Printed(71)) << "the trigger's script heard him take it";
    EXPECT_TRUE(r.playerOnMountedGun(p));
    EXPECT_EQ(r.playerMountedGun(p), gun);
    float view = 0.0f;
    ASSERT_TRUE(r.mountedGunFieldOfView(gun, &view));
    EXPECT_FLOAT_EQ(view, def->viewWindow);

    // The right stick turns it, and the view with it.
    const float yaw = gun->m_yaw;
    Hold("-", 20, 255, 128);
    EXPECT_LT(gun->m_yaw, yaw - 5.0f) << "to the right";
    const RwV3d* facing = p->GetForward();
    ASSERT_NE(facing, nullptr);
    const float r2 = std::sqrt(facing->x * facing->x + facing->z * facing->z);
    const float viewYaw = std::atan2(facing->x, facing->z) * 180.0f / 3.14159265f;
    EXPECT_GT(r2, 0.5f);
    // The view is placed after the aim, so it may trail the last frame's turn.
    EXPECT_NEAR(viewYaw, gun->m_yaw + kDemoMountedYaw, 3.0f) << "he looks along the gun";

    // Fire: bullets fly and the shots alternate sides; he spends no rounds.
    const int rounds = gun->m_ammo;
    Hold("r1", 12);
    EXPECT_TRUE(m_session->Log().Contains("player 0: fires the mounted weapon")) << m_session->Log().Text();
    EXPECT_EQ(gun->m_firing, 1);
    EXPECT_EQ(gun->m_ammo, rounds);

    // The action again leaves it.
    Hold("cross", 3);
    EXPECT_EQ(p->m_state, PlayerEntity::eOnFoot);
    EXPECT_EQ(s.mountedWeaponUser(gun), nullptr);
    EXPECT_TRUE(Printed(72));
    EXPECT_FALSE(r.playerOnMountedGun(p));
}

// On the gun the frame renderer's view-model pass draws the gun: the demo's
// player puts his rifle away to take it, which may not keep the pass from
// running; off the gun the pass draws his arms and his rifle.
TEST_F(RunningMountedWeaponTest, OnTheGunTheViewModelPassDrawsTheGun) {
    MountedWeaponEntity* gun = Gun();
    ASSERT_NE(gun, nullptr) << m_session->Log().Text();
    const RendererHooks& r = GetRendererHooks();
    PlayerEntity* p = Player();
    ASSERT_NE(p->m_body.Get(), nullptr) << "the demo's player has his arms";
    EXPECT_TRUE(r.playerHasViewModel(p)) << "off the gun, his hands and rifle";

    RwMatrix use;
    ASSERT_EQ(gun->GetUsePoint(&use, 0, 0), 1);
    RwV3d at{use.pos.x, kDemoMountedAt[1] + p->m_eyeHeight, use.pos.z};
    p->SetPosition(&at);
    Frames(2);
    Hold("cross", 3);
    ASSERT_EQ(p->m_state, PlayerEntity::eMountedWeapon) << m_session->Log().Text();
    EXPECT_TRUE(r.playerHasViewModel(p));
    EXPECT_TRUE(r.playerDrawsViewModel(p));

    Hold("cross", 3);
    ASSERT_EQ(p->m_state, PlayerEntity::eOnFoot);
    EXPECT_TRUE(r.playerHasViewModel(p)) << "his hands again";
}

// On the gun his view stands where the gun's view offset puts it from the
// gun's barrel (the zoomed one while zoomed), below his standing eye; let
// down, he comes to his feet no further down than that offset, within the
// safe fall, and is not hurt.
TEST_F(RunningMountedWeaponTest, OnTheGunTheViewStandsAtItsViewOffsetAndHeComesDownUnhurt) {
    MountedWeaponEntity* gun = Gun();
    ASSERT_NE(gun, nullptr) << m_session->Log().Text();
    const MountedWeaponDef* def = gun->Def();
    ASSERT_NE(def, nullptr);
    PlayerEntity* p = Player();
    RwMatrix use;
    ASSERT_EQ(gun->GetUsePoint(&use, 0, 0), 1);
    const float floor = kDemoMountedAt[1];
    RwV3d at{use.pos.x, floor + p->m_eyeHeight, use.pos.z};
    p->SetPosition(&at);
    Frames(2);
    Hold("cross", 3);
    ASSERT_EQ(p->m_state, PlayerEntity::eMountedWeapon) << m_session->Log().Text();
    ASSERT_FLOAT_EQ(gun->m_yaw, 0.0f);
    ASSERT_FLOAT_EQ(gun->m_pitch, 0.0f);
    // The view point: the offset from the barrel's rest, in the gun's frame.
    auto viewPoint = [&](const RwV3d& offset) {
        RwV3d local{gun->m_partRestMatrix.pos.x + offset.x, gun->m_partRestMatrix.pos.y + offset.y,
                    gun->m_partRestMatrix.pos.z + offset.z};
        RwV3d world;
        RwV3dTransformPoint(&world, &local, RwFrameGetLTM(gun->GetRootFrame()));
        return world;
    };
    auto camera = [] { return RwFrameGetLTM(RwCameraGetFrame(GetLevelCamera()))->pos; };
    auto expectAt = [&](const RwV3d& want, const char* what) {
        const RwV3d c = camera();
        EXPECT_NEAR(c.x, want.x, 1.0f) << what;
        EXPECT_NEAR(c.y, want.y, 1.0f) << what;
        EXPECT_NEAR(c.z, want.z, 1.0f) << what;
    };
    expectAt(viewPoint(def->viewOffset), "the view offset");
    EXPECT_LT(camera().y, floor + kDemoPlayerEye - 20.0f) << "down behind the gun, not at his standing eye";
    // Zoomed, the zoomed offset.
    Schedule(std::to_string(PadStandInFrame() + 1) + " 0 l1\n");
    Frames(static_cast<int>(def->zoomTime) + 10);
    ASSERT_EQ(gun->m_zoomed, 1);
    expectAt(viewPoint(def->zoomViewOffset), "the zoomed view offset");
    Schedule(std::to_string(PadStandInFrame() + 1) + " 0 -\n");
    Frames(static_cast<int>(def->zoomTime) + 10);
    expectAt(viewPoint(def->viewOffset), "the view offset again");

    // Let down.
    const float health = p->m_health;
    Hold("cross", 3);
    ASSERT_NE(p->m_state, PlayerEntity::eMountedWeapon) << "off the gun";
    float highest = p->m_feetHeight;
    for (int frame = 0; frame < 60; ++frame) {
        Frame();
        highest = std::max(highest, p->m_feetHeight);
    }
    EXPECT_LE(highest - floor, kDemoSafeFall) << "no further down than a safe fall";
    EXPECT_LE(highest - floor, def->viewOffset.y + 1.0f) << "than the view offset";
    EXPECT_EQ(p->m_state, PlayerEntity::eOnFoot);
    EXPECT_NEAR(p->m_feetHeight, floor, 0.5f) << "on his feet on the floor";
    EXPECT_NEAR(camera().y, floor + kDemoPlayerEye, 1.0f) << "his standing eye again";
    EXPECT_FLOAT_EQ(p->m_health, health) << "unhurt";
}

TEST_F(RunningMountedWeaponTest, TheAIReadsTheGunsArcConeAndWhoMayTakeIt) {
    MountedWeaponEntity* gun = Gun();
    ASSERT_NE(gun, nullptr) << m_session->Log().Text();
    const AIActorServices& ai = GetAIActorServices();
    EXPECT_NEAR(ai.mountedWeaponCone(gun), 0.57357f, 1e-5f) << "a 60-degree half arc is raised to 55";
    // It faces the near edge (-z).
    RwV3d ahead = *gun->GetPosition();
    ahead.z -= 1000.0f;
    RwV3d behind = *gun->GetPosition();
    behind.z += 1000.0f;
    EXPECT_TRUE(ai.mountedWeaponInArc(gun, &ahead));
    EXPECT_FALSE(ai.mountedWeaponInArc(gun, &behind));
    EXPECT_TRUE(ai.mountedWeaponAvailableTo(gun, Player()));
    EXPECT_EQ(ai.mountedWeaponAtNode(nullptr), nullptr);

    // Taken by the player, it is no one else's.
    GetEntityServices().mountedWeaponTake(gun, Player());
    GameEntity* other = nullptr;
    for (GameEntity* e = GetEntityList(eListSoldiers).head; e && !other; e = e->m_next)
        if (e->AsSoldierEntity()) other = e;
    if (other) {
        EXPECT_FALSE(ai.mountedWeaponAvailableTo(gun, other));
    }
    GetEntityServices().mountedWeaponLeave(gun, Player());
    EXPECT_EQ(gun->User(), nullptr);
}

TEST_F(RunningMountedWeaponTest, ACarriersHookMakesAWeaponThePlayerMayNotTakeByReach) {
    GameEntity* made = GetEntityServices().createAttachedWeapon(nullptr, nullptr);
    MountedWeaponEntity* weapon = made ? made->AsMountedWeaponEntity() : nullptr;
    ASSERT_NE(weapon, nullptr) << m_session->Log().Text();
    EXPECT_EQ(weapon->m_ownerKind, eMountedOwnerAnimatedBG);
    EXPECT_EQ(weapon->m_playerMayUse, 0);
    EXPECT_EQ(weapon->IsAvailableTo(Player()), 0);
    GameEntity::Destroy(weapon, 0);
}

TEST_F(RunningMountedWeaponTest, TheNativesReachThePlayerOnTheGunAndTheGunItself) {
    MountedWeaponEntity* gun = Gun();
    ASSERT_NE(gun, nullptr) << m_session->Log().Text();
    PlayerEntity* p = Player();
    EXPECT_EQ(CallNativeResult("IsPlayerUsingAMountedWeapon", 0), 0u);
    GetEntityServices().mountedWeaponTake(gun, p);
    p->SetPlayerState(PlayerEntity::eMountedWeapon);
    EXPECT_EQ(CallNativeResult("IsPlayerUsingAMountedWeapon", 0), 1u);

    // The player's gun takes the script's aim; a number that is none is
    // ignored, and naming the gun itself changes nothing.
    const ScriptCell player = p->GetHandle();
    CallNativeResult("SetMyMMGYawAndPitch", 0, {player, FloatToCell(20.0f), FloatToCell(5.0f)});
    EXPECT_FLOAT_EQ(gun->m_yaw, 20.0f);
    EXPECT_FLOAT_EQ(gun->m_pitch, 5.0f);
    CallNativeResult("SetMyMMGYawAndPitch", 0, {player, FloatToCell(std::nanf("")), FloatToCell(1.0f)});
    CallNativeResult("SetMyMMGYawAndPitch", 0, {gun->GetHandle(), FloatToCell(7.0f), FloatToCell(1.0f)});
    EXPECT_FLOAT_EQ(gun->m_yaw, 20.0f);
    EXPECT_FLOAT_EQ(gun->m_pitch, 5.0f);

    // A reload fills the kind's count; it acts only on a mounted weapon.
    gun->m_ammo = 0;
    CallNativeResult("MountedWeaponReloaded", 0, {gun->GetHandle()});
    EXPECT_EQ(gun->m_ammo, 60);
    CallNativeResult("MountedWeaponReloaded", 0, {player});

    GetEntityServices().mountedWeaponLeave(gun, p);
    EXPECT_EQ(p->m_state, PlayerEntity::eOnFoot);
    EXPECT_EQ(CallNativeResult("IsPlayerUsingAMountedWeapon", 0), 0u);

    // A soldier's script: it holds no mounted weapon, a prop of no name
    // detaches, and a snap to its cover point (when it has one) moves it
    // there but takes no gun.
    SoldierEntity* soldier = nullptr;
    for (int frame = 0; frame < 300 && !soldier; ++frame) {
        for (int list : {eListSoldiers, eListSoldiersSide2})
            for (GameEntity* e = GetEntityList(list).head; e && !soldier; e = e->m_next) {
                AIObject* ai = e->AsSoldierEntity() ? e->GetAIObject() : nullptr;
                if (ai && ai->GetStateMachine()) soldier = e->AsSoldierEntity();
            }
        if (!soldier) Frame();
    }
    ASSERT_NE(soldier, nullptr) << m_session->Log().Text();
    const ObjectHandle owner = soldier->GetAIObject()->GetStateMachine()->m_handle;
    EXPECT_EQ(CallNativeResult("AreWeUsingAMountedWeapon", owner), 0u);
    EXPECT_EQ(CallNativeResult("GetMyMMGMaxBurstLength", owner), FloatToCell(0.0f));
    soldier->m_propAttachPoints[0] = 7;
    CallNativeResult("AttachProp", owner, {0, 0});
    EXPECT_EQ(soldier->GetAttachedProp(0), nullptr);
    EXPECT_EQ(soldier->m_propAttachPoints[0], -1);
    const PathGraphNode* cover = soldier->m_ai.m_currentCover;
    const RwV3d before = *soldier->GetPosition();
    EXPECT_EQ(CallNativeResult("SnapToCover", owner), 0u);
    const RwV3d expected = cover ? cover->position : before;
    EXPECT_FLOAT_EQ(soldier->GetPosition()->x, expected.x);
    EXPECT_FLOAT_EQ(soldier->GetPosition()->z, expected.z);
}

}  // namespace
