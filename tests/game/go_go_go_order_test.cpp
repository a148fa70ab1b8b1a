// The player's go-go-go order in the running demo level: with a friendly
// soldier under the crosshair and close by, whose script lets him take the
// order, the player is offered the order; the action button sends that
// soldier forward along the player's view, and with him every other
// soldier near him whose script lets him take it.

#include "running_demo.h"
#include "native_call.h"

#include "actors/player_entity.h"
#include "actors/soldier_entity.h"
#include "ai/ai_data.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "script/ai_object.h"
#include "script/state_machine_object.h"
#include "world/entity/entity_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kMayGoGoGo = 0x4000000;
constexpr int kGoGoGoAction = 15;

class RunningGoGoGoTest : public RunningDemo {
protected:
    void TearDown() override {
        PadStandInSetSchedule({});
        RunningDemo::TearDown();
    }
    static SoldierEntity* Named(const char* name) {
        for (int list : {eListSoldiers, eListSoldiersSide2})
            for (GameEntity* e = GetEntityList(list).head; e; e = e->m_next)
                if (SoldierEntity* s = e->AsSoldierEntity();
                    s && !e->HasState(eEntityDestroyPending) && std::strcmp(s->m_name, name) == 0)
                    return s;
        return nullptr;
    }
    static ObjectHandle Owner(GameEntity* e) {
        AIObject* ai = AIObject::Resolve(e->GetAIObjectHandle());
        StateMachineObject* machine = ai ? ai->GetStateMachine() : nullptr;
        return machine ? machine->m_handle : 0;
    }
    // The pad from the next frame on: one line of the pad script's form.
    static void Pad(const std::string& state) {
        std::vector<PadDeviceChange> changes;
        std::string error;
        const std::string script = "# test\n" + std::to_string(PadStandInFrame() + 1) + " 0 " + state + "\n";
        ASSERT_TRUE(PadScriptParse(script, &changes, &error)) << error;
        PadStandInSetSchedule(std::move(changes));
    }
};

}  // namespace

TEST_F(RunningGoGoGoTest, TheActionSendsTheSoldierUnderTheCrosshairAndThoseByHimForward) {
    // The rifleman stands in the player's view, the flak gun's gunner on
    // the near edge within the order's reach of him, the twin gun's gunner
    // out past the far wall.
    auto ready = [&] {
        return Player() && Player()->m_state == PlayerEntity::eOnFoot && Named("Rifleman") &&
               Named("FlakGunner") && Named("Gunner");
    };
    for (int frame = 0; frame < 600 && !ready(); ++frame) Frame();
    ASSERT_TRUE(ready()) << m_session->Log().Text();
    PlayerEntity* player = Player();
    SoldierEntity* rifleman = Named("Rifleman");
    SoldierEntity* flakGunner = Named("FlakGunner");
    SoldierEntity* gunner = Named("Gunner");
    // Their scripts let the first two take the order.
    for (SoldierEntity* s : {rifleman, flakGunner}) CallNative("SetAIFlag", Owner(s), {IntToCell(kMayGoGoGo)});
    Frame();
    EXPECT_EQ(player->m_actions[kGoGoGoAction], 0) << "nobody under the crosshair";

    // On the floor 100 short of the rifleman, looking at him.
    const RwV3d* at = rifleman->GetPosition();
    const RwV3d stand{at->x, 100.0f, at->z - 100.0f};
    player->SetPosition(&stand);
    CallNative("SetMyOrientation", Owner(player), {FloatToCell(0.0f), FloatToCell(0.0f), FloatToCell(1.0f)});
    Frames(2);
    ASSERT_EQ(EntityFromHandle(&player->m_aimTarget), rifleman) << m_session->Log().Text();
    EXPECT_EQ(player->m_actions[kGoGoGoAction], 1) << "the order is offered";

    const RwV3d riflemanAt = *rifleman->GetPosition();
    const RwV3d flakAt = *flakGunner->GetPosition();
    const RwV3d view = *player->GetForward();
    Pad("cross");
    for (int frame = 0; frame < 10 && rifleman->m_ai.m_goGoGoPoint.z == 0.0f; ++frame) Frame();
    Pad("-");
    // Each heads 2000 along the player's view from where he stands, first
    // by a short path of the graph that way.
    for (SoldierEntity* s : {rifleman, flakGunner}) {
        const RwV3d& from = s == rifleman ? riflemanAt : flakAt;
        const AIData& ai = s->m_ai;
        EXPECT_NEAR(ai.m_goGoGoPoint.x, from.x + 2000.0f * view.x, 1.0f) << s->m_name;
        EXPECT_NEAR(ai.m_goGoGoPoint.z, from.z + 2000.0f * view.z, 1.0f) << s->m_name;
        const int steps = ai.m_wanderPath.astar.pathLength;
        ASSERT_GT(steps, 0) << s->m_name;
        EXPECT_GT(ai.m_wanderPath.endPoint.z, from.z) << s->m_name << ": forward";
    }
    const RwV3d& untouched = gunner->m_ai.m_goGoGoPoint;
    EXPECT_EQ(untouched.x * untouched.x + untouched.z * untouched.z, 0.0f) << "his script does not let him";

    // A soldier whose script no longer lets him take it is not offered it.
    CallNative("ClearAIFlag", Owner(rifleman), {IntToCell(kMayGoGoGo)});
    Frame();
    EXPECT_EQ(player->m_actions[kGoGoGoAction], 0);
}
