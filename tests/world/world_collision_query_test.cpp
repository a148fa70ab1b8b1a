/*
 * Checks the collision queries against worlds built for each test: segments against triangles, the
 * ground below a point, atomics met by a segment, and the sphere query that notifies entities. The
 * segment tests give a hit as a parameter t from 0 at the start of the line to 1 at its end, and a
 * triangle's surface word can keep it out through its mask bits. The collected query works in two
 * steps, with sectors queued in a shared fifo first and then drained. The small geometric and mask
 * functions beneath these queries are checked on their own.
 */
#include <gtest/gtest.h>

#include <set>

#include "collision_fixture.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "probe_entity.h"
#include "world/collision/collision_fifo.h"
#include "world/collision/explosion_record.h"
#include "world/entity/rw_object_owners.h"
#include "world/collision/world_collision_query.h"

namespace {

class WorldQueryTest : public CollisionTest {
protected:
    static RwLine Line(const RwV3d& a, const RwV3d& b) { return RwLine{a, b}; }
};

}  // namespace

TEST(SegmentIntersectTest, EntersExitsTouchesOrMisses) {
    struct Case {
        const char* what;
        RwV3d weights;
        RwLine segment;
        bool hit;
        float t;
    };
    const RwV3d unit{1, 1, 1};
    // The weights multiply the squared distances along each axis and the surface lies where the
    // sum is 1, so a weight of 0.25 means a half width of 2. From -4 to 4 that ellipsoid is
    // entered at -2, giving t = 2 / 8 = 0.25. Just touching counts as a hit, and a segment of no
    // length never hits.
    const Case cases[] = {
        {"through the middle: where it enters", unit, {{-2, 0, 0}, {2, 0, 0}}, true, 0.25f},
        {"from inside: where it leaves", unit, {{0, 0, 0}, {2, 0, 0}}, true, 0.5f},
        {"tangent within the segment", unit, {{-2, 1, 0}, {2, 1, 0}}, true, 0.5f},
        {"tangent beyond its end", unit, {{-4, 1, 0}, {-2, 1, 0}}, false, 0},
        {"passing beside", unit, {{-2, 2, 0}, {2, 2, 0}}, false, 0},
        {"ending short of it", unit, {{-4, 0, 0}, {-2, 0, 0}}, false, 0},
        {"starting past it", unit, {{2, 0, 0}, {4, 0, 0}}, false, 0},
        {"an ellipsoid twice as wide in x", {0.25f, 1, 1}, {{-4, 0, 0}, {4, 0, 0}}, true, 0.25f},
        {"a segment of no length inside", unit, {{0, 0, 0}, {0, 0, 0}}, false, 0},
    };
    const RwV3d centre{0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float t = -1.0f;
        EXPECT_EQ(SegmentIntersect(&centre, &c.weights, &c.segment, &t), c.hit);
        if (c.hit) {
            EXPECT_FLOAT_EQ(t, c.t);
        }
    }
}

TEST(SurfaceFilterTest, MaskBitsAgainstTheModes) {
    struct Case {
        std::uint32_t surface;
        std::uint32_t mask;
        int mode;
        bool accepted;
    };
    // The upper half of the word holds the mask bits, here 0x10000 and 0x20000 for 0x00030000.
    // Against the mask 0x50000 only one of two bits is present, so skip-if-all lets it through;
    // against 0x110000 one match is enough for skip-if-any to refuse it. An unknown mode, such as
    // 7, refuses nothing.
    const Case cases[] = {
        // Bits all ones or all zero, or no mask: always through.
        {0xFFFF0003, 0x10000, eSurfaceSkipIfAny, true},
        {0x00000003, 0x10000, eSurfaceOnlyIfAny, true},
        {0x00030003, 0, eSurfaceSkipIfAny, true},
        {0x00030000, 0x10000, eSurfaceSkipIfAll, false},
        {0x00030000, 0x50000, eSurfaceSkipIfAll, true},
        {0x00030000, 0x30000, eSurfaceSkipIfAll, false},
        {0x00030000, 0x100000, eSurfaceSkipIfAny, true},
        {0x00030000, 0x110000, eSurfaceSkipIfAny, false},
        {0x00030000, 0x100000, eSurfaceOnlyIfAny, false},
        {0x00030000, 0x110000, eSurfaceOnlyIfAny, true},
        {0x00030000, 0x10000, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.surface << " " << c.mask << " mode " << c.mode);
        EXPECT_EQ(SurfaceFilterAccepts(c.surface, c.mask, c.mode), c.accepted);
    }
    EXPECT_EQ(SurfaceIndexOf(0x00030005), 5);
    // A lower half of 0xFFFF stands for no surface index and reads as -1.
    EXPECT_EQ(SurfaceIndexOf(0x0003FFFF), -1);
}

TEST_F(WorldQueryTest, ASegmentFindsTheNearestTriangleItsFilterLetsThrough) {
    // A floor with mask bit 0x100000 above one without, in a world cut into
    // many sectors.
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0x00100004, 0x00000007});
    rwwriter::AddFloor(w, -200, -200, 200, 200, 0, 4, 0);
    rwwriter::AddFloor(w, -200, -200, 200, 200, -50, 4, 1);
    w.maxTrianglesPerSector = 4;
    RpWorld* world = AddWorld(w);
    // The line runs 200 down from y = 100, so the floor at 0 is met at t = 0.5 and the one at -50
    // at t = 0.75.
    const RwLine down = Line({10, 100, 10}, {10, -100, 10});
    for (int nearest : {0, 1}) {
        SCOPED_TRACE(nearest);
        SegmentHit hit;
        ASSERT_TRUE(WorldCollisionQuery(world, &down, &hit, nearest, 0, eSurfaceSkipIfAny));
        EXPECT_FLOAT_EQ(hit.t, 0.5f);
        ExpectNear(hit.point, {10, 0, 10});
        ExpectNear(hit.normal, {0, 1, 0});
        EXPECT_EQ(hit.surface, 0x00100004u);
        EXPECT_NE(hit.triangle, nullptr);
        EXPECT_NE(hit.vertices, nullptr);
        EXPECT_NE(hit.sector, nullptr);
        // The mask now shuts out the upper floor, and the lower one, whose upper half is zero,
        // passes every filter.
        ASSERT_TRUE(WorldCollisionQuery(world, &down, &hit, nearest, 0x100000, eSurfaceSkipIfAny));
        EXPECT_FLOAT_EQ(hit.t, 0.75f);
        EXPECT_EQ(hit.surface, 7u);
    }
    SegmentHit miss;
    // A non-null value that is never followed, put there so that the check below shows the query
    // clearing it on a miss.
    miss.triangle = reinterpret_cast<const RpTriangle*>(&miss);
    const RwLine above = Line({10, 100, 10}, {10, 20, 10});
    EXPECT_FALSE(WorldCollisionQuery(world, &above, &miss, 1, 0, eSurfaceSkipIfAny));
    EXPECT_EQ(miss.triangle, nullptr);
}

TEST_F(WorldQueryTest, ASectorQueryTakesOnlyAStrictlyNearerHit) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddFloor(w, -100, -100, 100, 100, 0);
    RpWorld* world = AddWorld(w);
    RpWorldSector* sector = world->sectors[0];
    const RwLine down = Line({10, 100, 10}, {10, -100, 10});
    SegmentHit result;
    // The result's t goes in as well as out: only a hit below it is taken. The floor lies at
    // exactly 0.5, so this bound refuses it and 0.6 lets it in.
    result.t = 0.5f;  // a hit as near is already held
    int stop = 0;
    EXPECT_FALSE(SectorSegmentQuery(world, sector, &down, &result, 0, 0, 0, &stop));
    EXPECT_EQ(result.triangle, nullptr);
    EXPECT_EQ(stop, 0);
    result.t = 0.6f;
    EXPECT_TRUE(SectorSegmentQuery(world, sector, &down, &result, 0, 0, 0, &stop));
    EXPECT_FLOAT_EQ(result.t, 0.5f);
    EXPECT_EQ(stop, 1);
}

TEST_F(WorldQueryTest, TheGroundBelowAPointWithinTheStepLimit) {
    struct Case {
        const char* what;
        std::vector<float> floors;
        float limit;
        float expected;
    };
    // The point is at height 0 and the limit is how far above it ground may lie. With floors at
    // -40, 20 and 40 and a limit of 30, the answer is the highest one within reach, 20.
    const Case cases[] = {
        {"level ground", {0}, 30, 0},
        {"ground a little above", {29.5f}, 30, 29.5f},
        {"ground just too high is ignored", {30.5f}, 30, kNoGroundHeight},
        {"the one within reach", {-40, 20, 40}, 30, 20},
        {"a larger limit reaches higher", {-60, 40}, 50, 40},
        {"nothing within 1000 below", {-1200}, 30, kNoGroundHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
        for (float y : c.floors) rwwriter::AddFloor(w, -100, -100, 100, 100, y);
        AddWorld(w);
        const RwV3d point{5, 0, 5};
        GroundHeightResult result;
        const float h = FindGroundHeight(&point, &result, c.limit);
        EXPECT_NEAR(h, c.expected, 1e-3f);
        // Return value and record must agree, also on failure, where the height is kNoGroundHeight
        // and the triangle is null.
        EXPECT_NEAR(result.height, c.expected, 1e-3f);
        EXPECT_EQ(result.triangle == nullptr, c.expected == kNoGroundHeight);
        if (result.triangle) {
            ExpectNear(result.point, {5, c.expected, 5});
            EXPECT_NE(result.vertices, nullptr);
        }
    }
}

TEST_F(WorldQueryTest, TheCollectedQueryKeepsTheNearestWorldHitAndMeetsEachAtomicOnce) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0x00000009, 0x00100002});
    rwwriter::AddFloor(w, -300, -300, 300, 300, 0, 6, 0);
    // A floor the bullet passes through (mask 0x100000).
    rwwriter::AddFloor(w, -300, -300, 300, 300, 40, 6, 1);
    w.maxTrianglesPerSector = 2;
    w.box = RwBBox{{300, 200, 300}, {-300, -100, -300}};
    RpWorld* world = AddWorld(w);
    // A large box standing in many sectors, on the bullet's path.
    TestEntity* big = Obstacle({0, 60, 0}, 45);
    ASSERT_GT(RpWorldGetNumWorldSectors(world), 8);
    // The bullet flies level at y = 60, above both floors and through the middle of the box; the
    // second line drops through both floors at x = 10.
    const RwLine bullet = Line({-250, 60, 0}, {250, 60, 0});
    const RwLine down = Line({10, 100, 10}, {10, -100, 10});
    const RwLine segments[2] = {bullet, down};
    for (int i = 0; i < 2; ++i) {
        const RwLine& seg = segments[i];
        ResetCollisionFifo();
        // Queues the sectors along the segment; SegmentQueryCollected then reads them and must
        // leave the fifo empty. The reset before it keeps entries of an earlier query out.
        CollectSegmentSectors(world, &seg);
        CollisionFifo& fifo = CurrentCollisionFifo();
        ASSERT_GT(fifo.Count(), 0);
        // The callback has no captures, so it needs a static to write to, which must be cleared
        // for every segment.
        static std::vector<std::pair<RpAtomic*, float>> met;
        met.clear();
        CollectedSegmentResult result;
        // A marker: it must survive when no world triangle is hit and become 0 when one is.
        result.hitEntity = 77;
        SegmentQueryCollected(
            &seg,
            [](const RwLine*, RpWorldSector*, RpAtomic* atomic, CollectedSegmentResult*, float t) {
                met.emplace_back(atomic, t);
                return 1;
            },
            &result);
        EXPECT_EQ(fifo.Count(), 0);
        ASSERT_EQ(met.size(), 1u);  // once, though it stands in several sectors
        EXPECT_EQ(AtomicGetOwnerEntity(met[0].first), big);
        if (i == 0) {
            EXPECT_EQ(result.t, kNoHitParameter);  // no world triangle on the way
            EXPECT_EQ(result.hitEntity, 77u);
            // The box centre is 250 along a line of 500.
            EXPECT_FLOAT_EQ(met[0].second, 0.5f);  // where the segment passes the atomic's centre
        } else {
            // The masked floor at 40 would have given t = 0.3. No filter is passed in here, so the
            // query itself skips that surface.
            EXPECT_FLOAT_EQ(result.t, 0.5f);  // through the masked floor, onto the lower one
            EXPECT_EQ(result.hitEntity, 0u);
            EXPECT_EQ(result.surface, 9u);
            ExpectNear(result.point, {10, 0, 10});
            ExpectNear(result.normalCopy, {0, 1, 0});
        }
    }
}

TEST_F(WorldQueryTest, ACollectedSegmentOfNoLengthMeetsTheAtomicsHoldingItsPoint) {
    RpWorld* world = AddFloorWorld(-100);
    TestEntity* box = Obstacle({0, 0, 0}, 10);
    const RwLine point = Line({1, 2, 3}, {1, 2, 3});
    const RwLine away = Line({500, 2, 3}, {500, 2, 3});
    for (const RwLine* seg : {&point, &away}) {
        ResetCollisionFifo();
        // Every sector is queued, each followed by its world, so whether the atomic is met depends
        // on the query and not on which sectors were collected.
        CurrentCollisionFifo().Push(world->sectors[0]);
        CurrentCollisionFifo().Push(world);
        for (int i = 1; i < world->numWorldSectors; ++i) {
            CurrentCollisionFifo().Push(world->sectors[i]);
            CurrentCollisionFifo().Push(world);
        }
        static float met;
        // Stays at -1 if the callback never runs; a segment of no length reports its hit at t = 0.
        met = -1;
        CollectedSegmentResult result;
        SegmentQueryCollected(
            seg, [](const RwLine*, RpWorldSector*, RpAtomic*, CollectedSegmentResult*, float t) {
                met = t;
                return 1;
            },
            &result);
        // The first point lies inside the box around the origin, the second 500 away from it.
        EXPECT_EQ(met, seg == &point ? 0.0f : -1.0f);
    }
    (void)box;
}

TEST_F(WorldQueryTest, TheSphereQueryNotifiesEachEntityOfItsClassesOnce) {
    AddFloorWorld(-1000, 0);
    AddFloorWorld(-1000, 1);
    AddFloorWorld(-1000, kQueryLevelSlot);
    ProbeEntity::Options o;
    o.kind = 0x100;
    ProbeEntity* target = ProbeEntity::Create(o);
    target->SetState(eEntityCollision);
    // Matched against the record's flags: an entity is notified only if they share a bit.
    target->m_queryMask = 0x100;  // the classes it is reached by
    // Two atomics of the one entity, in two slots' worlds.
    RpClump* a = BoxModel({0, 0, 0}, 5);
    RpClump* b = BoxModel({20, 0, 0}, 5);
    target->m_collisionClump.Set(a);
    target->m_renderClump.Set(b);
    // The query starts from atomics, so without an owner on each clump it could not lead back to
    // the entity.
    target->m_collisionClump.SetOwner(target);
    target->m_renderClump.SetOwner(target);
    RpWorldAddClump(GetSectionSlot(0).collision, a);
    RpWorldAddClump(GetSectionSlot(1).collision, b);
    o.kind = 0x20;
    ProbeEntity* other = ProbeEntity::Create(o);
    other->SetState(eEntityCollision);
    other->m_queryMask = 0x20;
    // This model is about 31.6 from the centre of the query, further than radiusX and radiusZ, and
    // comes within reach through the 80 of radiusY.
    RpClump* c = BoxModel({0, 0, 30}, 5);
    other->m_collisionClump.Set(c);
    other->m_collisionClump.SetOwner(other);
    RpWorldAddClump(GetLevelSlot().collision, c);

    RwFrame* at = TestFrameAt({10, 0, 0});
    ExplosionRecord record;
    record.flags = 0x100;
    // Points into the frame, so the frame must live until the last query is done.
    record.matrix = RwFrameGetLTM(at);
    record.radiusX = 10;
    record.radiusY = 80;
    record.radiusZ = 20;
    SphereQuerySections(&record);
    EXPECT_EQ(target->m_explosions, 1);
    EXPECT_EQ(other->m_explosions, 0);  // not of the record's classes
    // The stamp on the entity is how its second atomic is recognised as already dealt with. The
    // next query notifies the entity again, so it cannot run under the same id.
    EXPECT_EQ(target->m_queryStamp, record.queryId);
    record.flags = 0x120;
    SphereQuerySections(&record);
    EXPECT_EQ(target->m_explosions, 2);
    EXPECT_EQ(other->m_explosions, 1);  // the level slot's world is searched too
    other->ClearState(eEntityCollision);
    // The flags still include the class of this entity, so it is the cleared collision state alone
    // that keeps it from being notified.
    SphereQuerySections(&record);
    EXPECT_EQ(other->m_explosions, 1);
    RwFrameDestroy(at);
}

TEST(ContainmentTest, BoundariesAreOutside) {
    const RwV3d centre{10, 20, 30};
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    m.pos = centre;
    const RwV3d up{0, 1, 0};
    // Combining in front of the matrix turns the axes about the centre and leaves the position
    // alone; combining behind it would swing the centre around the origin.
    RwMatrixRotate(&m, &up, 90.0f, rwCOMBINEPRECONCAT);
    struct Case {
        const char* what;
        RwV3d offset;
        bool sphere, cylinder, frameCylinder, box;
    };
    // Sphere and cylinders of radius 5 and half height 8; the box's half
    // sizes 5, 8, 3 along its turned axes.
    const Case cases[] = {
        {"the centre", {0, 0, 0}, true, true, true, true},
        {"on the radius", {5, 0, 0}, false, false, false, false},
        {"just inside the radius", {4.9f, 0, 0}, true, true, true, false},
        {"at the half height", {0, 8, 0}, false, false, false, false},
        {"just below the half height", {0, 7.9f, 0}, false, true, true, true},
        {"within the box's third axis only turned", {2.9f, 0, 0}, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RwV3d p{centre.x + c.offset.x, centre.y + c.offset.y, centre.z + c.offset.z};
        EXPECT_EQ(SphereContains(&p, &centre, 5), c.sphere);
        EXPECT_EQ(CylinderContains(&p, &centre, 5, 8), c.cylinder);
        EXPECT_EQ(FrameCylinderContains(&p, &m, 5, 8), c.frameCylinder);
        EXPECT_EQ(FrameBoxContains(&p, &m, 5, 8, 3), c.box);
    }
}

TEST_F(WorldQueryTest, TheCollisionMaskComesFromTheClassBits) {
    struct Case {
        std::uint32_t kind;
        std::uint32_t mask;
    };
    // Kind bits are tried in a fixed order: 0x10 wins over 0x80, and 0x80 over 0x20. So 0x90 gives
    // 0x10000 and 0xA0 gives 0x40000, while 0x100 has none of them and gets no mask.
    const Case cases[] = {{0x10, 0x10000}, {0x80, 0x40000}, {0x20, 0x20000}, {0x200000, 0x20000},
                          {0x90, 0x10000}, {0xA0, 0x40000}, {0x100, 0}};
    for (const Case& c : cases) {
        TestEntity* e = Mover({0, 0, 0}, c.kind);
        EXPECT_EQ(EntityCollisionMask(e), c.mask) << std::hex << c.kind;
    }
    // Each call hands out a new number, so reading the id also uses it up.
    const int first = CollisionQueryId();
    EXPECT_EQ(CollisionQueryId(), first + 1);
}
