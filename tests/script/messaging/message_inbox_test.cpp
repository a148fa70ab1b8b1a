/*
 * Follows messages posted off the main thread from the post to their delivery. A load request runs
 * FakeLoadAnimBank and then PostFromLoader, on the loader thread or, in inline mode, on the main
 * thread. Off the main thread a post waits in MessageInbox until the next ScriptActionQueue::Tick
 * turns it into a real post and delivers it. The loader callbacks report through file-level
 * globals, which the tests check after LoaderWaitIdle. InboxTest calls MessageInbox::Put directly,
 * without a loader, to check cells, order, growth and clearing.
 */
#include "script/messaging/message_inbox.h"

#include "core/heap_layer.h"
#include "framework/loader_thread.h"
#include "script/messaging_fixture.h"
#include "platform/kernel/kernel.h"
#include "script/objects/script_action_queue.h"
#include "script/messaging/tavimessman.h"

#include <string>
#include <vector>

namespace {

int g_bankLoads = 0;
int g_handlesDuringLoad = -1;
int g_queuedDuringLoad = -1;
bool g_onLoaderThread = false;
int g_mainThread = -1;
int g_extraPosts = 0;

// The loader's anim-bank step, then its broadcast, as the game wires it.
// Extra posts stand for a section whose data delivers banks of its own.
void FakeLoadAnimBank(const char*, std::uintptr_t) {
    ++g_bankLoads;
    for (int i = 0; i < g_extraPosts; ++i)
        tavimessman::PostMessage("AnimBankLoaded", nullptr, nullptr, nullptr, nullptr, 0, true, false);
}

// Compares thread ids to learn where it runs, then measures the effect of the post: the handles as
// a difference, because some may be in use already, and the queue as a total.
void PostFromLoader(const char* name) {
    g_onLoaderThread = GetThreadId() != g_mainThread;
    int handles = HandlesInUse();
    tavimessman::PostMessage(name, nullptr, nullptr, nullptr, nullptr, 0, true, false);
    // Off the main thread the post touched neither the handles nor the queue.
    g_handlesDuringLoad = HandlesInUse() - handles;
    g_queuedDuringLoad = ScriptActionQueue::QueuedCount();
}

// Threaded (false) and inline (true) loading.
class MessageInboxTest : public MessagingTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        MessagingTest::SetUp();
        g_mainThread = GetThreadId();
        g_bankLoads = 0;
        g_extraPosts = 0;
        // One allocation on the main thread, before the loader thread can make the first.
        MemFree(MemAlloc(1));  // the heap semaphore exists
        LoaderServices& s = GetLoaderServices();
        // The callbacks and the mode are set before LoaderThreadStart, so the loader does not
        // start with a half-filled table.
        s = LoaderServices{};
        s.loadAnimBank = FakeLoadAnimBank;
        s.postMessage = PostFromLoader;
        LoaderSetInlineMode(GetParam());
        CreateStartUpSemaphores();
        LoaderThreadStart();
    }
    // The thread stops first, because it must not outlive the semaphores and callbacks that are
    // taken away next.
    void TearDown() override {
        LoaderThreadStop();
        DeleteStartUpSemaphores();
        GetLoaderServices() = LoaderServices{};
        LoaderSetInlineMode(false);
        MessagingTest::TearDown();
    }
};

TEST_P(MessageInboxTest, LoaderPostsArriveInTheNextPass) {
    FakeCallback loaded{"loaded"};
    loaded.Register(kBankLoaded);
    ASSERT_TRUE(QueueLoadRequest(eAnimGroup, "ANIMGRPS\\A.ANM", 0));
    for (int i = 0; i < 10 && g_bankLoads == 0; ++i) LoaderPoll(false);
    // A threaded load may still be between its two callbacks when the count is already 1; waiting
    // for idle lets the post finish before the checks.
    LoaderWaitIdle();
    ASSERT_EQ(g_bankLoads, 1);
    EXPECT_NE(g_onLoaderThread, GetParam()) << "threaded, the post comes from the loader's own thread";
    if (GetParam()) {
        EXPECT_EQ(MessageInbox::Waiting(), 0) << "inline, the main thread posts at once";
        EXPECT_EQ(g_queuedDuringLoad, 1);
    } else {
        EXPECT_EQ(MessageInbox::Waiting(), 1);
        EXPECT_EQ(g_handlesDuringLoad, 0);
        EXPECT_EQ(g_queuedDuringLoad, 0);
    }
    EXPECT_TRUE(DeliveryLog().empty());
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (std::vector<std::string>{"loaded:AnimBankLoaded"}));
    EXPECT_EQ(MessageInbox::Waiting(), 0);
    // A second pass with nothing new shows that the first one emptied the inbox and did not merely
    // read it.
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(loaded.calls, 1) << "exactly once";
}

// A full ring of requests, each posting three times between two ticks:
// more than the inbox starts with, and every post still arrives.
TEST_P(MessageInboxTest, AFullRingOfLoadsLosesNoPost) {
    FakeCallback loaded{"loaded"};
    loaded.Register(kBankLoaded);
    // Two posts from FakeLoadAnimBank and one from PostFromLoader make three per request. Set
    // before the first request, as a threaded loader may start on it at once.
    g_extraPosts = 2;
    for (int i = 0; i < kLoadRingSize; ++i) ASSERT_TRUE(QueueLoadRequest(eAnimGroup, "ANIMGRPS\\A.ANM", i));
    LoaderWaitIdle();
    ASSERT_EQ(g_bankLoads, kLoadRingSize);
    const int posts = kLoadRingSize * 3;
    EXPECT_EQ(MessageInbox::Waiting(), GetParam() ? 0 : posts);
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(loaded.calls, posts);
    EXPECT_EQ(MessageInbox::Waiting(), 0);
}

// The parameter is the inline mode, so false gives the name Threaded and true gives Inline.
INSTANTIATE_TEST_SUITE_P(Loader, MessageInboxTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Inline" : "Threaded"; });

class InboxTest : public MessagingTest {};

TEST_F(InboxTest, KeptPostsBecomeRealPostsInOrderWithTheirCells) {
    FakeAIObject ai("ai");
    FakeCallback three{"three"};
    three.Register(kThree);
    const ScriptCell cells[] = {4, 5};
    // Asked by name, with index -1. Three has 3 cells and gets 2, so the delivery shows 4, 5 and a
    // zero.
    ASSERT_TRUE(MessageInbox::Put("Three", -1, 0, -1, 0, cells, 2, true, false));
    // Asked by index, without a name. The count of 1 leaves the second cell out, and the handle
    // makes the AI object the target.
    ASSERT_TRUE(MessageInbox::Put(nullptr, kHello, ai.m_handle, -1, 0, cells, 1, true, false));
    // Put accepts a name that the image lacks; the pass delivers nothing for it, and the two posts
    // before it still arrive.
    ASSERT_TRUE(MessageInbox::Put("NoSuchMessage", -1, 0, -1, 0, nullptr, 0, true, false));
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (std::vector<std::string>{"three:Three", "ai<Hello"}));
    EXPECT_EQ(three.lastArgs, (std::vector<ScriptCell>{4, 5, 0}));

    // A name of 100 characters is refused by Put itself, not later in the pass.
    EXPECT_FALSE(MessageInbox::Put(std::string(100, 'x').c_str(), -1, 0, -1, 0, nullptr, 0, true, false));
    for (int i = 0; i < 3 * MessageInbox::kCapacity; ++i)
        ASSERT_TRUE(MessageInbox::Put("Three", -1, 0, -1, 0, nullptr, 0, true, false)) << i;
    tavimessman::Clear();
    EXPECT_EQ(MessageInbox::Waiting(), 0) << "a restart drops what waits";
}

// Past its first room the inbox grows and keeps the order of the posts.
TEST_F(InboxTest, PostsPastTheFirstRoomAllArriveInOrder) {
    FakeCallback three{"three"};
    std::vector<ScriptCell> order;
    three.onMessage = [&](ScriptMessage* m) { order.push_back(Args(m)[0]); };
    three.Register(kThree);
    // Five more than twice the first room, so doubling the room once would not be enough.
    constexpr int kPosts = 2 * MessageInbox::kCapacity + 5;
    for (int i = 0; i < kPosts; ++i) {
        const ScriptCell cell = static_cast<ScriptCell>(i);
        ASSERT_TRUE(MessageInbox::Put("Three", -1, 0, -1, 0, &cell, 1, true, false)) << i;
    }
    EXPECT_EQ(MessageInbox::Waiting(), kPosts);
    ScriptActionQueue::Tick(1.0f);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) EXPECT_EQ(order[i], static_cast<ScriptCell>(i));
    EXPECT_EQ(MessageInbox::Waiting(), 0);
}

}  // namespace
