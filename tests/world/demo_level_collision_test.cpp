#include <gtest/gtest.h>

#include "collision_fixture.h"
#include "disctool/demo_level.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_world.h"
#include "world/collision/entity_move_collision.h"
#include "world/collision/world_line_query.h"
#include "world/collision/zones.h"

namespace {

// The demo level's section collision worlds in the section slots, and its
// zones read and listed in them, as the level load leaves them.
class DemoLevelCollisionTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        const std::vector<DemoLevelFile> files = BuildDemoLevel();
        for (const DemoLevelFile& f : files) {
            if (f.path.find("LEVEL.RWS") != std::string::npos) {
                const auto zones = LevelRecordPayloads(f.bytes, 16);
                ASSERT_EQ(zones.size(), 1u);
                RwStream* s = OpenMemory(zones[0]);
                ASSERT_TRUE(ZonesRead(&LevelZones, s));
                RwStreamClose(s, nullptr);
            }
        }
        int slot = 0;
        for (const DemoLevelFile& f : files) {
            if (f.path.find("SECTIONS") == std::string::npos) continue;
            const auto worlds = LevelRecordPayloads(f.bytes, 2);
            ASSERT_EQ(worlds.size(), 1u);
            RpWorld* world = ReadChunk(worlds[0], rwID_WORLD, [](RwStream* s, RwUInt32 length) {
                return RpWorldStreamRead(s, nullptr, length);
            });
            ASSERT_NE(world, nullptr);
            UseWorld(world, slot);
            ZonesAssignToSectors(&LevelZones, world);
            ++slot;
        }
    }
    void TearDown() override {
        ZonesFree(&LevelZones);
        CollisionTest::TearDown();
    }
};

}  // namespace

TEST_F(DemoLevelCollisionTest, ASoldierLandsOnTheFloorAndARayFindsTheCrate) {
    TestEntity* soldier = Mover({50, 10, 300}, 0x20 | 1);
    soldier->m_radius = 30;
    soldier->m_halfHeight = 90;
    soldier->m_centreOffset = {0, 90, 0};
    const RwV3d radii{30, 90, 30};
    int step = 0, found = 0, contact = 0, ground = 0, wall = 0;
    float height = 0;
    SweepEntityAgainstWorld(soldier, soldier->GetRootFrame(), &soldier->m_centreOffset, &step, &radii, &height,
                            &found, &contact, 20, &ground, &wall, nullptr, 1);
    EXPECT_EQ(step, 1);
    EXPECT_NEAR(At(soldier).y, 0.0f, 0.01f);
    EXPECT_EQ(soldier->m_surfaceIndex, 0);
    // The first section's crate, from above: its top, not the bottom the
    // walk may meet first.
    const RwV3d from{130, 500, 130}, to{130, -50, 130};
    RwV3d point{}, normal{};
    ASSERT_EQ(WorldLineQuery(&from, &to, &point, &normal, 0, 0, 0), 1);
    ExpectNear(point, {130, 60, 130}, 0.01f);
    ExpectNear(normal, {0, 1, 0});
    // The second section's floor is water.
    const RwV3d wet{700, 10, 200};
    TestEntity* wader = Mover(wet, 0x20 | 1);
    wader->m_centreOffset = {0, 50, 0};
    SweepEntityAgainstWorld(wader, wader->GetRootFrame(), &wader->m_centreOffset, &step, &radii, &height, &found,
                            &contact, 20, &ground, &wall, nullptr, 1);
    EXPECT_EQ(wader->m_surfaceIndex, 1);
}

TEST_F(DemoLevelCollisionTest, AnEntityByTheCrateIsInTheShade) {
    TestEntity* e = Mover({110, 0, 90});
    RpAtomic* atomic = RpAtomicCreate();
    const RwSphere sphere{{0, 40, 0}, 40};
    RpAtomicSetBoundingSphere(atomic, &sphere);
    RpAtomicSetFrame(atomic, e->GetRootFrame());
    RpWorldAddAtomic(GetSectionSlotWorld(0), atomic);
    e->m_collisionAtomic.Set(atomic);
    EntityUpdateZone(e);
    const ZoneRecord* shade = ZoneAt(&LevelZones, static_cast<int>(LevelZones.count) - 1);
    EXPECT_EQ(EntityZoneTracker(e)->current, shade);
    const RwV3d open{300, 0, 300};
    e->SetPosition(&open);
    EntityUpdateZone(e);
    EXPECT_EQ(EntityZoneTracker(e)->current, ZoneAt(&LevelZones, 0));
}
