// The open heap pops what an open list that keeps only its head cheapest
// pops (new nodes in front of the head when not dearer, else right behind
// it; the earliest in list order wins ties): the reference search below is
// that list, and on random graphs full of equal costs both give the same
// paths, counts and partial paths when the link budget cuts them short.

#include "ai/ai_fixture.h"

#include "ai/paths/astar_requests.h"
#include "framework/game_clock.h"

#include <cmath>
#include <random>
#include <vector>

namespace {

struct ListResult {
    int result = 0;  // 1 found, -1 stopped (budget or empty)
    std::vector<int> path;
    int openAdded = 0, closedAdded = 0, visits = 0;
};

// The search with a doubly linked open list, as it was before the heap.
class ListSearch {
public:
    ListResult Run(const AStarRequest& request, int budget) {
        m_copy = request;
        m_budget = budget;
        m_pool.assign(kAStarNodesPerSlot, AStarNode{});
        m_byIndex.assign(4096, nullptr);
        AStarNode* n = NewNode(request.startIndex);
        n->node = PathGraph::GetNode(request.startIndex);
        n->h = request.heuristicFn(n->node, request.startIndex, request.endNode, request.endIndex);
        n->f = n->h;
        AddOpen(n);
        m_out.openAdded = 1;
        int r;
        do {
            r = PopBest();
        } while (r == 0);
        m_out.result = r;
        for (AStarNode* p = m_closed; p; p = p->parent) m_out.path.push_back(p->index);
        return m_out;
    }

private:
    AStarNode* NewNode(int index) {
        if (m_used >= kAStarNodesPerSlot) return nullptr;
        AStarNode* n = &m_pool[static_cast<std::size_t>(m_used++)];
        n->index = static_cast<std::int16_t>(index);
        m_byIndex[static_cast<std::size_t>(index)] = n;
        return n;
    }
    void AddOpen(AStarNode* n) {
        n->flags = eAStarOpen;
        if (!m_head) {
            n->next = n->prev = nullptr;
            m_head = n;
        } else if (m_head->f < n->f) {
            n->prev = m_head;
            n->next = m_head->next;
            if (m_head->next) m_head->next->prev = n;
            m_head->next = n;
        } else {
            n->prev = nullptr;
            n->next = m_head;
            m_head->prev = n;
            m_head = n;
        }
    }
    void RemoveOpen(AStarNode* n) {
        if (n->prev) n->prev->next = n->next;
        if (n->next) n->next->prev = n->prev;
        if (m_head == n) m_head = n->next;
        n->next = n->prev = nullptr;
        n->flags &= ~eAStarOpen;
    }
    // Only the closed list's head is read: the path walks back from it.
    void Close(AStarNode* n) {
        n->flags = eAStarClosed;
        m_out.closedAdded += 1;
        m_closed = n;
    }
    int PopBest() {
        AStarNode* current = m_head;
        if (!current) return -1;
        m_head = current->next;
        if (m_head) {
            m_head->prev = nullptr;
            AStarNode* best = m_head;
            for (AStarNode* n = m_head->next; n; n = n->next)
                if (n->f < best->f) best = n;
            if (best != m_head) {
                RemoveOpen(best);
                best->flags |= eAStarOpen;
                best->next = m_head;
                m_head->prev = best;
                m_head = best;
            }
        }
        Close(current);
        if (current->index == static_cast<std::int16_t>(m_copy.endIndex)) return 1;
        return Expand(current);
    }
    int Expand(AStarNode* node) {
        const PathGraphNode* from = node->node;
        const PathGraphNode* parentNode = node->parent ? node->parent->node : nullptr;
        int result = 0;
        ForEachPathNodeLink(from->Links(), [&](const PathNodeLink& link) {
            PathGraphNode* neighbour = PathGraph::GetNode(link.index);
            bool skip = link.flagged || !neighbour || neighbour->Has(NODE_DISABLED) || neighbour == parentNode ||
                        (m_copy.filterFn && !m_copy.filterFn(neighbour, &m_copy));
            if (!skip && std::fabs(neighbour->position.y - from->position.y) >= 150.0f)
                skip = !((neighbour->type == 6 && from->type == 6) || (neighbour->type == 10 && from->type == 10));
            if (!skip) {
                float extra = 0.0f;
                const float g = m_copy.costFn(node, neighbour, link.index, m_copy.endIndex, &m_copy, &extra);
                if (AStarNode* found = m_byIndex[static_cast<std::size_t>(link.index)]) {
                    if (!(found->flags & eAStarClosed) && g < found->g) {
                        found->g = g;
                        found->parent = node;
                        found->extra = extra;
                        found->f = g + found->h;
                        if (found->flags & eAStarOpen) {
                            RemoveOpen(found);
                            AddOpen(found);
                        }
                    }
                } else if (AStarNode* n = NewNode(link.index)) {
                    n->g = g;
                    n->node = neighbour;
                    n->parent = node;
                    n->extra = extra;
                    if (link.index == m_copy.endIndex) {
                        Close(n);
                        result = 1;
                        return false;
                    }
                    n->h = m_copy.heuristicFn(neighbour, link.index, m_copy.endNode, m_copy.endIndex);
                    n->f = g + n->h;
                    AddOpen(n);
                    m_out.openAdded += 1;
                }
            }
            if (++m_out.visits > m_budget) {
                result = -1;
                return false;
            }
            return true;
        });
        return result;
    }

    AStarRequest m_copy;
    int m_budget = 0;
    std::vector<AStarNode> m_pool;
    std::vector<AStarNode*> m_byIndex;
    int m_used = 0;
    AStarNode* m_head = nullptr;
    AStarNode* m_closed = nullptr;
    ListResult m_out;
};

// A grid with jittered rows, diagonal and long links, flagged links, steps,
// disabled and penalised nodes: on whole coordinates many costs are equal.
// The test blocks some nodes after the load.
pathgraph::GraphDesc RandomGraph(std::mt19937& random, int side) {
    pathgraph::GraphDesc g;
    g.cellSize = 200;
    std::uniform_int_distribution<int> percent(0, 99);
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            pathgraph::NodeDesc n;
            n.x = static_cast<float>(x * 50 + (percent(random) < 20 ? 50 : 0));
            n.z = static_cast<float>(z * 50);
            n.y = percent(random) < 5 ? 200.0f : 0.0f;
            n.type = static_cast<std::int16_t>(percent(random) < 5 ? 6 : 0);
            const int p = percent(random);
            if (p < 4) n.flags |= NODE_DISABLED;
            else if (p < 10) n.flags |= NODE_COVER;
            else if (p < 13) n.flags |= NODE_OCCUPIED;
            if (percent(random) < 70) n.flags |= NODE_VEHICLE;
            g.nodes.push_back(n);
        }
    auto at = [side](int x, int z) { return 1 + x + z * side; };
    auto link = [&](int a, int b) {
        const bool flagged = percent(random) < 5;
        g.nodes[static_cast<std::size_t>(a - 1)].links.push_back({b, flagged});
        g.nodes[static_cast<std::size_t>(b - 1)].links.push_back({a, percent(random) < 5});
    };
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            if (x + 1 < side && percent(random) < 85) link(at(x, z), at(x + 1, z));
            if (z + 1 < side && percent(random) < 85) link(at(x, z), at(x, z + 1));
            if (x + 1 < side && z + 1 < side && percent(random) < 30) link(at(x, z), at(x + 1, z + 1));
            if (x + 3 < side && percent(random) < 5) link(at(x, z), at(x + 3, z));
        }
    return g;
}

class AStarOrderTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        m_gameTime = GameTime;
        GameTime = 50.0f;  // nodes blocked until 100 are blocked
    }
    void TearDown() override {
        GameTime = m_gameTime;
        AStarSearch::sm_linkBudget = 400;
        AStarSearch::sm_stepLimit = 10;
        AITest::TearDown();
    }

private:
    float m_gameTime = 0.0f;
};

TEST_F(AStarOrderTest, HeapPopsAsTheHeadOrderedListDoes) {
    std::mt19937 random(31);
    std::vector<std::int16_t> path(4096);
    int searches = 0, found = 0, cut = 0;
    for (int graph = 0; graph < 12; ++graph) {
        const int side = 8 + graph * 2;  // up to 30 x 30 = 900 nodes
        ASSERT_TRUE(LoadGraphBytes(pathgraph::WriteBlock(RandomGraph(random, side))));
        const int count = side * side;
        // A tenth of the nodes blocked for now (a draw of their own, so the
        // graphs stay as they were).
        std::mt19937 blocking(static_cast<unsigned>(graph));
        for (int i = 1; i <= count; ++i)
            if (blocking() % 10 == 0) PathGraph::GetNode(i)->blockedUntil = 100;
        std::uniform_int_distribution<int> node(1, count), type(0, 2), budget(10, 600);
        for (int trip = 0; trip < 40; ++trip) {
            AStarRequest r;
            const int cost = type(random) == 2 ? 2 : 0;
            r.costFn = AStarSearch::GetCostFn(cost);
            r.heuristicFn = AStarSearch::GetHeuristicFn(0);
            r.filterFn = AStarSearch::GetSearchFilter(trip % 3 == 0 ? type(random) : 0);
            r.completion = 2;  // the path is kept, found or not
            r.pathCapacity = static_cast<std::int32_t>(path.size());
            r.path = path.data();
            r.startIndex = node(random);
            r.endIndex = node(random);
            r.startNode = PathGraph::GetNode(r.startIndex);
            r.endNode = PathGraph::GetNode(r.endIndex);
            // Disabled nodes are only refused as neighbours, so starts may be anywhere.
            const int links = trip % 2 ? budget(random) : 1 << 20;
            AStarSearch::sm_linkBudget = links;
            AStarSearch::sm_stepLimit = 0;  // one step, then the result stands

            const ListResult want = ListSearch().Run(r, links);
            const int got = AStarRequests::Start(&r, 1, eAStarKindPath, 1);
            const AStarSlot& slot = AStarRequests::Slot(3);
            const std::vector<int> gotPath(path.begin(), path.begin() + r.pathLength);
            ASSERT_EQ(got, want.result) << "graph " << graph << " trip " << trip;
            ASSERT_EQ(gotPath, want.path) << "graph " << graph << " trip " << trip;
            ASSERT_EQ(slot.openAdded, want.openAdded) << "graph " << graph << " trip " << trip;
            ASSERT_EQ(slot.closedAdded, want.closedAdded) << "graph " << graph << " trip " << trip;
            ASSERT_EQ(slot.visitsThisFrame, want.visits) << "graph " << graph << " trip " << trip;
            ++searches;
            found += got == 1;
            cut += got == -1 && want.visits > links;
        }
    }
    // The table reaches both ends: found paths and searches cut short.
    EXPECT_GT(found, searches / 4);
    EXPECT_GT(cut, searches / 8);
}

}  // namespace
