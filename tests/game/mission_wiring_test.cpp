// The mission as the running game wires it, on the demo level: the level's
// script runs from its level script trigger, adds its objectives through
// the natives, activates the first one by a broadcast and announces it; its
// help texts queue, the untimed one fades once killed; the end-of-level
// trigger's script switches it on with the player inside and its text
// shows at once; the pause menu sees the objective list; the custom trigger's
// natives answer only for custom triggers.

#include "running_demo.h"

#include "disctool/demo_mission.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "godwriter/god_writer.h"
#include "levelobjects/mission/end_level_trigger.h"
#include "levelobjects/mission/help_message_queue.h"
#include "levelobjects/mission/level_script_trigger.h"
#include "levelobjects/mission/objective_manager.h"
#include "script/natives/services/mission_native_services.h"
#include "script/natives/services/native_services.h"
#include "shell/menus.h"
#include "world/proximity/proximity.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class MissionWiringTest : public RunningDemo {
protected:
    bool Logged(const std::string& text) const { return m_session->Log().Contains(text); }
    static EndLevelTrigger* EndTrigger() {
        for (int slot = 0; slot <= ProximityLastSlot(); ++slot)
            if (Trigger* t = ProximityTriggerAt(slot); t && t->GetTriggerType() == 36)
                return static_cast<EndLevelTrigger*>(t);
        return nullptr;
    }
};

TEST_F(MissionWiringTest, TheDemosScriptRunsItsMissionFromTheLevelScriptTrigger) {
    const GodID a = GodKey(kDemoObjectiveAKey), b = GodKey(kDemoObjectiveBKey);
    for (int frame = 0; frame < 400 && ObjectiveManager::GetObjectiveFlags(a) != 0x43u; ++frame) Frame();
    const std::string log = m_session->Log().Text();
    Trigger* host = ObjectiveManager::LevelScriptTrigger();
    ASSERT_NE(host, nullptr) << log;
    EXPECT_EQ(host->GetTriggerType(), 30);
    EXPECT_TRUE(Logged(": prints 1\n") && Logged(": prints 2\n")) << "its class got Initialize: " << log;

    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(a), 0x43u) << "added with 0x40, then activated: " << log;
    // The second is numbered, and the officer's task activates it.
    EXPECT_EQ(ObjectiveManager::GetObjectiveFlags(b), 0x63u) << "numbered and activated";
    EXPECT_EQ(ObjectiveManager::GetObjectiveCounter(b), 2);
    EXPECT_TRUE(Logged(std::string("objectives: announced \"") + kDemoAnnouncementText + "\"")) << log;
    EXPECT_TRUE(Logged(": prints 65\n")) << "the flags before the activation";
    EXPECT_EQ(GetMenuServices().objectiveDisplayHead(), 0) << "the pause menu sees the list";

    // The help texts, queued with the activation: the untimed one is killed
    // half a second later and fades for the timed one.
    EXPECT_EQ(HelpMessageQueue::QueuedCount(), 2);
    for (int frame = 0; frame < 200 && HelpMessageQueue::QueuedCount() > 1; ++frame) Frame();
    EXPECT_EQ(HelpMessageQueue::CurrentHelpMessage(), GodKey(kDemoHelpBKey)) << m_session->Log().Text();
    ASSERT_NE(HelpMessageQueue::GetFont(), nullptr) << "the HUD lends its font";
    EXPECT_GT(GetHelpMessageServices().textWidth(HelpMessageQueue::GetFont(), "Aim"), 0.0f);
    for (int frame = 0; frame < 200 && HelpMessageQueue::GetCurrent(); ++frame) Frame();
    EXPECT_EQ(HelpMessageQueue::GetCurrent(), nullptr) << "the timed one ran out";

    // The end of the level: its own script enabled it with the player inside
    // three seconds in.
    EndLevelTrigger* end = EndTrigger();
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->m_enabled, 1);
    EXPECT_EQ(end->m_playerInside, 1);
    EXPECT_TRUE(Logged(std::string("end-of-level trigger: \"") + kDemoEndLevelText + "\"")) << log;
    // The native's switch reaches the trigger; enabled again it shows nothing.
    GetNativeTriggerServices().enableEndLevel(end, 1);
    EXPECT_EQ(end->m_enabled, 1);

    // The custom trigger's natives read custom triggers only.
    const CustomTriggerNativeServices& custom = GetCustomTriggerNativeServices();
    ASSERT_NE(custom.sceneId, nullptr);
    EXPECT_EQ(custom.sceneId(end, 1), 0);
    EXPECT_EQ(custom.startMessage(host), 0);
}

}  // namespace
