/*
 * Checks how an entity's ellipsoid is pushed out of world triangles and other entities' models,
 * how contacts are sorted by direction, and when a mover comes to rest on ground or is carried by
 * it. A test builds a small world, places a mover, runs one of the collision entry points, then
 * reads both the returned flags and the frame the call has moved. Move, Sweep and Ride gather the
 * output arguments into a MoveResult, while the classifiers are called directly with hand-made
 * walls and centres. The sector queue, collision job and triangle lists are reached through global
 * getters, so tests reset them, read them straight after a call, or compare running counts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "collision_fixture.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "probe_entity.h"
#include "world/collision/collision_fifo.h"
#include "world/collision/collision_job.h"
#include "world/collision/contact_triangle_list.h"
#include "world/collision/entity_move_collision.h"
#include "world/entity/frame_detach.h"
#include "world/collision/world_collision_query.h"
#include "world/collision/world_line_query.h"

namespace {

// Receives the output arguments of one call. The ints serve as flags and start at 0, so an output
// that a call leaves alone reads as no contact.
struct MoveResult {
    int step = 0;
    float groundHeight = 0;
    int groundFound = 0;
    int contact = 0;
    int ground = 0;
    int wall = 0;
};

class MoveCollisionTest : public CollisionTest {
protected:
    MoveResult Move(GameEntity* e, ContactRecord* record = nullptr) {
        MoveResult r;
        // The level radii come from m_radius and the upright one from m_halfHeight, read at call
        // time. A test therefore changes the shape by setting those fields on the entity before
        // the call.
        const RwV3d radii{e->m_radius, e->m_halfHeight, e->m_radius};
        MoveEllipsoid(e, e->GetRootFrame(), &e->m_centreOffset, &r.step, &radii, &r.groundHeight, &r.groundFound,
                      &r.contact, e->m_stepHeight, &r.ground, &r.wall, record);
        return r;
    }
    MoveResult Sweep(GameEntity* e, ContactRecord* record = nullptr, int settle = 1) {
        MoveResult r;
        const RwV3d radii{e->m_radius, e->m_halfHeight, e->m_radius};
        SweepEntityAgainstWorld(e, e->GetRootFrame(), &e->m_centreOffset, &r.step, &radii, &r.groundHeight,
                                &r.groundFound, &r.contact, e->m_stepHeight, &r.ground, &r.wall, record, settle);
        return r;
    }
    // r.wall is not handed to the call, so it stays 0 whatever the rider meets and says nothing
    // about walls.
    MoveResult Ride(GameEntity* e) {
        MoveResult r;
        const RwV3d radii{e->m_radius, e->m_halfHeight, e->m_radius};
        MoveEllipsoidRiding(e, e->GetRootFrame(), &e->m_centreOffset, &r.step, &radii, &r.groundHeight,
                            &r.groundFound, &r.contact, e->m_stepHeight, &r.ground, nullptr);
        return r;
    }
    static void Lower(GameEntity* e, float by) {
        // The step is concatenated after the existing matrix, so it is measured in the parent's
        // space, which matters once a rider hangs under a platform's frame. A negative amount
        // lifts.
        const RwV3d d{0, -by, 0};
        RwFrameTranslate(e->GetRootFrame(), &d, rwCOMBINEPOSTCONCAT);
        // Marks the frame as changed, so that its world matrix and the objects attached to it are
        // brought up to date.
        RwFrameUpdateObjects(e->GetRootFrame());
    }
};

// A wall in the plane x = at, facing -x.
void AddWallX(rwwriter::WorldDesc& w, float at) {
    // The corner order decides the facing: the first edge runs along +z and the diagonal along +y
    // and +z, so their cross product points to -x.
    rwwriter::AddQuad(w, {at, -300, -300}, {at, -300, 300}, {at, 300, 300}, {at, 300, -300});
}

// One large triangle of the plane through the point with the unit normal
// (normal.z must be 0), the point well inside it.
void AddPlane(rwwriter::WorldDesc& w, const RwV3d& p, const RwV3d& n) {
    // With normal.z at 0, the dot product of (n.y, -n.x, 0) and n is n.x * n.y - n.y * n.x = 0, so
    // t1 lies in the plane. A normal with a z part would tilt the triangle off it.
    const RwV3d t1{n.y, -n.x, 0};  // in the plane, across the slope
    auto at = [&](float s, float u) { return RwV3d{p.x + t1.x * s, p.y + t1.y * s, p.z + u}; };
    rwwriter::AddTriangle(w, at(-300, -300), at(-300, 300), at(300, 0));
}

// A big triangle standing on the centre's level, facing along the normal,
// with its closest point to the centre at the given point.
struct Wall {
    RwV3d v[3];
    const RwV3d* p[3];
};
Wall WallAt(const RwV3d& closest, const RwV3d& normal) {
    // Across the wall: level and perpendicular to the normal.
    const RwV3d across{-normal.z, 0, normal.x};
    Wall w{};
    // The base is 200 wide and 100 below the closest point, and the tip 300 above it. At the
    // point's own level the triangle is still 150 wide, so the point lies well inside it and not
    // on an edge.
    w.v[0] = {closest.x - across.x * 100, closest.y - 100, closest.z - across.z * 100};
    w.v[1] = {closest.x + across.x * 100, closest.y - 100, closest.z + across.z * 100};
    w.v[2] = {closest.x, closest.y + 300, closest.z};
    for (int k = 0; k < 3; ++k) w.p[k] = &w.v[k];
    return w;
}

ContactRecord FacingPlusZ() {
    ContactRecord r;
    ContactRecordReset(&r);
    r.forward = {0, 0, 1};
    r.right = {1, 0, 0};
    // Inverse squares of the near radii 55, 100 and 55. A point is inside when its squared
    // offsets, each times its entry, add up to less than 1: one 30 straight ahead gives 900 /
    // 3025, about 0.3.
    r.nearInverse = {1.0f / (55 * 55), 1.0f / (100 * 100), 1.0f / (55 * 55)};
    return r;
}

}  // namespace

TEST_F(MoveCollisionTest, AContactExactlyOnTheEllipsoidsSurfaceIsNone) {
    struct Case {
        const char* what;
        float wallX;
        float floorY;
        bool contact;
        RwV3d after;
    };
    // The mover's radius is 50 and its half height 100, and the surface not under test is put 1000
    // away. One unit of overlap gives one unit of push: the wall at 49 moves the mover to x = -1,
    // the floor at -99 to y = 1. With the centre on the floor the distance is 0 and gives no
    // direction, so the contact is reported but nothing moves.
    const Case cases[] = {
        {"a wall at the radius", 50, -1000, false, {0, 0, 0}},
        {"a wall just inside", 49, -1000, true, {-1, 0, 0}},
        {"a floor at the half height", 1000, -100, false, {0, 0, 0}},
        {"a floor just inside", 1000, -99, true, {0, 1, 0}},
        {"the centre on the floor: a contact with no way out", 1000, 0, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
        AddWallX(w, c.wallX);
        rwwriter::AddFloor(w, -300, -300, 300, 300, c.floorY);
        AddWorld(w);
        TestEntity* e = Mover({0, 0, 0});
        const MoveResult r = Move(e);
        EXPECT_EQ(r.contact, c.contact ? 1 : 0);
        ExpectNear(At(e), c.after, 1e-3f);
        GameEntity::DestroyNow(e);
    }
}

TEST_F(MoveCollisionTest, AWalkableContactBelowTheStepHeightPushesOnlyUp) {
    // A 30 degree slope whose nearest point lies 60 from the centre, down
    // the slope: 52 below and 30 across.
    const RwV3d n{-0.5f, std::sqrt(3.0f) * 0.5f, 0};
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    AddPlane(w, {n.x * -60, n.y * -60, 0}, n);
    AddWorld(w);
    struct Case {
        const char* what;
        float stepHeight;
        bool step;
        bool across;  // pushed across the slope too
    };
    // Both cases meet the same point, 52 below the centre, and differ only in the entity's step
    // height. 52 is deeper than 20, so the contact is a step; it is not deeper than 60, so the
    // mover is pushed along the slope's normal and x changes too.
    const Case cases[] = {
        {"below the step height: a step, pushed straight up", 20, true, false},
        {"within the step height: pushed out along the slope", 60, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEntity* e = Mover({0, 0, 0});
        e->m_stepHeight = c.stepHeight;
        const MoveResult r = Move(e);
        EXPECT_EQ(r.contact, 1);
        EXPECT_EQ(r.ground, 1);
        EXPECT_EQ(r.wall, 0);
        EXPECT_EQ(r.step, c.step ? 1 : 0);
        EXPECT_GT(At(e).y, 1.0f);
        // The slope's normal has no z part, so an exact 0 can be asked for here, as for x when the
        // push goes straight up.
        EXPECT_EQ(At(e).z, 0.0f);
        if (c.across) {
            EXPECT_LT(At(e).x, -1.0f);
        } else {
            EXPECT_EQ(At(e).x, 0.0f);
        }
        GameEntity::DestroyNow(e);
    }
}

TEST_F(MoveCollisionTest, WallContactsFillTheSlotOfTheirDirection) {
    const RwV3d centre{0, 100, 0};
    struct Case {
        const char* what;
        RwV3d closest;
        RwV3d normal;
        int type;
        int slot;  // -1 none
        bool alsoNear;
    };
    const float s = 30.0f;
    // Type 0 addresses the near slots 0 to 3, type 1 the far slots from 4 on, and type 2 fills the
    // far slot and, inside the near ellipsoid, the near one as well. The last direction is only
    // about 24 degrees behind the right-hand side, yet falls between the sectors and fills
    // nothing.
    const Case cases[] = {
        {"in front, facing the mover", {0, 100, s}, {0, 0, -1}, 0, 0, false},
        {"on the left", {-s, 100, 0}, {1, 0, 0}, 0, 1, false},
        {"on the right", {s, 100, 0}, {-1, 0, 0}, 0, 2, false},
        {"behind", {0, 100, -s}, {0, 0, 1}, 0, 3, false},
        {"in front, far slot", {0, 100, s}, {0, 0, -1}, 1, 4, false},
        {"in front, both slots", {0, 100, s}, {0, 0, -1}, 2, 4, true},
        {"in front, facing away", {0, 100, s}, {0, 0, 1}, 0, -1, false},
        {"between behind and the side", {s * 0.9165f, 100, -s * 0.4f}, {-0.9165f, 0, 0.4f}, 2, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContactRecord record = FacingPlusZ();
        const Wall wall = WallAt(c.closest, c.normal);
        const float h = ClassifyWallContact(c.type, &centre, &record, &c.closest, wall.p, &c.normal);
        // The result is the squared distance from the centre, 30 * 30 = 900, whether or not a slot
        // was filled.
        EXPECT_NEAR(h, s * s, 0.1f);
        for (int i = 0; i < 8; ++i) {
            // For a contact in both, the near slot has the same direction as the far one,
            // kWallSlotsFar lower: far slot 4 goes with near slot 0.
            const bool filled = i == c.slot || (c.alsoNear && i == c.slot - kWallSlotsFar);
            EXPECT_EQ(record.walls[i].hit, filled ? 1 : 0) << "slot " << i;
            if (filled) {
                EXPECT_NEAR(record.walls[i].distance, s * s, 0.1f);
                ExpectNear(record.walls[i].closest, c.closest);
                ExpectNear(record.walls[i].normal, c.normal);
                ExpectNear(record.walls[i].vertices[2], wall.v[2]);
            }
        }
    }
    // A nearer wall replaces the slot's, a farther one leaves it.
    ContactRecord record = FacingPlusZ();
    const RwV3d n{0, 0, -1};
    // Squared, the distances are 1600, 400 and 1225. The second takes the slot over and the third
    // must not, so a slot that simply kept the latest wall would end with 1225.
    for (float z : {40.0f, 20.0f, 35.0f}) {
        const RwV3d closest{0, 100, z};
        const Wall wall = WallAt(closest, n);
        ClassifyWallContact(0, &centre, &record, &closest, wall.p, &n);
    }
    EXPECT_FLOAT_EQ(record.walls[0].distance, 400.0f);
}

TEST_F(MoveCollisionTest, SmallObstaclesCountForNothing) {
    ContactRecord record = FacingPlusZ();
    const RwV3d centre{0, 100, 0}, closest{0, 100, 30}, normal{0, 0, -1};
    // 30 wide and 300 tall.
    const RwV3d v[3] = {{-15, 0, 30}, {15, 0, 30}, {0, 300, 30}};
    const RwV3d* const p[3] = {&v[0], &v[1], &v[2]};
    // The point is 30 away, which would give 900 for a wall that counts. The triangle is too
    // narrow, so 400 comes back instead and all slots stay empty, although type 2 could have
    // filled two.
    EXPECT_EQ(ClassifyWallContact(2, &centre, &record, &closest, p, &normal), 400.0f);
    for (const WallContactSlot& slot : record.walls) EXPECT_EQ(slot.hit, 0);
}

TEST_F(MoveCollisionTest, EntityContactsKeepTheNearestOfEachDirection) {
    ContactRecord record = FacingPlusZ();
    TestEntity* a = Mover({0, 0, 0});
    TestEntity* b = Mover({0, 0, 0});
    const RwV3d q{0, 0, 0};
    struct Step {
        TestEntity* other;
        RwV3d at;
    };
    // The right slot goes from a at 2500 to b at 900, the left one stays with a at 1600 against
    // b's 4900, and the back one goes from b at 3600 to a at 400. The owners alternate, so a slot
    // that updated its distance but kept the old handle would be noticed.
    const Step steps[] = {
        {a, {50, 0, 0}},   // right
        {a, {-40, 0, 0}},  // left
        {b, {0, 0, -60}},  // back
        {b, {30, 0, 0}},   // a nearer right
        {b, {-70, 0, 0}},  // a farther left
        {a, {0, 0, -20}},  // a nearer back
        {a, {35, 0, -45}}, // between the side and behind: none
    };
    for (const Step& s : steps) ClassifyEntityContact(s.other, &s.at, &q, &record);
    EXPECT_EQ(record.entities[eContactFront].hit, 0);
    EXPECT_FLOAT_EQ(record.entities[eContactRight].distance, 900.0f);
    EXPECT_EQ(record.entities[eContactRight].other, b->GetHandle());
    EXPECT_FLOAT_EQ(record.entities[eContactLeft].distance, 1600.0f);
    EXPECT_EQ(record.entities[eContactLeft].other, a->GetHandle());
    EXPECT_FLOAT_EQ(record.entities[eContactBack].distance, 400.0f);
    EXPECT_EQ(record.entities[eContactBack].other, a->GetHandle());
    ExpectNear(record.entities[eContactBack].atomicCentre, {0, 0, -20});
}

TEST_F(MoveCollisionTest, AMoveFillsTheRecordWithTheWallAheadAndTheEntityBeside) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddQuad(w, {-300, 0, 45}, {-300, 300, 45}, {300, 300, 45}, {300, 0, 45});  // ahead, facing -z
    AddWorld(w);
    ProbeEntity::Options o;
    o.withFrame = true;
    ProbeEntity* mover = ProbeEntity::Create(o);
    mover->m_centreOffset = {0, 100, 0};
    FakeController controller;
    mover->m_controller = &controller;
    InstallFakeControllerServices();
    ProbeEntity::Options so;
    so.kind = 0x20 | 2;
    // A soldier's model beside it, its centre 105 away: counted only with the
    // controller's wider contact range.
    ProbeEntity* soldier = ProbeEntity::Create(so);
    soldier->SetState(eEntityCollision);
    RpClump* clump = BoxModel({-105, 100, 0}, 60);
    // The soldier shares its model's root frame, and SetOwner ties the clump back to the entity,
    // which is how a hit on the model reaches the soldier. The clump must also be in the section's
    // collision world to be found at all.
    soldier->m_rootFrameRef.Set(RpClumpGetFrame(clump));
    soldier->m_collisionClump.Set(clump);
    soldier->m_collisionClump.SetOwner(soldier);
    RpWorldAddClump(GetSectionSlot(0).collision, clump);

    for (std::uint32_t range : {0u, 1u}) {
        SCOPED_TRACE(range);
        controller.contactRange = range;
        const RwV3d origin{0, 0, 0};
        // The previous move pushed the mover away from the wall and the soldier, so it is brought
        // back for both ranges to start from the same overlap.
        mover->SetPosition(&origin);
        ContactRecord record;
        const MoveResult r = Move(mover, &record);
        EXPECT_EQ(r.contact, 1);
        EXPECT_EQ(r.wall, 1);
        EXPECT_EQ(record.walls[eContactFront].hit, 1);               // within the near ellipsoid and tall:
        EXPECT_EQ(record.walls[kWallSlotsFar + eContactFront].hit, 1);  // both slots
        // The range decides only whether the soldier enters the record. The wall slots above are
        // filled in both rounds.
        EXPECT_EQ(record.entities[eContactLeft].hit, range ? 1 : 0);
        if (range) {
            EXPECT_EQ(record.entities[eContactLeft].other, soldier->GetHandle());
        }
        // The final centre is the frame's position after the push plus the centre offset of 100.
        // The wall and the soldier push on the level, so the height is unchanged.
        ExpectNear(record.finalCentre, {At(mover).x, 100, At(mover).z});
    }
    // These counts run over both moves, so the soldier was struck with range 0 as well, when the
    // record did not list him.
    EXPECT_EQ(soldier->m_struckBy, 2);
    EXPECT_EQ(mover->m_impacts, 2);
    EXPECT_LT(At(mover).z, 0.0f);  // pushed back from the wall
    EXPECT_GT(At(mover).x, 0.0f);  // and from the soldier
}

TEST_F(MoveCollisionTest, TheSweepSnapsOntoGroundWithin30BelowTheFeet) {
    struct Case {
        const char* what;
        std::vector<float> floors;
        bool snapped;
        int groundFound;
    };
    // The feet are at the frame's height, because the centre offset equals the half height of 90.
    // Ground 30.5 below is out of snapping reach but is still found: its height is reported while
    // the soldier stays at 0.
    const Case cases[] = {
        {"ground 29.5 below", {-29.5f}, true, 1},
        {"ground 30.5 below", {-30.5f}, false, 1},
        {"no ground", {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0x0000000C});
        for (float y : c.floors) rwwriter::AddFloor(w, -300, -300, 300, 300, y);
        rwwriter::AddFloor(w, 2000, 2000, 2100, 2100, 0);  // keeps a world without the floors
        AddWorld(w);
        TestEntity* soldier = Mover({0, 0, 0}, 0x20 | 1);
        soldier->m_radius = 30;
        soldier->m_halfHeight = 90;
        soldier->m_centreOffset = {0, 90, 0};
        const MoveResult r = Sweep(soldier);
        EXPECT_EQ(r.groundFound, c.groundFound);
        EXPECT_EQ(r.step, c.snapped ? 1 : 0);
        EXPECT_EQ(r.ground, c.snapped ? 1 : 0);
        if (!c.floors.empty()) {
            EXPECT_NEAR(r.groundHeight, c.floors[0], 0.01f);
        }
        EXPECT_NEAR(At(soldier).y, c.snapped ? c.floors[0] : 0.0f, 0.01f);
        // The index comes from the surface word given to the world, 0x0C = 12, and is set for
        // ground that was found even without a snap. With no ground it is -1.
        EXPECT_EQ(soldier->m_surfaceIndex, c.floors.empty() ? -1 : 12);
        // The stored centre must follow the snap: for the floor at -29.5 it ends at -29.5 + 90 =
        // 60.5.
        ExpectNear(soldier->m_collisionCentre, {0, At(soldier).y + 90, 0}, 0.01f);
        GameEntity::DestroyNow(soldier);
    }
}

TEST_F(MoveCollisionTest, EveryCandidateSectorIsGatheredPastTheOldListSize) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddFloor(w, -400, -400, 400, 400, 0, 40);
    // At most two triangles fit in a sector, so the floor of 20 by 20 tiles is cut into very many.
    // The limit has to be set before AddWorld builds the sectors.
    w.maxTrianglesPerSector = 2;
    RpWorld* world = AddWorld(w);
    const RwSphere sphere{{13.1f, 20, -17.3f}, 150};  // its box on no tile boundary
    // Counts the sectors independently. On each axis the distance to the box is 0 inside its range
    // and otherwise the gap to the nearer side, and the squared gaps are added and compared with
    // the squared radius.
    int expected = 0;
    for (int i = 0; i < world->numWorldSectors; ++i) {
        const RwBBox& b = world->sectors[i]->boundingBox;
        auto axis = [](float v, float lo, float hi) { return v < lo ? lo - v : v > hi ? v - hi : 0.0f; };
        const float dx = axis(sphere.center.x, b.inf.x, b.sup.x), dy = axis(sphere.center.y, b.inf.y, b.sup.y),
                    dz = axis(sphere.center.z, b.inf.z, b.sup.z);
        if (dx * dx + dy * dy + dz * dz <= sphere.radius * sphere.radius) ++expected;
    }
    // The sphere cuts the floor in a circle of radius about 148.7, the area of some 173 tiles, so
    // the check on the count covers well over 128 sectors.
    ASSERT_GT(expected, 128);
    CollisionFifo& fifo = ResetCollisionFifo();
    CollectSphereSectors(world, &sphere);
    // Each sector takes two entries in the queue, hence twice the number counted.
    EXPECT_EQ(fifo.Count(), 2 * expected);
}

TEST_F(MoveCollisionTest, ASweepOverManySmallTrianglesKeepsEveryClosestPoint) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddFloor(w, -100, -100, 100, 100, -25, 40);  // 3200 triangles, 5 units a side
    w.maxTrianglesPerSector = 8;
    AddWorld(w);
    TestEntity* soldier = Mover({0, 0, 0}, 0x20 | 1);
    ContactRecord record;
    const MoveResult r = Sweep(soldier, &record);
    const CollisionJob& job = GetCollisionJob();
    // Read straight after the sweep, while the job still holds that sweep's work. As many results
    // as queued triangles means that none was lost.
    EXPECT_GT(job.Queued(), 127);
    EXPECT_EQ(job.ResultCount(), job.Queued());
    EXPECT_EQ(r.contact, 1);
    // Pushed out triangle by triangle until the radius about rests on the floor.
    EXPECT_NEAR(At(soldier).y, 25.0f, 0.5f);
}

TEST_F(MoveCollisionTest, ShadowReceiversHaveTheirOwnArray) {
    rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0});
    rwwriter::AddFloor(w, -100, -100, 100, 100, -100, 15);  // 450 triangles
    RpWorld* world = AddWorld(w);
    ContactTriangleList& contacts = GetContactTriangles();
    ShadowTriangleList& shadows = GetShadowTriangles();
    contacts.Reset();
    shadows.Reset();
    // The count does not start at 0 but at kFirst, so an empty list already reads 150 and kEnd is
    // an index, not a number of triangles.
    EXPECT_EQ(shadows.count, ShadowTriangleList::kFirst);  // 150: none yet
    const RwV3d mark{7, 7, 7};
    const RwV3d* const v[3] = {&mark, &mark, &mark};
    // Fills 300 contact entries with a recognizable value, covering the indices from 150 on that
    // the shadow list uses too. The loop after the gather shows that none was overwritten.
    for (int i = 0; i < 300; ++i) contacts.Append(v, &mark);
    const RwSphere sphere{{0, 0, 0}, 150};
    ResetCollisionFifo();
    CollectSphereSectors(world, &sphere);
    // drops is a running total, so only the difference across the call is compared.
    const int drops = shadows.drops;
    GatherShadowTriangles(&sphere, nullptr);
    EXPECT_EQ(shadows.count, ShadowTriangleList::kEnd);
    // The range from 150 to kEnd takes 150 triangles and the other 300 are counted as dropped. The
    // corner tiles count too, although their nearest points are about 158 from the centre, so the
    // total does not hang on an exact test against the sphere.
    EXPECT_EQ(shadows.drops - drops, 450 - 150);
    EXPECT_EQ(shadows.Normal(150).y, 1.0f);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(contacts.vertices[i][1].x, 7.0f) << i;
    contacts.Reset();
}

TEST_F(MoveCollisionTest, ARiderStaysOnWhatCarriesIt) {
    AddFloorWorld(-2000);
    // The platform's top is at -100. The rider's bottom starts at -110, so the ride lifts him by
    // 10 to y = 0 and hangs his frame under the platform's.
    TestEntity* platform = Obstacle({0, -150, 0}, 50);
    TestEntity* rider = Mover({0, -10, 0});
    MoveResult r = Ride(rider);
    EXPECT_EQ(r.ground, 1);
    EXPECT_EQ(r.groundFound, 1);
    ASSERT_EQ(RwFrameGetParent(rider->GetRootFrame()), platform->GetRootFrame());
    EXPECT_NEAR(At(rider).y, 0.0f, 1e-3f);
    // For a rider the reported ground height is that of his frame, 0 here, not that of the
    // platform's top at -100.
    EXPECT_NEAR(r.groundHeight, At(rider).y, 1e-3f);
    // A frame later, still standing on it: it stays attached.
    Lower(rider, 2);
    r = Ride(rider);
    EXPECT_EQ(RwFrameGetParent(rider->GetRootFrame()), platform->GetRootFrame());
    EXPECT_EQ(r.groundFound, 1);
    // The platform carries it.
    const RwV3d move{100, 0, 0};
    RwFrameTranslate(platform->GetRootFrame(), &move, rwCOMBINEPOSTCONCAT);
    // The platform's frame is the parent, so updating it is what carries the change on to the
    // rider's world position.
    RwFrameUpdateObjects(platform->GetRootFrame());
    EXPECT_NEAR(At(rider).x, 100.0f, 1e-3f);
    // Lifted off it: detached where it is.
    Lower(rider, -300);
    const RwV3d before = At(rider);
    r = Ride(rider);
    EXPECT_EQ(RwFrameGetParent(rider->GetRootFrame()), nullptr);
    EXPECT_EQ(r.groundFound, 0);
    // The frame must be taken off its parent without a jump: the local matrix has to become the
    // world one, or the rider would lose the platform's offset.
    ExpectNear(At(rider), before);
}

TEST_F(MoveCollisionTest, ThePlayersMoveStandsOnTheFloorAndClimbsOutOfIt) {
    struct Case {
        const char* what;
        float floor;
        float tiles;
        float frameAfter;
    };
    // A floor at -2 is reported but leaves the frame at 0, while one at 5 raises the frame by that
    // same 5. The last case repeats the first with 40 by 40 tiles, which is 3200 triangles.
    const Case cases[] = {
        {"a floor just below the feet", -2, 1, 0},
        {"a floor 5 above the feet", 5, 1, 5},
        {"a floor of more triangles than the list holds", -2, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rwwriter::WorldDesc w = rwwriter::SurfaceWorld({0x00000003});
        rwwriter::AddFloor(w, -80, -80, 80, 80, c.floor, static_cast<int>(c.tiles));
        AddWorld(w);
        TestEntity* player = Mover({0, 0, 0}, 0x10 | 1);
        const RwV3d radii{30, 90, 30};
        float height = 0;
        int ground = 0, contact = 0, standing = 0, done = 0;
        const int drops = GetContactTriangles().drops;
        MovePlayerEllipsoid(player, player->GetRootFrame(), &player->m_centreOffset, &radii, 0.0f, 0.0f, 0.0f, &height,
                            &ground, &contact, &standing, &done);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(ground, 1);
        EXPECT_EQ(contact, 1);
        // The world's own floor does not count as standing on something; the next test gets 1 here
        // from an entity.
        EXPECT_EQ(standing, 0);
        EXPECT_NEAR(height, c.floor, 1e-3f);
        EXPECT_NEAR(At(player).y, c.frameAfter, 1e-3f);
        // Unchanged drops show that even the 3200 triangles were handled without losing one.
        EXPECT_EQ(GetContactTriangles().drops, drops);
        EXPECT_EQ(player->m_surfaceIndex, 3);
        GameEntity::DestroyNow(player);
    }
}

// The player's frame stands at his eye: standing on an entity, his ground is
// the entity's top under his feet, as on the world's floor, not his frame.
TEST_F(MoveCollisionTest, ThePlayerStandingOnAnEntityFindsItsTopUnderHisFeet) {
    AddFloorWorld(-1000);
    Obstacle({0, -52, 0}, 50);  // its top 2 below the feet
    TestEntity* player = Mover({0, 100, 0}, 0x10 | 1);
    const RwV3d radii{20, 90, 20};
    float height = 0;
    int ground = 0, contact = 0, standing = 0, done = 0;
    MovePlayerEllipsoid(player, player->GetRootFrame(), &player->m_centreOffset, &radii, 0.0f, 0.0f, 0.0f, &height,
                        &ground, &contact, &standing, &done);
    EXPECT_EQ(ground, 1);
    EXPECT_EQ(standing, 1) << "on the entity";
    EXPECT_NEAR(height, -2.0f, 1e-3f) << "its top, not the eye's height";
    // Standing on the obstacle can leave the player's frame as a child of the obstacle's. It is
    // taken off first, so that destroying the player does not involve a frame still linked to
    // another entity.
    if (RwFrameGetParent(player->GetRootFrame())) FrameDetachKeepWorld(player->GetRootFrame());
    GameEntity::DestroyNow(player);
}

TEST_F(MoveCollisionTest, AnObstacleThatMovesAwayWhenStruckLeavesTheWalkWhole) {
    AddFloorWorld(-1000);
    // Three crates around the mover in one sector. Each one struck takes
    // the others away and back, with a ray query over the entities between,
    // which re-ties their models (new links in the sector) while the walk of
    // that sector is on.
    std::vector<ProbeEntity*> crates;
    for (const RwV3d& at : {RwV3d{40, 0, 0}, RwV3d{-40, 0, 0}, RwV3d{0, 0, 40}}) {
        ProbeEntity::Options o;
        ProbeEntity* crate = ProbeEntity::Create(o);
        crate->SetState(eEntityCollision);
        RpClump* clump = BoxModel(at, 15);
        crate->m_rootFrameRef.Set(RpClumpGetFrame(clump));
        crate->m_collisionClump.Set(clump);
        crate->m_collisionClump.SetOwner(crate);
        RpWorldAddClump(GetSectionSlot(0).collision, clump);
        crates.push_back(crate);
    }
    // The callbacks are set only once the list is complete, because they reach the other crates
    // through it while the move is running.
    for (ProbeEntity* crate : crates) {
        crate->m_onStruck = [crate, &crates] {
            const RwV3d a{0, 500, 0}, b{0, -500, 0};
            // The two shifts cancel out, so the crates are back in place when the walk goes on;
            // only their links in the sector are new.
            for (float by : {1500.0f, -1500.0f}) {
                for (ProbeEntity* other : crates) {
                    if (other == crate) continue;
                    const RwV3d d{by, 0, 0};
                    RwFrameTranslate(other->GetRootFrame(), &d, rwCOMBINEPOSTCONCAT);
                    RwFrameUpdateObjects(other->GetRootFrame());
                }
                WorldLineQuery(&a, &b, nullptr, nullptr, 0, 1, 1);
            }
        };
    }
    TestEntity* mover = Mover({0, 0, 0});
    mover->m_radius = 40;
    Move(mover);
    // Exactly one strike each: a walk that lost its place on the renewed links would miss a crate,
    // and one that started over would strike a crate twice.
    for (ProbeEntity* crate : crates) EXPECT_EQ(crate->m_struckBy, 1);
}
