/*
 * Checks a bounded list of script targets that Update serves a few at a time, the next cycle going
 * on where the last one stopped. The list calls back into Serve and Removed, which write to
 * g_calls, and the tests compare that log, or the order found by walking the entries, with literal
 * text. g_answers decides whether a served entry stays, and g_during changes the list while a
 * service call is still running. These globals outlive a test, so SetUp resets them before the
 * next.
 */
#include "script/messaging/tavisched.h"

#include "script/messaging_fixture.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the list's functions saw: "serve NAME a0" and "remove NAME|- a0".
std::vector<std::string> g_calls;
std::map<std::string, int> g_answers;  // a target's service result (default 1)
// Runs inside Serve, after the call is logged and before its answer is looked up; empty means no
// hook.
std::function<void(ScriptObject*)> g_during;

// The list passes null for a target that is gone, shown as a dash. The downcast relies on the
// tests adding nothing but FakeScriptObject targets.
std::string NameOf(ScriptObject* target) {
    return target ? static_cast<FakeScriptObject*>(target)->name : "-";
}

// A result of 0 makes the list drop the entry, which then shows as a remove line; the default 1
// keeps it.
int Serve(ScriptObject* target, std::uint32_t a0, std::uint32_t, std::uint32_t) {
    g_calls.push_back("serve " + NameOf(target) + " " + std::to_string(a0));
    if (g_during) g_during(target);
    auto it = g_answers.find(NameOf(target));
    return it == g_answers.end() ? 1 : it->second;
}

void Removed(ScriptObject* target, std::uint32_t a0, std::uint32_t, std::uint32_t) {
    g_calls.push_back("remove " + NameOf(target) + " " + std::to_string(a0));
}

// An entry can outlast its target, so the handle is resolved at each step and a dead one is shown
// as a question mark.
std::vector<std::string> Order(const tavisched& list) {
    std::vector<std::string> names;
    for (const tavisched::Entry* e = list.Head(); e; e = e->next) {
        auto* target = static_cast<FakeScriptObject*>(ResolveScriptObject(e->target));
        names.push_back(target ? target->name : "?");
    }
    return names;
}

class TaviSchedTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        g_calls.clear();
        g_answers.clear();
        g_during = nullptr;
        for (const char* name : {"E1", "E2", "E3", "E4", "E5"})
            targets.push_back(std::make_unique<FakeScriptObject>(name, eHandleStateMachine, nullptr, 10));
    }
    void TearDown() override {
        // The list goes while its targets still exist. A test may have destroyed it already, so
        // Destroy has to bear a second call.
        list.Destroy();
        targets.clear();
        g_during = nullptr;
        ScriptTest::TearDown();
    }
    FakeScriptObject* T(int i) { return targets[static_cast<std::size_t>(i)].get(); }
    // Each step of 1.0 is one cycle only when the list was created with an interval of 1.
    std::vector<std::string> Served(int cycles) {
        std::vector<std::string> served;
        for (int i = 0; i < cycles; ++i) {
            g_calls.clear();
            list.Update(1.0f);
            std::string cycle;
            for (const auto& c : g_calls)
                if (c.rfind("serve ", 0) == 0) {
                    if (!cycle.empty()) cycle += ',';
                    // "serve E1 0" has the name at offset 6, and the length 2 holds only for
                    // two-character target names.
                    cycle += c.substr(6, 2);
                }
            served.push_back(cycle);
        }
        return served;
    }

    tavisched list;
    std::vector<std::unique_ptr<FakeScriptObject>> targets;
};

TEST_F(TaviSchedTest, ServingRotatesThroughTheList) {
    const struct {
        int entries;
        int budget;
        // One string per Update. With 5 entries and a budget of 2 the third cycle takes E5 and
        // wraps to E1, so the fourth starts at E2. With 2 entries and a budget of 4 a cycle ends
        // after one round instead of serving E1 twice.
        std::vector<std::string> cycles;
    } cases[] = {
        {3, 1, {"E1", "E2", "E3", "E1"}},
        {5, 2, {"E1,E2", "E3,E4", "E5,E1", "E2,E3"}},
        {2, 4, {"E1,E2", "E1,E2"}},
    };
    for (const auto& c : cases) {
        // The arguments are capacity, interval, entries served per cycle and whether targets are
        // unique.
        list.Create(8, 1, c.budget, false, Serve, Removed);
        for (int i = 0; i < c.entries; ++i) ASSERT_NE(list.Add(T(i), 0, 0, 0), 0u);
        EXPECT_EQ(Served(static_cast<int>(c.cycles.size())), c.cycles) << c.entries << " entries, budget " << c.budget;
        EXPECT_EQ(list.Count(), c.entries);
        list.Destroy();
    }
}

TEST_F(TaviSchedTest, FrameTimesBelowTheIntervalAccumulate) {
    list.Create(8, 3, 1, false, Serve, Removed);
    list.Add(T(0), 0, 0, 0);
    list.Update(1.0f);
    list.Update(1.5f);
    EXPECT_TRUE(g_calls.empty());
    // 1.0 + 1.5 left 2.5 waiting; this makes exactly 3, and reaching the interval is enough.
    list.Update(0.5f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"serve E1 0"}));
    // The cycle used up the whole 3, so 2.9 falls short and the next 0.1 completes it.
    list.Update(2.9f);
    EXPECT_EQ(g_calls.size(), 1u) << "the interval is taken off only after a cycle";
    list.Update(0.1f);
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(TaviSchedTest, AUniqueListKeepsOneEntryPerLiveTarget) {
    list.Create(8, 1, 1, true, Serve, Removed);
    ObjectHandle first = list.Add(T(0), 1, 0, 0);
    EXPECT_EQ(list.Add(T(0), 2, 0, 0), first);
    EXPECT_EQ(list.Count(), 1);
    list.Update(1.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"serve E1 2"})) << "the arguments were rewritten";

    // The same handle with another serial is another object.
    T(0)->serial = 11;
    // The serial no longer matches, so the old entry is not reused; it stays counted until its
    // turn comes.
    ObjectHandle second = list.Add(T(0), 3, 0, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(list.Count(), 2);
    g_calls.clear();
    list.Update(1.0f);  // the old entry's turn: dropped, its target gone
    list.Update(1.0f);
    // Dropping the dead entry uses up that cycle's budget of 1; otherwise E1 would have been
    // served in both updates.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"remove - 2", "serve E1 3"}));
    EXPECT_EQ(list.Count(), 1);

    // Not unique: every Add is an entry.
    list.Destroy();
    list.Create(8, 1, 1, false, Serve, Removed);
    EXPECT_NE(list.Add(T(0), 1, 0, 0), list.Add(T(0), 1, 0, 0));
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(TaviSchedTest, AddNextServesAnEntryNext) {
    list.Create(8, 1, 1, true, Serve, Removed);
    for (int i = 0; i < 3; ++i) list.Add(T(i), 0, 0, 0);
    // E3 is already listed and the list is unique, so its entry moves to the front instead of
    // being doubled. It was the tail, so the tail must step back to E2 for the next Add to link
    // correctly.
    list.AddNext(T(2), 0, 0, 0);
    EXPECT_EQ(Order(list), (std::vector<std::string>{"E3", "E1", "E2"}));
    list.Add(T(3), 0, 0, 0);
    EXPECT_EQ(Order(list), (std::vector<std::string>{"E3", "E1", "E2", "E4"})) << "the tail moved to E2";

    // From a service function: right after the entry being served.
    g_during = [this](ScriptObject* target) {
        // E5 is linked while E3 is still in service, so the second cycle reaches it before E1.
        if (target == T(2)) list.AddNext(T(4), 0, 0, 0);
    };
    EXPECT_EQ(Served(3), (std::vector<std::string>{"E3", "E5", "E1"}));
}

TEST_F(TaviSchedTest, EveryEntryThatLeavesIsToldOnce) {
    list.Create(8, 1, 5, false, Serve, Removed);
    for (int i = 0; i < 4; ++i) list.Add(T(i), static_cast<std::uint32_t>(i), 0, 0);
    g_answers["E2"] = 0;
    // E3 removes itself from inside its own call, and E4 with it.
    ObjectHandle e3 = 0;
    // Captured by reference because e3 gets its value further down, before Update runs the hook.
    g_during = [&](ScriptObject* target) {
        if (target == T(2)) {
            // The entry in service is only marked here and leaves once its call returns, although
            // that call answers 1. E4 is not in service and leaves at once, hence its earlier
            // remove line.
            list.Remove(e3);
            list.RemoveTarget(T(3));
        }
    };
    e3 = list.Head()->next->next->handle;
    list.Update(1.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"serve E1 0", "serve E2 1", "remove E2 1", "serve E3 2",
                                                 "remove E4 3", "remove E3 2"}));
    EXPECT_EQ(Order(list), (std::vector<std::string>{"E1"}));

    // A target that is gone is dropped at its turn with a null target.
    g_calls.clear();
    list.Add(T(4), 4, 0, 0);
    targets[4].reset();
    list.Update(1.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"serve E1 0", "remove - 4"}));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Pool().InUseCount(), 1);

    // Clear tells each; a removed handle no longer resolves.
    g_calls.clear();
    // Read before Clear, since the entry is released there.
    ObjectHandle h = list.Head()->handle;
    list.Clear();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"remove E1 0"}));
    EXPECT_EQ(ResolveHandle(h), nullptr);
    list.Remove(h);  // nothing
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TaviSchedTest, ServeAllDropsWhatItsFunctionRefuses) {
    list.Create(8, 1, 1, false, Serve, Removed);
    for (int i = 0; i < 3; ++i) list.Add(T(i), static_cast<std::uint32_t>(i), 0, 0);
    g_answers["E2"] = 0;
    // Visits the whole list in one go, whatever the interval and the budget of 1.
    list.ServeAll(Serve);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"serve E1 0", "serve E2 1", "remove E2 1", "serve E3 2"}));
    EXPECT_EQ(Order(list), (std::vector<std::string>{"E1", "E3"}));

    // From inside a service call the entry being served is only marked.
    g_calls.clear();
    g_answers.clear();
    bool once = true;
    g_during = [this, &once](ScriptObject* target) {
        if (target == T(0) && once) {
            once = false;
            // Writes no serve line, so the log shows just the removals: E3 at once, E1 after its
            // outer Serve call returns.
            list.ServeAll([](ScriptObject*, std::uint32_t, std::uint32_t, std::uint32_t) { return 0; });
        }
    };
    list.Update(1.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"serve E1 0", "remove E3 2", "remove E1 0"}));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TaviSchedTest, AFullListAddsNothing) {
    list.Create(2, 1, 1, false, Serve, Removed);
    EXPECT_NE(list.Add(T(0), 0, 0, 0), 0u);
    EXPECT_NE(list.Add(T(1), 0, 0, 0), 0u);
    EXPECT_EQ(list.Add(T(2), 0, 0, 0), 0u);
    // A refused add returns 0 and leaves both count and order as they were.
    EXPECT_EQ(list.AddNext(T(2), 0, 0, 0), 0u);
    EXPECT_EQ(list.Add(nullptr, 0, 0, 0), 0u);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(Order(list), (std::vector<std::string>{"E1", "E2"}));
}

}  // namespace
