/*
 * Checks timers kept in order of expiry, each tied to an owner and a message that is posted with
 * the timer's value once the clock has passed the due time. Time moves through Frame, which
 * advances the timers and then ticks the action queue, so a post is delivered within the same
 * frame. The hello callback gathers the values it receives in fired, which Frame empties first and
 * returns. The last test sets and cancels the same timers from script code.
 */
#include "script/messaging/tavitimer.h"

#include "script/messaging_fixture.h"
#include "script/objects/script_action_queue.h"
#include "script/vm/script_vm.h"
#include "script/messaging/tavimessman.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class TaviTimerTest : public MessagingTest {
protected:
    void SetUp() override {
        MessagingTest::SetUp();
        hello.Register(kHello);
        hello.onMessage = [this](ScriptMessage* m) { fired.push_back(m->args[0]); };
        for (int i = 0; i < 5; ++i) {
            std::string name = "o";
            name += std::to_string(i);
            owners.push_back(std::make_unique<FakeScriptObject>(name, eHandleTask, nullptr, 3));
        }
    }
    void TearDown() override {
        owners.clear();
        MessagingTest::TearDown();
    }
    FakeScriptObject* O(int i) { return owners[static_cast<std::size_t>(i)].get(); }
    // One frame: the timers, then the queue, as the frame tick runs them.
    std::vector<ScriptCell> Frame(float frameTime) {
        fired.clear();
        // The queue delivers what a due timer posts, so ticking it first would put the delivery
        // off to the next Frame.
        tavitimer::Update(frameTime);
        ScriptActionQueue::Tick(frameTime);
        return fired;
    }

    FakeCallback hello{"hello"};
    std::vector<ScriptCell> fired;
    std::vector<std::unique_ptr<FakeScriptObject>> owners;
};

TEST_F(TaviTimerTest, TimersFireInExpiryOrderAndTiesInTheOrderAdded) {
    // The value of each timer is its index here. Sorted by delay that gives 3, then 1 and 4 tied
    // at 3.0, then 0 and 2 tied at 5.0.
    const float delays[] = {5.0f, 3.0f, 5.0f, 0.0f, 3.0f};
    for (int i = 0; i < 5; ++i) ASSERT_NE(tavitimer::Add(O(i), static_cast<std::uint32_t>(i), kHello, delays[i]), nullptr);
    EXPECT_EQ(tavitimer::Count(), 5);
    EXPECT_EQ(Frame(1.0f), (std::vector<ScriptCell>{3}));
    EXPECT_EQ(Frame(2.0f), (std::vector<ScriptCell>{})) << "due at 3, the clock is 3: not yet";
    EXPECT_EQ(Frame(0.5f), (std::vector<ScriptCell>{1, 4}));
    EXPECT_EQ(Frame(10.0f), (std::vector<ScriptCell>{0, 2}));
    EXPECT_EQ(tavitimer::Count(), 0);
    EXPECT_EQ(tavitimer::Pool().InUseCount(), 0);
}

TEST_F(TaviTimerTest, ADelayOfZeroFiresAtTheNextUpdateWithTimeInIt) {
    tavitimer::Add(O(0), 7, kHello, 0.0f);
    EXPECT_EQ(Frame(0.0f), (std::vector<ScriptCell>{})) << "the clock did not pass it";
    EXPECT_EQ(Frame(0.25f), (std::vector<ScriptCell>{7}));
}

TEST_F(TaviTimerTest, SettingATimerAgainReplacesIt) {
    tavitimer::Add(O(0), 1, kHello, 2.0f);
    // Owner and message together identify a timer, so this one takes the place of the first, with
    // its own value and due time.
    tavitimer::Add(O(0), 2, kHello, 4.0f);
    tavitimer::Add(O(0), 3, kThree, 1.0f);  // another message: a timer of its own
    EXPECT_EQ(tavitimer::Count(), 2);
    // The clock is past 2, where the replaced timer would have delivered 1. The kThree timer is
    // due too, but hello listens to kHello alone.
    EXPECT_EQ(Frame(3.0f), (std::vector<ScriptCell>{}));
    EXPECT_EQ(Frame(2.0f), (std::vector<ScriptCell>{2}));
    tavitimer::Add(O(1), 5, kHello, 1.0f);
    tavitimer::Cancel(O(1), kHello);
    EXPECT_EQ(Frame(5.0f), (std::vector<ScriptCell>{}));
}

TEST_F(TaviTimerTest, CancelOwnerTakesEveryMessageOfThatOwnerOnly) {
    tavitimer::Add(O(0), 0, kHello, 1.0f);
    tavitimer::Add(O(1), 1, kHello, 2.0f);
    tavitimer::Add(O(0), 9, kThree, 2.5f);
    tavitimer::Add(O(2), 2, kHello, 3.0f);
    // The timers of O(0) now stand at the head, in the middle and at the tail, so the cancel has
    // to unlink from all three positions.
    tavitimer::Add(O(0), 9, kPing, 4.0f);
    tavitimer::CancelOwner(O(0));
    std::vector<std::int32_t> left;
    for (const ScriptTimer* t = tavitimer::Head(); t; t = t->next) left.push_back(static_cast<std::int32_t>(t->userValue));
    EXPECT_EQ(left, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(Frame(5.0f), (std::vector<ScriptCell>{1, 2}));
}

TEST_F(TaviTimerTest, AnOwnerThatIsGoneOrReusedPostsNothing) {
    tavitimer::Add(O(0), 0, kHello, 1.0f);
    tavitimer::Add(O(1), 1, kHello, 1.0f);
    tavitimer::Add(O(2), 2, kHello, 1.0f);
    owners[0].reset();
    // The object lives on at the same address, but the timer remembers the serial it was set with
    // and takes this for another object.
    O(1)->serial = 4;
    EXPECT_EQ(Frame(2.0f), (std::vector<ScriptCell>{2}));
    // Timers whose owner is gone are still taken off and freed when due.
    EXPECT_EQ(tavitimer::Count(), 0);
}

TEST_F(TaviTimerTest, ATimerIsForTheOwnersAIObjectOrABroadcastWithout) {
    FakeAIObject ai("ai");
    FakeScriptObject machine("sm", eHandleStateMachine, &ai, 8);
    // The machine has an AI object, so the message goes to that object and hello, which hears
    // broadcasts, gets nothing.
    tavitimer::Add(&machine, 6, kHello, 1.0f);
    EXPECT_EQ(Frame(2.0f), (std::vector<ScriptCell>{})) << "no broadcast";
    EXPECT_EQ(DeliveryLog(), (std::vector<std::string>{"ai<Hello"}));
    // The message's one cell is the value; further cells are 0.
    FakeCallback threes{"threes"};
    threes.Register(kThree);
    // O(0) was made without an AI object, so this one is broadcast and reaches the callback.
    tavitimer::Add(O(0), 4, kThree, 1.0f);
    Frame(2.0f);
    EXPECT_EQ(threes.lastArgs, (std::vector<ScriptCell>{4, 0, 0}));
}

TEST_F(TaviTimerTest, WhatCannotBeATimerIsNotSet) {
    EXPECT_EQ(tavitimer::Add(nullptr, 0, kHello, 1.0f), nullptr);
    EXPECT_EQ(tavitimer::Add(O(0), 0, kUnplaced, 1.0f), nullptr);
    EXPECT_EQ(tavitimer::Add(O(0), 0, 1350, 1.0f), nullptr);
    // NaN compares false with every number, so it would have no place in a list sorted by expiry.
    EXPECT_EQ(tavitimer::Add(O(0), 0, kHello, std::nanf("")), nullptr);
    EXPECT_EQ(tavitimer::Count(), 0);
    // A timer that is never due holds back nothing behind it.
    tavitimer::Add(O(0), 0, kHello, INFINITY);
    tavitimer::Add(O(1), 1, kHello, 1.0f);
    EXPECT_EQ(Frame(2.0f), (std::vector<ScriptCell>{1}));

    std::vector<std::unique_ptr<FakeScriptObject>> many;
    // Frees the slot the infinite timer still holds, so that the full 200 are available.
    tavitimer::Clear();
    for (int i = 0; i < 200; ++i) {
        // Each timer needs an owner of its own, because a repeated owner and message would replace
        // instead of filling the pool.
        many.push_back(std::make_unique<FakeScriptObject>("m", eHandleTask, nullptr));
        ASSERT_NE(tavitimer::Add(many.back().get(), 0, kHello, 1.0f), nullptr) << i;
    }
    EXPECT_EQ(tavitimer::Add(O(0), 0, kHello, 1.0f), nullptr) << "the pool holds 200";
    EXPECT_NE(tavitimer::Add(many[0].get(), 0, kHello, 2.0f), nullptr) << "replacing frees the old one first";
    tavitimer::Clear();
    EXPECT_EQ(tavitimer::Pool().InUseCount(), 0);
}

TEST_F(TaviTimerTest, TheTimerNativesSetAndCancelTheRunningObjectsTimer) {
    // RegisterTimer(seconds, message, value) -> timer; UnregisterTimerByMessage(message).
    struct Object : TestScriptObject {
        explicit Object(const std::string& code) : TestScriptObject(code) {
            // A timer refers to its owner by handle, so a script object must have one to set a
            // timer; the unowned object below has none and gets 0.
            m_handle = AllocHandle(static_cast<ScriptObject*>(this), eHandleTask);
        }
        ~Object() override { FreeHandle(m_handle); }
    };
    // Pushes seconds, message and value in that order; call 0 registers and call 1 unregisters.
    Object setter("push 0.5 4 77\ncall 0\nstop");
    RunScript(&setter);
    ASSERT_EQ(setter.Depth(), 1);
    EXPECT_GT(setter.IntAt(0), 0) << "the timer's number";
    // The 0.5 seconds become a due time 30 ahead, so this clock counts 60 to the second. Landing
    // exactly on 30 is not past it; the next half frame is.
    EXPECT_EQ(Frame(30.0f), (std::vector<ScriptCell>{})) << "half a second is 30 frames";
    EXPECT_EQ(Frame(0.5f), (std::vector<ScriptCell>{77}));

    Object again("push 1.0 4 5\ncall 0\npush 4\ncall 1\nstop");
    RunScript(&again);
    // The one cell left is the timer's number from the first call; unregistering takes its
    // argument and returns nothing.
    EXPECT_EQ(again.Depth(), 1);
    EXPECT_EQ(tavitimer::Count(), 0) << "cancelled by message";

    Object invalid("push 1.0 6 5\ncall 0\nstop");
    RunScript(&invalid);
    EXPECT_EQ(invalid.IntAt(0), 0) << "no timer for a message the image has not";
    TestScriptObject unowned("push 1.0 4 5\ncall 0\nstop");
    RunScript(&unowned);
    EXPECT_EQ(unowned.IntAt(0), 0);
    EXPECT_EQ(tavitimer::Count(), 0);
}

}  // namespace
