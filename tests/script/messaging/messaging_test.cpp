/*
 * Checks the message system from a post to its delivery. A post takes a record, an argument block
 * if the message has cells, a handle and a queue entry; ScriptActionQueue::Tick then drains the
 * queue, handing a targeted message to its AI object and a broadcast to the registrations chained
 * under its index, newest first. Pools, chains and queue are shared state, so the tests compare
 * in-use counts to show that a path gives back what it took. Several tests change the queue or the
 * chains from inside a callback and check the order that results.
 */
#include "framework/level_load.h"
#include "script/messaging_fixture.h"
#include "script/objects/filter_list.h"
#include "script/objects/script_action_queue.h"
#include "script/image/script_image.h"
#include "script/messaging/tavimessman.h"
#include "support/framework_fixture.h"
#include "world/entity/game_entity.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// An entity that a trigger made.
class MadeEntity : public GameEntity {
public:
    // A fixed answer is enough, since the filter test uses only the entity's m_triggerRef.
    int UsesAsset(GodID) override { return 0; }
};

using Log = std::vector<std::string>;

// Defaults make a plain call a broadcast at the end of the current pass, without trigger or
// subject. PostMessageByIndex takes trigger and subject right after the target, so the order
// differs from the one here. An empty vector becomes a null pointer with count 0. The vector is
// often a temporary that dies with the calling statement, so a queued message must have its own
// copy of the cells. The result is 0 when nothing was posted.
ObjectHandle Post(int index, AIObject* target = nullptr, const std::vector<ScriptCell>& args = {},
                  bool inCurrentPass = true, bool atFront = false, Trigger* trigger = nullptr,
                  AIObject* subject = nullptr) {
    return tavimessman::PostMessageByIndex(index, target, trigger, subject, args.empty() ? nullptr : args.data(),
                                           static_cast<int>(args.size()), inCurrentPass, atFront);
}

class MessageTest : public MessagingTest {};

TEST_F(MessageTest, ArgumentCellsAreCopiedUpToTheDefinitionsCountAndTheRestAreZero) {
    // kept has as many cells as the definition: of five cells given to Three the last two are
    // dropped, and of two given the third becomes 0. small tells which pool must supply the block;
    // Ten, with its ten cells, needs a large one.
    const struct {
        int message;
        std::vector<ScriptCell> given;
        std::vector<ScriptCell> kept;
        bool small;
    } cases[] = {
        {kPing, {}, {}, false},
        {kPing, {5, 6}, {}, false},
        {kThree, {}, {0, 0, 0}, true},
        {kThree, {7, 8}, {7, 8, 0}, true},
        {kThree, {7, 8, 9, 10, 11}, {7, 8, 9}, true},
        {kHello, {42}, {42}, true},
        {kTen, {1}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        // The messages of earlier rows are still queued and hold their blocks, so each row
        // measures a difference and not a total.
        int small = tavimessman::ArgsSmallPool().InUseCount();
        int large = tavimessman::ArgsLargePool().InUseCount();
        ObjectHandle h = Post(c.message, nullptr, c.given);
        ASSERT_NE(h, 0u);
        ScriptMessage* m = tavimessman::ResolveMessage(h);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Args(m), c.kept) << Name(m) << " given " << c.given.size();
        if (c.kept.empty()) {
            EXPECT_EQ(m->args, nullptr) << "a message without cells has no block";
        } else {
            EXPECT_EQ(tavimessman::ArgsSmallPool().InUseCount() - small, c.small ? 1 : 0) << Name(m);
            EXPECT_EQ(tavimessman::ArgsLargePool().InUseCount() - large, c.small ? 0 : 1) << Name(m);
        }
        EXPECT_EQ(m->broadcast, 1) << "no target makes a broadcast";
        EXPECT_EQ(m->triggerSlot, -1);
    }
    // A post without argument cells gives zeros, also by name.
    ASSERT_NE(tavimessman::PostMessage("three", nullptr, nullptr, nullptr, nullptr, 3, true, false), 0u);
}

TEST_F(MessageTest, ThreeCellsTakeALargeBlockOnceTheSmallPoolIsSpent) {
    std::vector<ObjectHandle> posted;
    // 200 posts of three cells empty the small pool, so the next one must borrow a large block
    // although a small one would hold it.
    for (int i = 0; i < 200; ++i) posted.push_back(Post(kThree, nullptr, {1, 2, 3}));
    EXPECT_EQ(tavimessman::ArgsSmallPool().FreeCount(), 0);
    EXPECT_EQ(tavimessman::ArgsLargePool().InUseCount(), 0);
    ObjectHandle h = Post(kThree, nullptr, {4, 5, 6});
    ASSERT_NE(h, 0u);
    EXPECT_EQ(tavimessman::ArgsLargePool().InUseCount(), 1);
    EXPECT_EQ(Args(tavimessman::ResolveMessage(h)), (std::vector<ScriptCell>{4, 5, 6}));
    // Freed back into the pool that holds it.
    ScriptActionQueue::DiscardAll();
    // The 201st block must go back to the large pool and the others to the small one; a block
    // returned to the wrong pool would leave these counts uneven.
    EXPECT_EQ(tavimessman::ArgsSmallPool().InUseCount(), 0);
    EXPECT_EQ(tavimessman::ArgsLargePool().InUseCount(), 0);
    EXPECT_EQ(tavimessman::MessagePool().InUseCount(), 0);
}

TEST_F(MessageTest, IndicesOutsideTheTablePostAndRegisterNothing) {
    FakeCallback callback{"cb"};
    FakeScriptObject machine("sm", eHandleStateMachine, nullptr);
    // 7 and 1349 are below the limit of 1350 but have no message, while 1350 is the first index
    // beyond it. Posting, the three kinds of registration and the bare BuildMessage are tried
    // separately, because each of them must refuse the index.
    for (int index : {-1, static_cast<int>(kUnplaced), 7, 1349, 1350, 5000}) {
        EXPECT_FALSE(tavimessman::IsMessageIndex(index)) << index;
        EXPECT_EQ(Post(index), 0u) << index;
        EXPECT_EQ(callback.Register(index), tavimessman::kNoRegistration) << index;
        EXPECT_EQ(tavimessman::RegisterObject(&machine, index, 0, 0), tavimessman::kNoRegistration) << index;
        EXPECT_EQ(tavimessman::RegisterScriptHandler(&machine, nullptr, nullptr, index, 0, 0),
                  tavimessman::kNoRegistration)
            << index;
        EXPECT_EQ(tavimessman::BuildMessage(index, 0, 0, -1, 0, true, nullptr, 0), 0u) << index;
    }
    EXPECT_EQ(tavimessman::PostMessage("NoSuchMessage", nullptr, nullptr, nullptr, nullptr, 0, true, false), 0u);
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 0);
    // A refused call must leave no half-made record behind in either pool.
    EXPECT_EQ(tavimessman::MessagePool().InUseCount(), 0);
    EXPECT_EQ(tavimessman::RegistrationPool().InUseCount(), 0);
}

TEST_F(MessageTest, ExhaustedPoolsMakeAPostDoNothing) {
    // Messages.
    std::vector<ObjectHandle> posted;
    // The message pool holds 1000 records, so the 1001st post answers 0 and the queue stays at
    // 1000.
    for (int i = 0; i < 1000; ++i) posted.push_back(Post(kPing));
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 1000);
    EXPECT_EQ(Post(kPing), 0u);
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 1000);
    ScriptActionQueue::DiscardAll();

    // Both argument pools.
    for (int i = 0; i < 400; ++i) ASSERT_NE(Post(kHello, nullptr, {1}), 0u);
    // The 400 blocks are the 200 small ones and, once those are spent, 200 large ones. The 401st
    // post gets a record but no block, and has to give the record back.
    EXPECT_EQ(Post(kHello, nullptr, {1}), 0u);
    EXPECT_EQ(tavimessman::MessagePool().InUseCount(), 400) << "the record goes back when no block is had";
    EXPECT_NE(Post(kPing), 0u) << "a message without cells needs no block";
    ScriptActionQueue::DiscardAll();

    // The handle table.
    int spare = 0;
    std::vector<ObjectHandle> held;
    // Takes handles until AllocHandle answers 0. The next post then finds a record and a block but
    // no handle, and must return both.
    for (ObjectHandle h; (h = AllocHandle(&spare, eHandleSchedEntry)) != 0;) held.push_back(h);
    EXPECT_EQ(Post(kHello, nullptr, {1}), 0u);
    EXPECT_EQ(tavimessman::MessagePool().InUseCount(), 0);
    EXPECT_EQ(tavimessman::ArgsSmallPool().InUseCount(), 0);
    // The handle table is shared, so the handles go back before the test goes on.
    for (ObjectHandle h : held) FreeHandle(h);

    // Registrations.
    FakeCallback callback{"cb"};
    // The registration pool holds 4500; one more Register must answer kNoRegistration and not an
    // index.
    for (int i = 0; i < 4500; ++i) ASSERT_GE(callback.Register(kPing), 0);
    EXPECT_EQ(callback.Register(kPing), tavimessman::kNoRegistration);
    tavimessman::UnregisterAll();
    EXPECT_EQ(tavimessman::RegistrationPool().InUseCount(), 0);
    EXPECT_EQ(tavimessman::ChainHead(kPing), tavimessman::kNoRegistration);
}

TEST_F(MessageTest, AFullActionPoolFreesTheMessageItWasGiven) {
    // Entries with handle 0 fill the action pool without using the message pool, so the refusal
    // below can come only from the action pool.
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(ScriptActionQueue::Enqueue(0, eActionDeliverMessage, 0, true, false));
    ObjectHandle built = tavimessman::BuildMessage(kHello, 0, 0, -1, 0, true, nullptr, 0);
    ASSERT_NE(built, 0u);
    // Enqueue owns the message from this call on, even when it fails: the handle is dead
    // afterwards and the caller has nothing left to free.
    EXPECT_FALSE(ScriptActionQueue::Enqueue(0, eActionDeliverMessage, built, true, false));
    EXPECT_EQ(tavimessman::ResolveMessage(built), nullptr);
    EXPECT_EQ(tavimessman::MessagePool().InUseCount(), 0);
    EXPECT_EQ(tavimessman::ArgsSmallPool().InUseCount(), 0);
    // The message was built but found no queue entry and is freed, so Post must answer 0 and not
    // the handle of a dead message.
    EXPECT_EQ(Post(kPing), 0u) << "a post answers none";
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(ScriptActionQueue::ActionPool().InUseCount(), 0) << "entries without a message are freed too";
}

// The queue positions of posts made before and during a drain, with "Tick"
// posted while the level runs.
TEST_F(MessageTest, TheDeliveryPassOrderScenario) {
    // With the level running, the pass gets a Tick message of its own behind what is already
    // queued.
    LevelRunning = 1;
    FakeCallback tick{"Tick"}, ping{"Ping"}, hello{"Hello"}, three{"Three"};
    tick.Register(kTick);
    ping.Register(kPing);
    hello.Register(kHello);
    three.Register(kThree);
    // During the first Hello (A) of the pass:
    hello.onMessage = [](ScriptMessage* m) {
        // Only A carries 1, so G and B come through here without posting anything.
        if (m->args[0] != 1) return;
        Post(kThree, nullptr, {3}, true, false);   // C: end of this pass
        Post(kPing, nullptr, {}, true, true);      // D: next
        Post(kHello, nullptr, {5}, false, false);  // E: next frame
        Post(kHello, nullptr, {6}, false, true);   // F: next frame as well, once
    };
    Post(kHello, nullptr, {1});  // A
    Post(kHello, nullptr, {2});  // B
    Post(kHello, nullptr, {0}, true, true);  // G: not draining, at the front

    // The pass starts as G, A, B, Tick. A puts D right behind itself and C at the end, which gives
    // G, A, D, B, Tick, C; E and F are left for the next frame.
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"Hello:Hello", "Hello:Hello", "Ping:Ping", "Hello:Hello", "Tick:Tick", "Three:Three"}));
    EXPECT_EQ(CellToFloat(tick.lastArgs[0]), 1.0f) << "Tick carries the frame time";
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 2);

    DeliveryLog().clear();
    hello.lastArgs.clear();
    std::vector<ScriptCell> seen;
    // E carries 5 and F carries 6. Asking for the front does not let a next-frame post overtake
    // one that already waits, so the order is 5, 6.
    hello.onMessage = [&](ScriptMessage* m) { seen.push_back(m->args[0]); };
    ScriptActionQueue::Tick(0.5f);
    EXPECT_EQ(seen, (std::vector<ScriptCell>{5, 6}));
    EXPECT_EQ(DeliveryLog(), (Log{"Hello:Hello", "Hello:Hello", "Tick:Tick"}));
    DeliveryLog().clear();
    ScriptActionQueue::Tick(0.5f);
    EXPECT_EQ(DeliveryLog(), (Log{"Tick:Tick"})) << "F came exactly once";
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 0);
    EXPECT_EQ(tavimessman::MessagePool().InUseCount(), 0);
}

TEST_F(MessageTest, TickWaitsForTheLevelToRun) {
    FakeCallback tick{"Tick"};
    tick.Register(kTick);
    // This call and the one below differ only in LevelRunning, so the flag alone decides whether
    // Tick is sent.
    ScriptActionQueue::Tick(1.0f);
    EXPECT_TRUE(DeliveryLog().empty()) << "no Tick during the staged start";
    LevelRunning = 1;
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"Tick:Tick"}));
}

TEST_F(MessageTest, ACallbackAnsweringZeroIsCalledOnceAndUnlinkedWhenThePassEnds) {
    FakeCallback once{"once"}, watcher{"watcher"};
    // The result of a callback decides whether it stays registered, and 0 ends it. Two Hellos are
    // queued, so the second must no longer reach it.
    once.result = 0;
    int onceIndex = once.Register(kHello);
    watcher.Register(kPing);
    int flagsDuringPass = -1;
    // Ping is delivered third in the same drain. The sweep follows the walk of one message and
    // does not wait for the end of the drain, so the registration is gone by now.
    watcher.onMessage = [&](ScriptMessage*) {
        const MessageRegistration* r = tavimessman::GetRegistration(onceIndex);
        flagsDuringPass = r ? r->flags : -1;
    };
    Post(kHello, nullptr, {1});
    Post(kHello, nullptr, {2});
    Post(kPing);
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(flagsDuringPass, -1) << "unlinked by the sweep after its own message";
    EXPECT_EQ(tavimessman::ChainHead(kHello), tavimessman::kNoRegistration);

    // Inside its own pass it stays linked, marked.
    FakeCallback a{"a"}, b{"b"};
    // b is registered first and a after it, so a runs first and can unregister b before the walk
    // gets there.
    int bIndex = b.Register(kHello);
    a.Register(kHello);  // newer: called first
    a.onMessage = [&](ScriptMessage*) {
        tavimessman::Unregister(bIndex);
        // While its own chain is being walked, a registration is only marked. It stays linked so
        // that the walk can go on through it, is skipped when its turn comes, and is removed by
        // the sweep.
        const MessageRegistration* r = tavimessman::GetRegistration(bIndex);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->flags & eRegistrationRemovePending, eRegistrationRemovePending);
        EXPECT_EQ(tavimessman::DeliveryIndex(), kHello);
    };
    DeliveryLog().clear();
    Post(kHello, nullptr, {3});
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"a:Hello"})) << "b was marked, not called";
    EXPECT_EQ(tavimessman::GetRegistration(bIndex), nullptr);
    EXPECT_EQ(tavimessman::DeliveryIndex(), -1);
}

TEST_F(MessageTest, RegistrationsNewestFirstAndChangesDuringAWalk) {
    FakeCallback first{"first"}, second{"second"}, late{"late"}, other{"other"};
    first.Register(kHello);
    second.Register(kHello);
    int otherIndex = other.Register(kPing);
    second.onMessage = [&](ScriptMessage*) {
        // A new registration goes to the head of the chain, which the walk has already left, so
        // late is first called for the next Hello.
        late.Register(kHello);
        // other hangs on the chain of Ping, where no walk is under way, so it is unlinked at once
        // and not just marked.
        tavimessman::Unregister(otherIndex);
        EXPECT_EQ(tavimessman::GetRegistration(otherIndex), nullptr) << "another message's registration goes at once";
    };
    Post(kHello, nullptr, {1});
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"second:Hello", "first:Hello"})) << "the registration made during the walk waits";
    DeliveryLog().clear();
    second.onMessage = nullptr;
    Post(kHello, nullptr, {2});
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"late:Hello", "second:Hello", "first:Hello"}));

    // Unregistering twice leaves the chain and the pool whole.
    FakeCallback p{"p"}, q{"q"};
    tavimessman::UnregisterAll();
    int pIndex = p.Register(kPing);
    q.Register(kPing);
    int inUse = tavimessman::RegistrationPool().InUseCount();
    tavimessman::Unregister(pIndex);
    // Releasing the same registration twice, or an index outside the pool, must change nothing:
    // the count falls by 1 and not by 2, and q is still reached through the chain.
    tavimessman::Unregister(pIndex);
    tavimessman::Unregister(-1);
    tavimessman::Unregister(99999);
    EXPECT_EQ(tavimessman::RegistrationPool().InUseCount(), inUse - 1);
    DeliveryLog().clear();
    Post(kPing);
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"q:Ping"}));
}

TEST_F(MessageTest, TheSweepReactivatesAHandlerWhoseHiderWentDuringThePass) {
    FakeCallback hidden{"hidden"}, hider{"hider"};
    int hiddenIndex = hidden.Register(kHello);
    hider.Register(kHello);
    MessageRegistration* r = tavimessman::GetRegistration(hiddenIndex);
    // Sets by hand the state of a hidden handler that may come back. The walk skips it while it is
    // inactive, and the sweep after the walk clears both bits, so it misses the first Hello and
    // gets the second.
    r->flags = eRegistrationInactive | eRegistrationReactivate;
    Post(kHello, nullptr, {1});
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"hider:Hello"})) << "still hidden during the pass";
    EXPECT_EQ(r->flags, 0) << "active after it";
    DeliveryLog().clear();
    Post(kHello, nullptr, {2});
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"hider:Hello", "hidden:Hello"}));
}

TEST_F(MessageTest, TargetedDeliveryReachesTheStateMachineAndOnlyTheTargetsWaitingTasks) {
    FakeAIObject ai("ai"), otherAi("other");
    // A targeted message goes by its target and not by the chain alone: first ai itself, then its
    // machine, then the tasks of ai that wait for this index. foreign belongs to another AI
    // object, and handler and callback must stay silent although they are registered for Hello.
    FakeScriptObject machine("sm", eHandleStateMachine, &ai);
    FakeScriptObject task("task", eHandleTask, &ai), foreign("foreign", eHandleTask, &otherAi);
    FakeScriptObject handler("handler", eHandleStateMachine, &ai);
    FakeCallback callback{"cb"};
    ai.machine = &machine;
    int input = 0;
    int taskIndex = tavimessman::RegisterObject(&task, kHello, 0, 0);
    // The context set here must come back as the task's lastInput once the task is reached.
    tavimessman::GetRegistration(taskIndex)->context = &input;
    tavimessman::RegisterObject(&foreign, kHello, 0, 0);
    tavimessman::RegisterScriptHandler(&handler, nullptr, nullptr, kHello, 0, 0);
    callback.Register(kHello);
    int registrations = tavimessman::RegistrationPool().InUseCount();

    Post(kHello, &ai, {7});
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"ai<Hello", "sm:Hello"})) << "no current task: the tasks are not asked";
    // The pointer is tested only for where it lies; the registration behind it is not read after
    // the delivery.
    ASSERT_NE(ai.lastScratch, nullptr);
    EXPECT_FALSE(tavimessman::RegistrationPool().Contains(ai.lastScratch)) << "the scratch registration is not pooled";
    EXPECT_EQ(tavimessman::RegistrationPool().InUseCount(), registrations);

    DeliveryLog().clear();
    // Having a current task is what opens the way to the waiting tasks; apart from the cell, the
    // second post is the same as the first.
    ai.currentTask = &task;
    Post(kHello, &ai, {9});
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"ai<Hello", "sm:Hello", "task:Hello"}));
    EXPECT_EQ(task.returnRegister, 9u) << "the first argument is the task's return value";
    EXPECT_EQ(task.lastForce, 1);
    EXPECT_EQ(task.lastInput, &input);

    // A target that is gone: nothing, and the message is freed.
    DeliveryLog().clear();
    ObjectHandle gone;
    {
        // The target dies at the closing brace while its message is still queued. Its handle then
        // resolves to nothing, and the message must be dropped, not turned into a broadcast that
        // callback would receive.
        FakeAIObject temporary("temporary");
        gone = Post(kHello, &temporary, {1});
    }
    ScriptActionQueue::Tick(1.0f);
    EXPECT_TRUE(DeliveryLog().empty());
    EXPECT_EQ(tavimessman::ResolveMessage(gone), nullptr);
    EXPECT_EQ(tavimessman::MessagePool().InUseCount(), 0);
}

TEST_F(MessageTest, APurgingHandlerDropsOnlyItsAIObjectsQueuedTargetedMessagesOfItsIndex) {
    FakeAIObject a("a"), b("b");
    FakeScriptObject machine("sm", eHandleStateMachine, &a);
    FakeCallback broadcast{"cb"};
    broadcast.Register(kHello);
    const unsigned char purging[8] = {kHello, 0, 0, 0, 0, 0, 1, 0};
    // Of these five only the posts with cells 1 and 4 are both a Hello and aimed at a. The Ping
    // has another index, cell 2 has another target and cell 3 has none, so those three stay
    // queued.
    Post(kHello, &a, {1});
    Post(kPing, &a);
    Post(kHello, &b, {2});
    Post(kHello, nullptr, {3});
    Post(kHello, &a, {4});
    // The machine was made for a, and that decides whose messages go. The purge happens during the
    // registration, so the count has fallen before the next Tick.
    EXPECT_GE(tavimessman::RegisterScriptHandler(&machine, nullptr, purging, kHello, 0, 0), 0);
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 3);
    ScriptActionQueue::Tick(1.0f);
    // The broadcast reaches the machine's new registration and then the older callback, newest
    // first.
    EXPECT_EQ(DeliveryLog(), (Log{"a<Ping", "b<Hello", "sm:Hello", "cb:Hello"}));
    EXPECT_EQ(tavimessman::MessagePool().InUseCount(), 0);

    // During a drain only what follows the entry being delivered goes; the
    // tail and the end of the pass follow removals.
    DeliveryLog().clear();
    FakeScriptObject second("sm2", eHandleStateMachine, &a);
    FakeCallback trigger{"trigger"};
    trigger.Register(kPing);
    trigger.onMessage = [&](ScriptMessage*) {
        // Runs while Ping is being delivered. The Hello with 5 has gone out already; the one with
        // 6 is the last entry of the queue and of the pass, and it is removed here. The post on
        // the next line must therefore attach behind Ping and still wait for the next frame.
        tavimessman::RegisterScriptHandler(&second, nullptr, purging, kHello, 0, 0);
        Post(kThree, nullptr, {1}, false, false);
    };
    Post(kHello, &a, {5});
    Post(kPing);
    Post(kHello, &a, {6});
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"a<Hello", "trigger:Ping"}));
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 1) << "the post for the next frame follows the new tail";
    DeliveryLog().clear();
    // Three has no registrant and leaves no mark in the log. This Ping is aimed at b, so the
    // callback trigger is not called for it.
    Post(kPing, &b);
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"b<Ping"}));
}

// Filter tests 2-6 with their senses, for handlers (whose registrant is
// the machine's AI object) and callbacks (whose user data is a trigger).
TEST_F(MessageTest, TheFilterModeTable) {
    // Triggers 0 and 1; AI objects: t0 and t1 belong to the triggers
    // themselves, e0 to an entity made by trigger 0, loose to nothing.
    MadeEntity entity;
    // Marks the entity as made by trigger 0. e0 is tied to that trigger only through this owner.
    entity.m_triggerRef.Set(FakeTrigger(0));
    FakeAIObject t0("t0"), t1("t1"), e0("e0"), loose("loose");
    t0.SetOwner(FakeTrigger(0), eAIOwnerTrigger);
    t1.SetOwner(FakeTrigger(1), eAIOwnerTrigger);
    e0.SetOwner(&entity, eAIOwnerEntity);
    // Group 3 lists: trigger 0 {3:5, 4:1}, trigger 1 {3:7}, trigger 2 {3:5}.
    std::uint8_t* lists[3];
    const int counts[3] = {2, 1, 1};
    // Each list is allocated for exactly the entries written below. The test keeps ownership and
    // frees the lists after the last row, because every row may read them through the fake
    // triggers.
    for (int i = 0; i < 3; ++i) {
        lists[i] = tavimessman::AllocFilterList(counts[i]);
        FilterListSetCount(lists[i], counts[i]);
        SetFakeFilterList(i, lists[i]);
    }
    // The numbers after the list are position, group and member. Triggers 0 and 2 both hold member
    // 5 in group 3, so two different triggers can match.
    FilterListSetEntry(lists[0], 0, 3, 5);
    FilterListSetEntry(lists[0], 1, 4, 1);
    FilterListSetEntry(lists[1], 0, 3, 7);
    FilterListSetEntry(lists[2], 0, 3, 5);

    // The callbacks must stay last and in trigger order: the loop recognises them by >=
    // kCallbackT0 and subtracts that value to get the trigger, so kCallbackT2 gives trigger 2.
    enum Who { kNone, kT0, kT1, kE0, kLoose, kCallbackT0, kCallbackT1, kCallbackT2 };
    // Null for kNone and for the callbacks, which have no AI object; a null source or subject is
    // then passed on as handle 0.
    auto ai = [&](Who w) -> AIObject* {
        switch (w) {
            case kT0: return &t0;
            case kT1: return &t1;
            case kE0: return &e0;
            case kLoose: return &loose;
            default: return nullptr;
        }
    };
    // The low four bits of mode choose the test and 0x20 its sense: with the bit a match is
    // needed, without it a mismatch. Take group 3 with source e0 and registrant t1: e0 leads
    // through its entity to trigger 0 and member 5, t1 to trigger 1 and member 7. They differ, so
    // 0x22 stops the message and 0x02 lets it through. Group 9 is in no list and cannot match.
    const struct {
        int mode;
        int match;
        Who registrant;
        Who source;
        int trigger;  // -1 none
        Who subject;
        bool passes;
    } cases[] = {
        // 0, 1 and 7-15: no test.
        {0x00, 0, kT0, kNone, -1, kNone, true},
        {0x21, 0, kCallbackT0, kNone, -1, kNone, true},
        {0x27, 0, kLoose, kNone, -1, kNone, true},
        // 2 shared group: e0 and t0 share trigger 0's list; t1's member differs.
        {0x22, 3, kT0, kE0, -1, kNone, true},
        {0x22, 3, kT1, kE0, -1, kNone, false},
        {0x02, 3, kT1, kE0, -1, kNone, true},
        {0x22, 4, kT0, kE0, -1, kNone, true},
        {0x22, 9, kT0, kE0, -1, kNone, false},
        {0x22, 3, kCallbackT2, kNone, 0, kNone, true},   // the message's trigger list, the callback's trigger list
        {0x22, 3, kCallbackT1, kNone, 0, kNone, false},
        {0x22, 3, kT0, kNone, -1, kNone, false},         // no sender list
        {0x22, 3, kLoose, kE0, -1, kNone, false},        // no receiver list
        {0x02, 3, kLoose, kE0, -1, kNone, true},
        // 3 sent by the trigger that made me.
        {0x23, 0, kE0, kT0, -1, kNone, true},
        {0x23, 0, kE0, kT1, -1, kNone, false},
        {0x23, 0, kE0, kNone, 0, kNone, true},
        {0x23, 0, kE0, kNone, 1, kNone, false},
        {0x23, 0, kE0, kNone, -1, kNone, false},
        {0x23, 0, kE0, kE0, -1, kNone, false},           // no trigger: the source must be a trigger's own
        {0x23, 0, kE0, kE0, 1, kNone, true},             // with one, its owner trigger decides
        {0x23, 0, kT0, kT0, -1, kNone, false},           // a trigger's own object was made by nobody
        {0x23, 0, kCallbackT0, kT0, -1, kNone, false},
        {0x03, 0, kCallbackT0, kT0, -1, kNone, true},
        // 4 sent by an entity that I made.
        {0x24, 0, kT0, kE0, -1, kNone, true},
        {0x24, 0, kT1, kE0, -1, kNone, false},
        {0x24, 0, kCallbackT0, kE0, -1, kNone, true},
        {0x24, 0, kCallbackT1, kE0, -1, kNone, false},
        {0x24, 0, kT0, kE0, 0, kNone, false},            // the message must carry no trigger
        {0x24, 0, kT0, kT0, -1, kNone, false},           // nor come from a trigger's own object
        {0x24, 0, kE0, kE0, -1, kNone, false},           // the registrant must be a trigger's own
        {0x04, 0, kE0, kE0, -1, kNone, true},
        // 5 about me.
        {0x25, 0, kE0, kNone, -1, kE0, true},
        {0x25, 0, kE0, kNone, -1, kT0, false},
        {0x25, 0, kE0, kNone, -1, kNone, false},
        {0x05, 0, kE0, kNone, -1, kNone, true},          // no subject is a mismatch: 5 passes it, 37 not
        {0x25, 0, kCallbackT0, kNone, -1, kE0, false},
        // 6 from me.
        {0x26, 0, kE0, kE0, -1, kNone, true},
        {0x26, 0, kE0, kT0, -1, kNone, false},
        {0x26, 0, kT0, kNone, 0, kNone, true},
        {0x26, 0, kT0, kNone, 1, kNone, false},
        {0x26, 0, kE0, kNone, 0, kNone, false},          // belongs to the trigger's entity, not the trigger
        {0x06, 0, kE0, kNone, 0, kNone, true},
        {0x26, 0, kCallbackT0, kNone, 0, kNone, false},
    };
    int row = 0;
    for (const auto& c : cases) {
        ++row;
        // A row starts without registrations and with an empty log and then makes a single
        // registration, so the log size of 1 or 0 is the filter's answer.
        tavimessman::UnregisterAll();
        DeliveryLog().clear();
        // Declared outside the branch so that the machine is still alive when Tick delivers to it.
        std::unique_ptr<FakeScriptObject> machine;
        if (c.registrant >= kCallbackT0) {
            RegisterTriggerCallback(FakeTrigger(c.registrant - kCallbackT0), kHello, c.match, c.mode);
        } else {
            machine = std::make_unique<FakeScriptObject>("sm", eHandleStateMachine, ai(c.registrant));
            tavimessman::RegisterScriptHandler(machine.get(), nullptr, nullptr, kHello, c.match, c.mode);
        }
        // Built and enqueued by hand because Post has no parameter for a source. The trigger is
        // given as a slot, 10 for trigger 0 and 11 for trigger 1, or -1 for none. Target 0 with
        // the broadcast flag sends the message down the chain, where the filter applies.
        ObjectHandle h = tavimessman::BuildMessage(kHello, 0, ai(c.source) ? ai(c.source)->m_handle : 0,
                                                   c.trigger < 0 ? -1 : 10 + c.trigger,
                                                   ai(c.subject) ? ai(c.subject)->m_handle : 0, true, nullptr, 0);
        ASSERT_TRUE(ScriptActionQueue::Enqueue(0, eActionDeliverMessage, h, true, false));
        ScriptActionQueue::Tick(1.0f);
        EXPECT_EQ(DeliveryLog().size(), c.passes ? 1u : 0u) << "row " << row << " mode 0x" << std::hex << c.mode;
    }
    for (std::uint8_t* list : lists) tavimessman::FreeFilterList(list);
    EXPECT_EQ(tavimessman::FilterListSmallPool().InUseCount(), 0);
}

TEST_F(MessageTest, FilterListsComeFromTheSmallPoolWhileItLasts) {
    // Three entries still fit a small block and four need a large one; twelve are more than either
    // pool serves, and the answer is null.
    std::uint8_t* small = tavimessman::AllocFilterList(3);
    std::uint8_t* large = tavimessman::AllocFilterList(4);
    EXPECT_TRUE(tavimessman::FilterListSmallPool().Contains(small));
    EXPECT_TRUE(tavimessman::FilterListLargePool().Contains(large));
    EXPECT_EQ(tavimessman::AllocFilterList(12), nullptr);
    // A count from data never reads past the block.
    FilterListSetCount(small, 200);
    // The block was asked for with room for 3 entries, so the count of 200 is held at 3.
    EXPECT_EQ(FilterListCount(small), 3);
    tavimessman::FreeFilterList(small);
    tavimessman::FreeFilterList(large);
    EXPECT_EQ(tavimessman::FilterListSmallPool().InUseCount() + tavimessman::FilterListLargePool().InUseCount(), 0);
}

TEST_F(MessageTest, RestartAndDiscardDropEverythingUndelivered) {
    FakeCallback callback{"cb"};
    callback.Register(kHello);
    Post(kHello, nullptr, {1});
    // The two clears cover different state: together they must remove the queue entry, the message
    // and the registration, so the Tick below has nothing to deliver and nobody to call.
    ScriptActionQueue::Clear();
    tavimessman::Clear();
    EXPECT_EQ(tavimessman::ChainHead(kHello), tavimessman::kNoRegistration);
    EXPECT_EQ(tavimessman::MessagePool().InUseCount(), 0);
    EXPECT_EQ(ScriptActionQueue::ActionPool().InUseCount(), 0);
    ScriptActionQueue::Tick(1.0f);
    EXPECT_TRUE(DeliveryLog().empty());

    // A delivery that discards the queue ends the pass cleanly; the message
    // being delivered lasts until its delivery is over.
    FakeCallback older{"older"};
    // Registered before callback and so called after it, when the queue has already been
    // discarded.
    older.Register(kHello);
    callback.Register(kHello);
    callback.onMessage = [](ScriptMessage*) {
        // Runs for the message with 1 while the one with 2 is still queued. The second is dropped,
        // the first must survive because older has yet to see it, and the new post with 99 has to
        // wait for the next Tick.
        ScriptActionQueue::DiscardAll();
        Post(kHello, nullptr, {99});
    };
    Post(kHello, nullptr, {1});
    Post(kHello, nullptr, {2});
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(callback.calls, 1);
    EXPECT_EQ(older.lastArgs, (std::vector<ScriptCell>{1}));
    EXPECT_FALSE(ScriptActionQueue::Draining());
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 1) << "the post made after the discard waits";
    // Left in place, the handler would discard and post again in the next pass, and the queue
    // would not run empty.
    callback.onMessage = nullptr;
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(older.lastArgs, (std::vector<ScriptCell>{99}));
    EXPECT_EQ(ScriptActionQueue::ActionPool().InUseCount(), 0);
    EXPECT_EQ(tavimessman::MessagePool().InUseCount(), 0);
    tavimessman::UnregisterAll();

    // So does a handler that drops every registration.
    FakeCallback a{"a"}, b{"b"};
    b.Register(kHello);
    a.Register(kHello);
    // a is the newer one and runs first. Once it has emptied the chain, the walk must end there
    // and not go on to b.
    a.onMessage = [](ScriptMessage*) { tavimessman::UnregisterAll(); };
    Post(kHello, nullptr, {3});
    DeliveryLog().clear();
    callback.onMessage = nullptr;
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"a:Hello"}));
}

TEST_F(MessageTest, AMessageOfAReplacedImageIsDeliveredOnlyIfTheNewImageHasIt) {
    FakeCallback callback{"cb"};
    // Made before the image is replaced, this registration must still receive Hello afterwards.
    callback.Register(kHello);
    Post(kHello, nullptr, {1});
    Post(kThree, nullptr, {1, 2, 3});
    // The same compilation keeps Hello; Three now carries another count.
    ASSERT_TRUE(InstallImage("image\nmessage Tick index=0 args=1\nmessage Ping index=1\nmessage Three index=2 args=1\n"
                             "message Ten index=3 args=10\nmessage Hello index=4 args=1\n"));
    FakeCallback three{"three"};
    // three listens again under the new image, so its silence shows that the message itself was
    // dropped: it was posted with 3 cells, and the new definition has 1.
    three.Register(kThree);
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (Log{"cb:Hello"}));
    EXPECT_EQ(tavimessman::MessagePool().InUseCount(), 0);
}

}  // namespace

// A handler that posts its own message into the pass being drained would
// keep the pass going for ever: a pass delivers a bounded number beyond
// those it began with, the rest first in the next frame, with one log line.
// A cascade of ordinary length ends in its own pass.
TEST_F(MessageTest, APassDeliversABoundedNumberBeyondWhatItBeganWith) {
    FakeCallback ping{"ping"};
    ping.Register(kPing);
    // One Ping is posted from outside and 40 more by the handler, which makes the 41 calls
    // expected below.
    int chain = 40;
    ping.onMessage = [&](ScriptMessage*) {
        if (chain-- > 0) Post(kPing);
    };
    LogCapture log;
    Post(kPing);
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(ping.calls, 41) << "the whole cascade in one pass";
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 0);

    ping.calls = 0;
    ping.onMessage = [&](ScriptMessage*) { Post(kPing); };
    // The first pass begins with Ping and Hello and may deliver kPassExtra messages more. One of
    // them all is the Hello, so Ping is called kPassExtra + 1 times. A later frame begins with the
    // single Ping left over and reaches the same number, 1 + kPassExtra.
    Post(kPing);
    Post(kHello);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        ping.calls = 0;
        ScriptActionQueue::Tick(1.0f);
        EXPECT_EQ(ping.calls, ScriptActionQueue::kPassExtra + 1) << "what the pass began with, and the bound";
        EXPECT_EQ(ScriptActionQueue::QueuedCount(), 1) << "the one it posted last waits";
        EXPECT_FALSE(ScriptActionQueue::Draining());
    }
    const std::string text = log.Text();
    const auto first = text.find("beyond the 2 it began with");
    ASSERT_NE(first, std::string::npos) << text;
    // In a log line the words searched for here stand before the part found above, so starting at
    // first + 1 passes over the first line's own and would find only a second report.
    EXPECT_EQ(text.find("a message pass delivered", first + 1), std::string::npos) << "said once";
    // Breaks the cycle, so the Ping left over is delivered without a successor and its entry goes
    // back to the pool.
    ping.onMessage = nullptr;
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 0);
    EXPECT_EQ(ScriptActionQueue::ActionPool().InUseCount(), 0);
}
