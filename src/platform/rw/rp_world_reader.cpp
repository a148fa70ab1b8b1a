/*
 * Builds a world from the body of a world chunk. ReadWorld checks the fixed head, allocates the
 * world by its counts, reads the material list and then lets WorldReader descend the sector tree,
 * filling the plane and sector arrays in tree order. The materials have to come before the
 * sectors, because each triangle's material index is checked against them. A failure after
 * allocation destroys the world with whatever sectors it has by then, so callers get a whole world
 * or null. At the end the box round all sectors is worked out, together with whether box walks may
 * scan the sectors instead of descending the planes.
 */
#include "platform/rw/rp_world_reader.h"

#include <algorithm>
#include <cmath>

#include "platform/rw/rp_world.h"
#include "platform/rw/rw_chunk_reader.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_stream.h"

namespace {

// A box walk scans a world of at most this many sectors rather than
// descending its planes, where the scan finds the same sectors.
constexpr RwInt32 kMostSectorsScanned = 48;

// Whether each sector under the node lies on its side of every plane above
// it; around is set to the box round them all.
bool SectorsWithinPlanes(const RpSector* node, RwBBox* around) {
    if (node == nullptr) {
        return false;
    }
    if (node->type == rwSECTORATOMIC) {
        *around = reinterpret_cast<const RpWorldSector*>(node)->boundingBox;
        return true;
    }
    // Works from the leaves up: both sides are gathered first, and their joined boxes are then
    // held against this plane, so a sector is checked against each plane above it.
    const auto* plane = reinterpret_cast<const RpPlaneSector*>(node);
    RwBBox left{};
    RwBBox right{};
    // If a left sector reached 10.5 with leftValue 10, a query from 10.2 to 10.4 would be turned
    // away at the plane but found by a scan. The two walks would differ, so one such sector rules
    // out scanning.
    if (!SectorsWithinPlanes(plane->leftSubTree, &left) || !SectorsWithinPlanes(plane->rightSubTree, &right) ||
        !(RpSectorAxisValue(&left.sup, plane->base.type) <= plane->leftValue) ||
        !(RpSectorAxisValue(&right.inf, plane->base.type) >= plane->rightValue)) {
        return false;
    }
    around->inf = RwV3d{std::min(left.inf.x, right.inf.x), std::min(left.inf.y, right.inf.y),
                        std::min(left.inf.z, right.inf.z)};
    around->sup = RwV3d{std::max(left.sup.x, right.sup.x), std::max(left.sup.y, right.sup.y),
                        std::max(left.sup.z, right.sup.z)};
    return true;
}

// Filled straight from the stream, so field order and sizes are the chunk's layout: 4 bytes of
// format, 24 of box and five 4-byte fields make 48.
struct WorldStruct {
    RwUInt32 format;
    RwBBox boundingBox;
    RwUInt32 numTriangles;
    RwUInt32 numVertices;
    RwUInt32 numPlaneSectors;
    RwUInt32 numWorldSectors;
    RwUInt32 reserved;
};
static_assert(sizeof(WorldStruct) == 48, "world struct is 48 bytes");

struct PlaneStruct {
    RwInt32 type;
    RwReal value;
    RwReal leftValue;
    RwReal rightValue;
};

// The fixed part in front of a sector's arrays, which follow it within the same struct chunk.
struct SectorStructHead {
    RwUInt32 numTriangles;
    RwUInt32 numVertices;
    RwBBox boundingBox;
};

bool Finite(RwReal v) {
    return std::isfinite(v);
}

bool FiniteBox(const RwBBox& b) {
    return Finite(b.inf.x) && Finite(b.inf.y) && Finite(b.inf.z) && Finite(b.sup.x) && Finite(b.sup.y) &&
           Finite(b.sup.z);
}

// Carries the running counts through the recursion. It keeps a reference to the head, which must
// outlive it; ReadWorld holds both on its stack.
class WorldReader {
public:
    WorldReader(RwStream* stream, RpWorld* world, const WorldStruct& head)
        : m_stream(stream), m_world(world), m_head(head) {}

    RpSector* ReadNode(RwChunkReader& parent, int depth) {
        // Bounds the recursion, whose depth is set by the data in the stream. The root is depth 0.
        if (depth > rpWORLDMAXTREEDEPTH) {
            parent.Fail("sector tree too deep");
            return nullptr;
        }
        RwUInt32 type = 0;
        RwUInt32 length = 0;
        if (!parent.EnterAny(&type, &length)) {
            return nullptr;
        }
        if (type == rwID_PLANESECT) {
            return ReadPlane(length, depth);
        }
        if (type == rwID_ATOMICSECT) {
            return ReadSector(length);
        }
        RwLogError("world chunk: chunk 0x%X where a sector belongs", type);
        return nullptr;
    }

    // Valid only after the whole tree is read. The reading functions stop a tree with more nodes
    // than declared; this also finds one with fewer, and compares the summed triangles and
    // vertices.
    bool CountsMatch() const {
        if (m_planes != m_head.numPlaneSectors || static_cast<RwUInt32>(m_world->numWorldSectors) !=
                                                      m_head.numWorldSectors) {
            RwLogError("world chunk: tree has %u planes and %d sectors, struct says %u and %u", m_planes,
                       m_world->numWorldSectors, m_head.numPlaneSectors, m_head.numWorldSectors);
            return false;
        }
        if (m_triangles != m_head.numTriangles || m_vertices != m_head.numVertices) {
            RwLogError("world chunk: sectors hold %u triangles and %u vertices, struct says %u and %u", m_triangles,
                       m_vertices, m_head.numTriangles, m_head.numVertices);
            return false;
        }
        return true;
    }

private:
    RpSector* ReadPlane(RwUInt32 length, int depth) {
        RwChunkReader chunk(m_stream, length, "plane sector");
        PlaneStruct fixed{};
        if (!chunk.ReadStruct(&fixed, sizeof fixed)) {
            return nullptr;
        }
        // Box walks hand the type to RpSectorAxisValue and compare the result with the split
        // values, so only the three axis codes and finite numbers are let in.
        if ((fixed.type != 0 && fixed.type != 4 && fixed.type != 8) || !Finite(fixed.value) ||
            !Finite(fixed.leftValue) || !Finite(fixed.rightValue)) {
            chunk.Fail("bad split axis or value");
            return nullptr;
        }
        // The array holds exactly the declared number of planes, so this keeps the next line
        // inside it.
        if (m_planes >= m_head.numPlaneSectors) {
            chunk.Fail("more plane sectors than the world declares");
            return nullptr;
        }
        // The slot is taken before the children are read, so a parent stands before its subtrees.
        // The array never moves, which keeps the pointer good through the recursion.
        RpPlaneSector* plane = &m_world->planeSectors[m_planes++];
        plane->base.type = fixed.type;
        plane->value = fixed.value;
        plane->leftValue = fixed.leftValue;
        plane->rightValue = fixed.rightValue;
        // Left before right: this order gives the sectors array the tree order that scans and
        // distance ties rely on.
        plane->leftSubTree = ReadNode(chunk, depth + 1);
        if (plane->leftSubTree == nullptr) {
            return nullptr;
        }
        plane->rightSubTree = ReadNode(chunk, depth + 1);
        if (plane->rightSubTree == nullptr || !chunk.Finish()) {
            return nullptr;
        }
        return &plane->base;
    }

    RpSector* ReadSector(RwUInt32 length) {
        RwChunkReader chunk(m_stream, length, "world sector");
        RwUInt32 structLength = 0;
        if (!chunk.Enter(rwID_STRUCT, &structLength)) {
            return nullptr;
        }
        RwChunkReader fields(m_stream, structLength, "world sector struct");
        SectorStructHead head{};
        if (!fields.Read(&head, sizeof head)) {
            return nullptr;
        }
        if (!FiniteBox(head.boundingBox) || head.numVertices > rpGEOMETRYMAXVERTICES) {
            fields.Fail("bad box or vertex count");
            return nullptr;
        }
        // Bytes per vertex: 12 for the position, 4 for a prelit colour and 8 for texture
        // coordinates. With all three, 100 vertices and 150 triangles need 24 * 100 + 8 * 150 =
        // 3600 bytes.
        RwUInt64 perVertex = 12;
        if ((m_head.format & rpWORLDPRELIT) != 0) perVertex += 4;
        if ((m_head.format & rpWORLDTEXTURED) != 0) perVertex += 8;
        // Done in 64 bits, since 0x20000000 triangles of 8 bytes would wrap to 0 in 32. It comes
        // before the sector is created, so the counts cannot ask for arrays larger than the data
        // left in the chunk.
        if (perVertex * head.numVertices + 8ull * head.numTriangles > fields.Remaining()) {
            fields.Fail("vertex and triangle arrays do not fit");
            return nullptr;
        }
        if (m_world->numWorldSectors >= static_cast<RwInt32>(m_head.numWorldSectors)) {
            fields.Fail("more world sectors than the world declares");
            return nullptr;
        }
        RpWorldSector* sector =
            RpWorldSectorCreate(m_world, &head.boundingBox, static_cast<RwInt32>(head.numVertices),
                                static_cast<RwInt32>(head.numTriangles), m_head.format);
        if (sector == nullptr) {
            return nullptr;
        }
        sector->index = m_world->numWorldSectors;
        // Stored and counted before its arrays are read: from here on the world owns the sector,
        // and RpWorldDestroy frees it if a later step fails.
        m_world->sectors[m_world->numWorldSectors++] = sector;
        // The arrays lie in the stream in this order, and optional ones are read only where the
        // sector has room for them. Once a read fails, the rest are skipped.
        bool ok = fields.ReadArray(sector->vertices, head.numVertices, sizeof(RwV3d));
        if (sector->preLitLum != nullptr) ok = ok && fields.ReadArray(sector->preLitLum, head.numVertices, 4);
        if (sector->texCoords != nullptr) ok = ok && fields.ReadArray(sector->texCoords, head.numVertices, 8);
        ok = ok && fields.ReadArray(sector->triangles, head.numTriangles, sizeof(RpTriangle)) && fields.Finish();
        if (!ok) {
            return nullptr;
        }
        const RwInt32 materials = m_world->matList.numMaterials;
        for (RwUInt32 i = 0; i < head.numTriangles; ++i) {
            const RpTriangle& t = sector->triangles[i];
            // Indices run from 0, so with 100 vertices 99 is the last one accepted, and a sector
            // without vertices cannot have triangles.
            if (t.vertIndex[0] >= head.numVertices || t.vertIndex[1] >= head.numVertices ||
                t.vertIndex[2] >= head.numVertices || t.matIndex >= materials) {
                RwLogError("world sector chunk: triangle %u names a vertex or material that is not there", i);
                return nullptr;
            }
        }
        for (RwUInt32 i = 0; i < head.numVertices; ++i) {
            const RwV3d& v = sector->vertices[i];
            if (!Finite(v.x) || !Finite(v.y) || !Finite(v.z)) {
                RwLogError("world sector chunk: vertex %u is not a finite point", i);
                return nullptr;
            }
        }
        // Runs only after the vertices are known to be finite.
        RpWorldSectorUpdateBounds(sector);
        m_triangles += head.numTriangles;
        m_vertices += head.numVertices;
        // Plug-in data comes last, so its readers are given a sector with its geometry in place.
        if (!chunk.ReadExtension(RpWorldSectorGetRegistry(), sector) || !chunk.Finish()) {
            return nullptr;
        }
        return &sector->base;
    }

    RwStream* m_stream;
    RpWorld* m_world;
    const WorldStruct& m_head;
    RwUInt32 m_planes = 0;
    RwUInt32 m_triangles = 0;
    RwUInt32 m_vertices = 0;
};

RpWorld* ReadWorld(RwStream* stream, RwUInt32 chunkLength) {
    RwChunkReader chunk(stream, chunkLength, "world");
    WorldStruct head{};
    if (!chunk.ReadStruct(&head, sizeof head)) {
        return nullptr;
    }
    // The counts size the arrays, so they are checked before anything is allocated. A tree of n
    // sectors has n - 1 planes; any other pair cannot be a full binary tree.
    if (head.numWorldSectors < 1 || head.numWorldSectors > rpWORLDMAXSECTORS ||
        head.numPlaneSectors != head.numWorldSectors - 1 || !chunk.Fits(head.numWorldSectors, 24) ||
        !FiniteBox(head.boundingBox)) {
        chunk.Fail("bad sector counts or box");
        return nullptr;
    }
    // The world's flags always include positions, even if the stored format does not; the sectors
    // are created with the format as stored.
    RpWorld* world =
        RpWorldAllocate(&head.boundingBox, static_cast<RwInt32>(head.numWorldSectors), head.format | rpWORLDPOSITIONS);
    if (world == nullptr) {
        return nullptr;
    }
    WorldReader reader(stream, world, head);
    RwUInt32 length = 0;
    bool ok = chunk.Enter(rwID_MATLIST, &length) && RpMaterialListStreamRead(stream, length, &world->matList);
    if (ok) {
        world->rootSector = reader.ReadNode(chunk, 0);
        ok = world->rootSector != nullptr && reader.CountsMatch();
    }
    ok = ok && chunk.ReadExtension(RpWorldGetRegistry(), world) && chunk.Finish();
    if (!ok) {
        // The sectors read so far are counted in numWorldSectors, so they go with the world.
        RpWorldDestroy(world);
        return nullptr;
    }
    world->numTriangles = static_cast<RwInt32>(head.numTriangles);
    world->numVertices = static_cast<RwInt32>(head.numVertices);
    // Walks may pass over the world by this box only when it truly holds
    // every sector's box: each finite and the right way round.
    const auto sound = [](const RwBBox& b) {
        return std::isfinite(b.inf.x) && std::isfinite(b.inf.y) && std::isfinite(b.inf.z) &&
               std::isfinite(b.sup.x) && std::isfinite(b.sup.y) && std::isfinite(b.sup.z) && b.inf.x <= b.sup.x &&
               b.inf.y <= b.sup.y && b.inf.z <= b.sup.z;
    };
    // There is always a first sector here, since the count is at least 1 and CountsMatch has
    // passed.
    world->sectorsBox = world->sectors[0]->boundingBox;
    bool known = sound(world->sectorsBox);
    for (RwInt32 i = 1; i < world->numWorldSectors; ++i) {
        const RwBBox& b = world->sectors[i]->boundingBox;
        // One unsound box is enough to leave the joint box marked unknown, whatever the minimums
        // and maximums give.
        known = known && sound(b);
        RwBBox& u = world->sectorsBox;
        u.inf = RwV3d{std::min(u.inf.x, b.inf.x), std::min(u.inf.y, b.inf.y), std::min(u.inf.z, b.inf.z)};
        u.sup = RwV3d{std::max(u.sup.x, b.sup.x), std::max(u.sup.y, b.sup.y), std::max(u.sup.z, b.sup.z)};
    }
    world->sectorsBoxKnown = known;
    RwBBox around{};
    // The cheap tests come first, so the tree is descended only for small worlds with sound boxes.
    // The joint box it returns is not needed here; only the yes or no is kept.
    world->sectorsScannedForBoxes = known && world->numWorldSectors <= kMostSectorsScanned &&
                                    SectorsWithinPlanes(world->rootSector, &around);
    return world;
}

}  // namespace

RpWorld* RpWorldStreamRead(RwStream* stream, RwMemoryBlock* block, RwUInt32 chunkLength) {
    // The block becomes the engine's allocation block for the whole read, including the clean-up
    // of a failed one, and the previous block is put back either way. With a null block the
    // current setting is left alone.
    RwMemoryBlock* previous = block != nullptr ? RwEngineSetAllocationBlock(block) : nullptr;
    RpWorld* world = ReadWorld(stream, chunkLength);
    if (block != nullptr) {
        RwEngineSetAllocationBlock(previous);
    }
    return world;
}
