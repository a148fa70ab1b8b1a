/*
 * Loads a path graph from a stream, checks it, and then answers which nodes lie near a point, who
 * holds a node and whether a segment is clear. Load reads chunks into raw buffers, validates their
 * offsets and link lists, and builds tables of pointers into those buffers, so a node pointer is
 * good only until Free. Searches go from a point to a grid cell, from the cell to a link list and
 * from there to nodes. The graph and its occupancy records live in one shared state, g, and Start
 * must run before Load for occupancy to work.
 */
#include "ai/path_graph.h"

#include "ai/ai_data.h"
#include "ai/astar_requests.h"
#include "ai/path_node_filters.h"
#include "core/heap_layer.h"
#include "core/host_log.h"
#include "core/math_routines.h"
#include "core/tavihash.h"
#include "framework/game_clock.h"
#include "framework/level_sections.h"
#include "god/god_database.h"
#include "god/god_named_object.h"
#include "platform/rw/rw_stream.h"
#include "world/collision/world_collision_query.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

// loaded turns true only once the buffers have passed their checks and the address tables are
// filled; the methods that reach into the tables test it first.
struct GraphState {
    bool started = false;
    bool loaded = false;
    PathGraphHeader header{};
    // The block's buffers, as read (chunks 2 to 7).
    std::uint32_t* nodeOffsets = nullptr;
    std::uint8_t* nodeData = nullptr;
    std::uint32_t nodeDataBytes = 0;
    // One entry per cell, row after row: an index into cellOffsets, or kEmptyCell.
    std::uint16_t* grid = nullptr;
    std::uint32_t* cellOffsets = nullptr;
    std::uint8_t* cellData = nullptr;
    std::uint32_t cellDataBytes = 0;
    std::uint8_t* namedNodes = nullptr;
    // Host address tables built at load.
    PathGraphNode** nodes = nullptr;
    // These entries point into cellData, as nodes points into nodeData, so both tables are useless
    // once those buffers are released.
    const std::uint32_t** cells = nullptr;

    // A fixed pool; the hash finds the records in use by node index.
    NodeOccupancy occupancy[kNodeOccupancyRecords] = {};
    tavihash occupancyHash;
};

GraphState g;

std::uint32_t OccupancyKey(const void* item) { return static_cast<const NodeOccupancy*>(item)->nodeIndex; }
bool OccupancySame(const void* a, const void* b) {
    return static_cast<const NodeOccupancy*>(a)->nodeIndex == static_cast<const NodeOccupancy*>(b)->nodeIndex;
}

// Clears the records and rebuilds the hash, but leaves the nodes' NODE_OCCUPIED flags alone;
// Restart clears those itself.
void ResetOccupancy() {
    for (int i = 0; i < kNodeOccupancyRecords; ++i)
        g.occupancy[i] = NodeOccupancy{0, 0, 0, static_cast<std::uint32_t>(i)};
    g.occupancyHash.Destroy();
    g.occupancyHash.Create(kNodeOccupancyRecords, 32, OccupancyKey, OccupancySame, "m_nodeOccupancyHash");
}

NodeOccupancy* FindOccupancy(int nodeIndex) {
    if (!g.occupancyHash.IsCreated()) return nullptr;
    // Hashing and comparing look at nodeIndex alone, so the other fields of the key can stay zero.
    NodeOccupancy key{static_cast<std::uint32_t>(nodeIndex), 0, 0, 0};
    return static_cast<NodeOccupancy*>(g.occupancyHash.Find(&key));
}

std::size_t StreamRemaining(const RwStream* s) {
    if (s->type == rwSTREAMMEMORY) return s->memoryLength > s->position ? s->memoryLength - s->position : 0;
    if (s->lengthKnown) return s->fileLength > s->position ? s->fileLength - s->position : 0;
    // With an unknown length nothing is ruled out here; ReadChunk then notices a short chunk by
    // the count it reads.
    return std::numeric_limits<std::size_t>::max();
}

template <typename T>
void Release(T*& buffer) {
    // The pointer is nulled after freeing, so ReleaseBuffers can run on a half-filled or already
    // released state.
    if (buffer) MemFreeRaw(const_cast<void*>(static_cast<const void*>(buffer)));
    buffer = nullptr;
}

void ReleaseBuffers() {
    Release(g.nodeOffsets);
    Release(g.nodeData);
    Release(g.grid);
    Release(g.cellOffsets);
    Release(g.cellData);
    Release(g.namedNodes);
    Release(g.nodes);
    Release(g.cells);
    g.nodeDataBytes = g.cellDataBytes = 0;
}

// One chunk of the block into a buffer of its own; `expected` is the size
// the header asks for (any size when absent).
bool ReadChunk(RwStream* stream, int number, const std::uint64_t* expected, void** out, std::uint32_t* outBytes) {
    // The block is handed out before its contents are read, so after a failed read the caller
    // still owns it and must release it.
    RwChunkHeaderInfo info{};
    if (!RwStreamReadChunkHeaderInfo(stream, &info)) {
        HostLog("path graph: chunk %d is missing\n", number);
        return false;
    }
    if (info.type != kPathGraphChunkType) {
        HostLog("path graph: chunk %d has type %u, not %u\n", number, static_cast<unsigned>(info.type),
                static_cast<unsigned>(kPathGraphChunkType));
        return false;
    }
    // Tested before allocating, so that a wrong length does not ask for a huge block.
    if (info.length > StreamRemaining(stream)) {
        HostLog("path graph: chunk %d of %u bytes runs past the end of its record\n", number,
                static_cast<unsigned>(info.length));
        return false;
    }
    if (expected && info.length != *expected) {
        HostLog("path graph: chunk %d holds %u bytes where the header asks for %llu\n", number,
                static_cast<unsigned>(info.length), static_cast<unsigned long long>(*expected));
        return false;
    }
    // An empty chunk still gets 4 bytes, so a null block means that memory ran out.
    void* block = MemAllocRaw(info.length ? info.length : 4);
    if (!block) {
        HostLog("path graph: no memory for chunk %d (%u bytes)\n", number, static_cast<unsigned>(info.length));
        return false;
    }
    *out = block;
    *outBytes = info.length;
    if (info.length && RwStreamRead(stream, block, info.length) != info.length) {
        HostLog("path graph: chunk %d is cut short\n", number);
        return false;
    }
    return true;
}

// A link-word list from byte `offset` of a buffer: it must end inside the
// buffer and name only nodes below nodeCount. `end`, when given, receives
// the byte after the word that holds the terminator.
bool CheckLinkList(const std::uint8_t* buffer, std::uint32_t bytes, std::uint64_t offset, std::uint32_t nodeCount,
                   std::uint64_t* end = nullptr) {
    // The 64-bit offset keeps at + 4 from wrapping. A word holds two links, and index 0 ends the
    // list: with links 5 and 9 in the word at 24 and the terminator in the first half of the word
    // at 28, end becomes 32.
    for (std::uint64_t at = offset; at + 4 <= bytes; at += 4) {
        std::uint32_t word;
        std::memcpy(&word, buffer + at, 4);
        for (int half = 0; half < 2; ++half) {
            const PathNodeLink link = PathNodeLink::Read(&word, half);
            if (link.index == 0) {
                if (end) *end = at + 4;
                return true;
            }
            if (static_cast<std::uint32_t>(link.index) >= nodeCount) return false;
        }
    }
    // The buffer ended without a terminator. ForEachPathNodeLink is given just the start of a
    // list, so it depends on finding one.
    return false;
}

bool CheckHeader(const PathGraphHeader& h) {
    if (h.nodeCount < 1 || h.nodeCount > static_cast<std::uint32_t>(kPathGraphMaxNodes)) {
        HostLog("path graph: a node count of %u is outside 1 to %d\n", static_cast<unsigned>(h.nodeCount),
                kPathGraphMaxNodes);
        return false;
    }
    // CellCoordinate divides by the cell size.
    if (h.cellSize <= 0) {
        HostLog("path graph: a cell size of %d is not above 0\n", static_cast<int>(h.cellSize));
        return false;
    }
    // A negative count would turn into a huge unsigned number in the size and loop calculations of
    // ReadBlock and CheckCells.
    if (h.columns < 0 || h.rows < 0) {
        HostLog("path graph: a grid of %d by %d cells\n", static_cast<int>(h.columns), static_cast<int>(h.rows));
        return false;
    }
    if (h.namedNodeBytes % kNamedNodeEntryBytes != 0) {
        HostLog("path graph: %u bytes of named nodes are not a multiple of %d\n",
                static_cast<unsigned>(h.namedNodeBytes), kNamedNodeEntryBytes);
        return false;
    }
    return true;
}

// The bytes of one node's record: its head and its link list through the
// word that ends it.
struct NodeExtent {
    std::uint32_t begin, end, index;
};

// No two records may share a byte: the load's fix-ups and the run-time
// writes (block times, flags, door types) go into a node's head, and in a
// shared byte they would change another node's flags or links after the
// links were checked.
bool CheckNoOverlap(NodeExtent* extents, std::uint32_t count) {
    // Once sorted by start, comparing neighbours is enough, because without an overlap the ends
    // rise with the starts. Records at 0 to 40 and 36 to 80 fail, as 36 is below 40; 40 to 80
    // would pass.
    std::sort(extents, extents + count, [](const NodeExtent& a, const NodeExtent& b) { return a.begin < b.begin; });
    for (std::uint32_t k = 1; k < count; ++k) {
        const NodeExtent& before = extents[k - 1];
        const NodeExtent& after = extents[k];
        if (after.begin < before.end) {
            HostLog("path graph: node %u at byte %u overlaps node %u at bytes %u to %u\n",
                    static_cast<unsigned>(after.index), static_cast<unsigned>(after.begin),
                    static_cast<unsigned>(before.index), static_cast<unsigned>(before.begin),
                    static_cast<unsigned>(before.end));
            return false;
        }
    }
    return true;
}

bool CheckNodes(const std::uint32_t* offsets, const PathGraphHeader& h) {
    // Index 0 stands for no node, so its offset is not read and a node count of 1 means an empty
    // graph.
    const std::uint32_t records = h.nodeCount - 1;
    auto* extents = static_cast<NodeExtent*>(MemAllocRaw(sizeof(NodeExtent) * (records ? records : 1)));
    if (!extents) {
        HostLog("path graph: no memory to check %u node records\n", static_cast<unsigned>(records));
        return false;
    }
    bool ok = true;
    for (std::uint32_t i = 1; ok && i < h.nodeCount; ++i) {
        const std::uint64_t off = offsets[i];
        // The alignment matters because Load turns these offsets straight into PathGraphNode
        // pointers.
        if (off % 4 != 0 || off + kPathNodeHeadBytes > g.nodeDataBytes) {
            HostLog("path graph: node %u at byte %llu lies outside the node data of %u bytes\n",
                    static_cast<unsigned>(i), static_cast<unsigned long long>(off),
                    static_cast<unsigned>(g.nodeDataBytes));
            ok = false;
            break;
        }
        std::uint32_t flags;
        std::memcpy(&flags, g.nodeData + off, 4);
        // The record's own flags decide where its links begin. If an oriented head reaches past
        // the data, the link check finds no word to read there and fails.
        const std::uint64_t links = off + ((flags & NODE_ORIENTED) ? kPathNodeOrientedHeadBytes : kPathNodeHeadBytes);
        std::uint64_t end = 0;
        if (!CheckLinkList(g.nodeData, g.nodeDataBytes, links, h.nodeCount, &end)) {
            HostLog("path graph: the link list of node %u runs past the node data or names a node not below %u\n",
                    static_cast<unsigned>(i), static_cast<unsigned>(h.nodeCount));
            ok = false;
            break;
        }
        // Its position and facing (inside the node data: its links lie behind
        // them) must be numbers: a search or a cover facing would carry a
        // NaN or infinity into the AI's moves.
        float values[7];
        // Three numbers of position, and four more of facing for an oriented node.
        const int count = (flags & NODE_ORIENTED) ? 7 : 3;
        std::memcpy(values, g.nodeData + off + offsetof(PathGraphNode, position),
                    sizeof(float) * static_cast<std::size_t>(count));
        if (!std::all_of(values, values + count, [](float v) { return std::isfinite(v); })) {
            HostLog("path graph: node %u has a position or facing that is not a finite number\n",
                    static_cast<unsigned>(i));
            ok = false;
            break;
        }
        // Both lie within the node data, whose size fits 32 bits.
        extents[i - 1] = NodeExtent{static_cast<std::uint32_t>(off), static_cast<std::uint32_t>(end), i};
    }
    // Runs only after a complete loop; one that broke off leaves later extents unset.
    if (ok) ok = CheckNoOverlap(extents, records);
    MemFreeRaw(extents);
    return ok;
}

bool CheckCells(const PathGraphHeader& h) {
    for (std::uint32_t k = 0; k < h.cellListCount; ++k) {
        const std::uint32_t off = g.cellOffsets[k];
        if (off % 4 != 0 || !CheckLinkList(g.cellData, g.cellDataBytes, off, h.nodeCount)) {
            HostLog("path graph: cell list %u runs past the cell data or names a node not below %u\n",
                    static_cast<unsigned>(k), static_cast<unsigned>(h.nodeCount));
            return false;
        }
    }
    const std::uint64_t cells = static_cast<std::uint64_t>(h.columns) * static_cast<std::uint64_t>(h.rows);
    for (std::uint64_t c = 0; c < cells; ++c) {
        const std::uint16_t v = g.grid[c];
        // With 5 cell lists the values 0 to 4 are accepted, besides kEmptyCell.
        if (v != kEmptyCell && v >= h.cellListCount) {
            HostLog("path graph: grid cell %llu names cell list %u of %u\n", static_cast<unsigned long long>(c),
                    static_cast<unsigned>(v), static_cast<unsigned>(h.cellListCount));
            return false;
        }
    }
    return true;
}

// The named-node record arrived: it now stands for the node.
int NamedNodeArrived(GodAsset* record, void*, void* user2) {
    // The node is looked up when the record arrives; if the graph was freed in the meantime this
    // gives null and the record is left alone.
    auto* node = PathGraph::GetNode(static_cast<int>(reinterpret_cast<std::uintptr_t>(user2)));
    if (!record || !node) return 1;
    const int type = record->GetType();
    if (type != kNamedNodeAssetType && type != GodNamedObject::kType) return 1;
    auto* named = static_cast<GodNamedObject*>(record);
    named->target = reinterpret_cast<std::uintptr_t>(node);
    named->flags = GodNamedObject::kPathNode;
    return 1;
}

// The chunks come in a fixed order, and the header gives the sizes of chunks 2, 4, 5 and 7, so it
// is read and checked first. On failure the buffers already handed to g stay there, and Load
// releases them through Free.
bool ReadBlock(RwStream* stream) {
    const std::uint64_t headerBytes = sizeof(PathGraphHeader);
    void* headerBlock = nullptr;
    std::uint32_t bytes = 0;
    const bool headerRead = ReadChunk(stream, 1, &headerBytes, &headerBlock, &bytes);
    if (headerBlock) {
        std::memcpy(&g.header, headerBlock, headerRead ? sizeof g.header : 0);
        MemFreeRaw(headerBlock);
    }
    if (!headerRead) return false;
    const PathGraphHeader& h = g.header;
    if (!CheckHeader(h)) return false;

    const std::uint64_t nodeTableBytes = std::uint64_t{h.nodeCount} * 4;
    // Worked out in 64 bits so that a large product is not cut before the comparison: 4 by 5 cells
    // of 2 bytes ask for 40 bytes.
    const std::uint64_t gridBytes = static_cast<std::uint64_t>(h.columns) * static_cast<std::uint64_t>(h.rows) * 2;
    const std::uint64_t cellTableBytes = std::uint64_t{h.cellListCount} * 4;
    const std::uint64_t namedBytes = h.namedNodeBytes;
    void* block = nullptr;
    if (!ReadChunk(stream, 2, &nodeTableBytes, &block, &bytes)) return Release(block), false;
    g.nodeOffsets = static_cast<std::uint32_t*>(block);
    // g owns the buffer now. If the pointer were kept, a next chunk that failed before allocating
    // would make Release free this buffer, and Free would then free it again.
    block = nullptr;
    // The header does not give this size, so the chunk's own length is kept as the bound for
    // CheckNodes.
    if (!ReadChunk(stream, 3, nullptr, &block, &g.nodeDataBytes)) return Release(block), false;
    g.nodeData = static_cast<std::uint8_t*>(block);
    block = nullptr;
    if (!ReadChunk(stream, 4, &gridBytes, &block, &bytes)) return Release(block), false;
    g.grid = static_cast<std::uint16_t*>(block);
    block = nullptr;
    if (!ReadChunk(stream, 5, &cellTableBytes, &block, &bytes)) return Release(block), false;
    g.cellOffsets = static_cast<std::uint32_t*>(block);
    block = nullptr;
    if (!ReadChunk(stream, 6, nullptr, &block, &g.cellDataBytes)) return Release(block), false;
    g.cellData = static_cast<std::uint8_t*>(block);
    block = nullptr;
    if (h.namedNodeBytes != 0) {
        if (!ReadChunk(stream, 7, &namedBytes, &block, &bytes)) return Release(block), false;
        g.namedNodes = static_cast<std::uint8_t*>(block);
    }
    if (!CheckNodes(g.nodeOffsets, h) || !CheckCells(h)) return false;

    g.nodes = static_cast<PathGraphNode**>(MemAllocRaw(sizeof(PathGraphNode*) * h.nodeCount));
    // The spare entry keeps the size above zero when there are no cell lists.
    g.cells = static_cast<const std::uint32_t**>(MemAllocRaw(sizeof(std::uint32_t*) * (h.cellListCount + 1)));
    if (!g.nodes || !g.cells) {
        HostLog("path graph: no memory for the node and cell tables\n");
        return false;
    }
    return true;
}

}  // namespace

// Must come before Load: it creates the occupancy hash, without which SetNodeOccupant cannot give
// mounted-weapon nodes their records. A second call does nothing.
void PathGraph::Start() {
    if (g.started) return;
    g.header = PathGraphHeader{};
    g.loaded = false;
    AStarRequests::Init();
    g.started = true;
    ResetOccupancy();
}

// Resets the state gathered at run time without reading the graph again: searches, occupancy,
// block times, the occupied and disabled flags, and doors.
void PathGraph::Restart() {
    if (!g.started) return;
    AStarRequests::ResetAll();
    if (g.loaded) {
        for (std::uint32_t i = 1; i < g.header.nodeCount; ++i) {
            PathGraphNode* node = g.nodes[i];
            node->flags &= ~(NODE_OCCUPIED | NODE_DISABLED);
            node->blockedUntil = 0;
            node->reserved12 = 0;
            if (node->flags & NODE_DOOR_SIDE) {
                // Every door goes back to closed.
                if (node->type == 3 || node->type == 8) {
                    // Types 3 and 8 form one pair and 4 and 7 the other; 8 and 7 are the closed
                    // ones.
                    node->type = 8;
                    node->flags &= ~NODE_PEEK_1;
                } else if (node->type == 4 || node->type == 7) {
                    node->type = 7;
                    node->flags &= ~NODE_PEEK_1;
                }
            }
        }
    }
    ResetOccupancy();
}

void PathGraph::Shutdown() {
    if (!g.started) return;
    AStarRequests::Shutdown();
    Free();
    g.occupancyHash.Destroy();
    g.started = false;
    g.loaded = false;
}

bool PathGraph::Load(RwStream* stream) {
    // The old graph goes first, so a refused block leaves no graph at all rather than the old one.
    Free();
    if (!stream || !ReadBlock(stream)) {
        Free();
        HostLog("path graph: the block is refused; no graph loaded\n");
        return false;
    }
    const PathGraphHeader& h = g.header;
    g.nodes[0] = nullptr;
    for (std::uint32_t i = 1; i < h.nodeCount; ++i) g.nodes[i] = reinterpret_cast<PathGraphNode*>(g.nodeData + g.nodeOffsets[i]);
    for (std::uint32_t k = 0; k < h.cellListCount; ++k)
        g.cells[k] = reinterpret_cast<const std::uint32_t*>(g.cellData + g.cellOffsets[k]);
    // Must precede the SetNodeOccupant calls below: GetNodeIndex returns -1 while this is false,
    // and no record would be made.
    g.loaded = true;
    for (std::uint32_t i = 1; i < h.nodeCount; ++i) {
        PathGraphNode* node = g.nodes[i];
        // A mounted-weapon position holds a record without a holder from the start.
        if (node->type == ePathNodeMountedWeapon) SetNodeOccupant(nullptr, node, 1);
        node->blockedUntil = 0;
        node->reserved12 = 0;
        // Comes after SetNodeOccupant, which sets NODE_OCCUPIED, so a mounted-weapon node ends up
        // with a record but without the flag.
        node->flags &= ~(NODE_OCCUPIED | NODE_DISABLED);
    }
    for (std::uint32_t e = 0; e < h.namedNodeBytes / kNamedNodeEntryBytes; ++e) {
        // The first two words form the object's id and the third is the node index.
        std::uint32_t entry[3];
        std::memcpy(entry, g.namedNodes + e * kNamedNodeEntryBytes, sizeof entry);
        if (entry[2] == 0 || entry[2] >= h.nodeCount) {
            HostLog("path graph: named node %u names node %u of %u; skipped\n", static_cast<unsigned>(e),
                    static_cast<unsigned>(entry[2]), static_cast<unsigned>(h.nodeCount));
            continue;
        }
        // The index, not the node, waits with the request: a graph freed
        // before the record comes leaves nothing dangling.
        GodAssetRequest(GodID{entry[0], entry[1]}, kNamedNodeAssetType, NamedNodeArrived, nullptr,
                        reinterpret_cast<void*>(static_cast<std::uintptr_t>(entry[2])));
    }
    return true;
}

void PathGraph::Free() {
    // Running searches hold nodes of the graph.
    AStarRequests::ResetAll();
    ReleaseBuffers();
    // reserved0 alone survives the reset. With the rest zeroed, GetCellOfPoint and GetCellRange
    // report no cell while no graph is loaded.
    const std::uint32_t first = g.header.reserved0;
    g.header = PathGraphHeader{};
    g.header.reserved0 = first;
    g.loaded = false;
}

bool PathGraph::IsLoaded() { return g.loaded; }
bool PathGraph::IsStarted() { return g.started; }
const PathGraphHeader& PathGraph::Header() { return g.header; }
// Index 0 is counted too: a count of 3 means that nodes 1 and 2 exist.
int PathGraph::NodeCount() { return g.loaded ? static_cast<int>(g.header.nodeCount) : 0; }

PathGraphNode* const* PathGraph::NodeTable() { return g.loaded ? g.nodes : nullptr; }

PathGraphNode* PathGraph::GetNode(int index) {
    if (!g.loaded || index <= 0 || static_cast<std::uint32_t>(index) >= g.header.nodeCount) return nullptr;
    return g.nodes[index];
}

// Walks the table from the start, so the cost grows with the node count; a pointer that is not in
// the table gives -1.
int PathGraph::GetNodeIndex(const PathGraphNode* node) {
    if (!node || !g.loaded) return -1;
    for (std::uint32_t i = 0; i < g.header.nodeCount; ++i)
        if (g.nodes[i] == node) return static_cast<int>(i);
    return -1;
}

namespace {
// Float to a cell coordinate: truncation, then integer division; NaN and
// values beyond an int's range cannot name a cell.
bool CellCoordinate(float delta, int cellSize, int* out) {
    if (std::isnan(delta)) {
        *out = -1;
        return false;
    }
    // The bound is the largest float below 2 to the 31st; converting a float beyond int's range is
    // undefined. Such values take the nearest int limit instead, which still tells GetCellRange on
    // which side of the grid the point lies.
    if (delta >= 2147483520.0f) {
        *out = std::numeric_limits<int>::max();
        return false;
    }
    if (delta <= -2147483520.0f) {
        *out = std::numeric_limits<int>::min();
        return false;
    }
    *out = static_cast<int>(delta) / cellSize;
    // Both steps cut toward zero: with cells of 100, a delta of 250 gives 2, -130 gives -1 and -30
    // gives 0.
    return true;
}
}  // namespace

int PathGraph::GetCellOfPoint(const RwV3d* point, int* column, int* row) {
    const PathGraphHeader& h = g.header;
    // The cell size is 0 while no graph is loaded, and the division below would fail.
    if (h.cellSize == 0) {
        *column = *row = 0;
        return -1;
    }
    // Both axes are worked out before either is tested, so column and row are filled even for a
    // point off the grid; GetCellRange and FindNearestNode use them in that case.
    const bool okX = CellCoordinate(point->x - h.originX, h.cellSize, column);
    const bool okZ = CellCoordinate(point->z - h.originZ, h.cellSize, row);
    if (!okX || !okZ || *column < 0 || *row < 0 || *column >= h.columns || *row >= h.rows) return -1;
    // Cells count row after row: column 3 of row 2 in a grid 10 wide is cell 23.
    return *column + *row * h.columns;
}

int PathGraph::GetCellRange(const RwV3d* point, CellRange* range, int noClamp, float halfSize) {
    const PathGraphHeader& h = g.header;
    if (h.columns <= 0 || h.rows <= 0) return 0;
    const RwV3d low{point->x - halfSize, point->y, point->z - halfSize};
    const RwV3d high{point->x + halfSize, point->y, point->z + halfSize};
    // The returned cell index does not matter here: a corner may lie off the grid and still bound
    // a range that overlaps it.
    GetCellOfPoint(&low, &range->minColumn, &range->minRow);
    GetCellOfPoint(&high, &range->maxColumn, &range->maxRow);
    if (range->maxColumn < 0 || range->minColumn >= h.columns || range->maxRow < 0 || range->minRow >= h.rows)
        return 0;
    if (!noClamp) {
        range->minColumn = std::max(range->minColumn, 0);
        range->minRow = std::max(range->minRow, 0);
        range->maxColumn = std::min(range->maxColumn, h.columns - 1);
        range->maxRow = std::min(range->maxRow, h.rows - 1);
    }
    return 1;
}

std::uint16_t PathGraph::GridValue(int column, int row) {
    const PathGraphHeader& h = g.header;
    // A place off the grid reads as an empty cell, so ScanCell needs no bounds test of its own.
    if (!g.loaded || column < 0 || row < 0 || column >= h.columns || row >= h.rows) return kEmptyCell;
    return g.grid[column + row * h.columns];
}

const std::uint32_t* PathGraph::CellList(int cellList) {
    if (!g.loaded || cellList < 0 || static_cast<std::uint32_t>(cellList) >= g.header.cellListCount) return nullptr;
    return g.cells[cellList];
}

namespace {
// 0 ends the search, 1 goes on.
int ScanCell(NodeQuery* q, NodeFilter filter, int column, int row, int continueWhenFull) {
    const std::uint16_t cell = PathGraph::GridValue(column, row);
    if (cell == kEmptyCell) return 1;
    const std::uint32_t* list = PathGraph::CellList(cell);
    if (!list) return 1;
    int result = 1;
    ForEachPathNodeLink(list, [&](const PathNodeLink& link) {
        PathGraphNode* node = PathGraph::GetNode(link.index);
        if (!node) return true;
        const float dx = q->position.x - node->position.x, dy = q->position.y - node->position.y,
                    dz = q->position.z - node->position.z;
        const float dist2 = dx * dx + dy * dy + dz * dz;
        // The radius is not tested in this function, so a limit on distance is up to the filter.
        if (!filter(node, link.index, q, dist2)) return true;
        // The best node is kept apart from the result list, so a hit that finds the list full can
        // still become the best.
        if (dist2 < q->bestDist2) {
            q->bestNode = node;
            q->bestIndex = link.index;
            q->bestDist2 = dist2;
            q->bestColumn = column;
            q->bestRow = row;
            q->bestCell = cell;
        }
        if (q->results) {
            if (q->resultCount < q->resultCapacity) {
                q->results[q->resultCount++] = NodeHit{static_cast<std::int16_t>(link.index), 0, dist2};
            } else {
                // A full list ends the scan of this cell either way; continueWhenFull decides
                // whether the cells after it are still scanned.
                result = continueWhenFull ? 1 : 0;
                return false;
            }
        }
        return true;
    });
    return result;
}
}  // namespace

// Scans square rings of cells outward from the cell of the point. After the first ring with a hit
// one more is scanned, and then the search stops unless exhaustive is set. The outputs in q are
// reset before the loaded test, so without a graph they hold no earlier hit.
PathGraphNode* PathGraph::FindNearestNode(NodeQuery* q, int continueWhenFull) {
    q->bestDist2 = 1e18f;
    q->altDist2 = 1e18f;
    q->bestNode = nullptr;
    q->bestIndex = 0;
    q->resultCount = 0;
    q->altNode = nullptr;
    q->altIndex = 0;
    if (!g.loaded) return nullptr;
    q->radius2 = q->radius * q->radius;
    const NodeFilter filter = q->filter ? q->filter : GetNodeFilter(0);
    // Reaches at least a whole cell each way, so a small radius near a cell border still covers
    // the neighbouring cell.
    const float halfSize = std::max(q->radius, static_cast<float>(g.header.cellSize));
    int column0 = 0, row0 = 0;
    // The start cell may lie off the grid, even at the limits of int, so the ring arithmetic below
    // is done in 64 bits.
    GetCellOfPoint(&q->position, &column0, &row0);
    CellRange r{};
    if (!GetCellRange(&q->position, &r, 1, halfSize)) return nullptr;
    r.minColumn = std::max(r.minColumn, 0);
    r.minRow = std::max(r.minRow, 0);
    r.maxColumn = std::min(r.maxColumn, g.header.columns - 1);
    r.maxRow = std::min(r.maxRow, g.header.rows - 1);

    // Rings nearer than the range hold no cell of it: start at the first
    // that can (the same cells in the same order, without the empty laps).
    const std::int64_t c0 = column0, r0 = row0;
    // Counts the cells between the start cell and the range on each axis: from column 12 with a
    // range of 3 to 7, gapX is 5 and rings 0 to 4 are passed over.
    const std::int64_t gapX = c0 < r.minColumn ? r.minColumn - c0 : (c0 > r.maxColumn ? c0 - r.maxColumn : 0);
    const std::int64_t gapZ = r0 < r.minRow ? r.minRow - r0 : (r0 > r.maxRow ? r0 - r.maxRow : 0);
    int counted = 0;
    for (std::int64_t i = std::max(gapX, gapZ);; ++i) {
        const std::int64_t top = r0 - i, bottom = r0 + i, left = c0 - i, right = c0 + i;
        // The ring lies outside the range on all four sides, so no later ring can hold a cell of
        // it. For columns and rows 3 to 7 around column 5, row 5, that happens at ring 3.
        if (top < r.minRow && bottom > r.maxRow && left < r.minColumn && right > r.maxColumn) break;
        if (i == 0) {
            if (!ScanCell(q, filter, column0, row0, continueWhenFull)) return q->bestNode;
        } else {
            // The top and bottom rows include the corners and the side columns below leave them
            // out, so no cell is scanned twice.
            for (std::int64_t c = std::max<std::int64_t>(left, r.minColumn); c <= std::min<std::int64_t>(right, r.maxColumn);
                 ++c) {
                if (top >= r.minRow && !ScanCell(q, filter, static_cast<int>(c), static_cast<int>(top), continueWhenFull))
                    return q->bestNode;
                if (bottom <= r.maxRow &&
                    !ScanCell(q, filter, static_cast<int>(c), static_cast<int>(bottom), continueWhenFull))
                    return q->bestNode;
            }
            for (std::int64_t row = std::max<std::int64_t>(top + 1, r.minRow);
                 row <= std::min<std::int64_t>(bottom - 1, r.maxRow); ++row) {
                if (left >= r.minColumn &&
                    !ScanCell(q, filter, static_cast<int>(left), static_cast<int>(row), continueWhenFull))
                    return q->bestNode;
                if (right <= r.maxColumn &&
                    !ScanCell(q, filter, static_cast<int>(right), static_cast<int>(row), continueWhenFull))
                    return q->bestNode;
            }
        }
        if (q->bestNode) {
            ++counted;
            // A nearer node can still lie in the ring after the first hit.
            if (!q->exhaustive && counted >= 2) break;
        }
    }
    return q->bestNode;
}

NodeFilter PathGraph::GetNodeFilter(int type) { return PathNodeFilters::Get(type); }

// Takes or releases a node and returns 1 on success. An AI is refused a node held by another
// entity, and refused the release of one without a holder; a null ai skips both tests. A record
// whose holder no longer resolves counts as free, and an AI can take it over.
int PathGraph::SetNodeOccupant(AIData* ai, PathGraphNode* node, int occupy) {
    if (!node) return 0;
    const int index = GetNodeIndex(node);
    NodeOccupancy* record = index >= 0 ? FindOccupancy(index) : nullptr;
    GameEntity* holder = record ? EntityFromHandle(&record->occupant) : nullptr;
    GameEntity* me = ai ? ai->GetOwner() : nullptr;
    if (ai) {
        if (holder && holder != me) return 0;
        if (!holder && !occupy) return 0;
    }
    if (record) {
        if (occupy) StoreEntityHandle(&record->occupant, ai ? me : nullptr);
        node->flags = occupy ? (node->flags | NODE_OCCUPIED) : (node->flags & ~NODE_OCCUPIED);
        if (!occupy) {
            // The record leaves the hash before it is marked free, so it is not still found under
            // its old node when the pool hands it out again.
            g.occupancyHash.Remove(record);
            record->inUse = 0;
            record->occupant = 0;
        }
        return 1;
    }
    // Without a record, only a null ai gets here with a release, since an AI has been refused
    // above.
    if (!occupy) {
        node->flags &= ~NODE_OCCUPIED;
        return 1;
    }
    // A new record; with all of them taken the node is refused and stays as it was.
    if (index < 0 || !g.occupancyHash.IsCreated()) return 0;
    for (NodeOccupancy& r : g.occupancy) {
        if (r.inUse) continue;
        // Set before Insert, because the hash takes its key from this field.
        r.nodeIndex = static_cast<std::uint32_t>(index);
        StoreEntityHandle(&r.occupant, me);
        r.inUse = 1;
        if (!g.occupancyHash.Insert(&r)) {
            // Gives the record back to the pool; the node's flag has not been touched yet.
            r.inUse = 0;
            return 0;
        }
        node->flags |= NODE_OCCUPIED;
        return 1;
    }
    return 0;
}

const NodeOccupancy& PathGraph::Occupancy(int slot) { return g.occupancy[slot]; }

GameEntity* PathGraph::NodeHolder(const PathGraphNode* node) {
    const int index = GetNodeIndex(node);
    NodeOccupancy* record = index >= 0 ? FindOccupancy(index) : nullptr;
    // Null also covers a record without an entity, such as the one Load gives a mounted-weapon
    // node.
    return record ? EntityFromHandle(&record->occupant) : nullptr;
}

PathGraphNode* PathGraph::FindConnectedCorner(PathGraphNode* node) {
    if (!node || !node->Has(NODE_COVER)) return nullptr;
    // About 89.35, so with the tolerance of 5 a partner lies between about 84.35 and 94.35 away.
    static const float kPartnerDistance = std::sqrt(7984.2104f);
    PathGraphNode* found = nullptr;
    ForEachPathNodeLink(node->Links(), [&](const PathNodeLink& link) {
        PathGraphNode* other = GetNode(link.index);
        if (!other) return true;
        // A partner has the same type, agrees in the low 16 flag bits apart from 0x44, and differs
        // in NODE_CORNER. The first link that fits is taken.
        const std::uint16_t mine = static_cast<std::uint16_t>(node->flags & 0xFFBB);
        const std::uint16_t theirs = static_cast<std::uint16_t>(other->flags & 0xFFBB);
        if (mine != theirs || ((node->flags ^ other->flags) & NODE_CORNER) == 0 || other->type != node->type)
            return true;
        const float d = std::sqrt(DistanceSquared(&node->position, &other->position));
        if (std::fabs(d - kPartnerDistance) >= 5.0f) return true;
        found = other;
        return false;
    });
    return found;
}

void PathGraph::BlockNodesNear(const RwV3d* position, float radius, int frames) {
    if (!g.loaded || !position) return;
    CellRange r{};
    if (!GetCellRange(position, &r, 0, radius)) return;
    const float radius2 = radius * radius;
    // With GameTime at 1000 and 90 frames the nodes are blocked until 1090. A later call
    // overwrites the time, even with an earlier one.
    const std::int32_t until = static_cast<std::int32_t>(GameTime) + frames;
    for (int row = r.minRow; row <= r.maxRow; ++row)
        for (int column = r.minColumn; column <= r.maxColumn; ++column) {
            const std::uint32_t* list = CellList(GridValue(column, row));
            if (!list) continue;
            ForEachPathNodeLink(list, [&](const PathNodeLink& link) {
                PathGraphNode* node = GetNode(link.index);
                if (!node) return true;
                const float dy = node->position.y - position->y;
                const float dx = node->position.x - position->x, dz = node->position.z - position->z;
                // Nodes count from 75 below to 150 above the position, both limits excluded,
                // within a flat circle of the radius.
                if (dy > -75.0f && dy < 150.0f && dx * dx + dz * dz < radius2) node->blockedUntil = until;
                return true;
            });
        }
}

bool PathGraph::SegmentClear(const RwV3d* from, const RwV3d* to, std::uint32_t classMask) {
    RwLine line{{from->x, from->y + 50.0f, from->z}, {to->x, to->y + 50.0f, to->z}};
    for (int slot = 0; slot < kSectionSlots; ++slot) {
        RpWorld* world = SlotCollisionWorld(slot);
        // A slot without a collision world cannot block the segment; if no slot has one, the
        // answer is true.
        if (!world) continue;
        SegmentHit hit;
        if (WorldCollisionQuery(world, &line, &hit, 0, classMask, eSurfaceSkipIfAny)) return false;
    }
    return true;
}
