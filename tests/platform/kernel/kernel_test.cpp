/*
 * Tests semaphores, threads, interrupt handlers and the exec hand-over, with the test itself
 * running as the kernel's main thread. A smaller priority number goes first: thread tests move
 * main to 10, start others above it at 5 or below it at 20 and 30, and compare the order of steps
 * in g_trace. Each of them puts main back to 1 and deletes what it made, since kernel state is
 * shared by the tests.
 */
#include "platform/kernel/kernel.h"

#include "allocation_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

int MakeSema(int init, int max) {
    SemaParam p{};
    p.initCount = init;
    p.maxCount = max;
    return CreateSema(&p);
}

// The thread does not run until StartThread.
int MakeThread(void (*entry)(void*), int priority) {
    ThreadParam p{};
    p.entry = entry;
    p.stackSize = 0x1000;
    p.initPriority = priority;
    return CreateThread(&p);
}

// Looks at the count without taking from it, as PollSema would.
int Count(int sema) {
    SemaParam info{};
    ReferSemaStatus(sema, &info);
    return info.count;
}

// Has no lock: it depends on the kernel letting one thread run at a time, which Step checks
// through g_inside.
std::vector<std::string> g_trace;
std::atomic<int> g_inside{0};

// Records a step and checks that no other thread runs game code meanwhile.
void Step(const std::string& what) {
    // fetch_add returns the value before the addition, so anything but 0 means another thread is
    // between the two calls.
    EXPECT_EQ(g_inside.fetch_add(1), 0) << "two threads ran at once at " << what;
    g_trace.push_back(what);
    g_inside.fetch_sub(1);
}

}  // namespace

TEST(KernelSema, CountsPollAndOverflow) {
    int s = MakeSema(1, 2);
    ASSERT_GT(s, 0);
    EXPECT_EQ(Count(s), 1);
    EXPECT_EQ(PollSema(s), s);
    EXPECT_EQ(Count(s), 0);
    EXPECT_EQ(PollSema(s), KE_SEMA_ZERO);
    // The count goes from 0 to 1 to 2; the third signal would pass the maximum, so it is refused
    // and the count stays 2.
    EXPECT_EQ(SignalSema(s), s);
    EXPECT_EQ(SignalSema(s), s);
    EXPECT_EQ(SignalSema(s), KE_SEMA_OVF);
    EXPECT_EQ(Count(s), 2);
    EXPECT_EQ(WaitSema(s), s);
    EXPECT_EQ(DeleteSema(s), s);
    // A deleted semaphore gives an error at once instead of blocking the caller.
    EXPECT_EQ(WaitSema(s), KE_UNKNOWN_SEMID);
    SemaParam bad{};
    bad.initCount = 3;
    bad.maxCount = 2;
    EXPECT_LT(CreateSema(&bad), 0);
}

// Main at 10 keeps running when the thread at 20 starts but is interrupted by the one at 5. Once
// main waits, 20 runs before 30, and the waker's signal brings main back before the waker's own
// function has returned.
TEST(KernelThread, HigherPriorityRunsAtOnceLowerWhenMainSleeps) {
    g_trace.clear();
    ChangeThreadPriority(TH_SELF, 10);
    int high = MakeThread([](void*) { Step("high"); }, 5);
    int low = MakeThread([](void*) { Step("low"); }, 20);
    StartThread(low, nullptr);
    Step("main after low start");
    StartThread(high, nullptr);
    Step("main after high start");
    // Only when main waits does the lower thread get the core.
    int s = MakeSema(0, 1);
    int waker = MakeThread([](void* arg) {
        Step("waker");
        SignalSema(*static_cast<int*>(arg));
    }, 30);
    StartThread(waker, &s);
    WaitSema(s);
    Step("main resumed");
    std::vector<std::string> want = {"main after low start", "high", "main after high start", "low", "waker", "main resumed"};
    EXPECT_EQ(g_trace, want);
    EXPECT_EQ(ReferThreadStatus(waker, nullptr), THS_READY) << "the waker has not finished yet";
    // Below the waker's 30, main gives it the core to finish. DeleteThread takes only dormant
    // threads, so the deletes would fail without this.
    ChangeThreadPriority(TH_SELF, 40);  // let it end
    for (int t : {high, low, waker}) EXPECT_EQ(DeleteThread(t), KE_OK);
    DeleteSema(s);
    ChangeThreadPriority(TH_SELF, 1);
}

// A thread cannot wake itself, so a helper at priority 5 does it and is finished before
// StartThread returns.
TEST(KernelThread, WakeBeforeSleepIsNotLost) {
    int self = GetThreadId();
    EXPECT_EQ(WakeupThread(self), KE_ILLEGAL_THID);
    // A thread wakes main twice before main sleeps: both sleeps return at once.
    ChangeThreadPriority(TH_SELF, 10);
    // Static because a lambda used as a thread entry cannot capture.
    static int mainId;
    mainId = self;
    int t = MakeThread([](void*) {
        WakeupThread(mainId);
        WakeupThread(mainId);
    }, 5);
    StartThread(t, nullptr);
    EXPECT_EQ(SleepThread(), self);
    EXPECT_EQ(SleepThread(), self);
    // Returns the wakeups still stored: 0 shows that each sleep used up one.
    EXPECT_EQ(CancelWakeupThread(TH_SELF), 0);
    DeleteThread(t);
    ChangeThreadPriority(TH_SELF, 1);
}

// Waiting and suspended are separate conditions, and the worker runs only when both are gone. Its
// path is wait, wait and suspended, suspended, then back to waiting after one more step.
TEST(KernelThread, SuspendResumeAndTerminate) {
    g_trace.clear();
    ChangeThreadPriority(TH_SELF, 10);
    int worker = MakeThread([](void*) {
        Step("worker sleeps");
        SleepThread();
        Step("worker woke");
        SleepThread();
        Step("never");
    }, 5);
    StartThread(worker, nullptr);
    ThreadParam info{};
    EXPECT_EQ(ReferThreadStatus(worker, &info), THS_WAIT);
    EXPECT_EQ(SuspendThread(worker), KE_OK);
    EXPECT_EQ(ReferThreadStatus(worker, nullptr), THS_WAITSUSPEND);
    WakeupThread(worker);  // released from its wait but still suspended
    EXPECT_EQ(ReferThreadStatus(worker, nullptr), THS_SUSPEND);
    Step("main");
    ResumeThread(worker);  // higher priority: runs now, then sleeps again
    EXPECT_EQ(ReferThreadStatus(worker, nullptr), THS_WAIT);
    // A sleeping thread must be terminated before it can be deleted, so the step after its second
    // sleep never happens.
    EXPECT_EQ(DeleteThread(worker), KE_NOT_DORMANT);
    EXPECT_EQ(TerminateThread(worker), KE_OK);
    EXPECT_EQ(ReferThreadStatus(worker, nullptr), THS_DORMANT);
    EXPECT_EQ(DeleteThread(worker), KE_OK);
    std::vector<std::string> want = {"worker sleeps", "main", "worker woke"};
    EXPECT_EQ(g_trace, want);
    ChangeThreadPriority(TH_SELF, 1);
}

// Both threads have priority 5 and wait in the order they were started. Each signal releases the
// one that has waited longest, which runs ahead of main, so the trace is complete when the second
// signal returns.
TEST(KernelThread, SemaphoreWaitPassesTheBatonInOrder) {
    g_trace.clear();
    static int sema;
    sema = MakeSema(0, 8);
    ChangeThreadPriority(TH_SELF, 10);
    auto body = [](void* name) {
        WaitSema(sema);
        Step(static_cast<const char*>(name));
    };
    int a = MakeThread(body, 5);
    int b = MakeThread(body, 5);
    StartThread(a, const_cast<char*>("a"));
    StartThread(b, const_cast<char*>("b"));
    SemaParam info{};
    ReferSemaStatus(sema, &info);
    EXPECT_EQ(info.numWaitThreads, 2);
    SignalSema(sema);
    SignalSema(sema);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a", "b"}));
    DeleteThread(a);
    DeleteThread(b);
    DeleteSema(sema);
    ChangeThreadPriority(TH_SELF, 1);
}

// The handler wakes a thread at priority 5 while main is at 10, so the thread has run by the time
// KernelRaiseIntc returns.
TEST(KernelInterrupts, HandlersRunWhenEnabledAndMayWakeThreads) {
    static int calls;
    static int sleeper;
    calls = 0;
    int id = AddIntcHandler(10, [](int cause) {
        ++calls;
        iWakeupThread(sleeper);
        return 0;
    }, 0);
    // The sleeper does not exist yet; the handler must not run before it is made.
    KernelRaiseIntc(10);
    EXPECT_EQ(calls, 0) << "a disabled cause runs nothing";
    EnableIntc(10);
    g_trace.clear();
    ChangeThreadPriority(TH_SELF, 10);
    sleeper = MakeThread([](void*) {
        SleepThread();
        Step("sleeper woke");
    }, 5);
    StartThread(sleeper, nullptr);
    KernelRaiseIntc(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"sleeper woke"}));
    DisableIntc(10);
    EXPECT_EQ(RemoveIntcHandler(10, id), KE_OK);
    EXPECT_EQ(KernelIntcHandlerCount(10), 0);
    DeleteThread(sleeper);
    ChangeThreadPriority(TH_SELF, 1);
}

TEST(KernelInterrupts, ChainsKeepTheirOrderAndTheirLimits) {
    static std::vector<int> order;
    order.clear();
    // next 0 puts a handler first, -1 last; each returns non-zero to go on.
    const int b = AddIntcHandler(3, [](int) { order.push_back(2); return 1; }, -1);
    const int a = AddIntcHandler(3, [](int) { order.push_back(1); return 1; }, 0);
    const int c = AddIntcHandler(3, [](int) { order.push_back(3); return 1; }, -1);
    // EnableIntc and DisableIntc return 1 when they change the state and 0 when there was nothing
    // to change.
    EXPECT_EQ(EnableIntc(3), 1) << "it was disabled";
    EXPECT_EQ(EnableIntc(3), 0);
    KernelRaiseIntc(3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(RemoveIntcHandler(3, b), KE_OK);
    // An id is good for one removal, and the failed second try leaves the other handlers in place.
    EXPECT_EQ(RemoveIntcHandler(3, b), KE_ERROR);
    order.clear();
    KernelRaiseIntc(3);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(DisableIntc(3), 1);
    RemoveIntcHandler(3, a);
    RemoveIntcHandler(3, c);

    // Eight handlers a cause; the ninth and unknown causes are refused.
    std::vector<int> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(AddDmacHandler(4, [](int) { return 0; }, -1));
    EXPECT_EQ(KernelDmacHandlerCount(4), 8);
    EXPECT_EQ(AddDmacHandler(4, [](int) { return 0; }, -1), KE_ERROR);
    EXPECT_EQ(KernelDmacHandlerCount(4), 8);
    for (int id : ids) EXPECT_EQ(RemoveDmacHandler(4, id), KE_OK);
    EXPECT_EQ(KernelDmacHandlerCount(4), 0);
    for (int cause : {-1, 15}) EXPECT_EQ(AddIntcHandler(cause, [](int) { return 0; }, 0), KE_ERROR) << cause;
    EXPECT_EQ(AddDmacHandler(16, [](int) { return 0; }, 0), KE_ERROR);
    EXPECT_EQ(EnableIntc(15), KE_ERROR);
    KernelRaiseIntc(99);  // nothing to run, nothing breaks
    KernelRaiseDmac(-3);
}

TEST(KernelInterrupts, RaisingAllocatesNothing) {
    static int calls;
    calls = 0;
    const int first = AddIntcHandler(11, [](int) { ++calls; return 1; }, -1);
    const int second = AddIntcHandler(11, [](int) { ++calls; return 0; }, -1);
    EnableIntc(11);
    const int dma = AddDmacHandler(5, [](int) { ++calls; return 0; }, 0);
    // One round goes before the first reading, so anything set up on first use is not counted.
    KernelRaiseIntc(11);
    KernelRaiseDmac(5);
    const std::size_t before = HeapAllocationCount();
    for (int frame = 0; frame < 100; ++frame) {
        KernelRaiseIntc(11);
        KernelRaiseDmac(5);
    }
    EXPECT_EQ(HeapAllocationCount() - before, 0u);
    // Each round makes three calls, as the first handler returns 1 and lets the second run, plus
    // the DMA one: 101 rounds * 3 = 303.
    EXPECT_EQ(calls, 303);
    DisableIntc(11);
    RemoveIntcHandler(11, first);
    RemoveIntcHandler(11, second);
    RemoveDmacHandler(5, dma);
}

TEST(KernelExec, HandOverLineIsExact) {
    static std::string line;
    // The handler keeps the line and throws, so control leaves LoadExecPS2 and comes back to the
    // test.
    KernelSetExecHandler([](const char* l) {
        line = l;
        throw 1;
    });
    char a0[] = "cdrom0:\\SLUS_999.01;1";
    char a1[] = "re";
    char* argv[] = {a0, a1};
    EXPECT_THROW(LoadExecPS2("cdrom0:\\NETGUI\\NTGUI.ELF;1", 2, argv), int);
    // The program's path comes first, then each argument after a single space, with nothing at the
    // end.
    EXPECT_EQ(line, "exec: cdrom0:\\NETGUI\\NTGUI.ELF;1 cdrom0:\\SLUS_999.01;1 re");
    KernelSetExecHandler(nullptr);
}
