/*
 * Runs the node search, occupancy and restart of PathGraph against small graphs described as text
 * or built as a GraphDesc. Nearly every test loads its graph first, because PathGraph is reached
 * through static calls on one shared graph. Query then fills a NodeQuery, FindNearestNode searches
 * the grid ring by ring, and Results reduces the hits to node numbers. The expected values follow
 * from the node positions, so moving a node changes the cells, rings and distances the tests rely
 * on.
 */
#include "ai/ai_fixture.h"

#include "ai/paths/path_node_filters.h"
#include "framework/game_clock.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

// A set makes the comparison independent of the order in which cells are scanned, but it also
// hides a node that was stored twice.
std::set<int> Results(const NodeQuery& q) {
    std::set<int> out;
    for (int i = 0; i < q.resultCount; ++i) out.insert(q.results[i].index);
    return out;
}

class PathGraphTest : public AITest {
protected:
    // The returned query points at the fixture's m_hits, so two queries made in one test share
    // that storage: read the hits of the first before running the second. The capacity of 32 has
    // to match the size of m_hits.
    NodeQuery Query(const RwV3d& at, float radius, int filter) {
        NodeQuery q;
        q.position = at;
        q.radius = radius;
        q.filter = PathGraph::GetNodeFilter(filter);
        q.results = m_hits;
        q.resultCapacity = 32;
        return q;
    }
    NodeHit m_hits[32] = {};
};

TEST_F(PathGraphTest, CellsTruncateTowardZeroAndPointsOffTheGridGiveMinusOne) {
    // Four columns by three rows of 100 units cover x 0 to 400 and z 0 to 300. A cell number is
    // column + row * 4, so (150, 250) gives 1 + 2 * 4 = 9 and (399, 299) gives 3 + 2 * 4 = 11; the
    // upper edges 400 and 300 already lie outside.
    ASSERT_TRUE(LoadGraph("cellsize 100\norigin 0 0 0\ngrid 4 3\nnode 1 50 0 50\n"));
    const struct {
        float x, z;
        int cell;
    } cases[] = {
        {50, 50, 0},      {150, 250, 9},    {-50, 50, 0},  // less than a cell outside: column 0
        {-150, 50, -1},   {50, -120, -1},   {399, 299, 11},
        {400, 50, -1},    {50, 300, -1},    {1e30f, 50, -1},
        {-1e30f, 50, -1}, {std::numeric_limits<float>::quiet_NaN(), 50, -1},
    };
    for (const auto& c : cases) {
        int column = 7, row = 7;
        const RwV3d p{c.x, 0.0f, c.z};
        EXPECT_EQ(PathGraph::GetCellOfPoint(&p, &column, &row), c.cell) << c.x << ", " << c.z;
        EXPECT_NE(column, 7) << "the outs are always written";
    }
    CellRange r{};
    // A reach of 200 spans x -350 to 50 and z 150 to 550. Unclamped, -3.5 truncates to column -3
    // and 5.5 to row 5; clamped to the grid, the columns shrink to 0 and the rows to 1 and 2.
    const RwV3d corner{-150.0f, 0.0f, 350.0f};
    EXPECT_EQ(PathGraph::GetCellRange(&corner, &r, 1, 200.0f), 1);
    EXPECT_EQ(r.minColumn, -3);
    EXPECT_EQ(r.maxRow, 5) << "unclamped";
    EXPECT_EQ(PathGraph::GetCellRange(&corner, &r, 0, 200.0f), 1);
    EXPECT_EQ(r.minColumn, 0);
    EXPECT_EQ(r.maxColumn, 0);
    EXPECT_EQ(r.minRow, 1);
    EXPECT_EQ(r.maxRow, 2);
    const RwV3d far{5000.0f, 0.0f, 50.0f};
    EXPECT_EQ(PathGraph::GetCellRange(&far, &r, 0, 200.0f), 0) << "wholly off the grid";
}

// One graph for the filters: a wall stands between x 1000 and 1100.
const char* const kFilterGraph = R"(
cellsize 100
origin 0 0 0
grid 20 6
node 1 50 0 50
node 2 250 0 50 flags cover
node 3 450 0 50 flags cover|nosearch
node 4 650 0 50 type 2
node 5 50 0 450 type 17
node 6 1550 0 50 flags cover
node 7 850 0 50 type 5 flags cover|peek1 orient 0 0 0 1
node 8 350 400 50
)";

TEST_F(PathGraphTest, FiltersPickTheirKindOfNode) {
    ASSERT_TRUE(LoadGraph(kFilterGraph));
    AddWall({1000, -100, -500}, {1100, 500, 500});
    const RwV3d at{50, 0, 50};
    struct Case {
        int filter;
        int best;
        std::set<int> all;  // exhaustive
    } cases[] = {
        {0, 1, {1, 2, 3, 4, 5, 6, 7}},  // not 8: 400 higher
        {3, 2, {2, 6, 7}},               // cover, not the unsearched one
        {5, 4, {4}},
        {12, 5, {5}},
        {13, 6, {6}},   // 1000 units or more away; no segment test
        {16, 2, {2, 7}},  // 6 peeks into the wall
    };
    for (const Case& c : cases) {
        NodeQuery q = Query(at, 2000.0f, c.filter);
        // Without this the search would end shortly after its first hit, and far nodes such as 6,
        // 1500 units away, would be missing from the sets.
        q.exhaustive = 1;
        PathGraphNode* best = PathGraph::FindNearestNode(&q, 0);
        EXPECT_EQ(best, PathGraph::GetNode(c.best)) << "filter " << c.filter;
        EXPECT_EQ(q.bestIndex, c.best) << "filter " << c.filter;
        EXPECT_EQ(Results(q), c.all) << "filter " << c.filter;
    }

    // Filter 1: in front along the facing, with a clear segment; what
    // passed the first part is the alternative.
    NodeQuery front = Query(at, 2000.0f, 1);
    // Node 5 lies straight to the side: its offset (0, 0, 400) has a dot product of 0 with this
    // direction, so it does not count as in front.
    front.direction = RwV3d{1, 0, 0};
    front.exhaustive = 1;
    EXPECT_EQ(PathGraph::FindNearestNode(&front, 0), PathGraph::GetNode(2));
    EXPECT_EQ(front.altIndex, 1) << "node 1 lies at the point, not in front";
    EXPECT_EQ(Results(front), (std::set<int>{2, 3, 4, 7})) << "not behind the wall, not 400 higher";

    // Filter 9: away from the point as seen from the requester, not too close.
    AIEntity* requester = NewEntity({450, 0, 50});
    // A node has to be at least 550 + 100 = 650 from the point, which leaves 7 at 800 and 6 at
    // 1500. Node 6 passes although the wall stands before it, unlike with filter 1.
    requester->tooClose = 550.0f;
    NodeQuery away = Query(at, 2000.0f, 9);
    away.requester = requester;
    away.exhaustive = 1;
    EXPECT_EQ(PathGraph::FindNearestNode(&away, 0), PathGraph::GetNode(7));
    EXPECT_EQ(Results(away), (std::set<int>{6, 7})) << "4 lies 600 from the point, below 550 + 100";
    away.requester = nullptr;
    EXPECT_EQ(PathGraph::FindNearestNode(&away, 0), nullptr) << "without a requester nothing passes";
}

TEST_F(PathGraphTest, ASmallRadiusStillSearchesTheCellsAroundThePoint) {
    ASSERT_TRUE(LoadGraph(kFilterGraph));
    // Point and radius touch only x 149 to 151, which is column 1, while node 2 stands in column
    // 2. The neighbouring cells have to be searched whatever the radius, or this node would be
    // missed.
    NodeQuery q = Query({150, 0, 50}, 1.0f, 1);  // filter 1 has no radius test
    q.direction = RwV3d{1, 0, 0};
    EXPECT_EQ(PathGraph::FindNearestNode(&q, 0), PathGraph::GetNode(2)) << "a node in the next cell";
}

// Node 1 in ring 1 (210 away), node 7 and 2 in ring 2 (215 and 200, scanned
// in that order), node 3 in ring 3.
const char* const kRingGraph = R"(
cellsize 100
origin 0 0 0
grid 6 6
node 1 199 0 199
node 2 250 0 50
node 3 350 0 50
node 4 560 0 560
node 5 580 0 580
node 6 590 0 590
node 7 50 0 265
)";

TEST_F(PathGraphTest, TheSearchStopsOneRingAfterItsFirstHitUnlessExhaustive) {
    ASSERT_TRUE(LoadGraph(kRingGraph));
    NodeQuery q = Query({50, 0, 50}, 5000.0f, 0);
    // The point is in cell (0, 0). Node 1 in cell (1, 1) is the first hit at about 210 units, yet
    // node 2 in cell (2, 0) is only 200 away: a nearer ring does not promise a nearer node, so one
    // more ring is scanned. Node 3 in ring 3 is not reached.
    EXPECT_EQ(PathGraph::FindNearestNode(&q, 0), PathGraph::GetNode(2)) << "the nearer node of the next ring";
    EXPECT_EQ(Results(q), (std::set<int>{1, 2, 7}));
    q.exhaustive = 1;
    PathGraph::FindNearestNode(&q, 0);
    EXPECT_EQ(Results(q), (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(PathGraphTest, AFullResultArrayStopsTheSearchUnlessAskedToGoOn) {
    ASSERT_TRUE(LoadGraph(kRingGraph));
    NodeHit one[1];
    NodeQuery q = Query({50, 0, 50}, 5000.0f, 0);
    q.results = one;
    q.resultCapacity = 1;
    EXPECT_EQ(PathGraph::FindNearestNode(&q, 0), PathGraph::GetNode(1)) << "node 7 did not fit: node 2 never seen";
    EXPECT_EQ(q.resultCount, 1);
    EXPECT_EQ(one[0].index, 1);
    // With the second argument set, the search goes on past the full array: node 2 becomes the
    // best although it has no place among the stored hits.
    EXPECT_EQ(PathGraph::FindNearestNode(&q, 1), PathGraph::GetNode(2));
    EXPECT_EQ(q.resultCount, 1);
}

TEST_F(PathGraphTest, AFarPointWithAHugeRadiusStillSearchesOnlyTheGrid) {
    ASSERT_TRUE(LoadGraph(kRingGraph));
    // A million rings lie between the point and the grid; the empty ones
    // are not walked.
    NodeQuery q = Query({1e8f, 0, 1e8f}, 3e9f, 0);
    // The squared distances are about 2e16, still below the 1e18 that a reset query holds in
    // bestDist2, so a node can win even from here.
    q.exhaustive = 1;
    EXPECT_NE(PathGraph::FindNearestNode(&q, 0), nullptr);
    EXPECT_EQ(q.resultCount, 7);
}

TEST_F(PathGraphTest, NoGraphResetsTheQueryAndFindsNothing) {
    NodeQuery q = Query({0, 0, 0}, 100.0f, 0);
    // These stand for the leftovers of an earlier search. The reset has to come before the return
    // for a missing graph, or a caller would read the old node as a hit.
    q.bestIndex = 5;
    q.resultCount = 3;
    EXPECT_EQ(PathGraph::FindNearestNode(&q, 0), nullptr);
    EXPECT_EQ(q.bestIndex, 0);
    EXPECT_EQ(q.resultCount, 0);
    EXPECT_EQ(q.bestDist2, 1e18f);
    EXPECT_EQ(PathGraph::GetNodeFilter(17), nullptr);
    EXPECT_EQ(PathGraph::GetNodeFilter(-1), nullptr);
}

TEST_F(PathGraphTest, PeekOffsetsFollowTheTable) {
    // Types 3 and 4 mirror each other: x and yaw change sign while y stays. With peek 1 the corner
    // bit widens the step from 100 to 188.9. Types 8 and 7 without flags give the same offsets as
    // 3 and 4 with peek 1.
    const struct {
        std::uint32_t flags;
        std::int16_t type;
        float x, y, yaw;
    } cases[] = {
        {NODE_CORNER | NODE_PEEK_1, 3, 188.9f, 130, -45}, {NODE_CORNER | NODE_PEEK_1, 4, -188.9f, 130, 45},
        {NODE_CORNER, 5, 0, 0, 0},                        {NODE_PEEK_1, 3, 100, 130, -45},
        {0, 8, 100, 130, -45},                            {0, 7, -100, 130, 45},
        {NODE_PEEK_3, 3, 100, 125, -45},                  {NODE_PEEK_3, 4, -100, 125, 45},
        {NODE_PEEK_1 | NODE_PEEK_3, 5, 0, 200, 180},      {NODE_PEEK_3, 5, 0, 150, 90},
        {NODE_PEEK_4, 5, 0, 125, 90},                     {NODE_PEEK_2, 9, 0, 200, 90},
        {NODE_PEEK_3, 9, 0, 200, 180},                    {0, 11, 0, 100, 180},
        {0, 19, 0, 100, 180},                             {0, 13, 0, 188, 180},
        {0, 12, 0, 200, 180},                             {0, 14, 0, 175, 0},
        {0, 17, 0, 125, 180},                             {0, 5, 100, 150, -45},
        {0, 1, 100, 150, -45},
    };
    for (const auto& c : cases) {
        PathGraphNode node{c.flags, c.type, 0, 0, 0, {0, 0, 0}};
        RwV3d offset{9, 9, 9}, angles{9, 9, 9};
        node.GetPeekOffset(&offset, &angles);
        EXPECT_FLOAT_EQ(offset.x, c.x) << "type " << c.type << " flags " << c.flags;
        EXPECT_FLOAT_EQ(offset.y, c.y) << "type " << c.type << " flags " << c.flags;
        EXPECT_EQ(offset.z, 0.0f);
        EXPECT_FLOAT_EQ(angles.y, c.yaw) << "type " << c.type << " flags " << c.flags;
        EXPECT_EQ(angles.x, 0.0f) << "cleared first";
        EXPECT_EQ(node.GetPeekFlags(), c.flags & 0x0F42u);
    }
}

TEST_F(PathGraphTest, TheCornerPartnerStandsAbout89UnitsAway) {
    // Node 1 links to 3 before 2, so the lookup has to go on after a link that is too long. Node 6
    // is at a fitting distance but has type 4, and node 5 has no link of its own because the links
    // are one way.
    ASSERT_TRUE(LoadGraph(R"(
node 1 0 0 0 type 3 flags cover|corner
node 2 84.36 0 0 type 3 flags cover|occupied
node 3 94.36 0 0 type 3 flags cover
node 4 0 0 500 type 3 flags cover|corner
node 5 94.36 0 500 type 3 flags cover
node 6 84.36 0 500 type 4 flags cover
link 1 3 oneway
link 1 2 oneway
link 4 5 oneway
link 4 6 oneway
)"));
    EXPECT_EQ(PathGraph::FindConnectedCorner(PathGraph::GetNode(1)), PathGraph::GetNode(2))
        << "84.36 passes, 94.36 does not; the occupied bit does not count";
    EXPECT_EQ(PathGraph::FindConnectedCorner(PathGraph::GetNode(4)), nullptr) << "too far, or of another type";
    EXPECT_EQ(PathGraph::FindConnectedCorner(PathGraph::GetNode(5)), nullptr) << "no link";
}

TEST_F(PathGraphTest, OccupancyRefusesOtherHoldersAndAFullTable) {
    pathgraph::GraphDesc g;
    for (int i = 0; i < 130; ++i) {
        pathgraph::NodeDesc n;
        n.x = static_cast<float>(i * 10);
        g.nodes.push_back(n);
    }
    ASSERT_TRUE(LoadGraphBytes(pathgraph::WriteBlock(g)));
    AIEntity* a = NewEntity({0, 0, 0});
    AIEntity* b = NewEntity({0, 0, 0});
    PathGraphNode* node = PathGraph::GetNode(1);
    EXPECT_EQ(PathGraph::SetNodeOccupant(&b->ai, node, 0), 0) << "no holder to give back";
    EXPECT_EQ(PathGraph::SetNodeOccupant(&a->ai, node, 1), 1);
    EXPECT_TRUE(node->Has(NODE_OCCUPIED));
    EXPECT_EQ(PathGraph::SetNodeOccupant(&b->ai, node, 1), 0);
    EXPECT_EQ(PathGraph::SetNodeOccupant(&b->ai, node, 0), 0);
    EXPECT_EQ(PathGraph::SetNodeOccupant(&a->ai, node, 0), 1);
    EXPECT_FALSE(node->Has(NODE_OCCUPIED));

    // Node 1 was given back above, so nodes 1 to 128 fill the table exactly and two of the 130
    // nodes are left over. A null holder is accepted, and null gives it back.
    for (int i = 1; i <= kNodeOccupancyRecords; ++i)
        ASSERT_EQ(PathGraph::SetNodeOccupant(nullptr, PathGraph::GetNode(i), 1), 1) << i;
    PathGraphNode* extra = PathGraph::GetNode(129);
    EXPECT_EQ(PathGraph::SetNodeOccupant(&a->ai, extra, 1), 0) << "all 128 records in use";
    EXPECT_FALSE(extra->Has(NODE_OCCUPIED)) << "a refused node is left as it was";
    EXPECT_EQ(PathGraph::SetNodeOccupant(nullptr, PathGraph::GetNode(5), 0), 1);
    EXPECT_EQ(PathGraph::SetNodeOccupant(&a->ai, extra, 1), 1) << "a freed record is taken again";
}

TEST_F(PathGraphTest, RestartClosesEveryDoorAndClearsTheRunTimeState) {
    ASSERT_TRUE(LoadGraph(R"(
node 1 0 0 0 type 3 flags doorside|peek1
node 2 100 0 0 type 4 flags doorside|peek1
node 3 200 0 0 type 2
node 4 300 0 0 type 17
node 5 400 0 0 type 3 flags peek1
)"));
    PathGraphNode* door = PathGraph::GetNode(3);
    door->flags |= NODE_DISABLED;  // closed by script
    PathGraph::GetNode(1)->blockedUntil = 500;
    ASSERT_EQ(PathGraph::SetNodeOccupant(nullptr, PathGraph::GetNode(2), 1), 1);
    PathGraph::Restart();
    EXPECT_FALSE(door->Has(NODE_DISABLED));
    // Beside a door, type 3 turns into 8 and type 4 into 7, and the peek 1 bit goes. By the table
    // in the peek test the offsets stay the same: both forms of node 1 give 100, 130 and yaw -45.
    EXPECT_EQ(PathGraph::GetNode(1)->type, 8);
    EXPECT_EQ(PathGraph::GetNode(2)->type, 7);
    EXPECT_FALSE(PathGraph::GetNode(1)->Has(NODE_PEEK_1));
    EXPECT_FALSE(PathGraph::GetNode(2)->Has(NODE_OCCUPIED));
    EXPECT_EQ(PathGraph::GetNode(1)->blockedUntil, 0);
    EXPECT_EQ(PathGraph::GetNode(5)->type, 3) << "not beside a door";
    EXPECT_TRUE(PathGraph::GetNode(5)->Has(NODE_PEEK_1));
    for (int i = 0; i < kNodeOccupancyRecords; ++i)
        EXPECT_EQ(PathGraph::Occupancy(i).inUse, 0u) << "the mounted weapon's load-time record is not made again";
}

TEST_F(PathGraphTest, BlockingMarksNodesNearAPointForAWhile) {
    ASSERT_TRUE(LoadGraph("cellsize 100\nnode 1 0 0 0\nnode 2 40 100 0\nnode 3 40 -100 0\nnode 4 300 0 0\n"));
    // 10.5 + 30 = 40.5 is stored as 40, and at exactly 40 the block is already over. Node 2 is 40
    // away on the ground but about 108 in space, so the radius of 50 applies to the flat distance
    // and height has its own window.
    GameTime = 10.5f;
    const RwV3d at{0, 0, 0};
    PathGraph::BlockNodesNear(&at, 50.0f, 30);
    EXPECT_EQ(PathGraph::GetNode(1)->blockedUntil, 40);
    EXPECT_EQ(PathGraph::GetNode(2)->blockedUntil, 40) << "100 above is within the height window";
    EXPECT_EQ(PathGraph::GetNode(3)->blockedUntil, 0) << "100 below is not";
    EXPECT_EQ(PathGraph::GetNode(4)->blockedUntil, 0);
    EXPECT_TRUE(PathGraph::GetNode(1)->IsBlocked(39.0f));
    EXPECT_FALSE(PathGraph::GetNode(1)->IsBlocked(40.0f));
}

}  // namespace
