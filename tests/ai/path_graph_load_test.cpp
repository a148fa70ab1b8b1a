/*
 * Turns graph text into the binary block that the game loads, and checks both what the loader
 * accepts and what it refuses. The tests go through a description of the graph, a writer that can
 * break a chosen field, and the loader; some change the description or the finished bytes in
 * between. The loaded graph is static: a new load replaces it and a refused one leaves none, so
 * the refusal tests load a good block first. Named nodes also go through the asset pools, which
 * must exist before a graph is loaded.
 */
#include "ai_fixture.h"

#include "god/god_database.h"
#include "god/god_memory_stream.h"
#include "god/god_named_object.h"
#include "god/god_record_header.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "platform/rw/rw_stream.h"
#include "support/framework_fixture.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Node 1 ends up with links to 2 and 3, node 2 with links to 1 and 3, and node 3 with only the one
// to 2, because the link from 1 to 3 is one way.
const char* const kGraph = R"(
cellsize 100
node 1 50 0 50                                # links at byte 28
node 2 150 0 50 flags cover orient 0 0 0 1    # links at byte 44
node 3 250 0 50 type 17                       # a mounted-weapon position
node 4 50 0 150                               # no links
link 1 2
link 2 3
link 1 3 oneway flagged
name 2 Level+Nodes+Cover
)";

// Copies the packed links into a vector so that they can be counted and indexed. The callback
// returns true to keep the walk going. The node must not be null.
std::vector<PathNodeLink> LinksOf(const PathGraphNode* node) {
    std::vector<PathNodeLink> out;
    ForEachPathNodeLink(node->Links(), [&](const PathNodeLink& l) {
        out.push_back(l);
        return true;
    });
    return out;
}

// Adds the asset pools to the base fixture, since loading a named node puts a request into them.
class PathGraphLoadTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        GodAssetPoolsInit();
    }
    void TearDown() override {
        AITest::TearDown();
        // The pools go last, so they are still there while the base fixture tears down.
        GodAssetPoolsShutdown();
    }
};

// Follows one good block through its layout, its links, the occupancy table and finally the
// request for its named node.
TEST_F(PathGraphLoadTest, ToolWrittenBlockLoadsWithItsLinksTablesAndNames) {
    ASSERT_TRUE(LoadGraph(kGraph));
    ASSERT_TRUE(PathGraph::IsLoaded());
    // Four nodes and the null node at index 0 make 5, so the valid indices run from 1 to 4.
    // Indices outside them give null rather than a bad pointer.
    EXPECT_EQ(PathGraph::NodeCount(), 5) << "the null node counts";
    EXPECT_EQ(PathGraph::GetNode(0), nullptr);
    EXPECT_EQ(PathGraph::GetNode(5), nullptr);
    EXPECT_EQ(PathGraph::GetNode(-1), nullptr);

    const PathGraphNode* n1 = PathGraph::GetNode(1);
    const PathGraphNode* n2 = PathGraph::GetNode(2);
    ASSERT_TRUE(n1 && n2);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(n1->Links()) - reinterpret_cast<const std::uint8_t*>(n1), 28);
    // The orientation of four floats takes 16 bytes between the head and the links: 28 + 16 = 44.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(n2->Links()) - reinterpret_cast<const std::uint8_t*>(n2), 44);
    ASSERT_NE(n2->Orientation(), nullptr);
    EXPECT_EQ(n2->Orientation()[3], 1.0f);

    // Two links share one word, as an A and a B half. Node 1's list fills one word exactly, and
    // the flag belongs to a single half, so only the link to 3 has it.
    const auto l1 = LinksOf(n1);
    ASSERT_EQ(l1.size(), 2u);
    EXPECT_EQ(l1[0].index, 2);
    EXPECT_FALSE(l1[0].flagged);
    EXPECT_EQ(l1[1].index, 3);
    EXPECT_TRUE(l1[1].flagged) << "the flag of the B half";
    EXPECT_EQ(LinksOf(PathGraph::GetNode(3)).size(), 1u) << "an odd list ends in its last word's B half";
    EXPECT_TRUE(LinksOf(PathGraph::GetNode(4)).empty()) << "a list whose first index is 0 is empty";
    EXPECT_EQ(PathGraph::GetNodeIndex(n2), 2);
    EXPECT_EQ(PathGraph::GetNodeIndex(nullptr), -1);

    // The mounted-weapon position holds a record without a holder, and is not marked taken.
    PathGraphNode* mounted = PathGraph::GetNode(3);
    EXPECT_FALSE(mounted->Has(NODE_OCCUPIED));
    EXPECT_EQ(PathGraph::Occupancy(0).inUse, 1u);
    EXPECT_EQ(PathGraph::Occupancy(0).nodeIndex, 3u);
    EXPECT_EQ(PathGraph::Occupancy(0).occupant, 0u);

    // The named node waits as a request of type 46; its record then stands for the node.
    const GodID id = GodKey("Level+Nodes+Cover");
    // Loading the graph only leaves a request under the name's id. The object comes into being
    // when a record with that id is read, which the next lines do from memory.
    GodAsset* pending = GodAssetFindPending(id);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->GetType(), kNamedNodeAssetType);
    const GodBytes bytes = GodWriteRecords({GodRecordTree(id, GodBodies::Refs({}))});
    GodMemoryStream stream(bytes.data(), bytes.size());
    GodRecordHeader header;
    // The header has to be read first: it moves the stream on to the records and tells the next
    // call what follows.
    ASSERT_TRUE(GodReadRecordHeader(stream, &header));
    GodAssetReadRecords(stream, header);
    auto* named = static_cast<GodNamedObject*>(GodAssetFind(id));
    ASSERT_NE(named, nullptr);
    // The object holds the address of the node itself, not a copy of it.
    EXPECT_EQ(named->target, reinterpret_cast<std::uintptr_t>(n2));
    EXPECT_EQ(named->flags, GodNamedObject::kPathNode);
}

TEST_F(PathGraphLoadTest, WithoutNamedNodesTheStreamIsNotReadPastTheCellLists) {
    std::vector<std::uint8_t> bytes = pathgraph::WriteBlock(ParsedGraph("node 1 0 0 0\nnode 2 50 0 0\nlink 1 2\n"));
    const std::size_t blockSize = bytes.size();
    // These 16 bytes stand behind the block. A load that went on to look for names would read into
    // them, and the stream's position would then be past blockSize.
    bytes.insert(bytes.end(), {1, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9});
    // Taken only after the insert, which may move the vector's storage and leave an earlier data
    // pointer dangling.
    RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
    RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
    ASSERT_TRUE(PathGraph::Load(stream));
    EXPECT_EQ(stream->position, blockSize);
    RwStreamClose(stream, nullptr);
}

// Runs through the breaks the writer knows, one at a time, so each refusal has a single cause.
TEST_F(PathGraphLoadTest, EveryBrokenFieldIsRefusedWithALogLineAndNoGraph) {
    const char* const graph = R"(
cellsize 100
node 1 50 0 50 flags cover
node 2 150 0 50
node 3 50 0 250
link 1 2
link 2 3
name 1 Level+Nodes+A
)";
    for (pathgraph::Break b : pathgraph::AllBreaks()) {
        ASSERT_TRUE(LoadGraph(graph)) << "a good graph first";
        // Created after the good load and anew for each break, so a log line from an earlier round
        // cannot satisfy the check.
        LogCapture log;
        EXPECT_FALSE(LoadGraph(graph, b)) << pathgraph::BreakName(b);
        EXPECT_FALSE(PathGraph::IsLoaded()) << pathgraph::BreakName(b) << ": the earlier graph is gone too";
        EXPECT_EQ(PathGraph::GetNode(1), nullptr) << pathgraph::BreakName(b);
        EXPECT_TRUE(log.Contains("path graph: the block is refused")) << pathgraph::BreakName(b);
    }
}

// The node table sits after the header chunk and chunk 2's header.
constexpr std::size_t kNodeTableAt = 12 + sizeof(PathGraphHeader) + 12;

// The table holds one 32-bit offset for each index, starting with the null node, so node 2's entry
// is 8 bytes in. Copying with memcpy avoids reading an integer through a byte pointer.
std::uint32_t NodeOffset(const std::vector<std::uint8_t>& block, int node) {
    std::uint32_t v;
    std::memcpy(&v, block.data() + kNodeTableAt + 4 * node, 4);
    return v;
}
// Changes only the table entry. The record's bytes stay where they are, which lets a test point
// two nodes at the same record.
void SetNodeOffset(std::vector<std::uint8_t>& block, int node, std::uint32_t offset) {
    std::memcpy(block.data() + kNodeTableAt + 4 * node, &offset, 4);
}

// Every link of every node and cell list names a node of the table.
void ExpectEveryLinkNamesANode(const char* what) {
    // Starts at 1 because index 0 gives a null node, which LinksOf would dereference. The cell
    // lists below are counted from 0.
    for (int i = 1; i < PathGraph::NodeCount(); ++i)
        for (const PathNodeLink& l : LinksOf(PathGraph::GetNode(i)))
            EXPECT_NE(PathGraph::GetNode(l.index), nullptr) << what << ": node " << i << " links " << l.index;
    for (std::uint32_t k = 0; k < PathGraph::Header().cellListCount; ++k)
        ForEachPathNodeLink(PathGraph::CellList(static_cast<int>(k)), [&](const PathNodeLink& l) {
            EXPECT_NE(PathGraph::GetNode(l.index), nullptr) << what << ": cell list " << k << " names " << l.index;
            return true;
        });
}

// Node 2 faces somewhere and has two links; node 3's record, moved 8 bytes
// before node 2's, would put its block time on node 2's flags, and the
// load's clearing of it would take NODE_ORIENTED away after the links
// were checked.
const char* const kOverlapGraph = R"(
cellsize 100
node 1 50 0 50
node 2 150 0 50 flags cover orient 0 0.38 0 0.92
node 3 150 0 150
link 1 2
link 2 3
)";

TEST_F(PathGraphLoadTest, NodeRecordsThatShareBytesAreRefused) {
    const std::vector<std::uint8_t> good = pathgraph::WriteBlock(ParsedGraph(kOverlapGraph));
    // Read from the good block, this offset serves the two cases made by hand, which change one
    // table entry in a copy of that block.
    const std::uint32_t at2 = NodeOffset(good, 2);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> block;
    };
    std::vector<Case> cases;
    cases.push_back({"node 3 starts 8 bytes before node 2 (the writer's break)",
                     pathgraph::WriteBlock(ParsedGraph(kOverlapGraph), pathgraph::Break::NodeOverlap)});
    cases.push_back({"node 1's link list ends in node 2's head",
                     pathgraph::WriteBlock(ParsedGraph(kOverlapGraph), pathgraph::Break::LinkIntoNext)});
    cases.push_back({"node 3 is node 2's record again", good});
    SetNodeOffset(cases.back().block, 3, at2);
    cases.push_back({"node 1 starts 8 bytes into node 2, which lies before it", good});
    // Node 1 comes first by number but now starts later than node 2 in the block. The overlap must
    // be found by where the records lie, not by the order of their indices.
    SetNodeOffset(cases.back().block, 1, at2 + 8);
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadGraphBytes(good)) << c.what;
        LogCapture log;
        EXPECT_FALSE(LoadGraphBytes(c.block)) << c.what;
        EXPECT_FALSE(PathGraph::IsLoaded()) << c.what;
        // Checking the reason makes sure that the block was refused for the overlap and not for
        // some other damage.
        EXPECT_TRUE(log.Contains("overlaps node")) << c.what;
    }
    ASSERT_TRUE(LoadGraphBytes(good));
    // Shows that the refusals above come from the changed blocks: the unchanged one loads, and
    // node 2 still has its orientation flag.
    EXPECT_TRUE(PathGraph::GetNode(2)->Has(NODE_ORIENTED)) << "the good block keeps its facing";
}

TEST_F(PathGraphLoadTest, RecordsInAnyOrderWithGapsLoadAndTheirLinksNameNodesAfterRunTimeWrites) {
    std::vector<std::uint8_t> block = pathgraph::WriteBlock(ParsedGraph(kOverlapGraph));
    // Nodes 1 and 3 trade records (their links then name each other's
    // neighbours, all still nodes of the table).
    const std::uint32_t at1 = NodeOffset(block, 1), at3 = NodeOffset(block, 3);
    SetNodeOffset(block, 1, at3);
    SetNodeOffset(block, 3, at1);
    ASSERT_TRUE(LoadGraphBytes(block));
    // A height on z of 150 belongs to the record that was node 3's, so the swap did take effect.
    EXPECT_EQ(PathGraph::GetNode(1)->position.z, 150.0f);
    ExpectEveryLinkNamesANode("after the load");

    // The run-time writes stay in each node's own head.
    PathGraph::BlockNodesNear(&PathGraph::GetNode(2)->position, 1000.0f, 30);
    for (int i = 1; i < PathGraph::NodeCount(); ++i) PathGraph::SetNodeOccupant(nullptr, PathGraph::GetNode(i), 1);
    PathGraph::Restart();
    EXPECT_TRUE(PathGraph::GetNode(2)->Has(NODE_ORIENTED));
    EXPECT_EQ(LinksOf(PathGraph::GetNode(2)).size(), 2u);
    ExpectEveryLinkNamesANode("after blocking, occupying and a restart");
}

// A graph made in code may say its facing by the word or by the flag:
// either way the block holds both, and the links stay links.
TEST_F(PathGraphLoadTest, ANodeGivenItsFacingByTheWordOrTheFlagIsWrittenWithBoth) {
    for (bool byFlag : {false, true}) {
        SCOPED_TRACE(byFlag ? "flag 0x1" : "oriented");
        pathgraph::GraphDesc g = ParsedGraph("node 1 50 0 50\nnode 2 150 0 50\nnode 3 250 0 50\nlink 1 2\nlink 2 3\n");
        // The description has no null node, so node 2 is at position 1.
        pathgraph::NodeDesc& n = g.nodes[1];
        if (byFlag) {
            // Only the flag is set here and the quaternion keeps its default, which the checks
            // below expect to be 0, 0, 0, 1. The other branch sets the word and the values but not
            // the flag.
            n.flags |= 0x1;
        } else {
            n.oriented = true;
            n.q[1] = 0.38f;
            n.q[3] = 0.92f;
        }
        ASSERT_TRUE(LoadGraphBytes(pathgraph::WriteBlock(g)));
        const PathGraphNode* node = PathGraph::GetNode(2);
        ASSERT_TRUE(node->Has(NODE_ORIENTED));
        ASSERT_NE(node->Orientation(), nullptr);
        EXPECT_FLOAT_EQ(node->Orientation()[1], byFlag ? 0.0f : 0.38f);
        EXPECT_FLOAT_EQ(node->Orientation()[3], byFlag ? 1.0f : 0.92f);
        // A flag without the 16 bytes of orientation, or the bytes without the flag, would make
        // the loader look for the links in the wrong place. Finding 1 and 3 shows that the two
        // agree.
        const std::vector<PathNodeLink> links = LinksOf(node);
        ASSERT_EQ(links.size(), 2u);
        EXPECT_EQ(links[0].index, 1);
        EXPECT_EQ(links[1].index, 3);
    }
}

// A position or a facing that is no finite number refuses the block.
TEST_F(PathGraphLoadTest, ANodeOffTheNumbersIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each case spoils one value; the others repeat what the text says for that node, so nothing
    // else changes.
    const struct {
        const char* what;
        int node;
        float x, y, z, qy;
    } cases[] = {
        {"x NaN", 1, nan, 0, 50, 0},
        {"y infinite", 2, 150, -inf, 50, 0},
        {"z infinite", 3, 250, 0, inf, 0},
        {"a facing of NaN", 2, 150, 0, 50, nan},
    };
    const char* const text = "node 1 50 0 50\nnode 2 150 0 50 flags cover orient 0 0 0 1\nnode 3 250 0 50\nlink 1 2\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The numbers are put into the parsed description, so the text itself stays good and can
        // be loaded first.
        pathgraph::GraphDesc g = ParsedGraph(text);
        pathgraph::NodeDesc& n = g.nodes[static_cast<std::size_t>(c.node - 1)];
        n.x = c.x;
        n.y = c.y;
        n.z = c.z;
        n.q[1] = c.qy;
        ASSERT_TRUE(LoadGraph(text)) << "a good graph first";
        LogCapture log;
        EXPECT_FALSE(LoadGraphBytes(pathgraph::WriteBlock(g)));
        EXPECT_FALSE(PathGraph::IsLoaded());
        EXPECT_TRUE(log.Contains("path graph: node " + std::to_string(c.node) + " has a position or facing that is not a finite number"))
            << log.Text();
    }
}

TEST_F(PathGraphLoadTest, ANamedNodeOutsideTheTableIsSkipped) {
    pathgraph::GraphDesc g = ParsedGraph("node 1 0 0 0\nname 1 Level+Nodes+A\n");
    // The entry asks for node 9 under the id 7, 8, while the table has only 2 entries: the null
    // node and node 1.
    g.named.push_back({7, 8, 9});
    LogCapture log;
    // One bad name does not refuse the block. Only that entry is dropped, and the good name still
    // gets its request.
    ASSERT_TRUE(LoadGraphBytes(pathgraph::WriteBlock(g)));
    EXPECT_TRUE(log.Contains("names node 9 of 2; skipped"));
    EXPECT_NE(GodAssetFindPending(GodKey("Level+Nodes+A")), nullptr);
    EXPECT_EQ(GodAssetFindPending(GodID{7, 8}), nullptr);
}

}  // namespace
