#pragma once
// The path graph block from a readable description: nodes with position,
// type, flags and orientation, their links, and named nodes. The grid and
// its cell lists are computed from the cell size. The block can be wrapped
// in the kind-13 game data record the level stream carries, and one field
// can be broken on purpose, for the loader's tests and fuzz seeds.
//
// Text form, one statement a line ('#' starts a comment):
//   cellsize N                  edge of a grid cell (default 100)
//   origin X Y Z                corner of cell (0, 0) (default: the nodes' least x, y, z)
//   grid COLUMNS ROWS           grid size (default: what covers every node)
//   node I X Y Z [type T] [flags F|F...] [orient QX QY QZ QW]
//                               node I (numbered 1, 2, 3 ... in order)
//   link A B [oneway] [flagged] a link from A to B and, unless oneway, back
//   name I KEY                  node I named by a database key ...
//   name I 0xFIRST 0xSECOND     ... or by its id pair
// Flags: cover occupied nosearch vehicle corner disabled peek1 peek2 peek3
// peek4 doorside, or a number.

#include <cstdint>
#include <string>
#include <vector>

namespace pathgraph {

struct LinkDesc {
    int target = 0;
    bool flagged = false;
};

struct NodeDesc {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::int16_t type = 0;
    std::uint32_t flags = 0;
    // With it (or flag 0x1) the node is written oriented: the flag and q.
    bool oriented = false;
    float q[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<LinkDesc> links;
};

struct NamedNodeDesc {
    std::uint32_t first = 0, second = 0;
    int node = 0;
};

struct GraphDesc {
    int cellSize = 100;
    bool hasOrigin = false;
    float origin[3] = {0.0f, 0.0f, 0.0f};
    int columns = -1, rows = -1;  // -1: computed
    std::vector<NodeDesc> nodes;  // node 1 first
    std::vector<NamedNodeDesc> named;
};

// One field of the block written wrong.
enum class Break {
    None,
    HeaderType,         // chunk 1 has type 2
    HeaderLength,       // chunk 1 holds 92 bytes
    NodeCountZero,      // nodeCount 0
    NodeCountHuge,      // nodeCount 4097
    CellSizeZero,       // cellSize 0
    NodeTableSize,      // chunk 2 one entry short
    NodeOffset,         // node 1 starts past the node data
    NodeOffsetAlign,    // node 1 starts at an odd byte
    LinkUnterminated,   // the last node's link list runs off the node data
    LinkIndex,          // a link names node nodeCount
    LinkIntoNext,       // node 1's link list loses its terminator and ends in node 2's head
    NodeOverlap,        // the last node's record starts 8 bytes before the one before it,
                        // so its block time lies on that node's flags (needs three nodes)
    GridSize,           // chunk 4 one cell short
    GridValue,          // a grid cell names cell list cellListCount
    CellTableSize,      // chunk 5 one entry short
    CellOffset,         // cell list 0 starts past the cell data
    CellIndex,          // a cell list names node nodeCount
    CellUnterminated,   // the last cell list runs off the cell data
    NamedBytes,         // namedNodeBytes not a multiple of 12
    NamedChunkSize,     // chunk 7 four bytes short of namedNodeBytes
    ChunkPastEnd,       // chunk 6 claims more bytes than follow
    MissingChunk,       // the block ends after chunk 5
};

// Every break, for tests and seed writers.
const std::vector<Break>& AllBreaks();
const char* BreakName(Break b);
bool ParseBreak(const std::string& name, Break* out);

bool ParseGraph(const std::string& text, GraphDesc& out, std::string& error);

// The computed grid: cell (column + row x columns) holds the nodes whose
// position falls in it.
struct GridLayout {
    float origin[3] = {0.0f, 0.0f, 0.0f};
    int columns = 0, rows = 0;
    std::vector<std::uint16_t> grid;               // cell list number or 0xFFFF
    std::vector<std::vector<int>> cellLists;       // node indexes per list
};
GridLayout LayOutGrid(const GraphDesc& graph);

// The block: the chunks of type 1, header to named nodes.
std::vector<std::uint8_t> WriteBlock(const GraphDesc& graph, Break b = Break::None);
// The kind-13 game data record: its 28-byte header, then the block.
std::vector<std::uint8_t> WriteRecord(const GraphDesc& graph, Break b = Break::None);

// The seeds of the loader's fuzz harness: a few small blocks, named.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FuzzSeeds();

}  // namespace pathgraph
