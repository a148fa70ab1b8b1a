#pragma once
// The level's navigation graph: path nodes with their links, a uniform grid
// of cells over the ground plane listing the nodes of each cell, optional
// names for single nodes, and which nodes AIs hold. One graph at a time,
// from the level stream's path-graph record until the next load, Shutdown
// or program end.
//
// The block's buffers stay as they were read; the node and cell-list
// address tables are host arrays built at load, so nothing of the file
// holds a pointer.

#include "ai/paths/path_graph_node.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class AIData;
class GameEntity;
struct RwStream;

// The 96-byte header chunk, as read. The slot words held the buffers'
// addresses on the console; here they are left as read.
struct PathGraphHeader {
    std::uint32_t reserved0;
    std::int32_t cellSize;
    std::uint32_t nodeCount;  // node table entries, entry 0 included
    std::uint32_t reserved12[3];
    float originX, originY, originZ;
    std::int32_t columns;
    std::int32_t rows;
    std::uint32_t nodeTableSlot, reserved48, nodeDataSlot, reserved56, gridSlot, reserved64;
    std::uint32_t cellListCount;
    std::uint32_t cellOffsetSlot, reserved76, cellListSlot, reserved84, namedNodeSlot;
    std::uint32_t namedNodeBytes;  // a multiple of 12; 0: no named-node chunk
};
static_assert(sizeof(PathGraphHeader) == 96, "the header chunk is read byte for byte");

constexpr std::uint32_t kPathGraphChunkType = 1;
constexpr int kNamedNodeEntryBytes = 12;
constexpr int kNamedNodeAssetType = 46;
constexpr int kNodeOccupancyRecords = 128;
constexpr std::uint16_t kEmptyCell = 0xFFFF;

struct NodeHit {
    std::int16_t index;
    std::int16_t mark;  // the cover code's "tried" mark
    float dist2;
};

struct NodeQuery;
using NodeFilter = int (*)(PathGraphNode* node, int index, NodeQuery* query, float dist2);

// The argument of FindNearestNode; the caller owns it.
struct NodeQuery {
    GameEntity* requester = nullptr;
    RwV3d position{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    std::int32_t skipOccupied = 0;
    NodeFilter filter = nullptr;  // none: filter 0
    std::int32_t exhaustive = 0;
    NodeHit* results = nullptr;
    std::int32_t resultCapacity = 0;
    RwV3d direction{0.0f, 0.0f, 0.0f};  // facing of filters 1 and 7
    // Out:
    PathGraphNode* bestNode = nullptr;
    std::int32_t bestIndex = 0;
    float bestDist2 = 1e18f;
    std::int32_t bestColumn = 0, bestRow = 0, bestCell = 0;
    std::int32_t resultCount = 0;
    PathGraphNode* altNode = nullptr;  // nearest that passed the first part of filters 1, 2, 7, 8
    std::int32_t altIndex = 0;
    float altDist2 = 1e18f;
    float radius2 = 0.0f;
};

struct NodeOccupancy {
    std::uint32_t nodeIndex;
    EntityHandle occupant;  // 0: reserved without a holder
    std::uint32_t inUse;
    std::uint32_t slot;
};

struct CellRange {
    int minColumn, minRow, maxColumn, maxRow;
};

class PathGraph {
public:
    // Module hooks.
    static void Start();
    static void Restart();
    static void Shutdown();

    // Reads the block from the stream (the record's body). Every size,
    // offset and index is checked before anything is fixed up; a block that
    // fails is freed with a log line and no graph is loaded. True when a
    // graph was loaded.
    static bool Load(RwStream* stream);
    static void Free();
    static bool IsLoaded();
    static bool IsStarted();
    static const PathGraphHeader& Header();

    // None for index <= 0 or >= nodeCount.
    static PathGraphNode* GetNode(int index);
    // -1 for null or an unknown node.
    static int GetNodeIndex(const PathGraphNode* node);
    static int NodeCount();
    // The node of each index below NodeCount() (entry 0 none); null when no
    // graph is loaded. For loops that look up many nodes.
    static PathGraphNode* const* NodeTable();
    // The cell (column + row x columns) of a point, or -1 when cellSize is 0,
    // the point lies off the grid or a coordinate is NaN or too large for a
    // cell number. Both outs are always written (saturated for huge values).
    static int GetCellOfPoint(const RwV3d* point, int* column, int* row);
    // 1 with the (clamped unless noClamp) cells of the square of half-size
    // around the point; 0 for an empty grid or a square wholly off it.
    static int GetCellRange(const RwV3d* point, CellRange* range, int noClamp, float halfSize);
    // The grid value of a cell and the node list of a cell-list number.
    static std::uint16_t GridValue(int column, int row);
    static const std::uint32_t* CellList(int cellList);

    static PathGraphNode* FindNearestNode(NodeQuery* query, int continueWhenFull);
    // Filters 0 to 16; none for other types.
    static NodeFilter GetNodeFilter(int type);
    // Take (occupy 1) or give back a node for the AI's owner; with ai null
    // the node is reserved or freed without a holder. 1 done, 0 refused.
    static int SetNodeOccupant(AIData* ai, PathGraphNode* node, int occupy);
    static const NodeOccupancy& Occupancy(int slot);
    // The live entity that holds the node; none when it is free or only
    // reserved.
    static GameEntity* NodeHolder(const PathGraphNode* node);
    static PathGraphNode* FindConnectedCorner(PathGraphNode* node);
    // Marks the nodes near a point as blocked for `frames` of GameTime:
    // those in the cells of the square of the radius whose height above the
    // point is more than -75 and less than 150 and whose horizontal distance
    // is below the radius.
    static void BlockNodesNear(const RwV3d* position, float radius, int frames);

    // The segment from one point to another, both raised by 50, against the
    // collision of the loaded sections for the class mask: true when clear.
    static bool SegmentClear(const RwV3d* from, const RwV3d* to, std::uint32_t classMask);
};
