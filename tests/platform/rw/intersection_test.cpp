/*
 * Checks the intersection queries on worlds and atomics built in memory: triangles of a world,
 * atomics by their bounding spheres, and the triangles of one atomic. Queries go through a
 * callback that copies its hits into a caller's struct passed as void*, and its return value
 * decides whether the walk goes on. The tests compare those records with distances worked out by
 * hand, with a loop over the triangles of each sector, or with the walk driven by hand through the
 * sector and leaf iterators. The last tests call the triangle, box, sphere and min/max helpers
 * directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_intersection.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_v3d.h"
#include "platform/rw/rw_v3d_ops.h"
#include "rwwriter/clump_writer.h"
#include "support/rw_engine_fixture.h"
#include "world_fixtures.h"

namespace {

class IntersectionTest : public RwEngineTest {};

struct Hit {
    // Counts within the hit's own sector, so it identifies a triangle only together with the
    // sector pointer.
    RwInt32 index;
    // For a line this is the fraction from start (0) to end (1); for a sphere it is the gap to the
    // triangle divided by the radius.
    RwReal distance;
    RpWorldSector* sector;
    RwV3d normal;
};

struct Hits {
    std::vector<Hit> hits;
    // The walk is cut off at the hit that reaches this count, so a test expecting 1000 or more
    // hits must raise it.
    std::size_t stopAfter = 1000;
};

// Callback for the world triangle walks; data must point to a Hits that outlives the walk. It
// copies what the tests need and returns tri to go on or null to stop.
RpCollisionTriangle* Record(RpIntersection*, RpWorldSector* sector, RpCollisionTriangle* tri, RwReal distance,
                            void* data) {
    auto* out = static_cast<Hits*>(data);
    out->hits.push_back(Hit{tri->index, distance, sector, tri->normal});
    // The count is checked after the push, so a stopAfter of 1 still records one hit, and so would
    // 0.
    return out->hits.size() >= out->stopAfter ? nullptr : tri;
}

// Runs one line query from a to b and returns its hits in the order the callback got them. That
// order is not promised, so callers sort or use sets before they compare.
Hits LineHits(RpWorld* world, RwV3d a, RwV3d b, std::size_t stopAfter = 1000) {
    RpIntersection in{};
    in.type = rpINTERSECTLINE;
    in.t.line = RwLine{a, b};
    Hits hits;
    hits.stopAfter = stopAfter;
    RpCollisionWorldForAllIntersections(world, &in, Record, &hits);
    return hits;
}

// Same as LineHits for a sphere, with stopAfter left at its default.
Hits SphereHits(RpWorld* world, RwV3d centre, float radius) {
    RpIntersection in{};
    in.type = rpINTERSECTSPHERE;
    in.t.sphere = RwSphere{centre, radius};
    Hits hits;
    RpCollisionWorldForAllIntersections(world, &in, Record, &hits);
    return hits;
}

// A triangle's material tells which quad it belongs to (0 floor, 1 wall).
RwInt32 MaterialOf(const Hit& h) {
    // Reads through the sector pointer, so the world must still be alive when this is called.
    return h.sector->triangles[h.index].matIndex;
}

}  // namespace

TEST_F(IntersectionTest, LinesAgainstWorldTriangles) {
    // The expected values below put the floor at y = 0 and the wall at x = 5.
    RpWorld* world = ReadWorld(rwwriter::WriteWorld(FloorAndWall()));
    ASSERT_NE(world, nullptr);

    // Straight down onto the floor, halfway along.
    Hits down = LineHits(world, RwV3d{1, 5, -3}, RwV3d{1, -5, -3});
    // ASSERT rather than EXPECT, because the lines below index hits[0] and would read past an
    // empty vector.
    ASSERT_EQ(down.hits.size(), 1u);
    EXPECT_NEAR(down.hits[0].distance, 0.5f, 1e-6f);
    EXPECT_EQ(MaterialOf(down.hits[0]), 0);
    EXPECT_NEAR(down.hits[0].normal.y, 1.0f, 1e-6f);

    // Missing everything, and lying in the floor's plane.
    EXPECT_TRUE(LineHits(world, RwV3d{1, 5, -3}, RwV3d{1, 1, -3}).hits.empty());
    // This line crosses y = 0 at (25, 0, 25), beyond the floor's edge, while the one before stops
    // at y = 1 and never reaches the plane.
    EXPECT_TRUE(LineHits(world, RwV3d{20, 1, 20}, RwV3d{30, -1, 30}).hits.empty());
    EXPECT_TRUE(LineHits(world, RwV3d{-9, 0, -3}, RwV3d{4, 0, -3}).hits.empty());

    // Through the wall and then the floor; each once, either side of a triangle.
    Hits both = LineHits(world, RwV3d{0, 8, 1}, RwV3d{10, -2, 1});
    ASSERT_EQ(both.hits.size(), 2u);
    std::sort(both.hits.begin(), both.hits.end(), [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
    EXPECT_EQ(MaterialOf(both.hits[0]), 1);
    EXPECT_NEAR(both.hits[0].distance, 0.5f, 1e-5f);
    EXPECT_EQ(MaterialOf(both.hits[1]), 0);
    EXPECT_NEAR(both.hits[1].distance, 0.8f, 1e-5f);
    // The same segment reversed meets both triangles from their other side, which must not drop a
    // hit.
    EXPECT_EQ(LineHits(world, RwV3d{10, -2, 1}, RwV3d{0, 8, 1}).hits.size(), 2u);

    // The callback ends the walk.
    EXPECT_EQ(LineHits(world, RwV3d{0, 8, 1}, RwV3d{10, -2, 1}, 1).hits.size(), 1u);
    RpWorldDestroy(world);
}

TEST_F(IntersectionTest, SpheresAndBoxesAgainstWorldTriangles) {
    RpWorld* world = ReadWorld(rwwriter::WriteWorld(FloorAndWall()));
    ASSERT_NE(world, nullptr);
    Hits floor = SphereHits(world, RwV3d{-2, 0.5f, -3}, 1.0f);
    ASSERT_FALSE(floor.hits.empty());
    // Starts above 1, the largest distance a touching sphere can give, so the first hit replaces
    // it.
    RwReal closest = 2.0f;
    for (const Hit& h : floor.hits) {
        EXPECT_EQ(MaterialOf(h), 0);
        closest = std::min(closest, h.distance);
    }
    EXPECT_NEAR(closest, 0.5f, 1e-5f);  // half a radius above the floor
    // The centre is half a unit from the wall but 5 above the floor, so with radius 1 only wall
    // triangles can be reported.
    Hits wall = SphereHits(world, RwV3d{4.5f, 5, 0}, 1.0f);
    ASSERT_FALSE(wall.hits.empty());
    for (const Hit& h : wall.hits) {
        EXPECT_EQ(MaterialOf(h), 1);
    }
    // Touching counts; a hair above does not.
    EXPECT_FALSE(SphereHits(world, RwV3d{-3, 1, -3}, 1.0f).hits.empty());
    EXPECT_TRUE(SphereHits(world, RwV3d{-3, 1.001f, -3}, 1.0f).hits.empty());

    RpIntersection box{};
    box.type = rpINTERSECTBOX;
    // The upper corner comes first in RwBBox. The box spans x 4 to 6 and y -1 to 1, so it
    // straddles both the wall at 5 and the floor at 0.
    box.t.box = RwBBox{RwV3d{6, 1, 1}, RwV3d{4, -1, -1}};
    Hits both;
    RpCollisionWorldForAllIntersections(world, &box, Record, &both);
    // A set, because the box may touch several triangles of one quad; what matters is that both
    // materials turn up and no other.
    std::set<RwInt32> materials;
    for (const Hit& h : both.hits) materials.insert(MaterialOf(h));
    EXPECT_EQ(materials, (std::set<RwInt32>{0, 1}));
    RpWorldDestroy(world);
}

// Compares the tree walk with a plain loop over the triangles of each sector for 200 random lines.
// Both sides should use the same line and vertices, so a difference points at the walk skipping or
// adding triangles rather than at the triangle arithmetic.
TEST_F(IntersectionTest, TreeWalksFindWhatBruteForceFinds) {
    // A bumpy grid in many sectors with deep trees.
    rwwriter::WorldDesc desc = GridWorld(24, 10.0f, 40);
    // A fixed seed gives the same bumps and lines on each run with a given standard library, so a
    // failing line number can be replayed.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> bump(-3.0f, 3.0f);
    for (RwV3d& v : desc.vertices) v.y = bump(random);
    RpWorld* world = ReadWorld(rwwriter::WriteWorld(desc));
    ASSERT_NE(world, nullptr);
    std::uniform_real_distribution<float> coord(-130.0f, 130.0f);
    for (int i = 0; i < 200; ++i) {
        // End heights range over -15 to 15 while the bumps stay within -3 to 3, so lines may cross
        // the surface, skim it or miss it.
        const RwLine line{RwV3d{coord(random), bump(random) * 5, coord(random)},
                          RwV3d{coord(random), bump(random) * 5, coord(random)}};
        std::set<std::pair<RwInt32, RwInt32>> walked;
        for (const Hit& h : LineHits(world, line.start, line.end).hits) {
            // insert gives false in second when the pair is already there, which catches a
            // triangle that two leaves or two visits would report.
            EXPECT_TRUE(walked.insert({h.sector->index, h.index}).second) << "reported twice";
        }
        std::set<std::pair<RwInt32, RwInt32>> brute;
        // The brute set is keyed by position in world->sectors and the walked set by
        // sector->index, so the two agree only if each sector's index is its position in that
        // array.
        for (RwInt32 s = 0; s < world->numWorldSectors; ++s) {
            const RpWorldSector* sector = world->sectors[s];
            for (RwInt32 t = 0; t < sector->numTriangles; ++t) {
                const RpTriangle& tri = sector->triangles[t];
                RwReal at = 0;
                if (RpCollisionLineTriangleTest(&line, &sector->vertices[tri.vertIndex[0]],
                                                &sector->vertices[tri.vertIndex[1]],
                                                &sector->vertices[tri.vertIndex[2]], &at)) {
                    brute.insert({s, t});
                }
            }
        }
        EXPECT_EQ(walked, brute) << "line " << i;
    }
    RpWorldDestroy(world);
}

// Drives the sector iterator and, inside each sector, the leaf iterator by hand, shortening both
// as hits come in. The nearest hit found this way must equal the smallest distance from the full
// callback walk.
TEST_F(IntersectionTest, ClippedSectorAndLeafWalksFindTheNearestHit) {
    rwwriter::WorldDesc desc = GridWorld(24, 10.0f, 40);
    // Stack a second, higher floor over the first half so a slanted line hits both.
    const std::size_t base = desc.vertices.size();
    for (std::size_t i = 0; i < base; ++i) {
        // Copied by value, because a push_back that reallocates would leave a reference into the
        // vector dangling.
        RwV3d v = desc.vertices[i];
        v.y = 20.0f;
        desc.vertices.push_back(v);
    }
    const std::size_t tris = desc.triangles.size();
    for (std::size_t i = 0; i < tris; ++i) {
        rwwriter::WorldTriangle t = desc.triangles[i];
        // Vertex i has its copy at base + i, so adding base to the three indices moves the whole
        // triangle to the upper floor.
        for (std::uint32_t& v : t.v) v += static_cast<std::uint32_t>(base);
        desc.triangles.push_back(t);
    }
    RpWorld* world = ReadWorld(rwwriter::WriteWorld(desc));
    ASSERT_NE(world, nullptr);
    // Height falls from 40 to -40, so the line reaches the upper floor at y = 20 after 20 of 80
    // units, at 0.25.
    const RwLine line{RwV3d{-103, 40, -87.3f}, RwV3d{97, -40, 91.1f}};
    Hits all = LineHits(world, line.start, line.end);
    ASSERT_EQ(all.hits.size(), 2u);
    const RwReal nearest = std::min(all.hits[0].distance, all.hits[1].distance);

    // Lies beyond any fraction of the line, so it doubles as the mark for no hit yet, tested by
    // best <= 1 further down.
    RwReal best = 2.0f;
    int sectorsVisited = 0;
    RpWorldSectorLineIterator sectors{};
    RpWorldSectorLineIteratorInit(&sectors, world, &line);
    while (RpWorldSector* sector = RpWorldSectorLineIteratorNext(&sectors)) {
        ++sectorsVisited;
        RpCollTreeLineIterator leaves{};
        // Each sector starts its leaf walk with the full line again, so hits beyond the best one
        // can still come up here and are dropped by t < best.
        RpCollTreeLineIteratorInit(&leaves, RpCollisionWorldSectorGetCollTree(sector), &line);
        RwUInt32 first = 0;
        RwUInt32 count = 0;
        while (RpCollTreeLineIteratorNext(&leaves, &first, &count)) {
            for (RwUInt32 e = 0; e < count; ++e) {
                const RpTriangle& tri =
                    sector->triangles[RpCollTreeTriangleIndex(RpCollisionWorldSectorGetCollTree(sector), first + e)];
                RwReal t = 0;
                if (RpCollisionLineTriangleTest(&line, &sector->vertices[tri.vertIndex[0]],
                                                &sector->vertices[tri.vertIndex[1]],
                                                &sector->vertices[tri.vertIndex[2]], &t) &&
                    t < best) {
                    best = t;
                    // Leaves that the line enters beyond t cannot hold a nearer hit, so the rest
                    // of this sector's walk may pass over them.
                    RpCollTreeLineIteratorClip(&leaves, t);
                }
            }
        }
        // Skipped while best is still 2, which is no point on the line. After a hit, sectors that
        // begin beyond it need no visit.
        if (best <= 1.0f) {
            RpWorldSectorLineIteratorClip(&sectors, best);
        }
    }
    EXPECT_NEAR(best, nearest, 1e-6f);
    // Clipping kept the walk from visiting every sector along the whole line.
    int unclipped = 0;
    // Initialising the same iterator again has to discard the earlier clipping, or this count
    // would come out as short as the first.
    RpWorldSectorLineIteratorInit(&sectors, world, &line);
    while (RpWorldSectorLineIteratorNext(&sectors) != nullptr) ++unclipped;
    EXPECT_LT(sectorsVisited, unclipped);
    RpWorldDestroy(world);
}

namespace {

struct AtomicHits {
    std::vector<std::pair<RpAtomic*, RwReal>> hits;
    // When set, the callback returns null on its first call, so one hit is recorded.
    bool stopAtFirst = false;
};

// Counterpart of Record for atomics; it leaves duplicates in the list so that a test can notice
// them.
RpAtomic* RecordAtomic(RpIntersection*, RpWorldSector*, RpAtomic* atomic, RwReal distance, void* data) {
    auto* out = static_cast<AtomicHits*>(data);
    out->hits.emplace_back(atomic, distance);
    return out->stopAtFirst ? nullptr : atomic;
}

// Puts a bare atomic with no geometry into the world, so queries on it depend on its bounding
// sphere alone. The atomic does not own its frame; the frame goes into frames for the caller to
// destroy after the atomic.
RpAtomic* Place(RpWorld* world, RwV3d at, float radius, std::vector<RwFrame*>& frames) {
    RwFrame* frame = RwFrameCreate();
    RwFrameTranslate(frame, &at, rwCOMBINEREPLACE);
    RpAtomic* atomic = RpAtomicCreate();
    // Centred on the frame's origin, so the sphere's centre in the world is simply at.
    const RwSphere sphere{RwV3d{0, 0, 0}, radius};
    RpAtomicSetBoundingSphere(atomic, &sphere);
    RpAtomicSetFrame(atomic, frame);
    RpWorldAddAtomic(world, atomic);
    frames.push_back(frame);
    return atomic;
}

}  // namespace

TEST_F(IntersectionTest, AtomicBoundsAlongLinesAndInSpheres) {
    RpWorld* world = ReadWorld(rwwriter::WriteWorld(GridWorld(16, 10.0f, 16)));
    ASSERT_NE(world, nullptr);
    std::vector<RwFrame*> frames;
    RpAtomic* near = Place(world, RwV3d{-40, 0, 0}, 5, frames);
    RpAtomic* far = Place(world, RwV3d{40, 0, 0}, 5, frames);
    RpAtomic* straddling = Place(world, RwV3d{0, 0, 0}, 30, frames);  // in many sectors
    RpAtomic* hidden = Place(world, RwV3d{20, 0, 0}, 5, frames);
    // Replaces the whole flag set with the render bit, which leaves out the collision bit, so the
    // line through x = 20 must not report it.
    RpAtomicSetFlags(hidden, rpATOMICRENDER);  // no collision test
    RpAtomic* aside = Place(world, RwV3d{0, 0, 60}, 5, frames);
    RpAtomic* neighbour = Place(world, RwV3d{0, 0, 52}, 5, frames);

    RpIntersection line{};
    line.type = rpINTERSECTLINE;
    line.t.line = RwLine{RwV3d{-80, 0, 0}, RwV3d{80, 0, 0}};
    AtomicHits hits;
    RpWorldForAllAtomicIntersections(world, &line, RecordAtomic, &hits);
    std::set<RpAtomic*> found;
    for (const auto& [atomic, distance] : hits.hits) {
        EXPECT_TRUE(found.insert(atomic).second) << "an atomic in several sectors is reported once";
        if (atomic == near) {
            EXPECT_NEAR(distance, 35.0f / 160.0f, 1e-5f);
        }
    }
    EXPECT_EQ(found, (std::set<RpAtomic*>{near, far, straddling}));

    AtomicHits first;
    first.stopAtFirst = true;
    RpWorldForAllAtomicIntersections(world, &line, RecordAtomic, &first);
    EXPECT_EQ(first.hits.size(), 1u);

    // A line starting inside a sphere enters it at 0.
    line.t.line = RwLine{RwV3d{-41, 0, 0}, RwV3d{-30, 0, 0}};
    hits.hits.clear();
    RpWorldForAllAtomicIntersections(world, &line, RecordAtomic, &hits);
    // near contains the start, and the end at x = -30 just touches straddling's sphere of radius
    // 30, so touching counts here too.
    ASSERT_EQ(hits.hits.size(), 2u);

    RpIntersection sphere{};
    sphere.type = rpINTERSECTSPHERE;
    sphere.t.sphere = RwSphere{RwV3d{0, 0, 50}, 6};  // reaches aside (10 apart, 11 reach) and its neighbour
    hits.hits.clear();
    RpWorldForAllAtomicIntersections(world, &sphere, RecordAtomic, &hits);
    found.clear();
    for (const auto& h : hits.hits) found.insert(h.first);
    // straddling stays out: its centre is 50 away and the two radii reach only 36.
    EXPECT_EQ(found, (std::set<RpAtomic*>{aside, neighbour}));

    RpIntersection self{};
    self.type = rpINTERSECTATOMIC;
    // The query volume is aside's own sphere. neighbour is 8 away with a reach of 10, while
    // straddling is 60 away with a reach of 35.
    self.t.object = aside;
    hits.hits.clear();
    RpWorldForAllAtomicIntersections(world, &self, RecordAtomic, &hits);
    found.clear();
    for (const auto& h : hits.hits) found.insert(h.first);
    EXPECT_EQ(found, (std::set<RpAtomic*>{neighbour}));  // never the atomic itself

    // Atomics go first, while their frames and the world they belong to still exist.
    for (RpAtomic* a : {near, far, straddling, hidden, aside, neighbour}) RpAtomicDestroy(a);
    for (RwFrame* f : frames) RwFrameDestroy(f);
    RpWorldDestroy(world);
}

namespace {

struct ModelHits {
    std::vector<std::pair<RwReal, RwV3d>> hits;
};

// Callback for the triangles of one atomic; it gets no sector, and always returns tri so the walk
// runs to its end.
RpCollisionTriangle* RecordModel(RpIntersection*, RpCollisionTriangle* tri, RwReal distance, void* data) {
    static_cast<ModelHits*>(data)->hits.emplace_back(distance, tri->normal);
    return tri;
}

}  // namespace

TEST_F(IntersectionTest, AtomicTrianglesInModelSpace) {
    rwwriter::ClumpDesc desc;
    desc.geometries.push_back(rwwriter::BoxGeometry(1.0f));
    desc.atomics.push_back(rwwriter::AtomicDesc{0, 0, 5});
    RpClump* clump = ReadChunk(rwwriter::WriteClump(desc), rwID_CLUMP,
                               [](RwStream* s, RwUInt32 length) { return RpClumpStreamRead(s, length); });
    ASSERT_NE(clump, nullptr);
    RpAtomic* box = clump->atomicFirst;
    // Turned a quarter about y and moved to z = 20.
    RwFrame* frame = RpAtomicGetFrame(box);
    const RwV3d y{0, 1, 0};
    const RwV3d at{0, 0, 20};
    RwFrameRotate(frame, &y, 90.0f, rwCOMBINEREPLACE);
    // Applied after the rotation, so the move is along world z. With rwCOMBINEPRECONCAT it would
    // follow the turned axes and put the box at x = 20.
    RwFrameTranslate(frame, &at, rwCOMBINEPOSTCONCAT);

    RpIntersection line{};
    line.type = rpINTERSECTLINE;
    // Given in world space. The box reaches 1 unit each way, so its faces stand at z = 19 and 21,
    // which are 9/20 and 11/20 of the way from 10 to 30.
    line.t.line = RwLine{RwV3d{0, 0.5f, 10}, RwV3d{0, 0.5f, 30}};
    ModelHits hits;
    RpAtomicForAllIntersections(box, &line, RecordModel, &hits);
    ASSERT_EQ(hits.hits.size(), 2u);
    std::sort(hits.hits.begin(), hits.hits.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_NEAR(hits.hits[0].first, 9.0f / 20.0f, 1e-5f);
    EXPECT_NEAR(hits.hits[1].first, 11.0f / 20.0f, 1e-5f);
    // World z faces are model x faces after the quarter turn.
    EXPECT_NEAR(std::fabs(hits.hits[0].second.x), 1.0f, 1e-5f);

    ModelHits miss;
    line.t.line = RwLine{RwV3d{3, 0, 10}, RwV3d{3, 0, 30}};
    RpAtomicForAllIntersections(box, &line, RecordModel, &miss);
    EXPECT_TRUE(miss.hits.empty());

    RpIntersection sphere{};
    sphere.type = rpINTERSECTSPHERE;
    sphere.t.sphere = RwSphere{RwV3d{0, 1.5f, 20}, 0.6f};  // above the top face
    ModelHits top;
    RpAtomicForAllIntersections(box, &sphere, RecordModel, &top);
    ASSERT_FALSE(top.hits.empty());
    // The centre is 0.5 above the top face at y = 1, and the distance is given as a share of the
    // radius, 0.5 / 0.6. The side faces are over 1.1 away, so they add no hits.
    for (const auto& h : top.hits) EXPECT_NEAR(h.first, 0.5f / 0.6f, 1e-4f);
    RpClumpDestroy(clump);
}

// The triangle lies in the plane y = 0 with its right angle at the origin and its long edge along
// x + z = 1, which makes each expected answer easy to check by hand.
TEST(CollisionPrimitives, TriangleTestsAtTheirEdges) {
    const RwV3d a{0, 0, 0};
    const RwV3d b{1, 0, 0};
    const RwV3d c{0, 0, 1};
    RwReal t = 0;
    const RwLine throughEdge{RwV3d{0.5f, 1, 0}, RwV3d{0.5f, -1, 0}};
    EXPECT_TRUE(RpCollisionLineTriangleTest(&throughEdge, &a, &b, &c, &t));
    EXPECT_NEAR(t, 0.5f, 1e-6f);
    // x + z is 1.2 here, past the long edge, although both coordinates lie within the triangle's 0
    // to 1 range.
    const RwLine outside{RwV3d{0.6f, 1, 0.6f}, RwV3d{0.6f, -1, 0.6f}};
    EXPECT_FALSE(RpCollisionLineTriangleTest(&outside, &a, &b, &c, &t));
    const RwLine endsOnIt{RwV3d{0.2f, 1, 0.2f}, RwV3d{0.2f, 0, 0.2f}};
    EXPECT_TRUE(RpCollisionLineTriangleTest(&endsOnIt, &a, &b, &c, &t));
    // A segment that ends on the plane counts as a hit at exactly 1, so the end of the range is
    // included.
    EXPECT_NEAR(t, 1.0f, 1e-6f);

    const RwV3d behind{-1, 5, -1};
    const RwV3d corner = RpCollisionClosestPointOnTriangle(&behind, &a, &b, &c);
    EXPECT_NEAR(corner.x, 0.0f, 1e-6f);
    EXPECT_NEAR(corner.z, 0.0f, 1e-6f);
    const RwV3d p{2, 3, 2};
    // (2, 3, 2) drops to (2, 0, 2), whose nearest point on the long edge is its middle, (0.5, 0,
    // 0.5).
    const RwV3d q = RpCollisionClosestPointOnTriangle(&p, &a, &b, &c);
    EXPECT_NEAR(q.x, 0.5f, 1e-6f);
    EXPECT_NEAR(q.z, 0.5f, 1e-6f);

    const RwBBox across{RwV3d{0.3f, 0.1f, 0.3f}, RwV3d{0.2f, -0.1f, 0.2f}};
    // Overlaps the triangle's bounding box, but its nearest corner has x + z = 1.6, so only a test
    // against the slanted edge can reject it.
    const RwBBox pastHypotenuse{RwV3d{1, 0.1f, 1}, RwV3d{0.8f, -0.1f, 0.8f}};
    const RwBBox above{RwV3d{0.3f, 0.3f, 0.3f}, RwV3d{0.2f, 0.1f, 0.2f}};
    EXPECT_TRUE(RpCollisionBoxTriangleTest(&across, &a, &b, &c));
    EXPECT_FALSE(RpCollisionBoxTriangleTest(&pastHypotenuse, &a, &b, &c));
    EXPECT_FALSE(RpCollisionBoxTriangleTest(&above, &a, &b, &c));
}

// A sphere meets a triangle exactly when the triangle's closest point lies
// within its radius, on whichever side and axis the triangle stands, and
// however far from the origin (the quick rejection of distant triangles
// must not reject a near one).
TEST(CollisionPrimitives, SphereTriangleTestAtItsRadius) {
    struct Case {
        RwV3d centre;
        RwReal radius;
    };
    // Near 300000 neighbouring floats are 1/32 apart, so in the last case a scale step of 0.001,
    // or 0.03 units, is about one float step.
    const Case cases[] = {{{0, 0, 0}, 1.0f}, {{5000, -20, 7000}, 90.0f}, {{-300000, 40, 120000}, 30.0f}};
    const RwV3d axes[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Case& k : cases) {
        for (const RwV3d& axis : axes) {
            for (const RwReal scale : {0.5f, 0.999f, 1.0f, 1.001f, 2.0f}) {
                // A triangle square to the axis, its nearest point on the axis.
                const RwReal d = k.radius * scale;
                const RwV3d at{k.centre.x + axis.x * d, k.centre.y + axis.y * d, k.centre.z + axis.z * d};
                // u and w are two unit vectors at right angles to the axis; for the z axis they
                // are x and y, for instance.
                const RwV3d u = axis.x != 0 ? RwV3d{0, 1, 0} : RwV3d{1, 0, 0};
                const RwV3d w = axis.z != 0 ? RwV3d{0, 1, 0} : RwV3d{0, 0, 1};
                // The corners are at - u - w, at + 3u and at + 3w. Weighted 0.6, 0.2 and 0.2 they
                // add up to at, so at lies inside the triangle and is its closest point to the
                // centre.
                const RwV3d v0{at.x - u.x - w.x, at.y - u.y - w.y, at.z - u.z - w.z};
                const RwV3d v1{at.x + 3 * u.x, at.y + 3 * u.y, at.z + 3 * u.z};
                const RwV3d v2{at.x + 3 * w.x, at.y + 3 * w.y, at.z + 3 * w.z};
                const RwSphere sphere{k.centre, k.radius};
                const RwV3d q = RpCollisionClosestPointOnTriangle(&sphere.center, &v0, &v1, &v2);
                const RwV3d e{q.x - k.centre.x, q.y - k.centre.y, q.z - k.centre.z};
                // Computed from the rounded closest point, so the expectation carries the same
                // loss of precision far from the origin.
                const bool within = e.x * e.x + e.y * e.y + e.z * e.z <= k.radius * k.radius;
                RwReal distance = -1.0f;
                EXPECT_EQ(RpCollisionSphereTriangleTest(&sphere, &v0, &v1, &v2, nullptr, &distance), within)
                    << "radius " << k.radius << " scale " << scale << " axis " << axis.x << "," << axis.y << ","
                    << axis.z;
                // At scale 1 rounding may put the point on either side of the radius, so only
                // agreement between the two functions is required there.
                if (scale < 1.0f) {
                    EXPECT_TRUE(within);
                } else if (scale > 1.0f) {
                    EXPECT_FALSE(within);
                }
            }
        }
    }
}

// The walks' inline min and max give what std::fmin and std::fmax give,
// NaNs included.
TEST(CollisionPrimitives, InlineMinAndMaxAreTheLibrarys) {
    const RwReal nan = std::nanf("");
    // Each value meets each other and itself. EXPECT_EQ treats -0 and 0 as equal, so which zero
    // comes back is not checked.
    const RwReal values[] = {-2.5f, -0.0f, 0.0f, 1.0f, 3e38f, -3e38f, nan};
    for (const RwReal a : values) {
        for (const RwReal b : values) {
            const RwReal max = rwmath::Max(a, b), min = rwmath::Min(a, b);
            const RwReal libMax = std::fmax(a, b), libMin = std::fmin(a, b);
            EXPECT_EQ(std::isnan(max), std::isnan(libMax)) << a << " " << b;
            EXPECT_EQ(std::isnan(min), std::isnan(libMin)) << a << " " << b;
            // NaN compares unequal even to itself, so a NaN result is matched through isnan above
            // and kept out of EXPECT_EQ.
            if (!std::isnan(libMax)) {
                EXPECT_EQ(max, libMax) << a << " " << b;
            }
            if (!std::isnan(libMin)) {
                EXPECT_EQ(min, libMin) << a << " " << b;
            }
        }
    }
}
