#include <gtest/gtest.h>

#include <random>

#include "collision_fixture.h"
#include "disctool/demo_level.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_world.h"
#include "world/collision/entity_move_collision.h"
#include "world/collision/world_collision_query.h"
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

// The move collision's sphere test, with its quick rejections, against the
// exact closest point of every triangle of the level: spheres scattered
// about each one, and spheres whose radius is just short of or just past
// the triangle's plane.
TEST_F(DemoLevelCollisionTest, TheSphereTestAgreesWithTheClosestPointOnEveryTriangleOfTheLevel) {
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), radius(0.5f, 120.0f);
    int triangles = 0, met = 0, missed = 0;
    for (int slot = 0; slot <= kQueryLevelSlot; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        if (!world) continue;
        for (RwInt32 s = 0; s < world->numWorldSectors; ++s) {
            const RpWorldSector* sector = world->sectors[s];
            for (RwInt32 t = 0; t < sector->numTriangles; ++t) {
                const RpTriangle& tri = sector->triangles[t];
                const RwV3d* v[3] = {&sector->vertices[tri.vertIndex[0]], &sector->vertices[tri.vertIndex[1]],
                                     &sector->vertices[tri.vertIndex[2]]};
                const RwV3d mid{(v[0]->x + v[1]->x + v[2]->x) / 3, (v[0]->y + v[1]->y + v[2]->y) / 3,
                                (v[0]->z + v[1]->z + v[2]->z) / 3};
                const RwV3d n = RpCollisionTriangleNormal(v[0], v[1], v[2]);
                ++triangles;
                for (int k = 0; k < 24; ++k) {
                    RwSphere sphere{};
                    if (k < 16) {
                        sphere.radius = radius(random);
                        const float spread = 2.0f * sphere.radius + 50.0f;
                        sphere.center = RwV3d{mid.x + unit(random) * spread, mid.y + unit(random) * spread,
                                              mid.z + unit(random) * spread};
                    } else {
                        // Off the middle along the normal, radius about that far.
                        const float d = radius(random);
                        sphere.center = RwV3d{mid.x + n.x * d, mid.y + n.y * d, mid.z + n.z * d};
                        sphere.radius = d * (k % 2 ? 1.0005f : 0.9995f);
                    }
                    const RwV3d q = RpCollisionClosestPointOnTriangle(&sphere.center, v[0], v[1], v[2]);
                    const RwV3d e{q.x - sphere.center.x, q.y - sphere.center.y, q.z - sphere.center.z};
                    const bool within = e.x * e.x + e.y * e.y + e.z * e.z <= sphere.radius * sphere.radius;
                    (within ? met : missed) += 1;
                    ASSERT_EQ(RpCollisionSphereTriangleTest(&sphere, v[0], v[1], v[2], nullptr, nullptr), within)
                        << "slot " << slot << " sector " << s << " triangle " << t << " sphere " << k;
                }
            }
        }
    }
    EXPECT_GT(triangles, 100);
    EXPECT_GT(met, 1000);
    EXPECT_GT(missed, 1000);
}
