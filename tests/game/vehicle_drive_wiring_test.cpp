// The vehicles' update and crew as the game wires them, in the running demo
// level: the player takes the seat of a vehicle standing on the level's
// ground, the controller drives it forward through the entity frames, the
// AI asks whether the seated player is a target of its own, the script's
// destroyed look shows the model's "destroyed" part alone, and the frame
// renderer runs the vehicle pass.

#include "running_demo.h"

#include "actors/player/player_entity.h"
#include "actors/vehicles/vehicle_entity.h"
#include "ai/services/ai_actor_services.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "levelobjects/spawning/vehicle_trigger.h"
#include "platform/pad/pad_device.h"
#include "platform/pad/pad_script.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rw_frame.h"
#include "render/renderer_hooks.h"
#include "rwwriter/clump_writer.h"
#include "rwwriter/world_shapes.h"
#include "script/natives/entities/script_entity_render_natives.h"
#include "support/rw_engine_fixture.h"
#include "world/banks/render_parts.h"
#include "world/entity/entity_list.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

class RunningVehicleDriveTest : public RunningDemo {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RunningDemo::SetUp());
        for (int frame = 0; frame < 400 && !(Player() && Player()->m_state == PlayerEntity::eOnFoot); ++frame)
            Frame();
        ASSERT_NE(Player(), nullptr) << m_session->Log().Text();
        m_trigger = new (std::nothrow) VehicleTrigger();
    }
    void TearDown() override {
        PadStandInSetSchedule({});
        if (m_vehicle) GameEntity::DestroyNow(m_vehicle);
        m_vehicle = nullptr;
        delete m_trigger;
        m_trigger = nullptr;
        RunningDemo::TearDown();
    }
    static void Schedule(const std::string& script) {
        std::vector<PadDeviceChange> changes;
        std::string error;
        ASSERT_TRUE(PadScriptParse(script, &changes, &error)) << error;
        PadStandInSetSchedule(std::move(changes));
    }
    // A model of two parts, the body and the "destroyed" wreck.
    static RpClump* TwoPartModel() {
        rwwriter::ClumpDesc desc;
        for (const char* name : {"body", "destroyed"}) {
            rwwriter::GeometryDesc g = rwwriter::BoxGeometry(100.0f);
            g.userData.push_back(rwwriter::UserDataDesc{"ints", 1, {7}, {}, {}});
            g.userData.push_back(rwwriter::UserDataDesc{"name", 3, {}, {}, {name}});
            desc.geometries.push_back(g);
            desc.atomics.push_back(
                rwwriter::AtomicDesc{0, static_cast<std::uint32_t>(desc.geometries.size() - 1), 5});
        }
        return ReadChunk(rwwriter::WriteClump(desc), rwID_CLUMP,
                         [](RwStream* s, RwUInt32 length) { return RpClumpStreamRead(s, length); });
    }
    // A small plain vehicle of the game's classes on the first section's
    // floor, clear of its boxes, listed for the entity frames.
    VehicleEntity* PlaceVehicle() {
        void* memory = GameEntity::Allocate(VehicleEntity::kConsoleSize, 0, VehicleTrigger::kType);
        if (!memory) return nullptr;
        auto* v = new (memory) VehicleEntity();
        m_trigger->vehicleClass = 0;
        m_trigger->controlMode = VehicleTrigger::eControlPlayer;
        v->BindToTrigger(m_trigger);
        RpClump* model = TwoPartModel();
        RwFrame* frame = RpClumpGetFrame(model);
        RwMatrix* m = RwFrameGetMatrix(frame);
        RwMatrixSetIdentity(m);
        m->pos = RwV3d{130.0f, 0.0f, 220.0f};
        RwFrameUpdateObjects(frame);
        v->m_renderClump.Set(model);
        v->m_rootFrameRef.Set(frame);
        v->SetKindWord(0x81u);
        v->SetState(VehicleEntity::kFlagsWord);
        v->m_radius = 200.0f;
        v->m_body.matrix = *m;
        const RwV3d wheels[4] = {{-50, 0, 70}, {50, 0, 70}, {-50, 0, -70}, {50, 0, -70}};
        VehiclePhysicsBody::LayOutPoints(&v->m_body, wheels);
        VehiclePhysicsBody::Settle(&v->m_body, 1);
        v->m_displayBody = v->m_body;
        v->m_ai.Attach(v);
        v->m_hitPoints = v->m_maxHitPoints = 200;
        v->m_alive = 1;
        v->m_physicsActive = 1;
        GameEntity::AddToList(v, 1);
        m_vehicle = v;
        return v;
    }

    VehicleTrigger* m_trigger = nullptr;
    VehicleEntity* m_vehicle = nullptr;
};

TEST_F(RunningVehicleDriveTest, TheSeatedPlayerDrivesTheVehicleAndTheLayersBelowReachIt) {
    VehicleEntity* v = PlaceVehicle();
    ASSERT_NE(v, nullptr);
    PlayerEntity* player = Player();
    v->AttachDriver(player);
    v->SetEngine(1);
    ASSERT_EQ(player->GetVehicle(), v);
    ASSERT_EQ(player->m_state, PlayerEntity::eInVehicle);

    // The AI takes the driver for a target of its own only from the second
    // seat.
    EXPECT_FALSE(AIActors::TargetableInVehicle(player));
    player->m_seat = 1;
    EXPECT_TRUE(AIActors::TargetableInVehicle(player));
    player->m_seat = 0;

    // The stick forward for a second: the player's state drives the
    // vehicle's throttle, the entity frames move it along its forward axis.
    const float startZ = v->m_body.matrix.pos.z;
    const std::uint32_t now = PadStandInFrame() + 1;
    Schedule("# drive\n" + std::to_string(now) + " 0 - 128 0 128 128\n");
    float throttleSeen = 0.0f;
    for (int frame = 0; frame < 60; ++frame) {
        Frame();
        throttleSeen = std::max(throttleSeen, v->m_body.throttleOut);
    }
    PadStandInSetSchedule({});
    EXPECT_GT(throttleSeen, 0.5f) << m_session->Log().Text();
    EXPECT_GT(v->m_body.matrix.pos.z - startZ, 10.0f) << "it drove forward";
    EXPECT_EQ(v->m_moving, 1) << "the engine sound follows the throttle";
    EXPECT_EQ(RwFrameGetParent(player->GetRootFrame()), v->GetRootFrame()) << "the player rides along";

    // The vehicle pass is the game's.
    EXPECT_EQ(GetRendererHooks().renderVehicleEntities, &VehicleEntitiesRender);

    // The destroyed look through the script's service.
    RpClump* model = v->m_renderClump.Get();
    ASSERT_NE(model, nullptr);
    const ScriptEntityLookServices& look = GetScriptEntityLookServices();
    ASSERT_NE(look.switchToDestroyedClump, nullptr);
    EXPECT_EQ(look.switchToDestroyedClump(v), 1);
    EXPECT_EQ(ClumpGetRenderPartState(model) & 0x3u, 0x2u) << "the wreck alone";

    v->DetachDriver();
    EXPECT_EQ(player->GetVehicle(), nullptr);
    EXPECT_EQ(player->m_state, PlayerEntity::eOnFoot);
}

}  // namespace
