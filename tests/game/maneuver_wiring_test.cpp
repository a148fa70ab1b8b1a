// The squad maneuvers as the running game wires them, on the demo level:
// once the officer has seen the player, its squad sends the soldier nearest
// the level's alarm point there, has it sound the alarm on arrival and
// hands it back to the go-go-go maneuver.

#include "running_demo.h"

#include "actors/player/player_entity.h"
#include "actors/soldiers/soldier_entity.h"
#include "ai/controller/ai_actions.h"
#include "ai/controller/ai_data.h"
#include "ai/squads/ai_maneuver_services.h"
#include "ai/squads/maneuver_alert_stand.h"
#include "ai/squads/maneuver_attack_stand.h"
#include "ai/squads/squad.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "platform/rw/rw_frame.h"
#include "shell/display_manager.h"
#include "shell/hud.h"
#include "world/entity/entity_list.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

class ManeuverWiringTest : public RunningDemo {
protected:
    static std::vector<SoldierEntity*> SideTwo() {
        std::vector<SoldierEntity*> found;
        for (int list : {eListSoldiersSide2, eListSoldiers})
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                if (SoldierEntity* s = e->AsSoldierEntity(); s && s->Side() == 2) found.push_back(s);
        return found;
    }
    // Places an entity with no turn, so that its view runs along +z.
    static void Stand(GameEntity* e, const RwV3d& at) {
        RwFrameTranslate(e->GetRootFrame(), &at, rwCOMBINEREPLACE);
        const RwV3d still{0.0f, 0.0f, 0.0f};
        e->SetVelocity(&still);
    }
};

TEST_F(ManeuverWiringTest, ASquadThatSawThePlayerSendsASoldierToSoundTheAlarm) {
    // The pool puts a second soldier beside the officer.
    for (int frame = 0; frame < 400 && SideTwo().size() < 2; ++frame) Frame();
    std::vector<SoldierEntity*> soldiers = SideTwo();
    ASSERT_GE(soldiers.size(), 2u) << m_session->Log().Text();
    SoldierEntity* officer = soldiers.front();
    Squad* squad = officer->m_ai.m_squad;
    ASSERT_NE(squad, nullptr);
    for (SoldierEntity* s : soldiers) {
        ASSERT_EQ(s->m_ai.m_squad, squad) << "one squad of side 2";
        bool chained = false;
        for (GameEntity* m = squad->m_firstMember; m; m = m->GetNextAIEntity()) chained = chained || m == s;
        EXPECT_TRUE(chained) << "every soldier is in its squad's member chain";
        // As their scripts hand them to their maneuvers.
        s->m_ai.SetAIFlags(0x10);
        s->m_ai.SetAIMode(AIMODE_NONE);
    }
    auto* alert = static_cast<ManeuverAlertStand*>(squad->FindManeuver(eManeuverAlertStand));
    ASSERT_NE(alert, nullptr) << "every squad has one";
    GameEntity* player = LevelGlobalGet(0);
    ASSERT_NE(player, nullptr);
    player->SetGravity(0);

    // The officer, aiming at the player as its script would, sees it until
    // its squad remembers it.
    officer->m_ai.SetTarget(player);
    const RwV3d post{600.0f, 0.0f, 90.0f};
    int frames = 0;
    for (; frames < 400 && !alert->Runner(); ++frames) {
        Stand(officer, post);
        Stand(player, RwV3d{600.0f, 120.0f, 300.0f});
        Frame();
    }
    EXPECT_GE(squad->m_knowledge.m_rememberedSquadEnemyCount, 1) << frames;
    GameEntity* runner = alert->Runner();
    ASSERT_NE(runner, nullptr);
    AIData* ai = runner->GetAIController();
    ASSERT_NE(ai->m_goalNode, nullptr);
    EXPECT_EQ(ai->m_goalNode->type, ePathNodeAlarm);
    EXPECT_EQ(ai->m_currentAction, eActionGotoPathNode);
    EXPECT_EQ(ResolveManeuverHandle(static_cast<std::uint32_t>(ai->m_maneuverHandle)), alert);

    // Its script ends the walk at the alarm: it sounds it, then goes back.
    ai->m_actionState = 4;
    Frame();
    EXPECT_EQ(alert->m_state, ManeuverAlertStand::eSounding);
    EXPECT_EQ(ai->m_currentAction, eActionSoundTheAlarm);
    ai->m_actionState = 4;
    Frame();
    EXPECT_EQ(alert->m_state, ManeuverAlertStand::eCoolingDown);
    Maneuver* back = ResolveManeuverHandle(static_cast<std::uint32_t>(ai->m_maneuverHandle));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), eManeuverGoGoGo);
}

// Left to itself the demo's side sounds the alarm: once the cover soldiers
// have seen the player, the one nearest the alarm point is sent there (66),
// arrives (67), is told to sound it (69, 68) and two seconds on reports it
// sounded (70); the maneuver cools down and hands it back to go-go-go.
TEST_F(ManeuverWiringTest, TheDemosSquadSendsItsNearestSoldierToSoundTheAlarm) {
    // Other scripts of the demo print some of these numbers too: only the
    // script that went for the alarm (the one that printed 66) counts.
    auto lines = [&] {
        std::vector<std::string> found;
        std::string runnerScript;
        const std::string text = m_session->Log().Text();
        for (std::size_t at = 0; (at = text.find(": prints ", at)) != std::string::npos; at += 9) {
            const std::size_t line = text.rfind('\n', at) + 1;
            const std::string script = text.substr(line, at - line);
            const std::string value = text.substr(at + 9, text.find('\n', at) - at - 9);
            if (runnerScript.empty() && value == "66") runnerScript = script;
            if (script == runnerScript && value.size() == 2 && value >= "66" && value <= "70") found.push_back(value);
        }
        return found;
    };
    int frames = 0;
    for (; frames < 1200 && lines().size() < 5; ++frames) Frame();
    ASSERT_EQ(lines(), (std::vector<std::string>{"66", "67", "69", "68", "70"})) << m_session->Log().Text();
    SoldierEntity* runner = nullptr;
    for (SoldierEntity* s : SideTwo())
        if (std::string(s->m_name) == "Coverman") runner = s;
    ASSERT_NE(runner, nullptr);
    Squad* squad = runner->m_ai.m_squad;
    ASSERT_NE(squad, nullptr);
    auto* alert = static_cast<ManeuverAlertStand*>(squad->FindManeuver(eManeuverAlertStand));
    ASSERT_NE(alert, nullptr);
    Frame();
    EXPECT_EQ(alert->m_state, ManeuverAlertStand::eCoolingDown) << frames;
    EXPECT_EQ(alert->Runner(), nullptr);
    Maneuver* back = ResolveManeuverHandle(static_cast<std::uint32_t>(runner->m_ai.m_maneuverHandle));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), eManeuverGoGoGo);
    const RwV3d* at = runner->GetPosition();
    EXPECT_LT(std::hypot(at->x - 1100.0f, at->z - 330.0f), 150.0f) << "by the alarm point";
}

// The door breach asks the player's context actions and the HUD through the
// services the game installs.
TEST_F(ManeuverWiringTest, TheBreachReadsAndOffersThePlayersContextActionThroughTheGame) {
    for (int frame = 0; frame < 400 && SideTwo().empty(); ++frame) Frame();
    auto* player = LevelGlobalGet(0) ? LevelGlobalGet(0)->AsPlayerEntity() : nullptr;
    ASSERT_NE(player, nullptr);
    const AIManeuverServices& services = GetAIManeuverServices();
    ASSERT_NE(services.playerSetActionAvailable, nullptr);
    AIManeuverActors::SetActionAvailable(player, ManeuverAttackStand::kBreachAction, 1);
    EXPECT_EQ(player->m_actions[ManeuverAttackStand::kBreachAction], 1);
    AIManeuverActors::ClearActionTrigger(player);
    EXPECT_EQ(player->m_actionArmed, 0);
    EXPECT_EQ(AIManeuverActors::TriggeredAction(player), 19) << "not armed";
    AIManeuverActors::SetActionAvailable(player, ManeuverAttackStand::kBreachAction, 0);
    EXPECT_EQ(player->m_actions[ManeuverAttackStand::kBreachAction], 0);
    AIManeuverActors::SetActionIcon(ManeuverAttackStand::kBreachIcon);
    const Hud* hud = DisplayManager::Get().GetHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->ActionIconKind(), 4);
    std::vector<SoldierEntity*> soldiers = SideTwo();
    ASSERT_FALSE(soldiers.empty());
    EXPECT_EQ(AIManeuverActors::HasGrenades(soldiers.front()), soldiers.front()->m_hasGrenades != 0);
}

}  // namespace
