/*
 * Builds a path graph's binary block from a line-based text. ParseGraph turns the text into a
 * description with nodes numbered from 1, LayOutGrid sorts those nodes into the cells of a grid
 * over x and z, and WriteBlock puts both out as a sequence of chunks. Index 0 is kept free
 * throughout, because it ends the packed lists of links and cell members. A Break value spoils one
 * detail while the block is assembled and leaves the rest regular. WriteRecord adds a record
 * header, and FuzzSeeds runs small built-in texts through the same path.
 */
#include "pathgraph/path_graph_writer.h"

#include "god/god_id.h"
#include "rwwriter/chunk_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

namespace pathgraph {

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutF(Bytes& out, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}
void Put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Overwrites four bytes that already exist, where the Put functions append. The breaks use it to
// change offsets and link words after they were written.
void Set32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The header is three words: type, payload size and version stamp. A negative "claimed" stands for
// the true size; the parameter has 64 bits so that -1 stays apart from all 32-bit sizes.
void Chunk(Bytes& out, const Bytes& payload, std::uint32_t type = 1, std::int64_t claimed = -1) {
    Put32(out, type);
    Put32(out, claimed >= 0 ? static_cast<std::uint32_t>(claimed) : static_cast<std::uint32_t>(payload.size()));
    Put32(out, rwwriter::VersionStamp(rwwriter::kLibraryVersion, rwwriter::kBuildNumber));
    out.insert(out.end(), payload.begin(), payload.end());
}

// Link words from index lists: A then B of each word, ended by index 0.
Bytes LinkWords(const std::vector<std::pair<int, bool>>& links) {
    // A word holds two 12-bit indices, A in bits 0 to 11 and B in bits 12 to 23, with their flags
    // in bits 24 and 25. Links to 2 and 3 give 0x3002 and then a zero word as the end; a single
    // link to 2 gives 0x2, whose empty B half already ends the list.
    Bytes out;
    // The "<=" matters: for an even number of links, zero included, it allows one more round,
    // which writes the word that holds just the terminator.
    for (std::size_t i = 0; i <= links.size(); i += 2) {
        std::uint32_t w = 0;
        if (i < links.size()) {
            w |= static_cast<std::uint32_t>(links[i].first) & 0xFFF;
            if (links[i].second) w |= 1u << 24;
        }
        if (i + 1 < links.size()) {
            w |= (static_cast<std::uint32_t>(links[i + 1].first) & 0xFFF) << 12;
            if (links[i + 1].second) w |= 1u << 25;
        }
        Put32(out, w);
        if (i + 1 >= links.size()) break;  // this word held the terminator
    }
    return out;
}

// Bits without a name here, such as 0x20, can still be set, because ParseGraph also takes numbers
// among the flags.
const std::map<std::string, std::uint32_t>& FlagNames() {
    static const std::map<std::string, std::uint32_t> names = {
        {"oriented", 0x1},  {"cover", 0x2},    {"occupied", 0x4}, {"nosearch", 0x8},  {"vehicle", 0x10},
        {"corner", 0x40},   {"disabled", 0x80}, {"peek1", 0x100},  {"peek2", 0x200},   {"peek3", 0x400},
        {"peek4", 0x800},   {"doorside", 0x1000}};
    return names;
}

// The one place that ties a break to its name. AllBreaks, BreakName and ParseBreak all read it, so
// a new break needs one row here, and the row order is the order in which --breaks lists them.
const std::vector<std::pair<Break, const char*>>& BreakTable() {
    static const std::vector<std::pair<Break, const char*>> table = {
        {Break::HeaderType, "header-type"},
        {Break::HeaderLength, "header-length"},
        {Break::NodeCountZero, "node-count-zero"},
        {Break::NodeCountHuge, "node-count-huge"},
        {Break::CellSizeZero, "cell-size-zero"},
        {Break::NodeTableSize, "node-table-size"},
        {Break::NodeOffset, "node-offset"},
        {Break::NodeOffsetAlign, "node-offset-align"},
        {Break::LinkUnterminated, "link-unterminated"},
        {Break::LinkIndex, "link-index"},
        {Break::LinkIntoNext, "link-into-next"},
        {Break::NodeOverlap, "node-overlap"},
        {Break::GridSize, "grid-size"},
        {Break::GridValue, "grid-value"},
        {Break::CellTableSize, "cell-table-size"},
        {Break::CellOffset, "cell-offset"},
        {Break::CellIndex, "cell-index"},
        {Break::CellUnterminated, "cell-unterminated"},
        {Break::NamedBytes, "named-bytes"},
        {Break::NamedChunkSize, "named-chunk-size"},
        {Break::ChunkPastEnd, "chunk-past-end"},
        {Break::MissingChunk, "missing-chunk"},
    };
    return table;
}

// Refuses empty words, trailing characters, infinities and NaN. The target is written even when
// the result is false, so callers must look at the result first.
bool ParseNumber(const std::string& s, double* out) {
    char* end = nullptr;
    *out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(*out);
}

bool ParseUnsigned(const std::string& s, std::uint32_t* out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 0);
    // The bound matters where unsigned long has 64 bits: 0x100000000 converts there without an
    // error but does not fit the target.
    if (s.empty() || !end || *end != '\0' || v > 0xFFFFFFFFul) return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

const std::vector<Break>& AllBreaks() {
    static const std::vector<Break> all = [] {
        std::vector<Break> v;
        for (const auto& [b, name] : BreakTable()) v.push_back(b);
        return v;
    }();
    return all;
}

const char* BreakName(Break b) {
    for (const auto& [k, name] : BreakTable())
        if (k == b) return name;
    return "none";
}

bool ParseBreak(const std::string& name, Break* out) {
    for (const auto& [k, n] : BreakTable())
        if (name == n) {
            *out = k;
            return true;
        }
    return false;
}

// Links and names are checked against the nodes after the last line, so both may come before the
// nodes they refer to. The description is reset at the start, which lets a caller reuse one
// object; after a failure it is partly filled.
bool ParseGraph(const std::string& text, GraphDesc& out, std::string& error) {
    out = GraphDesc{};
    struct PendingLink {
        int a, b;
        bool oneway, flagged;
        int line;
    };
    std::vector<PendingLink> links;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        double v[4];
        if (w[0] == "cellsize") {
            // The upper limit keeps the conversion to int in range, and comparing with floor
            // refuses fractions such as 0.5 or 100.5.
            if (w.size() != 2 || !ParseNumber(w[1], v) || v[0] < 1 || v[0] > 1e9 || v[0] != std::floor(v[0]))
                return fail("cellsize takes a whole number above 0");
            out.cellSize = static_cast<int>(v[0]);
        } else if (w[0] == "origin") {
            if (w.size() != 4) return fail("origin takes X Y Z");
            for (int i = 0; i < 3; ++i) {
                if (!ParseNumber(w[1 + i], &v[i])) return fail("origin takes numbers");
                out.origin[i] = static_cast<float>(v[i]);
            }
            out.hasOrigin = true;
        } else if (w[0] == "grid") {
            // Zero is accepted and is not the same as leaving the line out: LayOutGrid treats any
            // count from 0 up as given and works out the size itself when the count is negative.
            if (w.size() != 3 || !ParseNumber(w[1], &v[0]) || !ParseNumber(w[2], &v[1]) || v[0] < 0 || v[1] < 0 ||
                v[0] > 65535 || v[1] > 65535)
                return fail("grid takes COLUMNS ROWS (0 to 65535)");
            out.columns = static_cast<int>(v[0]);
            out.rows = static_cast<int>(v[1]);
        } else if (w[0] == "node") {
            if (w.size() < 5) return fail("node takes I X Y Z");
            // The number serves as a check on the order. The node's real index is its position in
            // the list plus one.
            if (!ParseNumber(w[1], v) || static_cast<std::size_t>(v[0]) != out.nodes.size() + 1)
                return fail("nodes are numbered 1, 2, 3 ... in order; expected " + std::to_string(out.nodes.size() + 1));
            // 4095 is the largest index the 12 bits of a link can hold.
            if (out.nodes.size() >= 4095) return fail("a graph holds at most 4095 nodes");
            NodeDesc n;
            for (int i = 0; i < 3; ++i)
                if (!ParseNumber(w[2 + i], &v[i])) return fail("node takes numbers for X Y Z");
            n.x = static_cast<float>(v[0]);
            n.y = static_cast<float>(v[1]);
            n.z = static_cast<float>(v[2]);
            for (std::size_t i = 5; i < w.size(); ++i) {
                if (w[i] == "type" && i + 1 < w.size()) {
                    if (!ParseNumber(w[++i], v) || v[0] < -32768 || v[0] > 32767) return fail("a type is a 16-bit number");
                    n.type = static_cast<std::int16_t>(v[0]);
                } else if (w[i] == "flags" && i + 1 < w.size()) {
                    std::stringstream parts(w[++i]);
                    // The parts are joined with OR, and names and numbers can be mixed:
                    // "cover|corner|0x20" gives 0x2 | 0x40 | 0x20 = 0x62.
                    for (std::string f; std::getline(parts, f, '|');) {
                        std::uint32_t bits = 0;
                        if (auto it = FlagNames().find(f); it != FlagNames().end())
                            bits = it->second;
                        else if (!ParseUnsigned(f, &bits))
                            return fail("unknown node flag '" + f + "'");
                        n.flags |= bits;
                    }
                } else if (w[i] == "orient" && i + 4 < w.size()) {
                    for (int k = 0; k < 4; ++k) {
                        if (!ParseNumber(w[i + 1 + k], &v[k])) return fail("orient takes QX QY QZ QW");
                        n.q[k] = static_cast<float>(v[k]);
                    }
                    n.oriented = true;
                    // Steps over the four numbers; the loop's own increment then passes the word
                    // "orient".
                    i += 4;
                } else {
                    return fail("unknown node word '" + w[i] + "'");
                }
            }
            // Flag and member are made to agree in both directions. Giving "orient" sets the flag,
            // and giving the flag alone makes the node oriented with the quaternion NodeDesc
            // starts with.
            if (n.flags & 0x1) n.oriented = true;
            if (n.oriented) n.flags |= 0x1;
            out.nodes.push_back(n);
        } else if (w[0] == "link") {
            if (w.size() < 3 || !ParseNumber(w[1], &v[0]) || !ParseNumber(w[2], &v[1]))
                return fail("link takes A B");
            // Keeps its line number, because by the time the ends are checked the reader is past
            // the last line.
            PendingLink l{static_cast<int>(v[0]), static_cast<int>(v[1]), false, false, lineNo};
            for (std::size_t i = 3; i < w.size(); ++i) {
                if (w[i] == "oneway")
                    l.oneway = true;
                else if (w[i] == "flagged")
                    l.flagged = true;
                else
                    return fail("unknown link word '" + w[i] + "'");
            }
            links.push_back(l);
        } else if (w[0] == "name") {
            if (w.size() < 3 || !ParseNumber(w[1], v)) return fail("name takes I KEY or I FIRST SECOND");
            NamedNodeDesc named;
            named.node = static_cast<int>(v[0]);
            // Four words give the id pair directly as two numbers; three words give a key from
            // which GodNameToId makes the pair.
            if (w.size() == 4) {
                if (!ParseUnsigned(w[2], &named.first) || !ParseUnsigned(w[3], &named.second))
                    return fail("an id pair is two numbers");
            } else if (w.size() == 3) {
                const GodID id = GodNameToId(w[2].c_str());
                named.first = id.first;
                named.second = id.second;
            } else {
                return fail("name takes I KEY or I FIRST SECOND");
            }
            out.named.push_back(named);
        } else {
            return fail("unknown statement '" + w[0] + "'");
        }
    }
    const int count = static_cast<int>(out.nodes.size());
    for (const PendingLink& l : links) {
        if (l.a < 1 || l.a > count || l.b < 1 || l.b > count) {
            // Sets the counter back so that the message names the line of the link, not the last
            // line read.
            lineNo = l.line;
            return fail("a link names a node that does not exist");
        }
        // Targets keep their 1-based numbers while the vector counts from 0. "link 2 4" adds 4 to
        // node 2 and 2 to node 4, with the same flag on both; with "oneway" node 4 gets nothing.
        out.nodes[l.a - 1].links.push_back({l.b, l.flagged});
        if (!l.oneway) out.nodes[l.b - 1].links.push_back({l.a, l.flagged});
    }
    for (const NamedNodeDesc& n : out.named)
        if (n.node < 1 || n.node > count) return fail("a name names a node that does not exist");
    return true;
}

// Without a given origin the grid starts at the lowest x, y and z of the nodes, so no node falls
// below it. The height y takes no part in choosing a cell.
GridLayout LayOutGrid(const GraphDesc& graph) {
    GridLayout g;
    if (graph.hasOrigin) {
        std::copy(graph.origin, graph.origin + 3, g.origin);
    } else if (!graph.nodes.empty()) {
        g.origin[0] = g.origin[1] = g.origin[2] = 1e30f;
        for (const NodeDesc& n : graph.nodes) {
            g.origin[0] = std::min(g.origin[0], n.x);
            g.origin[1] = std::min(g.origin[1], n.y);
            g.origin[2] = std::min(g.origin[2], n.z);
        }
    }
    // A cell size of 0 or less counts as 1 here, to keep the division below defined.
    const float cell = static_cast<float>(graph.cellSize > 0 ? graph.cellSize : 1);
    // Rounds down rather than towards zero. With cells of 100, a node 50 below the origin gets
    // cell -1 and is left out; truncation would put it in cell 0.
    auto cellOf = [&](float v, float origin) { return static_cast<int>(std::floor((v - origin) / cell)); };
    int columns = 1, rows = 1;
    // Finds the smallest grid that reaches all nodes from the origin. Nodes at x = 0 and 150 with
    // cells of 100 need 2 columns.
    for (const NodeDesc& n : graph.nodes) {
        columns = std::max(columns, cellOf(n.x, g.origin[0]) + 1);
        rows = std::max(rows, cellOf(n.z, g.origin[2]) + 1);
    }
    g.columns = graph.columns >= 0 ? graph.columns : columns;
    g.rows = graph.rows >= 0 ? graph.rows : rows;
    // 0xFFFF marks a cell without nodes. The others will hold the number of their list.
    g.grid.assign(static_cast<std::size_t>(g.columns) * g.rows, 0xFFFF);
    std::vector<std::vector<int>> byCell(g.grid.size());
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        const int c = cellOf(graph.nodes[i].x, g.origin[0]), r = cellOf(graph.nodes[i].z, g.origin[2]);
        if (c < 0 || r < 0 || c >= g.columns || r >= g.rows) continue;  // off the grid: in no cell
        // Cells are numbered row by row and nodes from 1. In a grid of 2 columns, a node in column
        // 1 of row 1 goes to cell 1 + 1 * 2 = 3.
        byCell[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * g.columns].push_back(static_cast<int>(i + 1));
    }
    // Lists are numbered in cell order, and empty cells use no number. If cells 0, 1 and 3 of four
    // have nodes, the grid reads 0, 1, 0xFFFF, 2.
    for (std::size_t c = 0; c < byCell.size(); ++c) {
        if (byCell[c].empty()) continue;
        g.grid[c] = static_cast<std::uint16_t>(g.cellLists.size());
        g.cellLists.push_back(byCell[c]);
    }
    return g;
}

std::vector<std::uint8_t> WriteBlock(const GraphDesc& graph, Break b) {
    const GridLayout layout = LayOutGrid(graph);
    // Includes the unused slot 0, so three nodes are stored as 4. The same value is the first
    // index that names no node, which the two index breaks rely on.
    const std::uint32_t nodeCount = static_cast<std::uint32_t>(graph.nodes.size() + 1);

    // Node data and its offset table.
    Bytes nodeData, nodeTable;
    // The entry for index 0. With it the table can be indexed directly by node number.
    Put32(nodeTable, 0);
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        const NodeDesc& n = graph.nodes[i];
        // The reader finds the quaternion by the flag: the two go together.
        const std::uint32_t flags = n.oriented ? n.flags | 0x1u : n.flags;
        // Taken before the record is appended, so it is the record's start. The fixed part is 28
        // bytes, or 44 with a quaternion, followed by the link words: a plain node with one link
        // takes 32, so the next one starts at 32.
        Put32(nodeTable, static_cast<std::uint32_t>(nodeData.size()));
        Put32(nodeData, flags);
        Put16(nodeData, static_cast<std::uint16_t>(n.type));
        Put16(nodeData, 0);
        Put32(nodeData, 0);
        Put32(nodeData, 0);
        PutF(nodeData, n.x);
        PutF(nodeData, n.y);
        PutF(nodeData, n.z);
        if (flags & 0x1u)
            for (float q : n.q) PutF(nodeData, q);
        std::vector<std::pair<int, bool>> links;
        for (const LinkDesc& l : n.links) links.push_back({l.target, l.flagged});
        if (b == Break::LinkIndex && i == 0) links.push_back({static_cast<int>(nodeCount), false});
        Bytes words = LinkWords(links);
        if (b == Break::LinkUnterminated && i + 1 == graph.nodes.size()) {
            // The last word loses its terminator: both halves name node 1.
            Set32(words, words.size() - 4, 1u | (1u << 12));
        }
        // Fills both halves of node 1's last link word, so its list has no end of its own and
        // reads on into node 2's record. LinkUnterminated does the same to the last node, where
        // the node data ends.
        if (b == Break::LinkIntoNext && i == 0 && graph.nodes.size() > 1) Set32(words, words.size() - 4, 1u | (1u << 12));
        nodeData.insert(nodeData.end(), words.begin(), words.end());
    }
    // Moves the last record's offset to 8 bytes before the previous node's start, so that its
    // bytes 8 to 11 lie on that node's flags. Three nodes are required so that the previous one is
    // not the first, whose offset of 0 would make the subtraction wrap.
    if (b == Break::NodeOverlap && graph.nodes.size() >= 3) {
        const std::size_t last = nodeTable.size() - 4;
        const std::uint32_t before = static_cast<std::uint32_t>(nodeTable[last - 4]) |
                                     static_cast<std::uint32_t>(nodeTable[last - 3]) << 8 |
                                     static_cast<std::uint32_t>(nodeTable[last - 2]) << 16 |
                                     static_cast<std::uint32_t>(nodeTable[last - 1]) << 24;
        Set32(nodeTable, last, before - 8);
    }
    // Both offset breaks change the entry of node 1, at byte 4, and so need at least one node.
    // This one points at the end of the node data, the next at an offset that is no multiple of 4.
    if (b == Break::NodeOffset && nodeTable.size() >= 8) Set32(nodeTable, 4, static_cast<std::uint32_t>(nodeData.size()));
    if (b == Break::NodeOffsetAlign && nodeTable.size() >= 8) Set32(nodeTable, 4, 2);
    // The entry for index 0 is always there, so the table has at least four bytes to give up.
    if (b == Break::NodeTableSize) nodeTable.resize(nodeTable.size() - 4);

    // Grid, cell lists and their offset table.
    Bytes grid, cellData, cellTable;
    std::vector<std::uint16_t> cells = layout.grid;
    // List numbers run from 0, so the number of lists is the first value that refers to none.
    if (b == Break::GridValue && !cells.empty()) cells[0] = static_cast<std::uint16_t>(layout.cellLists.size());
    for (std::uint16_t v : cells) Put16(grid, v);
    if (b == Break::GridSize && grid.size() >= 2) grid.resize(grid.size() - 2);
    // Cell members use the same packed words as links, with no flags set, and their offsets are
    // counted from the start of the cell data.
    for (std::size_t k = 0; k < layout.cellLists.size(); ++k) {
        Put32(cellTable, static_cast<std::uint32_t>(cellData.size()));
        std::vector<std::pair<int, bool>> list;
        for (int n : layout.cellLists[k]) list.push_back({n, false});
        if (b == Break::CellIndex && k == 0) list.push_back({static_cast<int>(nodeCount), false});
        Bytes words = LinkWords(list);
        if (b == Break::CellUnterminated && k + 1 == layout.cellLists.size())
            Set32(words, words.size() - 4, 1u | (1u << 12));
        cellData.insert(cellData.end(), words.begin(), words.end());
    }
    if (b == Break::CellOffset && cellTable.size() >= 4) Set32(cellTable, 0, static_cast<std::uint32_t>(cellData.size()));
    if (b == Break::CellTableSize && cellTable.size() >= 4) cellTable.resize(cellTable.size() - 4);

    Bytes named;
    for (const NamedNodeDesc& n : graph.named) {
        Put32(named, n.first);
        Put32(named, n.second);
        Put32(named, static_cast<std::uint32_t>(n.node));
    }
    std::uint32_t namedBytes = static_cast<std::uint32_t>(named.size());
    // An entry is 12 bytes, so one more byte is not a whole number of entries, and neither is 13
    // for a graph without names.
    if (b == Break::NamedBytes) namedBytes = namedBytes ? namedBytes + 1 : 13;
    // The header keeps announcing full entries while the chunk loses its last four bytes. A graph
    // without names first gets one entry, to have something to cut: 12 bytes are announced and 8
    // are present.
    if (b == Break::NamedChunkSize) {
        if (named.empty()) {
            Put32(named, 0);
            Put32(named, 0);
            Put32(named, 1);
            namedBytes = 12;
        }
        named.resize(named.size() - 4);
    }

    Bytes header;
    // The header is 96 bytes: the column count is at 36, the number of cell lists at 68 and the
    // size of the name data at 92. The zeros between hold these positions, so none can be dropped.
    Put32(header, 0);
    Put32(header, static_cast<std::uint32_t>(b == Break::CellSizeZero ? 0 : graph.cellSize));
    // The highest regular count is 4096, for 4095 nodes and slot 0; the huge form stores one more.
    Put32(header, b == Break::NodeCountZero ? 0u : (b == Break::NodeCountHuge ? 4097u : nodeCount));
    for (int i = 0; i < 3; ++i) Put32(header, 0);
    for (float o : layout.origin) PutF(header, o);
    Put32(header, static_cast<std::uint32_t>(layout.columns));
    Put32(header, static_cast<std::uint32_t>(layout.rows));
    for (int i = 0; i < 6; ++i) Put32(header, 0);
    Put32(header, static_cast<std::uint32_t>(layout.cellLists.size()));
    for (int i = 0; i < 5; ++i) Put32(header, 0);
    Put32(header, namedBytes);
    // Cuts off the last word, the size of the name data.
    if (b == Break::HeaderLength) header.resize(92);

    Bytes out;
    // The chunks other than a spoiled header share type 1, so their order alone tells them apart
    // and has to stay as it is.
    Chunk(out, header, b == Break::HeaderType ? 2u : 1u);
    Chunk(out, nodeTable);
    Chunk(out, nodeData);
    Chunk(out, grid);
    Chunk(out, cellTable);
    // Leaves out the cell data and any names, though the header and the cell table still describe
    // them.
    if (b == Break::MissingChunk) return out;
    // For ChunkPastEnd the chunk claims 4096 bytes more than it carries; otherwise -1 lets Chunk
    // use the true size.
    Chunk(out, cellData, 1, b == Break::ChunkPastEnd ? static_cast<std::int64_t>(cellData.size()) + 4096 : -1);
    // A graph without names has no such chunk. Under NamedBytes the size is 13 even then, so an
    // empty chunk is written.
    if (namedBytes != 0 || b == Break::NamedChunkSize) Chunk(out, named);
    return out;
}

std::vector<std::uint8_t> WriteRecord(const GraphDesc& graph, Break b) {
    const Bytes block = WriteBlock(graph, b);
    Bytes out;
    Put32(out, 13);  // kind: the path graph
    Put32(out, 0);
    // The size covers the whole record: three words and four zero words make 28 bytes, and the
    // block follows.
    Put32(out, static_cast<std::uint32_t>(28 + block.size()));
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

// A seed is added when its text parses; a text that stops parsing drops its seeds without an
// error.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FuzzSeeds() {
    const char* const plain = "cellsize 100\nnode 1 0 0 0\nnode 2 150 0 0\nnode 3 150 0 150\nlink 1 2\nlink 2 3\n";
    // Exercises the optional parts: an orientation, types, flags, a flagged and a one-way link,
    // and names in both forms. Nodes 3 and 4 differ just in height, so they share a cell and give
    // a list with two members.
    const char* const rich = R"(cellsize 50
node 1 0 0 0 type 3 flags cover|corner|doorside|peek1 orient 0 0.38 0 0.92
node 2 84.36 0 0 type 3 flags cover|doorside
node 3 200 160 0 type 6
node 4 200 0 0 type 6
node 5 300 0 120 type 17 flags vehicle
node 6 20 0 300 type 18
link 1 2
link 2 4
link 3 4
link 4 5 flagged
link 5 6 oneway
name 1 Level+Nodes+Corner
name 5 0x12345678 0x9abcdef0
)";
    // Node 3's record moved onto node 2's flags: loaded, its clearing would
    // take node 2's facing away after the links were checked.
    const char* const facing =
        "node 1 50 0 50\nnode 2 150 0 50 flags cover orient 0 0.38 0 0.92\nnode 3 150 0 150\nlink 1 2\nlink 2 3\n";
    // The given origin puts the one node in column 1 of row 1, the middle of the 3 x 3 grid. Cell
    // 4 holds list 0 and the eight others 0xFFFF.
    const char* const lonely = "cellsize 1000\ngrid 3 3\norigin -1000 0 -1000\nnode 1 0 0 0\n";
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds;
    GraphDesc g;
    std::string error;
    if (ParseGraph(plain, g, error)) {
        seeds.push_back({"plain.bin", WriteBlock(g)});
        seeds.push_back({"link-index.bin", WriteBlock(g, Break::LinkIndex)});
        seeds.push_back({"cell-unterminated.bin", WriteBlock(g, Break::CellUnterminated)});
        seeds.push_back({"node-overlap.bin", WriteBlock(g, Break::NodeOverlap)});
        seeds.push_back({"link-into-next.bin", WriteBlock(g, Break::LinkIntoNext)});
    }
    if (ParseGraph(rich, g, error)) seeds.push_back({"rich.bin", WriteBlock(g)});
    if (ParseGraph(facing, g, error)) seeds.push_back({"facing-overlap.bin", WriteBlock(g, Break::NodeOverlap)});
    if (ParseGraph(lonely, g, error)) seeds.push_back({"lonely.bin", WriteBlock(g)});
    return seeds;
}

}  // namespace pathgraph
