/*
 * Checks the grid that sorts triggers into 50 by 50 cells over x and z. Build takes the extent and
 * the number of list heads and nodes from a set of triggers but leaves the cells empty; Insert and
 * Remove then keep one sorted list per cell. A list node holds two trigger slots, with -1 for a
 * hole, and NextInCell walks such a list while reporting the position of each slot as a bit. The
 * tests compare whole lists node by node, so the packing matters as well as the contents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "proximity_fixture.h"
#include "world/proximity/proximity.h"
#include "world/proximity/trigger_grid.h"

namespace {

using Positions = std::vector<std::pair<int, int>>;

// The positions of a cell list, node by node.
Positions NodesOf(const TriggerCellNode* n) {
    Positions out;
    for (; n; n = n->next) out.emplace_back(n->first, n->second);
    return out;
}

class TriggerGridTest : public ProximityTest {
protected:
    // A grid from -100 to 100 in x and z (cells of 4), built over one
    // trigger that is then taken out again.
    void BuildSpan100() {
        // A radius of 100 around the origin gives the extent of 200, and 200 / 50 cells is the
        // width of 4 on which the cell numbers in these tests rest.
        FakeProximityTrigger* span = Sphere({0, 0, 0}, 100.0f);
        Trigger* slots[] = {span->AsTrigger()};
        m_grid.Build(1, slots);
    }
    // The same extent from two tiny triggers in the corner cells.
    void BuildCorners(TriggerGrid& grid) {
        // The centre at -99.5 less the radius of 0.5 gives -100, so the extent matches the other
        // build, but each trigger covers just one cell. That keeps the number of heads and nodes
        // small.
        FakeProximityTrigger* a = Sphere({-99.5f, 0, -99.5f}, 0.5f);
        FakeProximityTrigger* b = Sphere({99.5f, 0, 99.5f}, 0.5f);
        Trigger* slots[] = {a->AsTrigger(), b->AsTrigger()};
        grid.Build(2, slots);
    }
    // Makes a sphere with a slot chosen by the test. The grid stores and finds triggers by that
    // slot, so two objects with the same slot, centre and radius are interchangeable to it.
    FakeProximityTrigger* At(const RwV3d& centre, float radius, int slot) {
        FakeProximityTrigger t;
        t.volume.a = radius;
        t.volume.matrix.pos = centre;
        t.slot = slot;
        return &m_proximityTriggers.emplace_back(t);
    }

    TriggerGrid m_grid;
};

}  // namespace

TEST_F(TriggerGridTest, FootprintsCoverTheirCells) {
    BuildSpan100();
    EXPECT_FLOAT_EQ(m_grid.CellWidth(), 4.0f);
    EXPECT_FLOAT_EQ(m_grid.CellDepth(), 4.0f);

    struct Case {
        const char* what;
        FakeProximityTrigger trigger;
        int i0, i1, j0, j1;
    };
    auto sphere = [](float x, float z, float r) {
        FakeProximityTrigger t;
        t.volume.a = r;
        t.volume.matrix.pos = {x, 0, z};
        return t;
    };
    auto cylinder = [](float r) {
        FakeProximityTrigger t;
        t.volume.kind = eVolumeCylinder;
        t.volume.a = r;
        // The large b value must not widen the footprint: only the radius counts in x and z.
        t.volume.b = 1000.0f;
        return t;
    };
    FakeProximityTrigger turned;  // a 10 by 2 box turned 90 degrees about y
    turned.volume.kind = eVolumeBox;
    turned.volume.a = 10.0f;
    turned.volume.b = 50.0f;
    turned.volume.c = 2.0f;
    // The box's first axis now points along -z and its third along x, so it reaches 10 in z and 2
    // in x. In x, (100 - 2) / 4 = 24.5 and (100 + 2) / 4 = 25.5 give cells 24 to 25; in z, 22.5
    // and 27.5 give 22 to 27.
    turned.volume.matrix.right = {0, 0, -1};
    turned.volume.matrix.at = {1, 0, 0};
    const Case cases[] = {
        {"sphere of 10 at the centre", sphere(0, 0, 10), 22, 27, 22, 27},
        {"cylinder counts twice its radius", cylinder(5), 22, 27, 22, 27},
        {"turned box swaps its extents", turned, 24, 25, 22, 27},
        {"far outside lands on the border", sphere(5000, -5000, 1), 49, 49, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case gets a new grid, so cells filled by an earlier trigger cannot count as
        // covered.
        TriggerGrid grid;
        FakeProximityTrigger* span = Sphere({0, 0, 0}, 100.0f);
        Trigger* slots[] = {span->AsTrigger()};
        grid.Build(1, slots);
        FakeProximityTrigger* t = &m_proximityTriggers.emplace_back(c.trigger);
        t->slot = 9;
        grid.Insert(t->AsTrigger());
        for (int i = 0; i < TriggerGrid::kCells; ++i)
            for (int j = 0; j < TriggerGrid::kCells; ++j) {
                const bool covered = i >= c.i0 && i <= c.i1 && j >= c.j0 && j <= c.j1;
                EXPECT_EQ(grid.CellList(i, j) != nullptr, covered) << c.what << " cell " << i << "," << j;
            }
    }
}

TEST_F(TriggerGridTest, InsertKeepsListsSortedAndRemoveLeavesHoles) {
    BuildSpan100();
    const int capacity = m_grid.FreeNodes();
    // With a radius of 1 the trigger spans 0 to 2, which falls wholly in cell 25 on both axes, so
    // every insertion here goes into one list.
    const RwV3d p{1, 0, 1};
    for (int slot : {7, 3, 5}) m_grid.Insert(At(p, 1.0f, slot)->AsTrigger());
    const TriggerCellNode* list = m_grid.CellListAt(&p);
    EXPECT_EQ(NodesOf(list), (Positions{{3, 5}, {7, -1}}));
    EXPECT_EQ(m_grid.FreeNodes(), capacity - 2);

    std::vector<const TriggerCellNode*> released;
    // The hook is a lambda without captures, so it can reach the local vector only through a
    // static pointer.
    static std::vector<const TriggerCellNode*>* s_released;
    s_released = &released;
    m_grid.SetListReleasedHook([](const TriggerCellNode* first) { s_released->push_back(first); });

    // These are new objects, not the ones inserted: Remove has to find its entry by slot and
    // footprint, not by address.
    FakeProximityTrigger five = *At(p, 1.0f, 5), seven = *At(p, 1.0f, 7), three = *At(p, 1.0f, 3);
    m_grid.Remove(five.AsTrigger());
    // Removing 5 leaves a hole instead of moving 7 forward. A node is given back only when both
    // its places are empty, as happens next with the removal of 7.
    EXPECT_EQ(NodesOf(m_grid.CellListAt(&p)), (Positions{{3, -1}, {7, -1}}));
    m_grid.Remove(seven.AsTrigger());
    EXPECT_EQ(NodesOf(m_grid.CellListAt(&p)), (Positions{{3, -1}}));
    EXPECT_EQ(m_grid.FreeNodes(), capacity - 1);
    EXPECT_TRUE(released.empty());
    m_grid.Remove(three.AsTrigger());
    EXPECT_EQ(m_grid.CellListAt(&p), nullptr);
    EXPECT_EQ(m_grid.FreeNodes(), capacity);
    // The hook ran exactly once, when the last trigger left, and was given the node that had
    // headed the list.
    EXPECT_EQ(released, std::vector<const TriggerCellNode*>{list});

    // The head is free again for the next cell that needs one.
    m_grid.Insert(At({-90, 0, -90}, 1.0f, 2)->AsTrigger());
    EXPECT_EQ(NodesOf(m_grid.CellList(2, 2)), (Positions{{2, -1}}));
}

TEST_F(TriggerGridTest, AHoleIsFilledAndTheListPackedAgain) {
    BuildSpan100();
    const RwV3d p{1, 0, 1};
    for (int slot : {3, 5, 7, 9}) m_grid.Insert(At(p, 1.0f, slot)->AsTrigger());
    m_grid.Remove(At(p, 1.0f, 3)->AsTrigger());
    m_grid.Remove(At(p, 1.0f, 9)->AsTrigger());
    // Four slots filled two nodes, {3, 5} and {7, 9}; taking out the outer two leaves a hole at
    // each end.
    EXPECT_EQ(NodesOf(m_grid.CellListAt(&p)), (Positions{{-1, 5}, {7, -1}}));
    m_grid.Insert(At(p, 1.0f, 8)->AsTrigger());
    // An insertion closes the holes as it sorts: 5 and 7 move up and 8 follows them, without a
    // third node.
    EXPECT_EQ(NodesOf(m_grid.CellListAt(&p)), (Positions{{5, 7}, {8, -1}}));
    m_grid.Insert(At(p, 1.0f, 1)->AsTrigger());
    EXPECT_EQ(NodesOf(m_grid.CellListAt(&p)), (Positions{{1, 5}, {7, 8}}));
}

TEST_F(TriggerGridTest, WalkReturnsUsedIndicesWithTheirPositionBits) {
    struct Case {
        const char* what;
        Positions nodes;
        std::vector<std::pair<int, std::uint32_t>> walk;
    };
    // Node k, counted from 0, owns bits 2k and 2k + 1, and a hole still uses up its bit. A lone 6
    // in the second place of the second node therefore reports 8, not 1.
    const Case cases[] = {
        {"packed", {{3, 5}, {7, -1}}, {{3, 1}, {5, 2}, {7, 4}}},
        {"hole first", {{-1, 5}, {7, -1}}, {{5, 2}, {7, 4}}},
        {"hole second", {{3, -1}, {7, 9}}, {{3, 1}, {7, 4}, {9, 8}}},
        {"holes between", {{-1, -1}, {-1, 6}}, {{6, 8}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        // The vector has its full size before any node is linked, so the next pointers stay valid.
        std::vector<TriggerCellNode> nodes(c.nodes.size());
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            nodes[k] = TriggerCellNode{static_cast<std::int16_t>(c.nodes[k].first),
                                       static_cast<std::int16_t>(c.nodes[k].second),
                                       k + 1 < nodes.size() ? &nodes[k + 1] : nullptr};
        }
        const TriggerCellNode* w = nodes.empty() ? nullptr : nodes.data();
        std::uint32_t bit = 1;
        std::vector<std::pair<int, std::uint32_t>> got;
        // The walk starts with index -1 and bit 1, and each later call passes back the slot it
        // last returned. When -1 comes back, the node pointer must be null as well.
        for (int s = TriggerGrid::NextInCell(&w, &bit, -1); s != -1; s = TriggerGrid::NextInCell(&w, &bit, s))
            got.emplace_back(s, bit);
        EXPECT_EQ(got, c.walk) << c.what;
        EXPECT_EQ(w, nullptr) << c.what;
    }
}

TEST_F(TriggerGridTest, ExtentWithoutTriggersOrWithoutTakingPart) {
    // Nothing at all: one row from -1e37 to 1e37; later triggers still land.
    m_grid.Build(0, nullptr);
    EXPECT_EQ(m_grid.MinX(), -1e37f);
    EXPECT_EQ(m_grid.MaxX(), 1e37f);
    // The width is 2e37 / 50 = 4e35. Beside that, any ordinary coordinate is as good as 0, so all
    // of them share one column.
    EXPECT_EQ(m_grid.CellWidth(), 4e35f);
    EXPECT_EQ(m_grid.CellZ(0.0f), 0);
    EXPECT_EQ(m_grid.CellZ(-5e3f), 0);
    const int column = m_grid.CellX(0.0f);
    EXPECT_EQ(column, 24);
    EXPECT_EQ(m_grid.CellX(12345.0f), column);
    EXPECT_EQ(m_grid.CellX(-12345.0f), column);
    m_grid.Insert(At({500, 0, -700}, 50.0f, 4)->AsTrigger());
    // A point thousands of units from the trigger still finds it, because both fall in the same
    // cell.
    const RwV3d far{-3000, 0, 9000};
    EXPECT_EQ(NodesOf(m_grid.CellListAt(&far)), (Positions{{4, -1}}));

    // Triggers, but none takes part: the extent stays inverted.
    FakeProximityTrigger* idle = Sphere({0, 0, 0}, 10.0f, 1);
    Trigger* slots[] = {idle->AsTrigger()};
    m_grid.Build(1, slots);
    // The starting bounds were never narrowed, so the minimum lies above the maximum. Cell numbers
    // must stay in range even so, and z now gives 24 where the build without triggers gave row 0.
    EXPECT_EQ(m_grid.MinX(), 1e37f);
    EXPECT_EQ(m_grid.MaxX(), -1e37f);
    EXPECT_EQ(m_grid.CellX(3.0f), 24);
    EXPECT_EQ(m_grid.CellX(-4000.0f), 24);
    EXPECT_EQ(m_grid.CellZ(3.0f), 24);
    m_grid.Insert(At({0, 0, 0}, 5.0f, 6)->AsTrigger());
    EXPECT_EQ(NodesOf(m_grid.CellListAt(&far)), (Positions{{6, -1}}));
}

TEST_F(TriggerGridTest, ANaNPositionCountsAsCellZero) {
    BuildSpan100();
    m_grid.Insert(At({-99, 0, -99}, 0.5f, 1)->AsTrigger());
    // Converting a NaN to an integer is undefined in C++, so the grid has to settle on a cell for
    // it. Cell 0 holds trigger 1, which makes the choice visible, while infinities go to the
    // border on their side.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const RwV3d points[] = {{nan, 0, nan}, {nan, 0, -99}, {-99, nan, nan}};
    for (const RwV3d& p : points) {
        EXPECT_EQ(NodesOf(m_grid.CellListAt(&p)), (Positions{{1, -1}}));
        EXPECT_EQ(m_grid.IsCellDirty(&p), 1);
    }
    const RwV3d inf{std::numeric_limits<float>::infinity(), 0, -std::numeric_limits<float>::infinity()};
    EXPECT_EQ(m_grid.CellX(inf.x), 49);
    EXPECT_EQ(m_grid.CellZ(inf.z), 0);
}

TEST_F(TriggerGridTest, ACellRefusesTheThirtyThirdTrigger) {
    BuildSpan100();
    const RwV3d p{1, 0, 1};
    // Slots arrive from 40 down, so 40 to 9 fill the 32 places and 8 to 1 are refused although
    // they would sort first. A cell's limit matches the 32 position bits of the walk.
    for (int slot = 40; slot > 0; --slot) m_grid.Insert(At(p, 1.0f, slot)->AsTrigger());
    Positions expected;
    for (int k = 9; k <= 40; k += 2) expected.emplace_back(k, k + 1);
    EXPECT_EQ(NodesOf(m_grid.CellListAt(&p)), expected);
}

TEST_F(TriggerGridTest, RunningOutOfListHeadsOrNodesRefusesAndKeepsTheRest) {
    // Two corner cells at the build: 52 heads and 102 nodes.
    BuildCorners(m_grid);
    ASSERT_EQ(m_grid.ListCount(), TriggerGrid::kSpareLists + 2);
    ASSERT_EQ(m_grid.NodeCount(), TriggerGrid::kSpareNodes + 2);
    // Each trigger sits in the middle of its own cell, 50 along row 0 and 10 along row 1. With 52
    // heads, the insertions for k = 52 to 59 find none left; the last of them is cell (9, 1).
    for (int k = 0; k < 60; ++k) m_grid.Insert(At({-98.0f + 4.0f * (k % 50), 0, -98.0f + 4.0f * (k / 50)}, 1.0f, k)->AsTrigger());
    int lists = 0;
    for (int k = 0; k < 60; ++k) lists += m_grid.CellList(k % 50, k / 50) != nullptr;
    EXPECT_EQ(lists, TriggerGrid::kSpareLists + 2);
    EXPECT_EQ(m_grid.CellList(9, 1), nullptr);

    // Nodes: seven cells of 32 would need 112.
    TriggerGrid nodes;
    BuildCorners(nodes);
    for (int cell = 0; cell < 7; ++cell)
        for (int slot = 0; slot < 32; ++slot)
            nodes.Insert(At({-98.0f + 4.0f * cell, 0, 2}, 1.0f, slot)->AsTrigger());
    // A full cell takes 16 nodes, so six cells use 96 and the seventh gets the remaining 6. All
    // 102 nodes are then full, with two slots each.
    EXPECT_EQ(nodes.FreeNodes(), 0);
    int listed = 0;
    for (int cell = 0; cell < 7; ++cell) {
        const Positions got = NodesOf(nodes.CellList(cell, 25));
        int previous = -1;
        for (auto [a, b] : got)
            for (int s : {a, b}) {
                if (s == -1) continue;
                EXPECT_GT(s, previous);
                previous = s;
                ++listed;
            }
    }
    EXPECT_EQ(listed, 2 * 102);
}

TEST_F(TriggerGridTest, ASecondBuildFreesTheFirstAndDirtyMarksInsertions) {
    BuildSpan100();
    const RwV3d p{1, 0, 1}, q{-61, 0, 1};
    m_grid.Insert(At(p, 1.0f, 2)->AsTrigger());
    m_grid.Insert(At(q, 1.0f, 3)->AsTrigger());
    EXPECT_EQ(m_grid.IsCellDirty(&p), 1);
    m_grid.ClearDirty();
    // ClearDirty resets the marks but leaves the lists, so the next insertion marks only the cells
    // it touches.
    EXPECT_EQ(m_grid.IsCellDirty(&p), 0);
    m_grid.Insert(At(p, 1.0f, 4)->AsTrigger());
    EXPECT_EQ(m_grid.IsCellDirty(&p), 1);
    EXPECT_EQ(m_grid.IsCellDirty(&q), 0);
    // Trigger 3 was inserted at q, yet it is found through an object placed at p: the search goes
    // by slot and not by the footprint of the object passed in.
    EXPECT_EQ(m_grid.ContainsTrigger(At(p, 1.0f, 3)->AsTrigger()), 1);
    EXPECT_EQ(m_grid.ContainsTrigger(At(p, 1.0f, 5)->AsTrigger()), 0);

    BuildSpan100();
    EXPECT_EQ(m_grid.CellListAt(&p), nullptr);
    EXPECT_EQ(m_grid.FreeNodes(), m_grid.NodeCount());
    EXPECT_EQ(m_grid.ContainsTrigger(At(p, 1.0f, 3)->AsTrigger()), 0);
}
