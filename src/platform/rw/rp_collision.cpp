/*
 * Keeps a tree of bounding boxes over each world sector's triangles, so that line and box queries
 * look only at nearby leaves, and supplies the exact tests for single triangles. Trees are read
 * with the sector or made by RpCollTreeBuild, and the sector's plug-in slot at g_sectorOffset owns
 * them. A tree that was read must pass RpCollTreeValidate first, because the walks follow its
 * indexes unchecked. For a line, one iterator yields sectors and another the leaf ranges of a
 * sector's tree; both are set up once, advanced until they report the end, and clipped as nearer
 * hits are found.
 */
#include "platform/rw/rp_collision.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rw/rp_world.h"
#include "platform/rw/rw_debug.h"
#include "platform/rw/rw_memory.h"
#include "platform/rw/rw_stream.h"
#include "platform/rw/rw_v3d.h"
#include "platform/rw/rw_v3d_ops.h"

using namespace rwmath;

namespace {

// Negative until the plug-in is registered. The attach tests also compare it with the registry's
// own answer, so a stale offset is not taken for an attached plug-in.
RwInt32 g_sectorOffset = -1;

struct TreeHead {
    RwUInt32 numNodes;
    RwUInt32 numMapEntries;
};

// Gives the address of the sector's tree pointer, not the tree, so that callers can replace it. It
// is null before registration, so callers test RpCollisionPluginAttached first.
RpCollTree** SectorTreeSlot(const RpWorldSector* sector) {
    return g_sectorOffset < 0 ? nullptr
                              : RwPluginData<RpCollTree*>(const_cast<RpWorldSector*>(sector), g_sectorOffset);
}

// Places the tree, its nodes and its map one behind the other in a single zeroed block, which is
// why one free releases all three. With 7 nodes and 10 map entries the map begins 7 node sizes
// after the end of the header. With no map entries the map is null.
RpCollTree* AllocateTree(RwInt32 numNodes, RwInt32 numMapEntries) {
    const std::size_t bytes = sizeof(RpCollTree) + sizeof(RpCollTreeNode) * static_cast<std::size_t>(numNodes) +
                              sizeof(RwUInt16) * static_cast<std::size_t>(numMapEntries);
    auto* memory = static_cast<RwUInt8*>(RwCalloc(1, bytes, rwMEMHINTDUR_EVENT));
    if (memory == nullptr) {
        return nullptr;
    }
    auto* tree = reinterpret_cast<RpCollTree*>(memory);
    tree->numNodes = numNodes;
    tree->nodes = reinterpret_cast<RpCollTreeNode*>(memory + sizeof(RpCollTree));
    tree->numMapEntries = numMapEntries;
    tree->map = numMapEntries > 0
                    ? reinterpret_cast<RwUInt16*>(memory + sizeof(RpCollTree) +
                                                  sizeof(RpCollTreeNode) * static_cast<std::size_t>(numNodes))
                    : nullptr;
    return tree;
}

void* SectorConstruct(void* object, RwInt32 offset, RwInt32) {
    *RwPluginData<RpCollTree*>(object, offset) = nullptr;
    return object;
}

// The slot owns its tree, so the tree goes with the sector.
void* SectorDestruct(void* object, RwInt32 offset, RwInt32) {
    RpCollTree*& tree = *RwPluginData<RpCollTree*>(object, offset);
    RpCollTreeDestroy(tree);
    tree = nullptr;
    return object;
}

// Reads the header, the nodes and the map into a new tree, and puts it in the slot only once it
// has been validated. A failure therefore leaves the slot as it was. The sector's triangle count
// must already be set, since the map and leaves are checked against it.
RwStream* SectorRead(RwStream* stream, RwInt32 length, void* object, RwInt32 offset, RwInt32) {
    auto* sector = static_cast<RpWorldSector*>(object);
    TreeHead head{};
    if (length < static_cast<RwInt32>(sizeof head) || RwStreamRead(stream, &head, sizeof head) != sizeof head) {
        RwLogError("collision data: header cut short");
        return nullptr;
    }
    // Summed in 64 bits: a damaged node count times 32 could wrap in 32 bits and appear to fit.
    // The two caps also keep the later 32-bit sizes and signed casts in range.
    const RwUInt64 bytes = sizeof head + 32ull * head.numNodes + 2ull * head.numMapEntries;
    if (bytes > static_cast<RwUInt64>(length) || head.numMapEntries > 0x10000 || head.numNodes > 0x40000) {
        RwLogError("collision data: %u nodes and %u map entries do not fit %d bytes", head.numNodes,
                   head.numMapEntries, length);
        return nullptr;
    }
    // A header with no nodes is valid and means that the sector has no tree.
    if (head.numNodes == 0) {
        return stream;
    }
    RpCollTree* tree = AllocateTree(static_cast<RwInt32>(head.numNodes), static_cast<RwInt32>(head.numMapEntries));
    if (tree == nullptr) {
        return nullptr;
    }
    const RwUInt32 nodeBytes = 32u * head.numNodes;
    const RwUInt32 mapBytes = 2u * head.numMapEntries;
    if (RwStreamRead(stream, tree->nodes, nodeBytes) != nodeBytes ||
        (mapBytes != 0 && RwStreamRead(stream, tree->map, mapBytes) != mapBytes)) {
        RwLogError("collision data: cut short");
        RpCollTreeDestroy(tree);
        return nullptr;
    }
    if (!RpCollTreeValidate(tree, sector->numTriangles)) {
        RpCollTreeDestroy(tree);
        return nullptr;
    }
    // Boxes from a stream need not enclose their triangles, so this is worked out here and kept
    // with the tree. It comes after validation because RpCollTreeBoxesHold follows node and map
    // indexes unchecked. Without vertices or triangles to compare, the answer is no.
    tree->boxesHold = sector->vertices != nullptr && sector->triangles != nullptr &&
                      RpCollTreeBoxesHold(tree, sector->vertices, sector->triangles);
    RpCollTree*& slot = *RwPluginData<RpCollTree*>(object, offset);
    RpCollTreeDestroy(slot);
    slot = tree;
    return stream;
}

// The size must match what SectorWrite puts out: 3 nodes and 10 map entries give 8 + 96 + 20 = 124
// bytes. SectorWrite reads the tree without a null test, so the negative answer for a sector
// without one has to keep it from being called.
RwInt32 SectorSize(const void* object, RwInt32 offset, RwInt32) {
    const RpCollTree* tree = *RwPluginData<RpCollTree*>(object, offset);
    if (tree == nullptr) {
        return -1;
    }
    return static_cast<RwInt32>(sizeof(TreeHead) + 32u * static_cast<RwUInt32>(tree->numNodes) +
                                2u * static_cast<RwUInt32>(tree->numMapEntries));
}

RwStream* SectorWrite(RwStream* stream, RwInt32, const void* object, RwInt32 offset, RwInt32) {
    const RpCollTree* tree = *RwPluginData<RpCollTree*>(object, offset);
    const TreeHead head{static_cast<RwUInt32>(tree->numNodes), static_cast<RwUInt32>(tree->numMapEntries)};
    if (RwStreamWrite(stream, &head, sizeof head) == nullptr ||
        RwStreamWrite(stream, tree->nodes, 32u * head.numNodes) == nullptr ||
        RwStreamWrite(stream, tree->map, 2u * head.numMapEntries) == nullptr) {
        return nullptr;
    }
    return stream;
}

RwReal Axis(const RwV3d& v, int a) {
    return a == 0 ? v.x : a == 1 ? v.y : v.z;
}

// Tree construction: a range of triangle entries, split at the median of
// their centres along the widest axis.
struct BuildTask {
    RwUInt32 node;
    RwUInt32 first;
    RwUInt32 count;
    RwInt32 depth;
};

}  // namespace

// May be called again: if the plug-in is still registered at the known offset it reports success
// without registering twice. The stream callbacks are added only after the data slot exists.
bool RpCollisionPluginAttach() {
    if (g_sectorOffset >= 0 && RpWorldSectorGetPluginOffset(rpCOLLISIONPLUGINID) == g_sectorOffset) {
        return true;
    }
    g_sectorOffset = RpWorldSectorRegisterPlugin(sizeof(RpCollTree*), rpCOLLISIONPLUGINID, SectorConstruct,
                                                 SectorDestruct, nullptr);
    if (g_sectorOffset < 0) {
        return false;
    }
    return RpWorldSectorRegisterPluginStream(rpCOLLISIONPLUGINID, SectorRead, SectorWrite, SectorSize) >= 0;
}

bool RpCollisionPluginAttached() {
    return g_sectorOffset >= 0 && RpWorldSectorGetPluginOffset(rpCOLLISIONPLUGINID) == g_sectorOffset;
}

// Null means either that the plug-in is not attached or that the sector has no tree. The sector
// keeps ownership, and the pointer dies when the tree is rebuilt.
RpCollTree* RpCollisionWorldSectorGetCollTree(const RpWorldSector* sector) {
    if (!RpCollisionPluginAttached()) {
        return nullptr;
    }
    return *SectorTreeSlot(sector);
}

// The old tree is dropped before the new one is built, so a failed build leaves the sector with
// none. A sector without triangles succeeds and has no tree.
RpWorldSector* RpCollisionWorldSectorBuildData(RpWorldSector* sector) {
    if (!RpCollisionPluginAttached()) {
        return nullptr;
    }
    RpCollTree*& slot = *SectorTreeSlot(sector);
    RpCollTreeDestroy(slot);
    slot = nullptr;
    if (sector->numTriangles == 0) {
        return sector;
    }
    slot = RpCollTreeBuild(sector->vertices, sector->triangles, sector->numTriangles, 4);
    return slot != nullptr ? sector : nullptr;
}

// Stops at the first sector that fails; the sectors before it keep their new trees.
RpWorld* RpCollisionWorldBuildData(RpWorld* world) {
    for (RwInt32 i = 0; i < world->numWorldSectors; ++i) {
        if (RpCollisionWorldSectorBuildData(world->sectors[i]) == nullptr) {
            return nullptr;
        }
    }
    return world;
}

// Splits the triangles top down, with a stack in place of recursion, until a range fits a leaf.
// For 10 triangles with distinct centres and a leaf size of 4, the ranges go 10, then 5 and 5,
// then 2 and 3 twice, which uses 7 of the 19 nodes allocated. The caller owns the result; null
// means a bad count, no memory or a leaf that would be too large.
RpCollTree* RpCollTreeBuild(const RwV3d* vertices, const RpTriangle* triangles, RwInt32 numTriangles,
                            RwInt32 leafSize) {
    // Map entries are 16 bits wide, so 65536 triangles, numbered 0 to 65535, are the most a tree
    // can name.
    if (numTriangles <= 0 || numTriangles > 0x10000) {
        return nullptr;
    }
    // At least one, so that a range to be split has two or more entries and neither half is empty;
    // at most 0xFFFF, the most a leaf's 16-bit count can hold.
    leafSize = std::clamp(leafSize, 1, 0xFFFF);
    // A binary tree over n triangles with leaves of at least one has at most 2n - 1 nodes.
    const RwInt32 maxNodes = 2 * numTriangles - 1;
    RpCollTree* tree = AllocateTree(maxNodes, numTriangles);
    if (tree == nullptr) {
        return nullptr;
    }
    for (RwInt32 i = 0; i < numTriangles; ++i) {
        tree->map[i] = static_cast<RwUInt16>(i);
    }
    // Gives the sum of the three corners, three times the centre. Only the order along an axis
    // matters, so the division is left out.
    auto centre = [&](RwUInt16 t, int axis) {
        const RpTriangle& tri = triangles[t];
        return Axis(vertices[tri.vertIndex[0]], axis) + Axis(vertices[tri.vertIndex[1]], axis) +
               Axis(vertices[tri.vertIndex[2]], axis);
    };
    // Going depth first leaves at most one waiting sibling per level, so the stack grows with the
    // depth of the tree and not with its size.
    BuildTask stack[rpCOLLTREEMAXDEPTH + 4];
    int depth = 0;
    RwUInt32 used = 1;
    stack[depth++] = BuildTask{0, 0, static_cast<RwUInt32>(numTriangles), 0};
    while (depth > 0) {
        const BuildTask task = stack[--depth];
        RpCollTreeNode& node = tree->nodes[task.node];
        RwBBox box{};
        RwBBox centres{};
        for (RwUInt32 i = 0; i < task.count; ++i) {
            const RpTriangle& tri = triangles[tree->map[task.first + i]];
            RwV3d c{0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                const RwV3d& p = vertices[tri.vertIndex[k]];
                c = c + p;
                // The first corner starts the box; a zeroed box would wrongly take in the origin.
                if (i == 0 && k == 0) {
                    box = RwBBox{p, p};
                }
                box.inf = RwV3d{std::fmin(box.inf.x, p.x), std::fmin(box.inf.y, p.y), std::fmin(box.inf.z, p.z)};
                box.sup = RwV3d{std::fmax(box.sup.x, p.x), std::fmax(box.sup.y, p.y), std::fmax(box.sup.z, p.z)};
            }
            if (i == 0) {
                centres = RwBBox{c, c};
            }
            centres.inf = RwV3d{std::fmin(centres.inf.x, c.x), std::fmin(centres.inf.y, c.y), std::fmin(centres.inf.z, c.z)};
            centres.sup = RwV3d{std::fmax(centres.sup.x, c.x), std::fmax(centres.sup.y, c.y), std::fmax(centres.sup.z, c.z)};
        }
        node.box = box;
        const RwV3d extent = centres.sup - centres.inf;
        // If all centres coincide, no axis can separate the triangles, so the range becomes a leaf
        // even above the leaf size.
        const bool flat = extent.x <= 0.0f && extent.y <= 0.0f && extent.z <= 0.0f;
        if (static_cast<RwInt32>(task.count) <= leafSize || task.depth >= rpCOLLTREEMAXDEPTH - 1 || flat ||
            depth + 2 > static_cast<int>(sizeof stack / sizeof stack[0])) {
            node.type = rpCOLLTREENODELEAF;
            node.numTriangles = static_cast<RwUInt16>(std::min<RwUInt32>(task.count, 0xFFFF));
            node.index = task.first;
            // Only the root can get here, and only with all 65536 triangles, since a split halves
            // the range.
            if (task.count > 0xFFFF) {
                // More than a leaf can hold: give up on this range being split.
                RpCollTreeDestroy(tree);
                return nullptr;
            }
            continue;
        }
        // The spread of the centres picks the axis, not the box, so one long triangle does not
        // decide it. On a tie x goes before y and y before z.
        const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : extent.y >= extent.z ? 1 : 2;
        RwUInt16* begin = tree->map + task.first;
        const RwUInt32 half = task.count / 2;
        // Only the two halves matter, not the order within them, so a partial sort is enough.
        // Splitting by count keeps the tree balanced: 5 entries give 2 on the left and 3 on the
        // right.
        std::nth_element(begin, begin + half, begin + task.count,
                         [&](RwUInt16 a, RwUInt16 b) { return centre(a, axis) < centre(b, axis); });
        node.type = rpCOLLTREENODEINTERNAL;
        node.numTriangles = 0;
        // Children are reserved as a pair, so one index names both, and they always stand after
        // their parent, as RpCollTreeValidate demands.
        node.index = used;
        const RwUInt32 left = used;
        used += 2;
        stack[depth++] = BuildTask{left + 1, task.first + half, task.count - half, task.depth + 1};
        stack[depth++] = BuildTask{left, task.first, half, task.depth + 1};
    }
    // Fewer nodes than reserved are usually used. The map stays where AllocateTree put it, behind
    // the full reservation, so its place must not be worked out again from numNodes.
    tree->numNodes = static_cast<RwInt32>(used);
    // Each box was made from the corners themselves, and a child's triangles are a subset of its
    // parent's.
    tree->boxesHold = true;
    return tree;
}

// Tells whether each leaf box encloses its triangles and each inner box its two children, which
// together means that every box encloses all that lies below it. A coordinate that is not a number
// fails the comparisons. Only for a tree that has passed validation, since neither the indexes nor
// the stack are checked.
bool RpCollTreeBoxesHold(const RpCollTree* tree, const RwV3d* vertices, const RpTriangle* triangles) {
    const auto holds = [](const RwBBox& outer, const RwV3d& p) {
        return p.x >= outer.inf.x && p.x <= outer.sup.x && p.y >= outer.inf.y && p.y <= outer.sup.y &&
               p.z >= outer.inf.z && p.z <= outer.sup.z;
    };
    if (tree == nullptr || tree->numNodes == 0) {
        return true;
    }
    // The nodes the walks reach, as they reach them (a validated tree's).
    RwUInt32 stack[rpCOLLTREEMAXDEPTH + 4];
    int depth = 0;
    stack[depth++] = 0;
    while (depth > 0) {
        const RpCollTreeNode& node = tree->nodes[stack[--depth]];
        if (node.type == rpCOLLTREENODELEAF) {
            for (RwUInt32 k = 0; k < node.numTriangles; ++k) {
                const RpTriangle& t = triangles[RpCollTreeTriangleIndex(tree, node.index + k)];
                for (const RwUInt16 v : t.vertIndex) {
                    if (!holds(node.box, vertices[v])) return false;
                }
            }
            continue;
        }
        for (RwUInt32 c = node.index; c <= node.index + 1; ++c) {
            const RwBBox& child = tree->nodes[c].box;
            // If both extreme corners of the child lie inside the parent, the whole child box
            // does.
            if (!holds(node.box, child.inf) || !holds(node.box, child.sup)) return false;
            stack[depth++] = c;
        }
    }
    return true;
}

// Nodes and map are part of the same block and must never be freed on their own.
void RpCollTreeDestroy(RpCollTree* tree) {
    RwFree(tree);
}

// Establishes what the walks rely on: map entries name real triangles, leaf ranges stay within the
// entries, children exist, and the depth is bounded so that fixed stacks suffice. One pass in
// index order is enough because a child must stand after its parent.
bool RpCollTreeValidate(const RpCollTree* tree, RwInt32 numTriangles) {
    const RwUInt32 n = static_cast<RwUInt32>(tree->numNodes);
    // A tree without a map has its leaves name triangles directly, so their ranges are then
    // checked against the triangle count.
    const RwUInt32 entries = tree->numMapEntries != 0 ? static_cast<RwUInt32>(tree->numMapEntries)
                                                      : static_cast<RwUInt32>(numTriangles);
    for (RwInt32 i = 0; i < tree->numMapEntries; ++i) {
        if (tree->map[i] >= numTriangles) {
            RwLogError("collision data: map entry %d names triangle %u of %d", i, tree->map[i], numTriangles);
            return false;
        }
    }
    // Children stand after their parent and are claimed once, so the nodes
    // form a tree; depths follow in index order.
    auto* depth = static_cast<RwUInt8*>(RwCalloc(n, 2, rwMEMHINTDUR_FUNCTION));
    if (depth == nullptr) {
        return false;
    }
    RwUInt8* claimed = depth + n;
    bool ok = true;
    for (RwUInt32 i = 0; ok && i < n; ++i) {
        const RpCollTreeNode& node = tree->nodes[i];
        const RwBBox& b = node.box;
        if (!std::isfinite(b.inf.x) || !std::isfinite(b.inf.y) || !std::isfinite(b.inf.z) ||
            !std::isfinite(b.sup.x) || !std::isfinite(b.sup.y) || !std::isfinite(b.sup.z)) {
            RwLogError("collision data: node %u has no finite box", i);
            ok = false;
        } else if (i > 0 && claimed[i] == 0) {
            continue;  // unreachable nodes are never visited
        } else if (node.type == rpCOLLTREENODELEAF) {
            // Added in 64 bits, as an index of 0xFFFFFFFF with 2 triangles would wrap to 1 and
            // pass.
            if (static_cast<RwUInt64>(node.index) + node.numTriangles > entries) {
                RwLogError("collision data: leaf %u covers entries past %u", i, entries);
                ok = false;
            }
        } else if (node.type == rpCOLLTREENODEINTERNAL) {
            const RwUInt32 c = node.index;
            // Demanding c > i rules out cycles, and the claim marks keep two parents from sharing
            // a child. c must also be below n - 1 because c + 1 is used too: with 7 nodes, 5 is
            // the last pair allowed and 6 is refused.
            if (c <= i || c >= n - 1 || claimed[c] != 0 || claimed[c + 1] != 0 || depth[i] >= rpCOLLTREEMAXDEPTH) {
                RwLogError("collision data: node %u has bad children %u and %u", i, c, c + 1);
                ok = false;
            } else {
                claimed[c] = claimed[c + 1] = 1;
                depth[c] = depth[c + 1] = static_cast<RwUInt8>(depth[i] + 1);
            }
        } else {
            RwLogError("collision data: node %u has unknown type %u", i, node.type);
            ok = false;
        }
    }
    RwFree(depth);
    return ok;
}

namespace {

// One axis at a time; the reference for the four-lane form below, which
// must give the same bits.
bool LineBoxRangeByAxis(const RwV3d* start, const RwV3d* delta, const RwBBox* box, RwReal tmin, RwReal tmax,
                        RwReal* t0, RwReal* t1) {
    // Narrows the range to the part of the segment between each pair of box faces. From 0 with a
    // delta of 10, faces at 2 and 4 leave about 0.2 to 0.4. The results are written only when
    // something is left.
    for (int a = 0; a < 3; ++a) {
        const RwReal s = Axis(*start, a);
        const RwReal d = Axis(*delta, a);
        const RwReal lo = Axis(box->inf, a);
        const RwReal hi = Axis(box->sup, a);
        // The faces are moved out a little, and more at large coordinates where floats are
        // coarser, so that rounding does not lose a triangle lying in a face. At a coordinate of
        // 1000 the margin is about 0.002.
        const RwReal margin = 1e-3f + 1e-6f * Max(std::fabs(lo), std::fabs(hi));
        // With hardly any movement along this axis the division would be useless; the start then
        // decides alone, and the axis does not narrow the range.
        if (std::fabs(d) < 1e-12f) {
            if (s < lo - margin || s > hi + margin) {
                return false;
            }
            continue;
        }
        RwReal ta = (lo - margin - s) / d;
        RwReal tb = (hi + margin - s) / d;
        if (ta > tb) {
            std::swap(ta, tb);
        }
        tmin = Max(tmin, ta);
        tmax = Min(tmax, tb);
        // Equal ends still count as a hit, so a segment that just touches the widened box is kept.
        if (tmin > tmax) {
            return false;
        }
    }
    *t0 = tmin;
    *t1 = tmax;
    return true;
}

// Prepares the segment once for the many boxes it will be tested against. The still mask is all
// ones or all zeros per lane, so it can select values by bit operations.
void SetLineLanes(RpCollisionLineLanes* lanes, const RwV3d& start, const RwV3d& delta) {
    const RwReal s[3] = {start.x, start.y, start.z};
    const RwReal d[3] = {delta.x, delta.y, delta.z};
    for (int a = 0; a < 3; ++a) {
        lanes->start[a] = s[a];
        lanes->delta[a] = d[a];
        lanes->still[a] = std::fabs(d[a]) < 1e-12f ? ~0u : 0u;
    }
    lanes->start[3] = 0.0f;
    // A delta of 1 keeps the unused lane from dividing by zero.
    lanes->delta[3] = 1.0f;
    lanes->still[3] = ~0u;  // the fourth lane takes no part
}

// RpCollisionLineBoxRange on a set-out segment.
inline bool LanesBoxRange(const RpCollisionLineLanes& lanes, const RwBBox& box, RwReal tmin, RwReal tmax,
                          RwReal* t0, RwReal* t1) {
#if defined(__SSE2__)
    // The three axes at once, each lane with the same operations in the same
    // order as the axis loop (every step is correctly rounded, so the bits
    // agree); a range that is not a number takes the loop.
    if (tmin != tmin || tmax != tmax) {
        const RwV3d start{lanes.start[0], lanes.start[1], lanes.start[2]};
        const RwV3d delta{lanes.delta[0], lanes.delta[1], lanes.delta[2]};
        return LineBoxRangeByAxis(&start, &delta, &box, tmin, tmax, t0, t1);
    }
    // These loads require 16-byte alignment, which RpCollisionLineLanes has to keep.
    const __m128 s = _mm_load_ps(lanes.start);
    const __m128 d = _mm_load_ps(lanes.delta);
    const __m128 still = _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes.still)));
    // sup x, y, z and inf x, y, z from two loads inside the box; each fourth
    // lane is some other corner's value, which the still lane keeps out.
    const __m128 hi = _mm_loadu_ps(&box.sup.x);
    // This load starts at sup z and runs on through inf x, y and z; the shuffle then moves inf to
    // the first three lanes. It depends on RwBBox storing sup directly before inf with no gap.
    const __m128 tail = _mm_loadu_ps(&box.sup.z);
    const __m128 lo = _mm_shuffle_ps(tail, tail, _MM_SHUFFLE(0, 3, 2, 1));
    // Clearing the sign bit gives the absolute value in each lane.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 alo = _mm_and_ps(lo, magnitude);
    const __m128 ahi = _mm_and_ps(hi, magnitude);
    // Max(|lo|, |hi|), which takes |hi| where |lo| is not a number.
    const __m128 takeHi = _mm_or_ps(_mm_cmpgt_ps(ahi, alo), _mm_cmpunord_ps(alo, alo));
    const __m128 larger = _mm_or_ps(_mm_and_ps(takeHi, ahi), _mm_andnot_ps(takeHi, alo));
    const __m128 margin = _mm_add_ps(_mm_set1_ps(1e-3f), _mm_mul_ps(_mm_set1_ps(1e-6f), larger));
    const __m128 low = _mm_sub_ps(lo, margin);
    const __m128 high = _mm_add_ps(hi, margin);
    const __m128 outside = _mm_or_ps(_mm_cmplt_ps(s, low), _mm_cmpgt_ps(s, high));
    // An axis without movement whose start is outside the faces rules the box out. The 7 keeps the
    // x, y and z bits and drops the fourth lane.
    if ((_mm_movemask_ps(_mm_and_ps(still, outside)) & 7) != 0) {
        return false;
    }
    const __m128 ta = _mm_div_ps(_mm_sub_ps(low, s), d);
    const __m128 tb = _mm_div_ps(_mm_sub_ps(high, s), d);
    // The swap: the nearer is tb only where ta > tb.
    const __m128 nearer = _mm_min_ps(tb, ta);
    // Operand order counts: these instructions return the second operand when the two do not
    // compare, so such a lane keeps ta as nearer and tb as farther, just as the loop does when it
    // does not swap.
    const __m128 farther = _mm_max_ps(ta, tb);
    // Still lanes become an endless range, so they cannot narrow the result.
    const __m128 enter = _mm_or_ps(_mm_and_ps(still, _mm_set1_ps(-INFINITY)), _mm_andnot_ps(still, nearer));
    const __m128 leave = _mm_or_ps(_mm_and_ps(still, _mm_set1_ps(INFINITY)), _mm_andnot_ps(still, farther));
    // Max(tmin, x) and Min(tmax, x) axis by axis: a lane that is not a
    // number leaves them as they are.
    __m128 from = _mm_set_ss(tmin);
    __m128 to = _mm_set_ss(tmax);
    from = _mm_max_ss(enter, from);
    to = _mm_min_ss(leave, to);
    from = _mm_max_ss(_mm_shuffle_ps(enter, enter, _MM_SHUFFLE(1, 1, 1, 1)), from);
    to = _mm_min_ss(_mm_shuffle_ps(leave, leave, _MM_SHUFFLE(1, 1, 1, 1)), to);
    from = _mm_max_ss(_mm_shuffle_ps(enter, enter, _MM_SHUFFLE(2, 2, 2, 2)), from);
    to = _mm_min_ss(_mm_shuffle_ps(leave, leave, _MM_SHUFFLE(2, 2, 2, 2)), to);
    const RwReal a = _mm_cvtss_f32(from);
    const RwReal b = _mm_cvtss_f32(to);
    // One test at the end gives the same answer as the loop's test after each axis, because from
    // only rises and to only falls.
    if (a > b) {
        return false;
    }
    *t0 = a;
    *t1 = b;
    return true;
#else
    const RwV3d start{lanes.start[0], lanes.start[1], lanes.start[2]};
    const RwV3d delta{lanes.delta[0], lanes.delta[1], lanes.delta[2]};
    return LineBoxRangeByAxis(&start, &delta, &box, tmin, tmax, t0, t1);
#endif
}

}  // namespace

// For a single box. The iterators keep the prepared lanes instead, so as not to set them out again
// for every node.
bool RpCollisionLineBoxRange(const RwV3d* start, const RwV3d* delta, const RwBBox* box, RwReal tmin, RwReal tmax,
                             RwReal* t0, RwReal* t1) {
    RpCollisionLineLanes lanes;
    SetLineLanes(&lanes, *start, *delta);
    return LanesBoxRange(lanes, *box, tmin, tmax, t0, t1);
}

void RpCollTreeLineIteratorInit(RpCollTreeLineIterator* it, const RpCollTree* tree, const RwLine* line) {
    RpCollTreeLineIteratorInitRange(it, tree, line, 0.0f, 1.0f);
}

// The range is given in fractions of the line, 0 at its start and 1 at its end. A null or empty
// tree, or a root box that is missed, leaves the stack empty, so the first Next returns false.
void RpCollTreeLineIteratorInitRange(RpCollTreeLineIterator* it, const RpCollTree* tree, const RwLine* line,
                                     RwReal from, RwReal to) {
    it->tree = tree;
    it->start = line->start;
    it->delta = line->end - line->start;
    it->clip = to;
    it->from = from;
    it->depth = 0;
    SetLineLanes(&it->lanes, it->start, it->delta);
    RwReal t0 = 0;
    RwReal t1 = 0;
    if (tree != nullptr && tree->numNodes > 0 && LanesBoxRange(it->lanes, tree->nodes[0].box, from, to, &t0, &t1)) {
        it->stack[it->depth++] = RpCollTreeLineIterator::Entry{0, t0};
    }
}

// Gives the next leaf whose box the segment meets, as a range of map entries that
// RpCollTreeTriangleIndex turns into triangles. Only boxes have been tested, so the caller still
// tests each triangle. The stack is not checked for room, which is why the tree must come from
// RpCollTreeBuild or have passed validation.
bool RpCollTreeLineIteratorNext(RpCollTreeLineIterator* it, RwUInt32* first, RwUInt32* count) {
    const RpCollTreeNode* nodes = it->tree != nullptr ? it->tree->nodes : nullptr;
    while (it->depth > 0) {
        const RpCollTreeLineIterator::Entry e = it->stack[--it->depth];
        // The clip may have been lowered since this node was pushed; a box entered beyond it
        // cannot hold a nearer hit.
        if (e.tmin > it->clip) {
            continue;
        }
        const RpCollTreeNode& node = nodes[e.node];
        if (node.type == rpCOLLTREENODELEAF) {
            *first = node.index;
            *count = node.numTriangles;
            return true;
        }
        RwReal a0 = 0;
        RwReal a1 = 0;
        RwReal b0 = 0;
        RwReal b1 = 0;
        const bool hitA = LanesBoxRange(it->lanes, nodes[node.index].box, it->from, it->clip, &a0, &a1);
        const bool hitB = LanesBoxRange(it->lanes, nodes[node.index + 1].box, it->from, it->clip, &b0, &b1);
        const RpCollTreeLineIterator::Entry ea{node.index, a0};
        const RpCollTreeLineIterator::Entry eb{node.index + 1, b0};
        // The farther child goes under the nearer one, so the nearer pops first.
        if (hitA && hitB) {
            if (a0 <= b0) {
                it->stack[it->depth++] = eb;
                it->stack[it->depth++] = ea;
            } else {
                it->stack[it->depth++] = ea;
                it->stack[it->depth++] = eb;
            }
        } else if (hitA) {
            it->stack[it->depth++] = ea;
        } else if (hitB) {
            it->stack[it->depth++] = eb;
        }
    }
    return false;
}

// Called with the fraction of a hit, so that later steps skip what lies beyond it: after 0.4, a
// box first entered at 0.6 is dropped. A larger value is ignored, so the range only shrinks.
void RpCollTreeLineIteratorClip(RpCollTreeLineIterator* it, RwReal t) {
    if (t < it->clip) {
        it->clip = t;
    }
}


// Adapts a plain function and its data pointer to RpCollTreeForEachBoxLeaf, and hands the
// function's answer back to that walk.
void RpCollTreeForAllBoxLeaves(const RpCollTree* tree, const RwBBox* box, RpCollTreeBoxCallBack callBack,
                               void* data) {
    RpCollTreeForEachBoxLeaf(
        tree, *box,
        [&](RwUInt32 first, RwUInt32 count, bool inside) { return callBack(tree, first, count, inside, data); },
        [](const RwBBox&) { return false; });
}

void RpWorldSectorLineIteratorInit(RpWorldSectorLineIterator* it, const RpWorld* world, const RwLine* line) {
    RpWorldSectorLineIteratorInitRange(it, world, line, 0.0f, 1.0f);
}

void RpWorldSectorLineIteratorInitRange(RpWorldSectorLineIterator* it, const RpWorld* world, const RwLine* line,
                                        RwReal from, RwReal to) {
    it->world = world;
    it->start = line->start;
    it->delta = line->end - line->start;
    it->clip = to;
    it->depth = 0;
    SetLineLanes(&it->lanes, it->start, it->delta);
    // Every sector's box lies inside the world's sectors' box, so a segment
    // that misses it (margin and all) meets none of them.
    RwReal t0 = 0;
    RwReal t1 = 0;
    // The early exit is taken only when the box is known and both bounds are numbers; otherwise
    // the walk starts at the root as usual.
    if (world->sectorsBoxKnown && from == from && to == to &&
        !LanesBoxRange(it->lanes, world->sectorsBox, from, to, &t0, &t1)) {
        return;
    }
    if (world->rootSector != nullptr) {
        it->stack[it->depth++] = RpWorldSectorLineIterator::Entry{world->rootSector, from, to};
    }
}

// Descends the world's plane sectors, carrying for each side the part of the segment that can lie
// in it, and returns the next world sector whose box that part meets, or null at the end. The side
// entered first is walked first.
RpWorldSector* RpWorldSectorLineIteratorNext(RpWorldSectorLineIterator* it) {
    while (it->depth > 0) {
        const RpWorldSectorLineIterator::Entry e = it->stack[--it->depth];
        if (e.tmin > it->clip) {
            continue;
        }
        const RwReal tmax = Min(e.tmax, it->clip);
        if (e.sector->type == rwSECTORATOMIC) {
            // The type field tells which structure the entry really is; both casts need the common
            // sector header to stand first in it.
            const auto* sector = reinterpret_cast<const RpWorldSector*>(e.sector);
            RwReal t0 = 0;
            RwReal t1 = 0;
            if (LanesBoxRange(it->lanes, sector->boundingBox, e.tmin, tmax, &t0, &t1)) {
                return const_cast<RpWorldSector*>(sector);
            }
            continue;
        }
        const auto* plane = reinterpret_cast<const RpPlaneSector*>(e.sector);
        const RwReal s = RpSectorAxisValue(&it->start, plane->base.type);
        const RwReal d = RpSectorAxisValue(&it->delta, plane->base.type);
        // Where along [tmin, tmax] the segment is at or below leftValue, and at
        // or above rightValue.
        RwReal l0 = e.tmin;
        RwReal l1 = tmax;
        RwReal r0 = e.tmin;
        RwReal r1 = tmax;
        // Running parallel to the plane, the segment is on a side for its whole length or not at
        // all. The range 1 to 0 marks a side as empty, since its beginning is past its end.
        if (d == 0.0f) {
            if (s > plane->leftValue) l0 = 1.0f, l1 = 0.0f;
            if (s < plane->rightValue) r0 = 1.0f, r1 = 0.0f;
        } else {
            const RwReal tl = (plane->leftValue - s) / d;
            const RwReal tr = (plane->rightValue - s) / d;
            // The two sides may overlap, so each has its own limit. With start 0, delta 10,
            // leftValue 6 and rightValue 4, the left side gets 0 to 0.6 and the right side 0.4 to
            // 1, and the stretch between is searched in both.
            if (d > 0.0f) {
                l1 = Min(l1, tl);
                r0 = Max(r0, tr);
            } else {
                l0 = Max(l0, tl);
                r1 = Min(r1, tr);
            }
        }
        const bool left = l0 <= l1 && plane->leftSubTree != nullptr;
        const bool right = r0 <= r1 && plane->rightSubTree != nullptr;
        const RpWorldSectorLineIterator::Entry el{plane->leftSubTree, l0, l1};
        const RpWorldSectorLineIterator::Entry er{plane->rightSubTree, r0, r1};
        if (it->depth + 2 > static_cast<RwInt32>(sizeof it->stack / sizeof it->stack[0])) {
            continue;  // deeper than any tree the reader accepts
        }
        if (left && right) {
            if (l0 <= r0) {
                it->stack[it->depth++] = er;
                it->stack[it->depth++] = el;
            } else {
                it->stack[it->depth++] = el;
                it->stack[it->depth++] = er;
            }
        } else if (left) {
            it->stack[it->depth++] = el;
        } else if (right) {
            it->stack[it->depth++] = er;
        }
    }
    return nullptr;
}

void RpWorldSectorLineIteratorClip(RpWorldSectorLineIterator* it, RwReal t) {
    if (t < it->clip) {
        it->clip = t;
    }
}

// Solves for the crossing point in terms of the triangle's edges: u and v are the weights of v1
// and v2, and t is the fraction along the line. A line from (0.25, 0.25, 1) to (0.25, 0.25, -1)
// through the triangle (0,0,0), (1,0,0), (0,1,0) gives u = v = 0.25 and t = 0.5. Both faces count,
// and t is written only on a hit.
bool RpCollisionLineTriangleTest(const RwLine* line, const RwV3d* v0, const RwV3d* v1, const RwV3d* v2, RwReal* t) {
    // A little slack at the edges, so that a line through an edge shared by two triangles does not
    // slip between them through rounding.
    constexpr RwReal kEdge = 1e-6f;
    const RwV3d d = line->end - line->start;
    const RwV3d e1 = *v1 - *v0;
    const RwV3d e2 = *v2 - *v0;
    const RwV3d p = Cross(d, e2);
    const RwReal det = Dot(e1, p);
    if (std::fabs(det) < 1e-12f) {
        return false;  // parallel, or a degenerate triangle
    }
    const RwReal inv = 1.0f / det;
    const RwV3d s = line->start - *v0;
    const RwReal u = Dot(s, p) * inv;
    if (u < -kEdge || u > 1.0f + kEdge) {
        return false;
    }
    const RwV3d q = Cross(s, e1);
    const RwReal v = Dot(d, q) * inv;
    if (v < -kEdge || u + v > 1.0f + kEdge) {
        return false;
    }
    const RwReal along = Dot(e2, q) * inv;
    if (along < 0.0f || along > 1.0f) {
        return false;
    }
    *t = along;
    return true;
}

// Finds which part of the triangle the point is nearest to, trying corners and edges before the
// inside. d1 to d6 are the point's offsets from each corner measured along ab and ac, and their
// signs tell the regions apart. The tests depend on their order, as each assumes that the earlier
// ones failed.
RwV3d RpCollisionClosestPointOnTriangle(const RwV3d* pp, const RwV3d* va, const RwV3d* vb, const RwV3d* vc) {
    const RwV3d& p = *pp;
    const RwV3d& a = *va;
    const RwV3d& b = *vb;
    const RwV3d& c = *vc;
    const RwV3d ab = b - a;
    const RwV3d ac = c - a;
    const RwV3d ap = p - a;
    const RwReal d1 = Dot(ab, ap);
    const RwReal d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const RwV3d bp = p - b;
    const RwReal d3 = Dot(ab, bp);
    const RwReal d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const RwReal vc3 = d1 * d4 - d3 * d2;
    // Nearest to edge ab. For a at x = 0, b at x = 2 and a point at x = 1.5 beside the edge, d1 is
    // 3 and d3 is -1, so the fraction is 3 / 4 and the result lies at x = 1.5.
    if (vc3 <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        return a + ab * (d1 / (d1 - d3));
    }
    const RwV3d cp = p - c;
    const RwReal d5 = Dot(ab, cp);
    const RwReal d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const RwReal vb3 = d5 * d2 - d1 * d6;
    if (vb3 <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        return a + ac * (d2 / (d2 - d6));
    }
    const RwReal va3 = d3 * d6 - d5 * d4;
    if (va3 <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // The point projects inside the triangle. The three values are in proportion to the weights of
    // a, b and c, and dividing by their sum turns them into weights that add up to 1.
    const RwReal sum = va3 + vb3 + vc3;
    if (sum == 0.0f) {
        return a;  // degenerate
    }
    const RwReal denom = 1.0f / sum;
    return a + ab * (vb3 * denom) + ac * (vc3 * denom);
}

// The direction follows the order of the corners; swapping two of them turns the normal round.
RwV3d RpCollisionTriangleNormal(const RwV3d* v0, const RwV3d* v1, const RwV3d* v2) {
    RwV3d n = Cross(*v1 - *v0, *v2 - *v0);
    RwV3dNormalize(&n, &n);
    return n;
}

namespace {

// Whether the triangle lies plainly beyond the sphere along an axis (by
// more than a rounding's margin), so that the exact test cannot meet it:
// most triangles a walk offers are, and this is cheaper than their
// closest points.
bool PlainlyApart(const RwSphere& s, const RwV3d* a, const RwV3d* b, const RwV3d* c) {
    // Made slightly larger than the radius so that rounding cannot reject a triangle the exact
    // test would accept. A radius of 1 gives 1.0101, so corners at x = 1.02, 2 and 3 are beyond a
    // sphere at the origin.
    const RwReal reach = std::fabs(s.radius) * 1.0001f + 1e-2f;
    const auto beyond = [reach](RwReal centre, RwReal p, RwReal q, RwReal r) {
        return (p > centre + reach && q > centre + reach && r > centre + reach) ||
               (p < centre - reach && q < centre - reach && r < centre - reach);
    };
    return beyond(s.center.x, a->x, b->x, c->x) || beyond(s.center.y, a->y, b->y, c->y) ||
           beyond(s.center.z, a->z, b->z, c->z);
}

}  // namespace

// Tests the distance to the closest point of the triangle, and touching counts as a hit. Either
// output may be null, and neither is written on a miss. The normal is the triangle's own and does
// not turn towards the sphere.
bool RpCollisionSphereTriangleTest(const RwSphere* sphere, const RwV3d* v0, const RwV3d* v1, const RwV3d* v2,
                                   RwV3d* normal, RwReal* distance) {
    if (PlainlyApart(*sphere, v0, v1, v2)) return false;
    const RwV3d q = RpCollisionClosestPointOnTriangle(&sphere->center, v0, v1, v2);
    const RwV3d d = q - sphere->center;
    const RwReal d2 = Dot(d, d);
    // Comparing squares saves the root for triangles that are missed.
    if (d2 > sphere->radius * sphere->radius) {
        return false;
    }
    if (normal != nullptr) {
        *normal = RpCollisionTriangleNormal(v0, v1, v2);
    }
    // Given as a share of the radius: 0 with the centre on the triangle, 1 when just touching. A
    // closest point 0.5 away from a sphere of radius 2 gives 0.25.
    if (distance != nullptr) {
        *distance = sphere->radius > 0.0f ? std::sqrt(d2) / sphere->radius : 0.0f;
    }
    return true;
}

// Looks for an axis along which box and triangle do not overlap; if none of the candidates
// separates them, they meet. The candidates are the three box axes, the triangle's normal and the
// nine cross products of box axes and edges.
bool RpCollisionBoxTriangleTest(const RwBBox* box, const RwV3d* v0, const RwV3d* v1, const RwV3d* v2) {
    const RwV3d c = (box->sup + box->inf) * 0.5f;
    const RwV3d h = (box->sup - box->inf) * 0.5f;
    const RwV3d p[3] = {*v0 - c, *v1 - c, *v2 - c};
    const RwV3d e[3] = {p[1] - p[0], p[2] - p[1], p[0] - p[2]};
    auto separated = [&](const RwV3d& axis) {
        const RwReal a = Dot(p[0], axis);
        const RwReal b = Dot(p[1], axis);
        const RwReal d = Dot(p[2], axis);
        // Everything is taken relative to the box's centre, so the box covers -r to r along the
        // axis. Touching does not count as separated.
        const RwReal r = h.x * std::fabs(axis.x) + h.y * std::fabs(axis.y) + h.z * std::fabs(axis.z);
        return Min(a, Min(b, d)) > r || Max(a, Max(b, d)) < -r;
    };
    const RwV3d units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The box axes come first because they are simple and already rule out triangles lying wholly
    // to one side.
    for (const RwV3d& u : units) {
        if (separated(u)) return false;
    }
    if (separated(Cross(e[0], e[1]))) return false;
    for (const RwV3d& u : units) {
        for (const RwV3d& edge : e) {
            const RwV3d axis = Cross(u, edge);
            // An edge parallel to a box axis gives a cross product of nearly zero, which has no
            // usable direction and is passed over.
            if (Dot(axis, axis) > 1e-12f && separated(axis)) return false;
        }
    }
    return true;
}
