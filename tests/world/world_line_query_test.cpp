/*
 * Casts segments at small collision worlds and checks what WorldLineQuery reports: 1 or 0 and,
 * where pointers are given, the hit point and normal. Each test first fills world slots with
 * floors, and in one case adds a box entity, then queries through them. The last three arguments
 * are a mask of triangles to skip, a flag for entities and a flag for two-sided hits.
 */
#include <gtest/gtest.h>

#include "collision_fixture.h"
#include "world/collision/collision_stats.h"
#include "world/collision/world_collision_query.h"
#include "world/collision/world_line_query.h"

namespace {

class LineQueryTest : public CollisionTest {};

}  // namespace

TEST_F(LineQueryTest, ADegenerateSegmentHitsNothing) {
    AddFloorWorld(0);
    // This segment crosses the floor at y 0 but is only 0.05 long and counts as none; the one down
    // to -0.2 is 0.22 long and hits.
    const RwV3d start{0, 0.02f, 0}, end{0, -0.03f, 0};
    RwV3d point{9, 9, 9};
    EXPECT_EQ(WorldLineQuery(&start, &end, &point, nullptr, 0, 0, 1), 0);
    ExpectNear(point, {9, 9, 9});  // untouched
    const RwV3d longer{0, -0.2f, 0};
    EXPECT_EQ(WorldLineQuery(&start, &longer, &point, nullptr, 0, 0, 1), 1);
}

TEST_F(LineQueryTest, OneSidedQueriesPassThroughTrianglesSeenFromBehind) {
    AddFloorWorld(0);
    const RwV3d above{5, 100, 5}, below{5, -100, 5};
    struct Case {
        const char* what;
        const RwV3d* from;
        const RwV3d* to;
        int twoSided;
        int hit;
    };
    const Case cases[] = {
        {"down onto its face", &above, &below, 0, 1},
        {"up from behind", &below, &above, 0, 0},
        {"up from behind, two-sided", &below, &above, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RwV3d point{}, normal{};
        EXPECT_EQ(WorldLineQuery(c.from, c.to, &point, &normal, 0, 0, c.twoSided), c.hit);
        if (c.hit) {
            ExpectNear(point, {5, 0, 5});
            // A two-sided hit from below still reports the floor's own normal, not one turned
            // towards the start.
            ExpectNear(normal, {0, 1, 0});
        }
    }
}

TEST_F(LineQueryTest, TheNearestOfTheSlotsUnlessAnyHitWillDo) {
    AddFloorWorld(-50, 0);
    AddFloorWorld(20, 1);
    const RwV3d start{0, 100, 0}, end{0, -100, 0};
    const CollisionStats& stats = GetCollisionStats();
    RwV3d point{};
    EXPECT_EQ(WorldLineQuery(&start, &end, &point, nullptr, 0, 0, 1), 1);
    ExpectNear(point, {0, 20, 0});  // slot 1's floor, though slot 0 hit first
    EXPECT_EQ(stats.worldQueries, 2);
    // With no point or normal to fill, the nearest hit is not needed, so this call adds one world
    // query where the first needed two.
    EXPECT_EQ(WorldLineQuery(&start, &end, nullptr, nullptr, 0, 0, 1), 1);
    EXPECT_EQ(stats.worldQueries, 3);  // stopped at the first slot that hit
}

TEST_F(LineQueryTest, TheWorldPassSkipsMaskedTrianglesAndTheLevelSlot) {
    AddFloorWorld(0, 0, 0x00400001);
    AddFloorWorld(50, kQueryLevelSlot);
    const RwV3d start{0, 100, 0}, end{0, -100, 0};
    // 0x00400001 & 0x410000 is not zero, so the floor at 0 is skipped, and the one at 50 sits in
    // the level slot. 0x010000 shares no bit with the floor's word, so it is hit.
    EXPECT_EQ(WorldLineQuery(&start, &end, nullptr, nullptr, 0x410000, 0, 1), 0);
    EXPECT_EQ(WorldLineQuery(&start, &end, nullptr, nullptr, 0x010000, 0, 1), 1);
}

TEST_F(LineQueryTest, ANearerEntityModelWinsWhenEntitiesAreAskedFor) {
    AddFloorWorld(0);
    // The box reaches 10 each way from y 50, so its top is at 60.
    TestEntity* crate = Obstacle({0, 50, 0}, 10);
    const RwV3d start{2, 100, 3}, end{2, -100, 3};
    RwV3d point{}, normal{};
    EXPECT_EQ(WorldLineQuery(&start, &end, &point, &normal, 0, 1, 1), 1);
    ExpectNear(point, {2, 60, 3});
    ExpectNear(normal, {0, 1, 0});
    EXPECT_EQ(WorldLineQuery(&start, &end, &point, nullptr, 0, 0, 1), 1);
    ExpectNear(point, {2, 0, 3});  // without entities
    crate->ClearState(eEntityCollision);
    EXPECT_EQ(WorldLineQuery(&start, &end, &point, nullptr, 0, 1, 1), 1);
    ExpectNear(point, {2, 0, 3});
    // Only an entity in the way: still a hit.
    const RwV3d high{2, 100, 3}, low{2, 30, 3};
    crate->SetState(eEntityCollision);
    // The segment stops at y 30, above the floor, so only the box can be hit.
    EXPECT_EQ(WorldLineQuery(&high, &low, nullptr, nullptr, 0, 1, 1), 1);
    EXPECT_EQ(WorldLineQuery(&high, &low, nullptr, nullptr, 0, 0, 1), 0);
}
