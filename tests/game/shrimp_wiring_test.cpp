// The moving scenery as the running game wires it, on the demo level: the
// birds' trigger releases its flock through the script's CreateMyChild,
// the frame tick moves the birds and the frame renderer's pass draws them
// in one batch of their model; the lift's trigger makes its mechanism,
// which rides its path and tells its script at each end.

#include "running_demo.h"

#include "disctool/demo_scenery.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "levelobjects/scenery/shrimp_spawner.h"
#include "levelobjects/scenery/shrimps.h"
#include "levelobjects/scenery/simple_mechanic_entity.h"
#include "platform/rw/rw_draw_record.h"
#include "render/renderer_hooks.h"
#include "world/entity/entity_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

class ShrimpWiringTest : public RunningDemo {
protected:
    void TearDown() override {
        RwDrawRecordEnable(false);
        RwDrawRecordSetKinds(rwDRAWRECORDALLKINDS);
        RwDrawRecordClear();
        RunningDemo::TearDown();
    }
    bool Printed(int value) const { return m_session->Log().Contains(": prints " + std::to_string(value) + "\n"); }
    static ShrimpSpawner* Birds() {
        ShrimpSpawner* s = Shrimps::FirstSpawner();
        return s && s->items ? s : nullptr;
    }
    static SimpleMechanicEntity* Lift() {
        GameEntity* e = GetEntityList(eListSimpleMechanic).head;
        return e ? e->AsSimpleMechanicEntity() : nullptr;
    }
};

TEST_F(ShrimpWiringTest, TheDemosBirdsAreReleasedMovedAndDrawnAndItsLiftRidesItsPath) {
    ASSERT_NE(GetRendererHooks().renderShrimps, nullptr);
    // Other demo scripts print the same numbers, so the birds and the lift
    // are watched themselves.
    for (int frame = 0; frame < 600 && !(Birds() && Birds()->ItemCount() == kDemoSceneryBirds); ++frame) Frame();
    ShrimpSpawner* birds = Birds();
    ASSERT_NE(birds, nullptr);
    EXPECT_EQ(birds->ItemCount(), kDemoSceneryBirds);
    EXPECT_TRUE(Printed(82));
    EXPECT_NE(Shrimps::SharedEntity(), nullptr);
    const float newest = birds->items->t;
    Frame();
    EXPECT_GT(birds->items->t, newest) << "the frame tick moves them";

    // One frame's draws: the birds' model goes through a batch pipeline
    // run, or is drawn from the batch's records without one.
    RwDrawRecordSetKinds(RwDrawRecordKindBit(rwDRAWPIPELINE) | RwDrawRecordKindBit(rwDRAWATOMIC));
    RwDrawRecordClear();
    RwDrawRecordEnable(true);
    Frame();
    RwDrawRecordEnable(false);
    int drawn = 0;
    for (int i = 0; i < RwDrawRecordGetCount(); ++i) {
        const RwDrawRecord* r = RwDrawRecordGet(i);
        if (r->object == birds->atomic) drawn += r->kind == rwDRAWPIPELINE ? r->count : 1;
    }
    EXPECT_GT(drawn, 0) << "the birds are drawn";
    EXPECT_LE(drawn, kDemoSceneryBirds);

    SimpleMechanicEntity* lift = Lift();
    ASSERT_NE(lift, nullptr);
    EXPECT_TRUE(Printed(80));
    const float before = lift->GetPosition()->y;
    Frame();
    EXPECT_GT(lift->GetPosition()->y, before) << "the lift rises";
    for (int frame = 0; frame < 300 && lift->GetSplineSpeed() > 0.0f; ++frame) Frame();
    EXPECT_LT(lift->GetSplineSpeed(), 0.0f) << "it reached the top and comes down";
    EXPECT_TRUE(Printed(81)) << "and its script heard";
}

}  // namespace
