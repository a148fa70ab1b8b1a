/*
 * Checks the graph tool from text to bytes: ParseGraph turns statements into a GraphDesc or an
 * error, LayOutGrid derives the cell lists from the node positions, and WriteBlock and WriteRecord
 * pack the result.
 */
#include "pathgraph/path_graph_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PathGraphToolTest, RefusesMistakesWithTheirLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"node 2 0 0 0\n", "line 1: nodes are numbered"},
        {"node 1 0 0 0\nlink 1 5\n", "line 2: a link names a node that does not exist"},
        {"node 1 0 0 0 flags cover|shiny\n", "unknown node flag 'shiny'"},
        {"cellsize 0\n", "cellsize takes a whole number above 0"},
        {"node 1 0 zero 0\n", "node takes numbers"},
        {"\n\nteleport 1 2\n", "line 3: unknown statement 'teleport'"},
        {"node 1 0 0 0\nname 4 A+B\n", "a name names a node that does not exist"},
        {"node 1 0 0 0 type 40000\n", "a type is a 16-bit number"},
    };
    for (const auto& c : cases) {
        pathgraph::GraphDesc g;
        std::string error;
        EXPECT_FALSE(pathgraph::ParseGraph(c.text, g, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(PathGraphToolTest, TheGridListsEachNodeInTheCellItStandsIn) {
    pathgraph::GraphDesc g;
    std::string error;
    ASSERT_TRUE(pathgraph::ParseGraph(R"(
cellsize 100
origin 0 0 0
node 1 10 0 10     # cell (0, 0)
node 2 20 0 30     # cell (0, 0)
node 3 250 0 150   # cell (2, 1)
node 4 -50 0 0     # off the grid
link 1 2 oneway flagged
)", g, error)) << error;
    EXPECT_EQ(g.nodes[0].links.size(), 1u);
    EXPECT_TRUE(g.nodes[0].links[0].flagged);
    EXPECT_TRUE(g.nodes[1].links.empty()) << "one way";
    // No grid size is given, so it follows from the nodes: x 250 / 100 puts node 3 in column 2,
    // which makes three columns. A grid entry holds the index of the cell's list, or 0xFFFF for an
    // empty cell.
    const pathgraph::GridLayout layout = pathgraph::LayOutGrid(g);
    EXPECT_EQ(layout.columns, 3);
    EXPECT_EQ(layout.rows, 2);
    ASSERT_EQ(layout.cellLists.size(), 2u);
    EXPECT_EQ(layout.grid[0], 0);
    EXPECT_EQ(layout.grid[2 + 1 * 3], 1);
    EXPECT_EQ(layout.grid[1], 0xFFFF);
    EXPECT_EQ(layout.cellLists[0], (std::vector<int>{1, 2}));
    EXPECT_EQ(layout.cellLists[1], (std::vector<int>{3}));

    // The record is the block with 28 bytes added, and the length at byte 8 covers both.
    const std::vector<std::uint8_t> record = pathgraph::WriteRecord(g);
    const std::vector<std::uint8_t> block = pathgraph::WriteBlock(g);
    std::uint32_t kind, length;
    std::memcpy(&kind, record.data(), 4);
    std::memcpy(&length, record.data() + 8, 4);
    EXPECT_EQ(kind, 13u);
    EXPECT_EQ(length, record.size());
    EXPECT_EQ(record.size(), 28 + block.size());
    // A break has to change the bytes, so this graph must contain what each one alters; otherwise
    // its output would equal the sound block.
    for (pathgraph::Break b : pathgraph::AllBreaks()) {
        pathgraph::Break back = pathgraph::Break::None;
        EXPECT_TRUE(pathgraph::ParseBreak(pathgraph::BreakName(b), &back));
        EXPECT_EQ(back, b);
        EXPECT_NE(pathgraph::WriteBlock(g, b), block) << pathgraph::BreakName(b);
    }
}

}  // namespace
