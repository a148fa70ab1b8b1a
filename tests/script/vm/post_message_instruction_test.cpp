/*
 * Runs short scripts containing a post instruction, then checks the message waiting in the action
 * queue and who receives it on the next tick. The posting object's own handle becomes the action's
 * sender, while its AI object becomes the message's source. Refused posts must leave both the
 * queue and the message pool empty.
 */
#include "script/messaging_fixture.h"
#include "script/objects/script_action_queue.h"
#include "script/vm/script_vm.h"
#include "script/messaging/tavimessman.h"

#include <string>

namespace {

// A script object acting for an AI object, with a handle of its own.
class PostingObject : public TestScriptObject {
public:
    // The handle is taken here and given back in the destructor, so the object must outlive any
    // use of it as a sender.
    PostingObject(const std::string& code, AIObject* ai) : TestScriptObject(code), m_ai(ai) {
        m_handle = AllocHandle(static_cast<ScriptObject*>(this), eHandleTask);
    }
    ~PostingObject() override { FreeHandle(m_handle); }
    AIObject* GetAIObject() const override { return m_ai; }

private:
    AIObject* m_ai;
};

std::string Cell(ObjectHandle h) { return std::to_string(h); }

// Looks at the head action without taking it off the queue; null when nothing is queued.
const ScriptMessage* QueuedMessage() {
    const ScriptAction* head = ScriptActionQueue::Head();
    return head ? tavimessman::ResolveMessage(head->message) : nullptr;
}

class PostInstructionTest : public MessagingTest {};

// The top cell, 2, is the message index, the cell below it is the target, and the three cells the
// message takes lie below that. They arrive in push order: 7, 8, 9.
TEST_F(PostInstructionTest, TheIndexTargetAndCellsComeFromTheStack) {
    FakeAIObject poster("poster"), target("target");
    PostingObject object("push 7 8 9 " + Cell(target.m_handle) + " 2\npost stack current\nstop", &poster);
    RunScript(&object);
    EXPECT_EQ(object.Depth(), 0) << "cells, target and index are taken";
    ASSERT_EQ(ScriptActionQueue::QueuedCount(), 1);
    EXPECT_EQ(ScriptActionQueue::Head()->sender, object.m_handle);
    const ScriptMessage* m = QueuedMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->index, kThree);
    EXPECT_EQ(Args(m), (std::vector<ScriptCell>{7, 8, 9}));
    EXPECT_EQ(m->target, target.m_handle);
    EXPECT_EQ(m->source, poster.m_handle);
    EXPECT_EQ(m->subject, 0u);
    EXPECT_EQ(m->triggerSlot, -1);
    EXPECT_EQ(m->broadcast, 0);
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (std::vector<std::string>{"target<Three"}));
}

// Index 4 is in the instruction and a broadcast has no target, so the one argument, 5, is popped
// and the 1 stays.
TEST_F(PostInstructionTest, ABroadcastTakesItsIndexFromTheSecondWord) {
    FakeAIObject poster("poster");
    FakeCallback hello{"hello"};
    hello.Register(kHello);
    ObjectHandle source = 0;
    hello.onMessage = [&](ScriptMessage* m) { source = m->source; };
    PostingObject object("push 1 5\npost 4 broadcast\nstop", &poster);
    RunScript(&object);
    EXPECT_EQ(object.Depth(), 1) << "only the definition's one cell is taken";
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(hello.lastArgs, (std::vector<ScriptCell>{5}));
    EXPECT_EQ(source, poster.m_handle);
}

TEST_F(PostInstructionTest, OnlyAnAIObjectCanBeAddressed) {
    FakeAIObject poster("poster");
    FakeScriptObject machine("sm", eHandleStateMachine, &poster);
    PostingObject object("push " + Cell(machine.m_handle) + "\npost 1\nstop", &poster);
    RunScript(&object);
    const ScriptMessage* m = QueuedMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->target, 0u) << "a state machine's handle addresses nobody";
    ScriptActionQueue::Tick(1.0f);
    EXPECT_TRUE(DeliveryLog().empty());
}

// The depths show what a refused post still takes. With the index in the instruction, nothing
// goes, so two cells plus the later push make 3. With the index on the stack, it is popped, and
// the target too unless the post is a broadcast: 1 2 5000 leaves one cell, 1 2 -1 leaves two.
TEST_F(PostInstructionTest, AnIndexTheImageHasNotPostsNothingAndTheRunGoesOn) {
    const struct {
        std::string code;
        int depth;
    } cases[] = {
        {"push 1 2\npost 7 broadcast\npush 3\nstop", 3},
        {"push 1 2\npost 6 broadcast\nstop", 2},             // the record without a place
        {"push 1 2 5000\npost stack\nstop", 1},               // index and target taken
        {"push 1 2 -1\npost stack broadcast\nstop", 2},
    };
    for (const auto& c : cases) {
        PostingObject object(c.code, nullptr);
        int faults = ScriptVM::FaultCount();
        RunScript(&object);
        EXPECT_EQ(object.Depth(), c.depth) << c.code;
        EXPECT_EQ(ScriptVM::FaultCount(), faults) << c.code;
    }
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 0);
    EXPECT_EQ(tavimessman::MessagePool().InUseCount(), 0);
}

// Message 2 takes three cells and the stack holds one, so this is a fault, unlike an unknown
// index.
TEST_F(PostInstructionTest, TooFewCellsStopTheRunWithoutAPost) {
    PostingObject object("push 1\npost 2 broadcast\nstop", nullptr);
    RunScript(&object);
    EXPECT_EQ(ScriptVM::LastFault(), eScriptFaultStackUnderflow);
    EXPECT_EQ(ScriptActionQueue::QueuedCount(), 0);
    EXPECT_EQ(tavimessman::MessagePool().InUseCount(), 0);
}

// Both posts are made while ping is being delivered. The one marked current joins the running
// pass, so hello gets 1 in the same tick; the other waits and delivers 2 on the second tick.
TEST_F(PostInstructionTest, TypeBitZeroPostsIntoThePassBeingDrained) {
    FakeCallback ping{"ping"}, hello{"hello"};
    ping.Register(kPing);
    hello.Register(kHello);
    PostingObject now("push 1\npost 4 broadcast current\nstop", nullptr);
    PostingObject later("push 2\npost 4 broadcast\nstop", nullptr);
    ping.onMessage = [&](ScriptMessage*) {
        now.Restart();
        RunScript(&now);
        later.Restart();
        RunScript(&later);
    };
    tavimessman::PostMessageByIndex(kPing, nullptr, nullptr, nullptr, nullptr, 0, true, false);
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (std::vector<std::string>{"ping:Ping", "hello:Hello"}));
    EXPECT_EQ(hello.lastArgs, (std::vector<ScriptCell>{1}));
    // Emptied so that the second tick's deliveries are judged alone.
    DeliveryLog().clear();
    ping.onMessage = nullptr;
    ScriptActionQueue::Tick(1.0f);
    EXPECT_EQ(DeliveryLog(), (std::vector<std::string>{"hello:Hello"}));
    EXPECT_EQ(hello.lastArgs, (std::vector<ScriptCell>{2}));
}

}  // namespace
