/*
 * Checks worlds read from written bytes: their sectors, planes and collision trees, the atomics,
 * lights and clumps placed in them, reads into a fixed block, and the refusal of damaged data.
 * Most tests write a grid or floor-and-wall description, read it back and compare the engine's
 * answer with a plain scan over all sectors or triangles. Several then destroy everything and
 * expect the registries to count no live objects, which shows that failed reads and teardown
 * release what they made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_collision.h"
#include "platform/rw/rp_light.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rw_frame.h"
#include "support/rw_engine_fixture.h"
#include "world_fixtures.h"

namespace {

class WorldTest : public RwEngineTest {};

// Faces count as inside, which matters because outer vertices lie exactly on their sector's box.
bool Inside(const RwV3d& p, const RwBBox& b) {
    return p.x >= b.inf.x && p.x <= b.sup.x && p.y >= b.inf.y && p.y <= b.sup.y && p.z >= b.inf.z && p.z <= b.sup.z;
}

// The caller gets both objects and destroys both, the atomic first, since it is attached to the
// frame. The sphere is centred on the atomic's own origin, so its centre in the world is the
// frame's position.
RpAtomic* AtomicAt(RwV3d centre, float radius, RwFrame** frameOut) {
    RwFrame* frame = RwFrameCreate();
    RwFrameTranslate(frame, &centre, rwCOMBINEREPLACE);
    RpAtomic* atomic = RpAtomicCreate();
    const RwSphere sphere{RwV3d{0, 0, 0}, radius};
    RpAtomicSetBoundingSphere(atomic, &sphere);
    RpAtomicSetFrame(atomic, frame);
    *frameOut = frame;
    return atomic;
}

// Squared distance to the nearest point of the box, 0 inside it. A point 2 past one face and
// within the other two ranges gives 4. A sphere overlaps the box when this is at most its radius
// squared.
RwReal DistanceToBox2(const RwV3d& p, const RwBBox& b) {
    auto d = [](float v, float lo, float hi) { return v < lo ? lo - v : v > hi ? v - hi : 0.0f; };
    const float x = d(p.x, b.inf.x, b.sup.x);
    const float y = d(p.y, b.inf.y, b.sup.y);
    const float z = d(p.z, b.inf.z, b.sup.z);
    return x * x + y * y + z * z;
}

}  // namespace

TEST_F(WorldTest, WriterWorldReadsBackWithItsTreeSectorsAndCollisionData) {
    // 20 by 20 quads make 800 triangles, so at 64 per sector there must be at least 13 sectors.
    const rwwriter::WorldDesc desc = GridWorld(20, 10.0f, 64);
    RpWorld* world = ReadWorld(rwwriter::WriteWorld(desc));
    ASSERT_NE(world, nullptr);
    EXPECT_GT(RpWorldGetNumWorldSectors(world), 8);
    // Each plane splits space in two, so a tree of planes has one more leaf sector than it has
    // planes.
    EXPECT_EQ(world->numPlaneSectors, RpWorldGetNumWorldSectors(world) - 1);
    EXPECT_EQ(RpWorldGetNumMaterials(world), 2);
    EXPECT_EQ(world->numTriangles, 800);
    EXPECT_FLOAT_EQ(RpWorldGetBBox(world)->sup.x, 100.0f);

    // Every triangle lands in exactly one sector, inside that sector's box,
    // and every sector's tree covers its triangles once. The box around the
    // sectors holds each of them and touches the outermost.
    ASSERT_TRUE(world->sectorsBoxKnown);
    // Starts from a real sector's box, so the minima and maxima need no artificial starting
    // values.
    RwBBox around{world->sectors[0]->boundingBox};
    RwInt32 triangles = 0;
    for (RwInt32 i = 0; i < world->numWorldSectors; ++i) {
        RpWorldSector* sector = world->sectors[i];
        EXPECT_LE(sector->numTriangles, 64);
        triangles += sector->numTriangles;
        // A box lies within another when its two extreme corners do, so two checks are enough.
        EXPECT_TRUE(Inside(sector->boundingBox.inf, world->sectorsBox));
        EXPECT_TRUE(Inside(sector->boundingBox.sup, world->sectorsBox));
        const RwBBox& b = sector->boundingBox;
        around.inf = {std::min(around.inf.x, b.inf.x), std::min(around.inf.y, b.inf.y), std::min(around.inf.z, b.inf.z)};
        around.sup = {std::max(around.sup.x, b.sup.x), std::max(around.sup.y, b.sup.y), std::max(around.sup.z, b.sup.z)};
        for (RwInt32 v = 0; v < sector->numVertices; ++v) {
            EXPECT_TRUE(Inside(sector->vertices[v], sector->boundingBox));
        }
        const RpCollTree* tree = RpCollisionWorldSectorGetCollTree(sector);
        ASSERT_NE(tree, nullptr);
        std::multiset<RwInt32> covered;
        for (RwInt32 n = 0; n < tree->numNodes; ++n) {
            const RpCollTreeNode& node = tree->nodes[n];
            // Only a leaf's index counts triangle entries; an internal node's index names its
            // children.
            if (node.type == rpCOLLTREENODELEAF) {
                for (RwUInt32 e = 0; e < node.numTriangles; ++e) {
                    covered.insert(RpCollTreeTriangleIndex(tree, node.index + e));
                }
            }
        }
        // The multiset keeps duplicates, so the two checks work as a pair: for two triangles,
        // entries 2 and 2 pass the count but give only one distinct value.
        EXPECT_EQ(covered.size(), static_cast<std::size_t>(sector->numTriangles));
        EXPECT_EQ(std::set<RwInt32>(covered.begin(), covered.end()).size(), covered.size());
    }
    EXPECT_EQ(triangles, 800);
    // Compares bits, so the stored box has to be the exact minimum and maximum, not one merely
    // close to it.
    EXPECT_EQ(std::memcmp(&around, &world->sectorsBox, sizeof around), 0);
    RpWorldDestroy(world);
    EXPECT_EQ(RpMaterialGetRegistry().LiveObjects(), 0);
    EXPECT_EQ(RpWorldSectorGetRegistry().LiveObjects(), 0);
}

TEST_F(WorldTest, AnAtomicIsTiedToEverySectorItsSphereOverlaps) {
    RpWorld* world = ReadWorld(rwwriter::WriteWorld(GridWorld(16, 10.0f, 16)));
    ASSERT_NE(world, nullptr);
    // The grid reaches 80 on both axes, so the third sphere hangs over a corner. The last floats 8
    // above the floor, where a radius of 12 reaches only about 8.9 across it.
    const RwV3d centres[] = {{0, 0, 0}, {33, 2, -41}, {79, 0, 79}, {-5, 8, 12}};
    for (const RwV3d& c : centres) {
        RwFrame* frame = nullptr;
        RpAtomic* atomic = AtomicAt(c, 12.0f, &frame);
        RpWorldAddAtomic(world, atomic);
        std::set<RpWorldSector*> tied;
        RpAtomicForAllWorldSectors(
            atomic,
            [](RpWorldSector* s, void* d) {
                static_cast<std::set<RpWorldSector*>*>(d)->insert(s);
                return s;
            },
            &tied);
        std::set<RpWorldSector*> expected;
        for (RwInt32 i = 0; i < world->numWorldSectors; ++i) {
            // 144 is the radius of 12 squared. This scan ignores the planes, so it is an
            // independent answer to compare with.
            if (DistanceToBox2(c, world->sectors[i]->boundingBox) <= 144.0f) {
                expected.insert(world->sectors[i]);
            }
        }
        EXPECT_EQ(tied, expected);
        EXPECT_GT(tied.size(), 0u);
        RpAtomicDestroy(atomic);
        RwFrameDestroy(frame);
    }
    for (RwInt32 i = 0; i < world->numWorldSectors; ++i) {
        // Destroying an atomic must also untie it from its sectors, with no separate removal from
        // the world.
        EXPECT_EQ(world->sectors[i]->numAtomics, 0);
    }
    RpWorldDestroy(world);
}

TEST_F(WorldTest, ClumpsBringTheirPartsAndPartsLeaveOnTheirOwn) {
    // The larger corner comes first in an RwBBox.
    const RwBBox box{RwV3d{1000, 1000, 1000}, RwV3d{-1000, -1000, -1000}};
    RpWorld* world = RpWorldCreate(&box);
    RpClump* clump = RpClumpCreate();
    RwFrame* root = RwFrameCreate();
    RpClumpSetFrame(clump, root);
    RpAtomic* a = RpAtomicCreate();
    RpAtomic* b = RpAtomicCreate();
    // The clump, both atomics and the light share one frame, which decides the order of
    // destruction at the end.
    RpAtomicSetFrame(a, root);
    RpAtomicSetFrame(b, root);
    RpClumpAddAtomic(clump, a);
    RpClumpAddAtomic(clump, b);
    RpLight* light = RpLightCreate(rpLIGHTPOINT);
    RpLightSetFrame(light, root);
    RpClumpAddLight(clump, light);

    RpWorldAddClump(world, clump);
    EXPECT_EQ(RpClumpGetWorld(clump), world);
    EXPECT_EQ(RpAtomicGetWorld(a), world);
    EXPECT_EQ(RpLightGetWorld(light), world);
    EXPECT_EQ(RpWorldGetNumClumps(world), 1);
    EXPECT_EQ(RpWorldGetNumLights(world), 1);
    // Both atomics are tied to the sector; the light does not count here.
    EXPECT_EQ(world->sectors[0]->numAtomics, 2);

    // Out of the clump, the atomic stays in the world by itself.
    RpClumpRemoveAtomic(clump, b);
    EXPECT_EQ(RpAtomicGetWorld(b), world);
    RpWorldRemoveClump(world, clump);
    EXPECT_EQ(RpAtomicGetWorld(a), nullptr);
    EXPECT_EQ(RpLightGetWorld(light), nullptr);
    EXPECT_EQ(RpAtomicGetWorld(b), world);
    // Only b is left: removing the clump takes out the parts it still has, and b is no longer one
    // of them.
    EXPECT_EQ(world->sectors[0]->numAtomics, 1);

    // Destroying the world leaves what was in it alive, outside any world.
    RpWorldAddClump(world, clump);
    RpWorldDestroy(world);
    EXPECT_EQ(RpClumpGetWorld(clump), nullptr);
    EXPECT_EQ(RpAtomicGetWorld(b), nullptr);
    // b left the clump but still hangs on the clump's root frame, so it is destroyed first.
    RpAtomicDestroy(b);
    RpClumpDestroy(clump);
    EXPECT_EQ(RpAtomicGetRegistry().LiveObjects(), 0);
    EXPECT_EQ(RpLightGetRegistry().LiveObjects(), 0);
}

TEST_F(WorldTest, ReadsIntoAMemoryBlockAndFailPastIt) {
    const std::vector<std::uint8_t> bytes = rwwriter::WriteWorld(GridWorld(8, 10.0f, 16));
    // One megabyte, shared by the good read and all the short ones.
    static std::vector<RwUInt8> storage(1 << 20);
    RwMemoryBlock block{storage.data(), 0, static_cast<RwUInt32>(storage.size())};
    RpWorld* world = ReadWorld(bytes, &block);
    ASSERT_NE(world, nullptr);
    const auto* base = storage.data();
    // Tests against the used part and not the whole storage, so a pointer to space that was never
    // handed out fails.
    auto inBlock = [&](const void* p) {
        return static_cast<const RwUInt8*>(p) >= base && static_cast<const RwUInt8*>(p) < base + block.used;
    };
    EXPECT_TRUE(inBlock(world));
    EXPECT_TRUE(inBlock(world->sectors[0]));
    EXPECT_TRUE(inBlock(world->sectors[0]->triangles));
    EXPECT_TRUE(inBlock(RpWorldGetMaterial(world, 0)));
    EXPECT_EQ(RwEngineGetAllocationBlock(), nullptr);  // put back after the read
    const RwUInt32 needed = block.used;

    // The world is returned with its block: frees inside it are ignored.
    RwEngineSetIgnoredFreeRange(storage.data(), storage.size());
    RpWorldDestroy(world);
    RwEngineSetIgnoredFreeRange(nullptr, 0);

    // The same read in a block one byte too small fails and stays inside it.
    for (RwUInt32 size : {needed - 1, needed / 2, 64u}) {
        RwMemoryBlock tight{storage.data(), 0, size};
        EXPECT_EQ(ReadWorld(bytes, &tight), nullptr) << size;
        EXPECT_LE(tight.used, size);
        EXPECT_EQ(RwEngineGetAllocationBlock(), nullptr);
    }
    // Objects built before a read ran out must have left the registries too, although their memory
    // is in the block.
    EXPECT_EQ(RpWorldGetRegistry().LiveObjects(), 0);
    EXPECT_EQ(RpWorldSectorGetRegistry().LiveObjects(), 0);
    EXPECT_EQ(RpMaterialGetRegistry().LiveObjects(), 0);
}

TEST_F(WorldTest, MalformedWorldsFailWithALogLine) {
    const std::vector<std::uint8_t> good = rwwriter::WriteWorld(FloorAndWall());
    // Shows that the unpatched bytes read, so the failures below come from the patches.
    RpWorld* fixture = ReadWorld(good);
    ASSERT_NE(fixture, nullptr) << "fixture must read";
    RpWorldDestroy(fixture);

    // World struct at 12 + 12: format, box (24), triangles, vertices, planes, sectors.
    struct Patch {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        const char* logged;
    };
    // Two 12-byte headers. Format and box take 4 + 24 bytes, so triangles stand at head + 28,
    // vertices at + 32, planes at + 36 and sectors at + 40.
    const std::size_t head = 24;
    const Patch patches[] = {
        {"sector count too large", head + 40, 0x00FFFFFF, "sector counts"},
        {"plane count not one less", head + 36, 7, "sector counts"},
        {"triangle total wrong", head + 28, 5, "triangles"},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.what);
        // A fresh copy each time, so that just one field is wrong.
        std::vector<std::uint8_t> bad = good;
        std::memcpy(&bad[p.offset], &p.value, 4);
        EXPECT_EQ(ReadWorld(bad), nullptr);
        EXPECT_TRUE(LogContains(p.logged));
    }
    // The cuts at 12, 17, 22 and so on keep the first header whole and fall at changing places
    // within the 4-byte words. The full length is never tried.
    for (std::size_t cut = 12; cut < good.size(); cut += 5) {
        std::vector<std::uint8_t> shorter(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_EQ(ReadWorld(shorter), nullptr) << cut;
    }
    // A material index past the material list.
    rwwriter::WorldDesc desc = FloorAndWall();
    // Keeps the floor's two triangles and its material, so index 0 is the only valid one.
    desc.materials.resize(1);
    desc.triangles.resize(2);
    desc.collision = false;
    std::vector<std::uint8_t> badMaterial = rwwriter::WriteWorld(desc);
    // The second floor triangle {0, 3, 2} stands as {0, 3, 1} in its sector's
    // own vertex numbering; give it material 3.
    const std::uint16_t pattern[4] = {0, 3, 1, 0};
    for (std::size_t i = 0; i + 8 <= badMaterial.size(); ++i) {
        if (std::memcmp(&badMaterial[i], pattern, 8) == 0) {
            badMaterial[i + 6] = 3;
            break;
        }
    }
    // Also guards the search above: had the pattern not been found, the bytes would be unchanged
    // and the world would read.
    EXPECT_EQ(ReadWorld(badMaterial), nullptr);
    EXPECT_TRUE(LogContains("names a vertex or material"));
    EXPECT_EQ(RpWorldSectorGetRegistry().LiveObjects(), 0);
}

TEST_F(WorldTest, CollisionTreesThatAreNotTreesAreRefused) {
    RpCollTreeNode nodes[3] = {};
    RpCollTree tree{3, nodes, 0, nullptr};
    // An internal root whose children are nodes 1 and 2, since an index names the first of two
    // neighbours. The leaves cover entries 0 to 1 and 2 to 3, which is just right for four
    // triangles.
    nodes[0].type = rpCOLLTREENODEINTERNAL;
    nodes[0].index = 1;
    nodes[1].type = rpCOLLTREENODELEAF;
    nodes[1].numTriangles = 2;
    nodes[2].type = rpCOLLTREENODELEAF;
    nodes[2].index = 2;
    nodes[2].numTriangles = 2;
    EXPECT_TRUE(RpCollTreeValidate(&tree, 4));
    EXPECT_FALSE(RpCollTreeValidate(&tree, 3));  // the second leaf runs past the triangles
    EXPECT_TRUE(LogContains("covers entries past"));
    // A walk down such a tree would come back to the root forever.
    nodes[0].index = 0;  // its own child
    EXPECT_FALSE(RpCollTreeValidate(&tree, 4));
    nodes[0].index = 2;  // children 2 and 3: past the array
    EXPECT_FALSE(RpCollTreeValidate(&tree, 4));
    // Each fault is undone before the next, so every refusal has a single cause.
    nodes[0].index = 1;
    nodes[1].type = 7;
    EXPECT_FALSE(RpCollTreeValidate(&tree, 4));
    EXPECT_TRUE(LogContains("unknown type"));
    nodes[1].type = rpCOLLTREENODELEAF;
    // Until now the tree had no map. With one, leaf entries lead to triangles through it, and the
    // 9 names a triangle past the four there are.
    RwUInt16 map[4] = {0, 1, 2, 9};
    tree.map = map;
    tree.numMapEntries = 4;
    EXPECT_FALSE(RpCollTreeValidate(&tree, 4));
    EXPECT_TRUE(LogContains("map entry"));
}

// Walks that drop a subtree by its box rely on the box holding what lies
// under it: built and written trees do; a read tree whose leaf box misses a
// vertex is still taken, marked as not holding.
// A read world of few sectors, each on its side of the planes above it, has
// its box walks scan the sectors: they find the same sectors in the same
// order as the descent of the planes, for boxes on a grid over and past it,
// flat ones and ones on the sectors' edges. A world with more sectors keeps
// the descent.
TEST_F(WorldTest, ABoxWalkThatScansTheSectorsFindsWhatTheDescentOfThePlanesFinds) {
    RpWorld* world = ReadWorld(rwwriter::WriteWorld(GridWorld(20, 10.0f, 64)));
    ASSERT_NE(world, nullptr);
    ASSERT_TRUE(world->sectorsScannedForBoxes);
    // Collects sectors in the order of the visit, so comparing two results checks order as well as
    // content. Returning true lets the walk go on.
    const auto walk = [&](const RwBBox& box) {
        std::vector<const RpWorldSector*> found;
        RpWorldForEachWorldSectorInBox(world, box, [&](RpWorldSector* sector) {
            found.push_back(sector);
            return true;
        });
        return found;
    };
    int met = 0;
    for (float x = -30; x <= 230; x += 12.5f) {
        for (float z = -30; z <= 230; z += 12.5f) {
            for (const float half : {0.0f, 5.0f, 40.0f}) {
                // The larger corner first. A half of 0 makes a single point at height 1; the
                // others reach from 1 to -1 across the floor.
                const RwBBox box{{x + half, 1.0f, z + half}, {x - half, half > 0 ? -1.0f : 1.0f, z - half}};
                // Switching the flag sends the same world and box through both walks.
                world->sectorsScannedForBoxes = true;
                const auto scanned = walk(box);
                world->sectorsScannedForBoxes = false;
                ASSERT_EQ(scanned, walk(box)) << "box about " << x << ", " << z << " half " << half;
                met += scanned.empty() ? 0 : 1;
            }
        }
    }
    // Two empty results are equal too, so this makes sure that many of the 1323 boxes really met a
    // sector.
    EXPECT_GT(met, 250);
    RpWorldDestroy(world);

    // 3200 triangles at 16 per sector need at least 200 sectors, far above 48.
    RpWorld* many = ReadWorld(rwwriter::WriteWorld(GridWorld(40, 10.0f, 16)));
    ASSERT_NE(many, nullptr);
    EXPECT_GT(many->numWorldSectors, 48);
    EXPECT_FALSE(many->sectorsScannedForBoxes);
    RpWorldDestroy(many);
}

TEST_F(WorldTest, ACollisionTreeIsMarkedAsHoldingItsTrianglesOnlyWhenItsBoxesDo) {
    // 128 triangles fit within the limit of 200, so the world is a single sector with a single
    // tree.
    const std::vector<std::uint8_t> bytes = rwwriter::WriteWorld(GridWorld(8, 10.0f, 200));
    RpWorld* world = ReadWorld(bytes);
    ASSERT_NE(world, nullptr);
    RpWorldSector* sector = world->sectors[0];
    RpCollTree* tree = RpCollisionWorldSectorGetCollTree(sector);
    ASSERT_NE(tree, nullptr);
    ASSERT_GT(tree->numNodes, 2);
    EXPECT_TRUE(tree->boxesHold);
    EXPECT_TRUE(RpCollTreeBoxesHold(tree, sector->vertices, sector->triangles));
    int leaf = -1;
    // Goes backwards and stops at the first leaf it meets, the last in the array. The root is
    // internal, so the result must be above 0.
    for (int i = tree->numNodes - 1; i >= 0 && leaf < 0; --i) {
        if (tree->nodes[i].type == rpCOLLTREENODELEAF) leaf = i;
    }
    ASSERT_GT(leaf, 0);
    // A child poking out of its parent, then a leaf short of its vertices.
    const RpCollTreeNode kept = tree->nodes[leaf];
    tree->nodes[leaf].box.sup.y += 1.0f;
    EXPECT_FALSE(RpCollTreeBoxesHold(tree, sector->vertices, sector->triangles));
    tree->nodes[leaf] = kept;
    RpCollTreeNode shrunk = kept;
    // Halving the box in x keeps it within its parent, so only the check against the vertices can
    // notice.
    shrunk.box.sup.x = (kept.box.inf.x + kept.box.sup.x) * 0.5f;
    tree->nodes[leaf] = shrunk;
    EXPECT_FALSE(RpCollTreeBoxesHold(tree, sector->vertices, sector->triangles));
    std::vector<std::uint8_t> changed = bytes;
    bool found = false;
    for (std::size_t i = 0; !found && i + sizeof kept <= changed.size(); ++i) {
        // Finds the node in the stream by its bytes as they stand in memory, which works only
        // while both layouts are the same.
        if (std::memcmp(&changed[i], &kept, sizeof kept) == 0) {
            std::memcpy(&changed[i], &shrunk, sizeof shrunk);
            found = true;
        }
    }
    ASSERT_TRUE(found);
    RpWorld* reread = ReadWorld(changed);
    ASSERT_NE(reread, nullptr);
    int marked = 0;
    for (RwInt32 i = 0; i < reread->numWorldSectors; ++i) {
        const RpCollTree* t = RpCollisionWorldSectorGetCollTree(reread->sectors[i]);
        marked += t != nullptr && !t->boxesHold ? 1 : 0;
    }
    // The altered tree is accepted and only marked, so the read succeeds; with one sector there is
    // one tree to mark.
    EXPECT_EQ(marked, 1);
    RpWorldDestroy(reread);
    RpWorldDestroy(world);
}

TEST_F(WorldTest, WriterColoursAndTextureCoordinatesFollowTheirVerticesIntoEachSector) {
    rwwriter::WorldDesc desc = GridWorld(8, 10.0f, 16);
    for (const RwV3d& p : desc.vertices) {
        // Both values are computed from the position. Sectors number their vertices anew, so the
        // checks below can work out what belongs to a vertex without knowing its old index.
        desc.uvs.push_back(RwTexCoords{p.x / 10.0f, p.z / 10.0f});
        // Positions run from -40 to 40, so adding 50 gives 10 to 90, which fits a byte.
        desc.prelit.push_back(RwRGBA{static_cast<RwUInt8>(p.x + 50.0f), static_cast<RwUInt8>(p.z + 50.0f), 7, 255});
    }
    // Only the light flag is asked for; the textured and prelit flags expected below have to come
    // from the arrays being filled.
    desc.flags = rpWORLDLIGHT;
    RpWorld* world = ReadWorld(rwwriter::WriteWorld(desc));
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(RpWorldGetFlags(world) & (rpWORLDTEXTURED | rpWORLDPRELIT | rpWORLDLIGHT),
              static_cast<RwUInt32>(rpWORLDTEXTURED | rpWORLDPRELIT | rpWORLDLIGHT));
    // With one sector nothing would be split; 128 triangles at 16 each need at least 8.
    ASSERT_GT(world->numWorldSectors, 1);
    for (RwInt32 i = 0; i < world->numWorldSectors; ++i) {
        const RpWorldSector* sector = world->sectors[i];
        ASSERT_NE(sector->preLitLum, nullptr);
        ASSERT_NE(sector->texCoords, nullptr);
        for (RwInt32 v = 0; v < sector->numVertices; ++v) {
            const RwV3d& p = sector->vertices[v];
            EXPECT_FLOAT_EQ(sector->texCoords[v].u, p.x / 10.0f);
            EXPECT_FLOAT_EQ(sector->texCoords[v].v, p.z / 10.0f);
            EXPECT_EQ(sector->preLitLum[v].red, static_cast<RwUInt8>(p.x + 50.0f));
            EXPECT_EQ(sector->preLitLum[v].green, static_cast<RwUInt8>(p.z + 50.0f));
        }
    }
    RpWorldDestroy(world);

    rwwriter::WorldDesc short_ = GridWorld(2, 10.0f, 16);
    // Nine vertices and eight coordinates: the writer must throw instead of writing a world with a
    // gap.
    short_.uvs.resize(short_.vertices.size() - 1);
    EXPECT_THROW(rwwriter::WriteWorld(short_), std::invalid_argument) << "one coordinate per vertex";
}
