// The player's weapons and aiming as the game wires them, in the running
// demo level: the crosshair's candidate test finds a soldier of the other
// side from the level camera's frame and the squad hook reads the target; the pad fires the rifle (its rounds fall), reloads it, aims
// through its zoom, starts a reload and, once the script's weapon native has
// put a pistol into the other slot, switches to it.

#include "running_demo.h"

#include "actors/player/player_entity.h"
#include "actors/player/player_aiming.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/defs/player_weapon_defs.h"
#include "framework/level_camera.h"
#include "platform/rw/rw_camera.h"
#include "actors/player/weapons/player_weapon_handling.h"
#include "ai/services/ai_actor_services.h"
#include "framework/instance_registry.h"
#include "framework/loader_thread.h"
#include "levelobjects/spawning/player_trigger.h"
#include "levelobjects/trigger/trigger.h"
#include "script/natives/services/native_services.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "pad_script/pad_script_writer.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "platform/rw/rw_frame.h"
#include "script/natives/services/player_weapon_native_services.h"
#include "world/entity/entity_list.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace {

constexpr int kPistol = 4;

class RunningPlayerWeaponsTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 400 && !(Player() && Player()->m_state == PlayerEntity::eOnFoot); ++frame)
            Frame();
        ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
        // The officer, from the demo's own soldier trigger, as a script's
        // spawn would make it.
        InstanceId officer;
        officer.words[0] = 0x71;
        officer.words[3] = 1;
        auto* trigger = dynamic_cast<Trigger*>(InstanceRegistryFind(officer));
        ASSERT_NE(trigger, nullptr);
        ASSERT_NE(GetScriptNativeServices().createSoldier, nullptr);
        if (!Enemy()) GetScriptNativeServices().createSoldier(trigger);
        for (int frame = 0; frame < 5; ++frame) Frame();
        ASSERT_NE(Enemy(), nullptr) << "the officer fights for the other side";
    }
    void TearDown() override {
        PadStandInSetSchedule({});
        RunningDemo::TearDown();
    }
    static GameEntity* Enemy() {
        for (GameEntity* e = GetEntityList(eListSoldiersSide2).head; e; e = e->m_next)
            if (e->GetHitPoints() > 0) return e;
        return nullptr;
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
    void Pad(const PadScriptWriter& pad) {
        std::vector<PadDeviceChange> changes;
        std::string error;
        ASSERT_TRUE(PadScriptParse(pad.Text(), &changes, &error)) << error;
        PadStandInSetSchedule(std::move(changes));
    }
    static void Until(std::uint32_t frame) {
        while (PadStandInFrame() < frame) Frame();
    }
};

TEST_F(RunningPlayerWeaponsTest, TheCrosshairFindsASoldierAndThePadFiresReloadsZoomsAndSwitches) {
    PlayerEntity* p = Player();
    GameEntity* enemy = Enemy();
    // The crosshair: face the soldier and hold still. The update's ray runs
    // every frame; the soldier's candidate test takes the level camera's
    // frame, which the player's eye carries.
    for (int frame = 0; frame < 3; ++frame) {
        Face(p, enemy);
        Frame();
    }
    PlayerAimRecord record;
    record.player = p;
    record.range = p->Trigger()->AimTuning(12);
    record.view = *RwFrameGetLTM(RwCameraGetFrame(GetLevelCamera()));
    p->ConsiderCrosshairCandidate(enemy, nullptr, 0.5f, &record);
    EXPECT_EQ(record.target, enemy->GetHandle()) << "the soldier under the crosshair";
    EXPECT_GT(record.bestScore, 0.0f);
    p->UpdateAimAssist(record);
    ASSERT_NE(GetAIActorServices().playerTarget, nullptr);
    EXPECT_EQ(GetAIActorServices().playerTarget(p), enemy) << "and the squad hook reads it";
    EXPECT_EQ(p->IsMarked(enemy), 1);
    EXPECT_EQ(p->IsFriendlyTarget(), 0);

    // Fire, reload, zoom.
    PlayerWeapon* rifle = p->CurrentWeapon();
    ASSERT_NE(rifle, nullptr);
    ASSERT_EQ(p->m_currentWeapon, 2);
    const int loaded = rifle->rounds;
    const int reserve = rifle->reserve;
    ASSERT_GT(loaded, 1);
    std::uint32_t start = PadStandInFrame() + 1;
    PadScriptWriter pad;
    pad.State(start, 0, "r1").State(start + 30, 0, "-");
    pad.State(start + 40, 0, "l1").State(start + 70, 0, "-");
    pad.State(start + 100, 0, "square").State(start + 106, 0, "-");
    Pad(pad);
    Until(start + 31);
    EXPECT_LT(rifle->rounds, loaded) << "the pad's fire input fired the rifle";
    EXPECT_EQ(rifle->reserve, reserve);
    Until(start + 60);
    EXPECT_EQ(p->m_zoomed, 1) << "the aim input zooms";
    Until(start + 95);
    EXPECT_EQ(p->m_zoomed, 0);
    const int fired = rifle->rounds;
    Until(start + 110);
    // The demo's rifle has no reload clip in the banks: the rounds go in
    // at once.
    EXPECT_EQ(rifle->rounds, std::min(fired + reserve, GetPlayerWeaponDef(2)->clipSize)) << "the pad's reload input";
    EXPECT_EQ(rifle->reserve, reserve - (rifle->rounds - fired));
    EXPECT_EQ(rifle->reloading, 0);
    EXPECT_EQ(rifle->ready, 1);

    // The script's weapon native puts a pistol into the other slot; the
    // pad's switch takes it.
    const PlayerWeaponNativeServices& natives = GetPlayerWeaponNativeServices();
    ASSERT_NE(natives.setWeapon, nullptr);
    natives.setWeapon(p, kPistol, 0, 1);
    EXPECT_EQ(p->m_weaponSetByScript, 1);
    EXPECT_EQ(p->OtherCarried(), kPistol);
    EXPECT_EQ(p->m_currentWeapon, 2) << "not selected";
    start = PadStandInFrame() + 1;
    PadScriptWriter next;
    next.State(start, 0, "right").State(start + 1, 0, "-");
    Pad(next);
    Until(start + 10);
    EXPECT_EQ(p->m_currentWeapon, kPistol) << "switched";
    EXPECT_EQ(rifle->reloading, 0) << "the switch ended the reload";
    EXPECT_TRUE(p->Weapon(kPistol)->equipped);
    EXPECT_FALSE(rifle->equipped);
}

TEST_F(RunningPlayerWeaponsTest, TheWeaponNativesReachTheLocalPlayer) {
    PlayerEntity* p = Player();
    const PlayerWeaponNativeServices& natives = GetPlayerWeaponNativeServices();
    natives.setWeaponEnabled(p, 0, 1);
    EXPECT_EQ(p->m_weaponEnabled, 0);
    EXPECT_EQ(p->m_crosshairOn, 1);
    natives.setWeaponEnabled(p, 1, 0);
    EXPECT_EQ(p->m_weaponEnabled, 1);
    EXPECT_EQ(natives.isWeaponStreamed(p, 2), p->IsWeaponStreamed(2));
    natives.requestWeaponStream(p, 2);
    EXPECT_EQ(p->m_weaponSetByScript, 0);
    natives.setBuddy(p, Enemy());
    EXPECT_EQ(EntityFromHandle(&p->m_buddy), Enemy());
    // The session's words.
    EXPECT_EQ(PlayerInMultiplayerSession(), 1) << "the demo runs as the multiplayer program's hosted game";
}

}  // namespace
