// The AI's perception as the running game wires it, on the demo level: the
// officer sees the player step into its view and loses it behind the
// section's brick wall, its line of fire to the player there is blocked,
// and, idle, it hears a shot the player makes.

#include "running_demo.h"

#include "actors/player/player_entity.h"
#include "actors/player/weapons/player_weapon.h"
#include "actors/defs/player_weapon_defs.h"
#include "actors/soldiers/soldier_entity.h"
#include "ai/controller/ai_data.h"
#include "ai/perception/ai_hearing.h"
#include "ai/perception/ai_vision.h"
#include "disctool/demo_sounds.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "god/god_database.h"
#include "godwriter/god_writer.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/entity_list.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class PerceptionWiringTest : public RunningDemo {
protected:
    static SoldierEntity* Officer() {
        for (GameEntity* e = GetEntityList(eListSoldiersSide2).head; e; e = e->m_next)
            if (SoldierEntity* s = e->AsSoldierEntity(); s && s->Side() == 2) return s;
        for (GameEntity* e = GetEntityList(eListSoldiers).head; e; e = e->m_next)
            if (SoldierEntity* s = e->AsSoldierEntity(); s && s->Side() == 2) return s;
        return nullptr;
    }
    // Places an entity with no turn, so that its view runs along +z.
    static void Stand(GameEntity* e, const RwV3d& at) {
        RwFrameTranslate(e->GetRootFrame(), &at, rwCOMBINEREPLACE);
        const RwV3d still{0.0f, 0.0f, 0.0f};
        e->SetVelocity(&still);
    }
};

TEST_F(PerceptionWiringTest, TheOfficerSeesThePlayerLosesItBehindTheWallAndHearsItsShot) {
    SoldierEntity* officer = nullptr;
    for (int frame = 0; frame < 300 && !(officer = Officer()); ++frame) Frame();
    ASSERT_NE(officer, nullptr) << m_session->Log().Text();
    GameEntity* player = LevelGlobalGet(0);
    ASSERT_NE(player, nullptr);
    for (int i = 0; i < 10; ++i) Frame();
    AIData& ai = officer->m_ai;
    // The officer stops walking and faces along +z from the middle of the
    // section, 300 short of its brick wall (z 390 to 400, 200 high).
    ai.SetAIMode(AIMODE_NONE);
    const RwV3d post{600.0f, 0.0f, 90.0f};
    Stand(officer, post);
    player->SetGravity(0);
    // The player behind the officer: in its line of sight, out of its view.
    Stand(player, RwV3d{600.0f, 120.0f, -300.0f});
    ai.SetTarget(player);
    for (int i = 0; i < 4; ++i) {
        Stand(officer, post);
        Frame();
    }
    const TargetRecord* record = ai.GetTargetRecord(player);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->sightBits & eSightVisible, 0u) << "behind it";
    EXPECT_EQ(Count(": prints 24\n"), 0);

    // Into its view cone.
    Stand(player, RwV3d{600.0f, 120.0f, 300.0f});
    for (int i = 0; i < 4; ++i) {
        Stand(officer, post);
        Frame();
    }
    EXPECT_EQ(record->sightBits & 3u, 3u);
    EXPECT_EQ(Count(": prints 24\n"), 1) << "\"TargetSeen\"\n" << m_session->Log().Text();

    // Behind the wall.
    Stand(player, RwV3d{600.0f, 120.0f, 700.0f});
    for (int i = 0; i < 4; ++i) {
        Stand(officer, post);
        Stand(player, RwV3d{600.0f, 120.0f, 700.0f});
        Frame();
    }
    EXPECT_EQ(record->sightBits & 3u, 0u);
    EXPECT_EQ(Count(": prints 25\n"), 1) << "\"TargetLostLOS\"";

    // A shot at it there meets the wall.
    ai.EnableCanShootChecks(1);
    Frame();
    EXPECT_EQ(ai.m_lineOfFire, 1);
    EXPECT_GE(Count(": prints 27\n"), 1) << "\"ShootingPathBlocked\"";
    ai.EnableCanShootChecks(0);

    // The player's shot: its rifle's fire sound, which the AI hears while
    // its voice plays.
    PlayerEntity* shooter = player->AsPlayerEntity();
    ASSERT_NE(shooter, nullptr);
    PlayerWeapon* rifle = shooter->CurrentWeapon();
    ASSERT_NE(rifle, nullptr);
    ASSERT_NE(rifle->def, nullptr);
    EXPECT_EQ(rifle->def->fireSoundId, GodKey(kDemoShotAliasKey));
    ASSERT_EQ(ai.m_idleMarker, 0xFFFFFFFFu) << "the officer is idle";
    const int heard = Count(": prints 26\n");
    rifle->timeSinceShot = 10000.0f;
    ASSERT_EQ(rifle->Fire(), 1);
    ASSERT_NE(rifle->fireVoice, 0u) << "the shot plays";
    EXPECT_EQ(AIHearing::LongSoundCount(), 1);
    // Heard at the next hearing tick, told at the delivery after it.
    Frame();
    Frame();
    EXPECT_GE(Count(": prints 26\n"), heard + 1) << "\"AIAction_HearSound\"";
    rifle->EndFireSound();
    EXPECT_EQ(AIHearing::LongSoundCount(), 0) << "the sound ends with its voice";
}

}  // namespace
