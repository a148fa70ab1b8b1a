#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "collision_fixture.h"
#include "disctool/demo_level.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_world.h"
#include "platform/rw/rw_frame.h"
#include "world/collision/collision_programs.h"
#include "world/collision/triangle_tests.h"
#include "probe_entity.h"
#include "platform/rw/rp_clump.h"
#include "world/collision/explosion_record.h"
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
    // A blast's target (class 0x100) with a box model of the half size in
    // the section world under it, and the box's atomic; none when the pool
    // is full.
    ProbeEntity* SoldierInSection(const RwV3d& at, float half, RpAtomic** atomic) {
        ProbeEntity::Options o;
        o.kind = 0x100;
        ProbeEntity* e = ProbeEntity::Create(o);
        if (!e) return nullptr;
        e->SetState(eEntityCollision);
        e->m_queryMask = 0x100;
        RpClump* clump = BoxModel(at, half);
        e->m_collisionClump.Set(clump);
        e->m_collisionClump.SetOwner(e);
        RpWorldAddClump(GetSectionSlotWorld(static_cast<int>(at.x / 400)), clump);
        *atomic = clump->atomicFirst;
        return e;
    }
};

// Every triangle of the loaded collision worlds, by slot, sector and index,
// with its vertices and unit normal; stops at a fatal failure.
template <typename Visit>
void ForEachLevelTriangle(Visit visit) {
    for (int slot = 0; slot <= kQueryLevelSlot; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        if (!world) continue;
        for (RwInt32 s = 0; s < world->numWorldSectors; ++s) {
            const RpWorldSector* sector = world->sectors[s];
            for (RwInt32 t = 0; t < sector->numTriangles; ++t) {
                const RpTriangle& tri = sector->triangles[t];
                const RwV3d* v[3] = {&sector->vertices[tri.vertIndex[0]], &sector->vertices[tri.vertIndex[1]],
                                     &sector->vertices[tri.vertIndex[2]]};
                visit(slot, s, t, v, RpCollisionTriangleNormal(v[0], v[1], v[2]));
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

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
    ForEachLevelTriangle([&](int slot, RwInt32 s, RwInt32 t, const RwV3d* const v[3], const RwV3d& n) {
        const RwV3d mid{(v[0]->x + v[1]->x + v[2]->x) / 3, (v[0]->y + v[1]->y + v[2]->y) / 3,
                        (v[0]->z + v[1]->z + v[2]->z) / 3};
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
    });
    EXPECT_GT(triangles, 100);
    EXPECT_GT(met, 1000);
    EXPECT_GT(missed, 1000);
}

// The segment walks of each world (its box, its sectors' planes and boxes,
// their trees) against the segment test of every triangle: the nearest hit
// lies at the same parameter to the bit, and a first-hit walk finds a hit
// exactly when some triangle has one. Segments down through the level on a
// grid that takes in the section and tile edges and the level's ends; level
// with the floor and the crates' tops (segments that do not move up or down)
// along and across the sections; across the whole level and far beyond it;
// short ones by the floor; and scattered ones.
TEST_F(DemoLevelCollisionTest, EverySegmentFindsTheNearestHitTheTestOfEveryTriangleFinds) {
    std::vector<RwLine> segments;
    for (float x = -40; x <= 1240; x += 400.0f / 24) {
        for (float z : {-20.0f, 0.0f, 75.0f, 130.0f, 200.0f, 400.0f / 3, 399.99f, 420.0f}) {
            segments.push_back({{x, 250, z}, {x, -3900, z}});
            segments.push_back({{x, 60.5f, z}, {x, 59.5f, z}});
        }
    }
    for (float y : {0.0f, 0.5f, 30.0f, 60.0f}) {
        for (float z : {0.0f, 90.0f, 130.0f, 200.0f, 400.0f}) {
            segments.push_back({{-100, y, z}, {1300, y, z}});
            segments.push_back({{1300, y, z + 1}, {-100, y, z + 1}});
        }
        for (float x : {0.0f, 130.0f, 400.0f, 530.0f, 800.0f, 1199.0f}) segments.push_back({{x, y, -50}, {x, y, 450}});
    }
    segments.push_back({{-5000, 300, -5000}, {5000, -300, 5000}});
    segments.push_back({{-5000, -1, 200}, {-4000, -1, 200}});
    std::mt19937 random(23);
    std::uniform_real_distribution<float> x(-100, 1300), y(-50, 300), z(-50, 450), nudge(-0.3f, 0.3f);
    for (int i = 0; i < 400; ++i) {
        const RwV3d a{x(random), y(random), z(random)};
        segments.push_back({a, {x(random), y(random), z(random)}});
        segments.push_back({{a.x, 0.1f, a.z}, {a.x + nudge(random), -0.1f, a.z + nudge(random)}});
    }
    // Per segment and slot, the nearest parameter of all the slot's triangles.
    const auto nearestOfEvery = [](const RwLine& l, int wanted) {
        const float start[4] = {l.start.x, l.start.y, l.start.z, 1.0f};
        const float direction[4] = {l.end.x - l.start.x, l.end.y - l.start.y, l.end.z - l.start.z, 1.0f};
        float best = 2.0f;
        ForEachLevelTriangle([&](int slot, RwInt32, RwInt32, const RwV3d* const v[3], const RwV3d&) {
            float along = 0.0f;
            if (slot == wanted && SegmentTriangleProgram(start, direction, v[0], v[1], v[2], &along) && along < best)
                best = along;
        });
        return best;
    };
    int hits = 0, misses = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const RwLine& l = segments[i];
        for (int slot = 0; slot <= kQueryLevelSlot; ++slot) {
            RpWorld* world = SlotCollisionWorld(slot);
            if (!world) continue;
            const float expected = nearestOfEvery(l, slot);
            SegmentHit nearest, first;
            const bool found = WorldCollisionQuery(world, &l, &nearest, 1, 0, eSurfaceSkipIfAny);
            ASSERT_EQ(found, expected <= 1.0f) << "segment " << i << " slot " << slot;
            ASSERT_EQ(WorldCollisionQuery(world, &l, &first, 0, 0, eSurfaceSkipIfAny), found)
                << "segment " << i << " slot " << slot;
            if (found) {
                EXPECT_EQ(nearest.t, expected) << "segment " << i << " slot " << slot;
            }
            (found ? hits : misses) += 1;
        }
    }
    EXPECT_GT(hits, 500);
    EXPECT_GT(misses, 1000);
}

namespace {

// What a move hands back, with where it left the mover, bit for bit.
struct MoveOutcome {
    RwV3d at{};
    float groundHeight = 0;
    int step = 0, groundFound = 0, contact = 0, ground = 0, wall = 0;
    bool operator==(const MoveOutcome& o) const {
        return std::memcmp(&at, &o.at, sizeof at) == 0 &&
               std::memcmp(&groundHeight, &o.groundHeight, sizeof groundHeight) == 0 && step == o.step &&
               groundFound == o.groundFound && contact == o.contact && ground == o.ground && wall == o.wall;
    }
};

std::ostream& operator<<(std::ostream& out, const MoveOutcome& o) {
    return out << "at (" << o.at.x << ", " << o.at.y << ", " << o.at.z << ") ground height " << o.groundHeight
               << " step " << o.step << " found " << o.groundFound << " contact " << o.contact << " ground "
               << o.ground << " wall " << o.wall;
}

enum class MoveKind { Ellipsoid, Sweep, Riding };

// The moves with their shortcuts against the full walks of every box and
// line they meet, restoring the setting whatever happens.
class DemoLevelMoveShortcutsTest : public DemoLevelCollisionTest {
protected:
    void TearDown() override {
        SetMoveCollisionShortcuts(true);
        DemoLevelCollisionTest::TearDown();
    }
    static void Place(GameEntity* e, const RwV3d& at) {
        RwFrame* frame = e->GetRootFrame();
        if (RwFrameGetParent(frame)) RwFrameRemoveChild(frame);
        RwFrameGetMatrix(frame)->pos = at;
        RwFrameUpdateObjects(frame);
    }
    static MoveOutcome Move(GameEntity* e, MoveKind kind) {
        MoveOutcome r;
        const RwV3d radii{e->m_radius, e->m_halfHeight, e->m_radius};
        RwFrame* frame = e->GetRootFrame();
        switch (kind) {
            case MoveKind::Ellipsoid:
                MoveEllipsoid(e, frame, &e->m_centreOffset, &r.step, &radii, &r.groundHeight, &r.groundFound,
                              &r.contact, e->m_stepHeight, &r.ground, &r.wall, nullptr);
                break;
            case MoveKind::Sweep:
                SweepEntityAgainstWorld(e, frame, &e->m_centreOffset, &r.step, &radii, &r.groundHeight,
                                        &r.groundFound, &r.contact, e->m_stepHeight, &r.ground, &r.wall, nullptr, 1);
                break;
            case MoveKind::Riding:
                MoveEllipsoidRiding(e, frame, &e->m_centreOffset, &r.step, &radii, &r.groundHeight,
                                    &r.groundFound, &r.contact, e->m_stepHeight, &r.ground, nullptr);
                break;
        }
        r.at = RwFrameGetLTM(frame)->pos;
        return r;
    }
    TestEntity* Shaped(const RwV3d& at, int shape) {
        // A soldier's volume, a vehicle's, a small prop's.
        struct Shape {
            float radius, halfHeight, centreY, stepHeight;
        };
        static constexpr Shape kShapes[3] = {{30, 90, 90, 20}, {60, 40, 40, 10}, {10, 10, 10, 5}};
        const Shape& s = kShapes[shape % 3];
        TestEntity* e = Mover(at);
        e->m_radius = s.radius;
        e->m_halfHeight = s.halfHeight;
        e->m_centreOffset = {0, s.centreY, 0};
        e->m_stepHeight = s.stepHeight;
        return e;
    }
};

}  // namespace

// Movers scattered over the three sections and past their edges, falling and
// walking for 60 frames into the crates, steps, ramps and walls, while a
// platform moves through them pushing those in its way and carrying its
// riders: each frame's positions, contacts and ground heights are the same
// bit for bit with the shortcuts as with the full walks.
TEST_F(DemoLevelMoveShortcutsTest, MovesOverTheLevelEndAsTheFullWalksLeaveThem) {
    TestEntity* platform = Obstacle({100, 30, 200}, 40);
    TestEntity* crate = Obstacle({520, 20, 140}, 25, 1);
    const RwV3d platformStart = At(platform);
    const RwV3d crateAt = At(crate);
    struct Walker {
        RwV3d start, velocity;
        MoveKind kind;
        int shape;
    };
    std::vector<Walker> walkers;
    std::mt19937 random(63);
    std::uniform_real_distribution<float> x(-20, 1220), z(-20, 420), y(0, 200), speed(-4, 4);
    for (int i = 0; i < 48; ++i) {
        walkers.push_back({{x(random), y(random), z(random)}, {speed(random), 0, speed(random)},
                           i % 2 ? MoveKind::Sweep : MoveKind::Ellipsoid, i / 2});
    }
    // In the platform's path, standing on it, and beside the crate.
    for (float across : {170.0f, 230.0f}) walkers.push_back({{across, 0, 200}, {0, 0, 0}, MoveKind::Ellipsoid, 0});
    walkers.push_back({{250, 0, 195}, {-1, 0, 0}, MoveKind::Sweep, 0});
    walkers.push_back({{100, 75, 200}, {0, 0, 0}, MoveKind::Riding, 2});
    walkers.push_back({{110, 75, 190}, {0, 0, 0}, MoveKind::Riding, 1});
    walkers.push_back({{480, 0, 140}, {2, 0, 0}, MoveKind::Ellipsoid, 1});

    std::vector<TestEntity*> movers;
    for (const Walker& w : walkers) {
        movers.push_back(Shaped(w.start, w.shape));
        ASSERT_NE(movers.back(), nullptr);
    }
    const auto run = [&](bool shortcuts) {
        SetMoveCollisionShortcuts(shortcuts);
        Place(platform, platformStart);
        Place(crate, crateAt);
        for (std::size_t i = 0; i < movers.size(); ++i) Place(movers[i], walkers[i].start);
        std::vector<MoveOutcome> frames;
        for (int frame = 0; frame < 60; ++frame) {
            const RwV3d carry{6, frame % 20 < 10 ? 1.0f : -1.0f, 0};
            RwFrameTranslate(platform->GetRootFrame(), &carry, rwCOMBINEPOSTCONCAT);
            RwFrameUpdateObjects(platform->GetRootFrame());
            for (std::size_t i = 0; i < movers.size(); ++i) {
                const RwV3d step{walkers[i].velocity.x, -4, walkers[i].velocity.z};
                RwFrameTranslate(movers[i]->GetRootFrame(), &step, rwCOMBINEPOSTCONCAT);
                RwFrameUpdateObjects(movers[i]->GetRootFrame());
                frames.push_back(Move(movers[i], walkers[i].kind));
            }
        }
        return frames;
    };
    const std::vector<MoveOutcome> full = run(false);
    const std::vector<MoveOutcome> shortcut = run(true);
    ASSERT_EQ(shortcut.size(), full.size());
    int contacts = 0, walls = 0, grounded = 0, unsupported = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        ASSERT_EQ(shortcut[i], full[i]) << "frame " << i / walkers.size() << " mover " << i % walkers.size();
        contacts += full[i].contact;
        walls += full[i].wall;
        (full[i].groundFound ? grounded : unsupported) += 1;
    }
    // The run meets what the shortcuts pass over and keep.
    EXPECT_GT(contacts, 500);
    EXPECT_GT(walls, 20);
    EXPECT_GT(grounded, 500);
    EXPECT_GT(unsupported, 20);
}

// The ground each move finds under a close grid over the level (crate
// edges, the step, the ramp, the wall, between sections and past their
// edges), from several heights: the same with the shortcuts as without.
TEST_F(DemoLevelMoveShortcutsTest, TheGroundUnderEveryPointOfTheLevelIsFoundAsTheFullWalksFindIt) {
    TestEntity* soldier = Shaped({0, 0, 0}, 0);
    TestEntity* prop = Shaped({0, 0, 0}, 2);
    int points = 0, found = 0;
    for (float gx = -12; gx < 1215; gx += 13.3f) {
        for (float gz = -12; gz < 415; gz += 13.3f) {
            for (float gy : {-5.0f, 14.0f, 61.0f, 150.0f}) {
                const RwV3d at{gx, gy, gz};
                for (auto [e, kind] : {std::pair{soldier, MoveKind::Sweep}, std::pair{prop, MoveKind::Ellipsoid}}) {
                    MoveOutcome outcome[2];
                    for (int shortcuts = 0; shortcuts < 2; ++shortcuts) {
                        SetMoveCollisionShortcuts(shortcuts != 0);
                        Place(e, at);
                        outcome[shortcuts] = Move(e, kind);
                    }
                    ASSERT_EQ(outcome[1], outcome[0]) << "at (" << gx << ", " << gy << ", " << gz << ")";
                    ++points;
                    found += outcome[0].groundFound;
                }
            }
        }
    }
    EXPECT_GT(found, points / 2);
    EXPECT_LT(found, points);
}

// The ellipsoid moves' rejection against the exact test it stands for: a
// triangle it passes over has its closest point to the centre outside the
// ellipsoid, for ellipsoids scattered about every triangle of the level and
// ones placed just past the reach along an axis.
TEST_F(DemoLevelCollisionTest, TheEllipsoidRejectionPassesOverOnlyTrianglesOutsideTheEllipsoid) {
    std::mt19937 random(29);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), radius(1.0f, 100.0f);
    int apart = 0, kept = 0;
    ForEachLevelTriangle([&](int slot, RwInt32 s, RwInt32 t, const RwV3d* const v[3], const RwV3d& n) {
        for (int k = 0; k < 24; ++k) {
            const RwV3d radii{radius(random), radius(random), radius(random)};
            const RwV3d reach = EllipsoidReach(radii);
            const RwV3d& corner = *v[k % 3];
            RwV3d centre{corner.x + unit(random) * 2 * radii.x, corner.y + unit(random) * 2 * radii.y,
                         corner.z + unit(random) * 2 * radii.z};
            if (k >= 16) {
                // Just past the reach from the corner along one axis.
                const int axis = k % 3;
                const float side = k % 2 ? 1.0f : -1.0f;
                centre = corner;
                (axis == 0 ? centre.x : axis == 1 ? centre.y : centre.z) +=
                    side * ((axis == 0 ? reach.x : axis == 1 ? reach.y : reach.z) + 0.02f);
            }
            if (!EllipsoidPlainlyApart(centre, reach, v)) {
                ++kept;
                continue;
            }
            ++apart;
            RwV3d closest = centre;
            ClosestPointOnTriangle(v, &n, &closest);
            const RwV3d d{centre.x - closest.x, centre.y - closest.y, centre.z - closest.z};
            // As the move works it out.
            const RwV3d inverse{1 / (radii.x * radii.x), 1 / (radii.y * radii.y), 1 / (radii.z * radii.z)};
            const float h = d.x * d.x * inverse.x + d.y * d.y * inverse.y + d.z * d.z * inverse.z;
            ASSERT_GE(h, 1.0f) << "slot " << slot << " sector " << s << " triangle " << t << " case " << k;
        }
    });
    EXPECT_GT(apart, 1000);
    EXPECT_GT(kept, 1000);
}

// Blasts along the level, across the sections' boundaries and past their
// ends, against soldiers standing by each boundary in each section: each
// soldier is told of exactly the blasts whose walk of every loaded world
// meets its atomic, the worlds the blast's box misses included.
TEST_F(DemoLevelCollisionTest, ABlastTellsWhomTheWalkOfEveryWorldFinds) {
    struct Standing {
        ProbeEntity* entity;
        RpAtomic* atomic;
    };
    std::vector<Standing> soldiers;
    for (float x : {5.0f, 395.0f, 405.0f, 795.0f, 805.0f, 1195.0f}) {
        RpAtomic* atomic = nullptr;
        ProbeEntity* e = SoldierInSection({x, 40, 200}, 10, &atomic);
        ASSERT_NE(e, nullptr);
        soldiers.push_back({e, atomic});
    }
    RwFrame* at = TestFrameAt({0, 0, 0});
    ExplosionRecord record;
    record.flags = 0x100;
    record.radiusX = record.radiusY = record.radiusZ = 180;
    std::vector<int> expected(soldiers.size(), 0);
    std::set<const RpAtomic*> met;
    const auto meet = [](RpIntersection*, RpWorldSector*, RpAtomic* atomic, RwReal, void* data) {
        static_cast<std::set<const RpAtomic*>*>(data)->insert(atomic);
        return atomic;
    };
    for (float x = -400; x <= 1600; x += 17) {
        for (float y : {40.0f, 300.0f}) {
            const RwV3d centre{x, y, 230};
            RwFrameGetMatrix(at)->pos = centre;
            RwFrameUpdateObjects(at);
            record.matrix = RwFrameGetLTM(at);
            SphereQuerySections(&record);
            RpIntersection in{};
            in.type = rpINTERSECTSPHERE;
            in.t.sphere = RwSphere{centre, record.radiusX};
            met.clear();
            for (int slot = 0; slot <= kQueryLevelSlot; ++slot) {
                if (RpWorld* world = SlotCollisionWorld(slot)) RpWorldForAllAtomicIntersections(world, &in, meet, &met);
            }
            for (std::size_t i = 0; i < soldiers.size(); ++i) {
                expected[i] += met.count(soldiers[i].atomic) != 0 ? 1 : 0;
                EXPECT_EQ(soldiers[i].entity->m_explosions, expected[i]) << "soldier " << i << " blast at " << x;
            }
        }
    }
    for (int told : expected) EXPECT_GT(told, 10);
    RwFrameDestroy(at);
}

namespace {

// The atomics a blast reaches in one world, by a walk of every sector of its
// plane tree, left before right, with no plane dropping any: those of each
// sector whose box meets the blast's box, in their ties' order, each the
// first time it is met and only when its sphere meets the blast's.
void BlastOrderOfEverySector(const RpSector* node, const RwSphere& blast, std::vector<const RpAtomic*>* seen,
                             std::vector<const RpAtomic*>* reached) {
    if (!node) return;
    if (node->type != rwSECTORATOMIC) {
        const auto* plane = reinterpret_cast<const RpPlaneSector*>(node);
        BlastOrderOfEverySector(plane->leftSubTree, blast, seen, reached);
        BlastOrderOfEverySector(plane->rightSubTree, blast, seen, reached);
        return;
    }
    const auto* sector = reinterpret_cast<const RpWorldSector*>(node);
    const RwBBox& b = sector->boundingBox;
    const RwV3d& c = blast.center;
    const float r = blast.radius;
    if (b.inf.x > c.x + r || b.sup.x < c.x - r || b.inf.y > c.y + r || b.sup.y < c.y - r || b.inf.z > c.z + r ||
        b.sup.z < c.z - r)
        return;
    for (const RpTie* tie = sector->tieFirst; tie; tie = tie->sectorNext) {
        if (std::find(seen->begin(), seen->end(), tie->atomic) != seen->end()) continue;
        seen->push_back(tie->atomic);
        const RwSphere& s = *RpAtomicGetWorldBoundingSphere(tie->atomic);
        const RwV3d d{s.center.x - c.x, s.center.y - c.y, s.center.z - c.z};
        if (d.x * d.x + d.y * d.y + d.z * d.z <= (s.radius + r) * (s.radius + r)) reached->push_back(tie->atomic);
    }
}

}  // namespace

// Soldiers on a grid over the level, many of them across sector and section
// edges, and blasts on another: each blast tells exactly the soldiers the
// walk of every sector finds, in that order.
TEST_F(DemoLevelCollisionTest, ABlastTellsItsSoldiersInTheOrderOfAWalkOfEverySector) {
    std::vector<ProbeEntity*> soldiers;
    std::vector<const RpAtomic*> atomics;
    std::vector<int> told;
    for (float x = 10; x < 1200; x += 137) {
        for (float z = 15; z < 400; z += 110) {
            RpAtomic* atomic = nullptr;
            ProbeEntity* e =
                SoldierInSection({x, 40, z}, 12 + static_cast<float>(soldiers.size() % 3) * 10, &atomic);
            ASSERT_NE(e, nullptr);
            const int index = static_cast<int>(soldiers.size());
            e->m_onBlast = [&told, index] { told.push_back(index); };
            soldiers.push_back(e);
            atomics.push_back(atomic);
        }
    }
    RwFrame* at = TestFrameAt({0, 0, 0});
    ExplosionRecord record;
    record.flags = 0x100;
    int blasts = 0, tellings = 0;
    for (float x = -150; x <= 1350; x += 61) {
        for (float z : {-60.0f, 90.0f, 200.0f, 330.0f}) {
            for (float radius : {45.0f, 210.0f}) {
                const RwV3d centre{x, 50, z};
                RwFrameGetMatrix(at)->pos = centre;
                RwFrameUpdateObjects(at);
                record.matrix = RwFrameGetLTM(at);
                record.radiusX = record.radiusY = record.radiusZ = radius;
                told.clear();
                SphereQuerySections(&record);
                std::vector<int> expected;
                for (int slot = 0; slot <= kQueryLevelSlot; ++slot) {
                    RpWorld* world = SlotCollisionWorld(slot);
                    if (!world) continue;
                    std::vector<const RpAtomic*> seen, reached;
                    BlastOrderOfEverySector(world->rootSector, RwSphere{centre, radius}, &seen, &reached);
                    for (const RpAtomic* a : reached)
                        expected.push_back(static_cast<int>(std::find(atomics.begin(), atomics.end(), a) - atomics.begin()));
                }
                ASSERT_EQ(told, expected) << "blast at " << x << ", " << z << " of radius " << radius;
                ++blasts;
                tellings += static_cast<int>(told.size());
            }
        }
    }
    EXPECT_GT(tellings, 3 * blasts);
    for (ProbeEntity* e : soldiers) EXPECT_GT(e->m_explosions, 0);
    RwFrameDestroy(at);
}
