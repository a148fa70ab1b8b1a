/*
 * Runs a priority-scheduled kernel on host threads that take turns: k.current names the one
 * holding the baton, and the others wait on their own condition variables. Calls change the
 * thread, semaphore and handler records under one mutex, and those that may let another thread run
 * end in Schedule, which passes the baton to the best ready thread. Raise runs a cause's handlers
 * on the calling thread and schedules once afterwards, which is why the interrupt forms of calls
 * just mark threads ready. KernelDeliverVBlanks turns clock time into such interrupts.
 */
#include "platform/kernel/kernel.h"
#include "platform/kernel/vblank.h"

#include "platform/kernel/clock_source.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Thrown inside a terminated thread to unwind its stack while it holds the baton.
struct ThreadTerminated {};

// Tells a sleeping thread from one queued on a semaphore, since a wakeup may end just the first
// kind of wait.
enum class Wait { None, Sleep, Sema };

// One kernel thread and the host thread that carries it. The record outlives a run: a dormant
// thread can be started again, and DeleteThread removes it.
struct KThread {
    int id = 0;
    ThreadParam param{};
    int priority = 0;
    int status = THS_DORMANT;
    Wait wait = Wait::None;
    int waitSema = 0;
    int waitResult = 0;
    // Wakeups that arrived while the thread was not sleeping; each lets one later SleepThread
    // return at once.
    int wakeupCount = 0;
    // Stamp from Kernel::seq, taken when the thread becomes ready. Among equal priorities the
    // lowest stamp runs first.
    std::uint64_t readySeq = 0;
    // Set by TerminateThread; the target throws as soon as it next receives the baton in
    // WaitForBaton.
    bool terminating = false;
    bool hostOwned = false;  // the process's own thread; never joined
    void* arg = nullptr;
    std::condition_variable cv;
    std::thread host;
};

// A count above zero and a non-empty queue never occur together: a signal goes to a waiter if
// there is one, and a wait queues when the count is 0.
struct KSema {
    SemaParam param{};
    int count = 0;
    // Served first come, first served, whatever the threads' priorities.
    std::deque<KThread*> waiters;
};

struct Handler {
    int id;
    IntcHandler fn;
};

// Fixed handler tables, so raising an interrupt neither allocates nor looks
// anything up: the interrupt controller has causes 0 to 14, the DMA
// controller 0 to 15, and a cause holds at most kHandlersPerCause handlers.
constexpr int kMaxCauses = 16;
constexpr int kHandlersPerCause = 8;

// The first count entries are in use, without gaps and in calling order.
struct HandlerChain {
    Handler handlers[kHandlersPerCause] = {};
    int count = 0;
    bool enabled = false;
};

// The interrupt controller or the DMA controller: one piece of code serves both.
struct Controller {
    const char* name;
    int causes;
    // When true, each added handler enables its cause, even one that was disabled in between.
    bool enabledByFirstHandler;
    HandlerChain chains[kMaxCauses] = {};

    // Bounded by the controller's own number of causes, so cause 15 is null for the interrupt
    // controller although the array has 16 places.
    HandlerChain* Chain(int cause) { return cause >= 0 && cause < causes ? &chains[cause] : nullptr; }
};

struct Kernel {
    std::mutex mutex;
    std::map<int, std::unique_ptr<KThread>> threads;
    std::map<int, KSema> semas;
    Controller intc{"interrupt", 15, false};
    // A DMA cause is enabled from its first handler on, as the game expects.
    Controller dmac{"DMA", 16, true};
    KThread* current = nullptr;
    int nextThreadId = 1;
    int nextSemaId = 1;
    int nextHandlerId = 1;
    std::uint64_t seq = 0;
    bool (*idleHook)() = nullptr;
    ExecHandler execHandler = nullptr;
};

Kernel& K() {
    // Never destroyed: host threads may still wait on it at exit.
    static Kernel* k = new Kernel;
    return *k;
}

// The kernel record of this host thread: set by Trampoline for started threads and by Self for a
// host thread that calls in by itself.
thread_local KThread* t_self = nullptr;

using Lock = std::unique_lock<std::mutex>;

// The calling host thread as a kernel thread; the process's first caller
// becomes the main thread (id 1, priority 1) and holds the baton.
KThread* Self(Kernel& k) {
    if (t_self) return t_self;
    auto t = std::make_unique<KThread>();
    t->id = k.nextThreadId++;
    t->priority = 1;
    t->param.initPriority = 1;
    t->status = THS_RUN;
    t->hostOwned = true;
    t_self = t.get();
    if (!k.current) k.current = t_self;
    k.threads[t->id] = std::move(t);
    return t_self;
}

KThread* Find(Kernel& k, int id) {
    auto it = k.threads.find(id);
    return it == k.threads.end() ? nullptr : it->second.get();
}

// Ends a wait without running anything; the caller decides whether to call Schedule. A thread that
// was also suspended stays suspended until ResumeThread. The fresh stamp puts the thread behind
// equals that are already ready.
void MakeReady(Kernel& k, KThread* t) {
    t->status = (t->status == THS_WAITSUSPEND) ? THS_SUSPEND : THS_READY;
    t->wait = Wait::None;
    t->readySeq = ++k.seq;
}

// A lower number is a higher priority. With ready threads A (priority 10, stamp 5), B (10, stamp
// 3) and C (20, stamp 1), B is chosen: C loses on priority, A on its stamp. Returns null when no
// thread is ready or running.
KThread* PickNext(Kernel& k) {
    KThread* best = nullptr;
    for (auto& [id, t] : k.threads) {
        KThread* c = t.get();
        if (c->status != THS_READY && c->status != THS_RUN) continue;
        if (!best || c->priority < best->priority) {
            best = c;
        } else if (c->priority == best->priority) {
            // The running thread keeps the core against equals; otherwise first ready first.
            if (best->status == THS_RUN) continue;
            if (c->status == THS_RUN || c->readySeq < best->readySeq) best = c;
        }
    }
    return best;
}

// Waits until the calling thread holds the baton again.
void WaitForBaton(Kernel& k, KThread* self, Lock& lock) {
    // The wait releases the mutex, so others can enter the kernel meanwhile. The condition is
    // checked again on each wake, which filters out spurious ones.
    self->cv.wait(lock, [&] { return k.current == self || (self->terminating && k.current == self); });
    // Thrown with the lock held; the lock object of the kernel call being unwound releases it.
    if (self->terminating) throw ThreadTerminated{};
}

// Gives the baton to the best ready thread; returns when the caller runs again.
void Schedule(Kernel& k, Lock& lock) {
    KThread* self = Self(k);
    for (;;) {
        KThread* next = PickNext(k);
        if (!next) {
            if (k.idleHook) {
                // The hook runs unlocked because it may call kernel functions, which take this
                // same mutex. If it reports a wake, the choice is made afresh, as the ready set
                // has changed.
                lock.unlock();
                bool woke = k.idleHook();
                lock.lock();
                if (woke) continue;
            }
            std::fprintf(stderr, "kernel: every thread is waiting; nothing can run\n");
            std::abort();
        }
        // Either the caller is still the best choice, or it was waiting and the idle hook made it
        // ready again.
        if (next == self) {
            self->status = THS_RUN;
            k.current = self;
            return;
        }
        // A caller that was preempted becomes ready here; one that blocked or suspended itself has
        // already set its own status, which must stay.
        if (self->status == THS_RUN) MakeReady(k, self);
        next->status = THS_RUN;
        k.current = next;
        next->cv.notify_one();
        // The caller stops here until another thread makes it current, so anything it read from
        // the kernel's tables earlier may have changed by the time it returns.
        WaitForBaton(k, self, lock);
        self->status = THS_RUN;
        return;
    }
}

// Blocks the caller in the given wait and runs others until it is released.
int Block(Kernel& k, Lock& lock, Wait wait, int semaId) {
    KThread* self = Self(k);
    self->status = THS_WAIT;
    self->wait = wait;
    self->waitSema = semaId;
    // Cleared before others run, because whoever ends the wait stores the result here: DeleteSema
    // puts KE_WAIT_DELETE, a signal 0.
    self->waitResult = 0;
    Schedule(k, lock);
    return self->waitResult;
}

// Ends the calling thread: it goes dormant and the baton moves on.
void FinishThread(Kernel& k, KThread* self, Lock& lock) {
    self->status = THS_DORMANT;
    self->wait = Wait::None;
    self->terminating = false;
    KThread* next = PickNext(k);
    if (!next) {
        if (k.idleHook) {
            lock.unlock();
            // The hook's answer is not needed here; whether a thread became ready is seen by
            // picking again.
            k.idleHook();
            lock.lock();
            next = PickNext(k);
        }
        if (!next) {
            std::fprintf(stderr, "kernel: last thread ended while every other waits\n");
            std::abort();
        }
    }
    next->status = THS_RUN;
    k.current = next;
    next->cv.notify_one();
}

void Trampoline(KThread* t) {
    Kernel& k = K();
    {
        Lock lock(k.mutex);
        t_self = t;
        try {
            // A new host thread must not run game code until it is given the baton. If it is
            // terminated before that, it ends without calling its entry function.
            WaitForBaton(k, t, lock);
        } catch (ThreadTerminated&) {
            FinishThread(k, t, lock);
            return;
        }
    }
    // Runs with the mutex released, since the entry function's kernel calls lock it. Returning
    // from the entry, ExitThread and termination all meet at the FinishThread call below.
    try {
        t->param.entry(t->arg);
    } catch (ThreadTerminated&) {
    }
    Lock lock(k.mutex);
    FinishThread(k, t, lock);
}

// A dormant thread's host thread may still be on its way out, so its record is not reused or
// erased before this join. Callers release the mutex first, because the ending thread may still
// need it. The id check keeps a thread from joining itself.
void JoinIfDone(KThread* t) {
    if (t->host.joinable() && t->host.get_id() != std::this_thread::get_id()) t->host.join();
}

int ResolveId(Kernel& k, int id) { return id == TH_SELF ? Self(k)->id : id; }

// Takes a count at once if there is one, otherwise queues the caller and blocks. Returns the
// semaphore's id, or the negative result left by DeleteSema.
int SemaWait(Kernel& k, Lock& lock, int semaId) {
    auto it = k.semas.find(semaId);
    if (it == k.semas.end()) return KE_UNKNOWN_SEMID;
    if (it->second.count > 0) {
        --it->second.count;
        return semaId;
    }
    it->second.waiters.push_back(Self(k));
    // The iterator must not be used after this: the semaphore may have been deleted while the
    // caller was blocked.
    int r = Block(k, lock, Wait::Sema, semaId);
    return r < 0 ? r : semaId;
}

// Hands the signal straight to the oldest waiter, leaving the count alone, or else raises the
// count. With two waiters and a count of 0, three signals wake both and leave the count at 1.
// Scheduling is left to the caller through woke.
int SemaSignal(Kernel& k, int semaId, bool& woke) {
    woke = false;
    auto it = k.semas.find(semaId);
    if (it == k.semas.end()) return KE_UNKNOWN_SEMID;
    KSema& s = it->second;
    if (!s.waiters.empty()) {
        KThread* t = s.waiters.front();
        s.waiters.pop_front();
        t->waitResult = 0;
        MakeReady(k, t);
        woke = true;
        return semaId;
    }
    if (s.count >= s.param.maxCount) return KE_SEMA_OVF;
    ++s.count;
    return semaId;
}

// A negative next puts the handler at the end of the chain, any other value at the front. Returns
// the new handler's id, or KE_ERROR for an unknown cause, a null function or a full chain.
int AddHandler(Controller& c, int cause, IntcHandler fn, int next) {
    Kernel& k = K();
    Lock lock(k.mutex);
    HandlerChain* chain = c.Chain(cause);
    if (chain == nullptr || fn == nullptr) return KE_ERROR;
    if (chain->count == kHandlersPerCause) {
        std::fprintf(stderr, "kernel: %s cause %d already has %d handlers; no more are added\n", c.name, cause,
                     kHandlersPerCause);
        return KE_ERROR;
    }
    // One counter numbers the handlers of both controllers, so an id is not repeated between them.
    const Handler added{k.nextHandlerId++, fn};
    Handler* first = chain->handlers;
    if (next < 0) {
        first[chain->count] = added;
    } else {
        // Copies from the last entry down because the ranges overlap; going upwards would
        // overwrite entries before they are moved. The full-chain check above guarantees the extra
        // place.
        std::copy_backward(first, first + chain->count, first + chain->count + 1);
        first[0] = added;
    }
    ++chain->count;
    if (c.enabledByFirstHandler) chain->enabled = true;
    return added.id;
}

int RemoveHandler(Controller& c, int cause, int id) {
    Kernel& k = K();
    Lock lock(k.mutex);
    HandlerChain* chain = c.Chain(cause);
    if (chain == nullptr) return KE_ERROR;
    Handler* first = chain->handlers;
    Handler* last = first + chain->count;
    Handler* found = std::find_if(first, last, [id](const Handler& h) { return h.id == id; });
    if (found == last) return KE_ERROR;
    // Closes the gap so that the used entries stay contiguous and keep their calling order.
    std::copy(found + 1, last, found);
    --chain->count;
    return KE_OK;
}

// Sets whether the cause's handlers run; -1 for an unknown cause, else
// whether they ran before.
int SetEnabled(Controller& c, int cause, bool enabled) {
    Kernel& k = K();
    Lock lock(k.mutex);
    HandlerChain* chain = c.Chain(cause);
    if (chain == nullptr) return KE_ERROR;
    const bool was = chain->enabled;
    chain->enabled = enabled;
    return was ? 1 : 0;
}

int HandlerCount(Controller& c, int cause) {
    Kernel& k = K();
    Lock lock(k.mutex);
    HandlerChain* chain = c.Chain(cause);
    return chain != nullptr ? chain->count : 0;
}

void Raise(Controller& c, int cause) {
    Kernel& k = K();
    // The handlers run from a copy on the stack, unlocked: they may add or
    // remove handlers, wake threads and signal semaphores.
    Handler run[kHandlersPerCause] = {};
    int count = 0;
    {
        Lock lock(k.mutex);
        Self(k);
        HandlerChain* chain = c.Chain(cause);
        if (chain == nullptr || !chain->enabled) return;
        // The handlers are fixed from here on: one added or removed while they run takes effect at
        // the next raise.
        count = chain->count;
        std::copy(chain->handlers, chain->handlers + count, run);
    }
    for (int i = 0; i < count; ++i) {
        // A handler that returns 0 ends the chain, so those after it are not called for this
        // interrupt.
        if (run[i].fn(cause) == 0) break;
    }
    // Leaving the interrupt: a thread the handlers woke may now run.
    Lock lock(k.mutex);
    Schedule(k, lock);
}

}  // namespace

// Makes a dormant record only; the host thread is created by StartThread. The parameters are
// copied, so the caller's block is not needed afterwards.
int CreateThread(ThreadParam* param) {
    if (!param || !param->entry) return KE_ERROR;
    Kernel& k = K();
    Lock lock(k.mutex);
    Self(k);
    auto t = std::make_unique<KThread>();
    t->id = k.nextThreadId++;
    t->param = *param;
    t->priority = param->initPriority;
    t->status = THS_DORMANT;
    int id = t->id;
    k.threads[id] = std::move(t);
    return id;
}

int DeleteThread(int threadId) {
    Kernel& k = K();
    Lock lock(k.mutex);
    KThread* t = Find(k, ResolveId(k, threadId));
    if (!t) return KE_UNKNOWN_THID;
    // The caller is still running on this record, so it cannot delete itself.
    if (t == Self(k)) return KE_ILLEGAL_THID;
    if (t->status != THS_DORMANT) return KE_NOT_DORMANT;
    lock.unlock();
    JoinIfDone(t);
    lock.lock();
    k.threads.erase(t->id);
    return KE_OK;
}

int StartThread(int threadId, void* arg) {
    Kernel& k = K();
    Lock lock(k.mutex);
    KThread* t = Find(k, threadId);
    if (!t) return KE_UNKNOWN_THID;
    if (t->status != THS_DORMANT) return KE_NOT_DORMANT;
    lock.unlock();
    // Must come before the assignment to t->host below: assigning over a std::thread that is still
    // joinable ends the process.
    JoinIfDone(t);
    lock.lock();
    t->arg = arg;
    // Each run starts from the creation priority and without stored wakeups, whatever the last run
    // left behind.
    t->priority = t->param.initPriority;
    t->wakeupCount = 0;
    t->terminating = false;
    MakeReady(k, t);
    t->host = std::thread(Trampoline, t);
    // The caller goes on at once if its priority is equal or better; otherwise the new thread runs
    // first and StartThread returns later.
    Schedule(k, lock);
    return KE_OK;
}

void ExitThread() {
    // Unwinds the caller to its entry, which then ends the thread.
    throw ThreadTerminated{};
}

// Ends another thread by letting it unwind its own stack, so the destructors of its locals run
// before this returns.
int TerminateThread(int threadId) {
    Kernel& k = K();
    Lock lock(k.mutex);
    KThread* self = Self(k);
    KThread* t = Find(k, threadId);
    if (!t) return KE_UNKNOWN_THID;
    if (t == self) return KE_ILLEGAL_THID;
    if (t->status == THS_DORMANT) return KE_DORMANT;
    // Drop it from any semaphore queue, then let it unwind under the baton
    // before we go on; it hands the baton back when it has ended.
    for (auto& [id, s] : k.semas) {
        for (auto it = s.waiters.begin(); it != s.waiters.end(); ++it) {
            if (*it == t) {
                s.waiters.erase(it);
                break;
            }
        }
    }
    t->terminating = true;
    MakeReady(k, self);
    self->status = THS_READY;
    t->status = THS_RUN;
    // The baton goes directly to the target instead of through PickNext, so it unwinds whatever
    // its priority. When it has ended, FinishThread picks the best ready thread, and the caller
    // goes on when its turn comes.
    k.current = t;
    t->cv.notify_one();
    WaitForBaton(k, self, lock);
    self->status = THS_RUN;
    lock.unlock();
    JoinIfDone(t);
    return KE_OK;
}

int SuspendThread(int threadId) {
    Kernel& k = K();
    Lock lock(k.mutex);
    KThread* self = Self(k);
    KThread* t = Find(k, ResolveId(k, threadId));
    if (!t) return KE_UNKNOWN_THID;
    if (t->status == THS_DORMANT) return KE_DORMANT;
    // The wait is kept alongside the suspension. If it ends meanwhile, MakeReady turns this status
    // into plain suspended rather than ready.
    if (t->status == THS_WAIT)
        t->status = THS_WAITSUSPEND;
    else if (t->status == THS_READY || t->status == THS_RUN)
        t->status = THS_SUSPEND;
    // A thread that suspends itself gives up the baton here and returns after another thread has
    // resumed it.
    if (t == self) Schedule(k, lock);
    return KE_OK;
}

int ResumeThread(int threadId) {
    Kernel& k = K();
    Lock lock(k.mutex);
    KThread* t = Find(k, threadId);
    if (!t) return KE_UNKNOWN_THID;
    if (t->status == THS_WAITSUSPEND) {
        // The wait has not ended yet, so the thread just goes back to waiting. Nothing became
        // runnable and no scheduling is needed.
        t->status = THS_WAIT;
    } else if (t->status == THS_SUSPEND) {
        t->status = THS_READY;
        t->readySeq = ++k.seq;
        Schedule(k, lock);
    } else {
        return KE_NOT_SUSPEND;
    }
    return KE_OK;
}

int GetThreadId() {
    Kernel& k = K();
    Lock lock(k.mutex);
    return Self(k)->id;
}

namespace {

// -> the old priority. From an interrupt handler the change is acted on
// when the interrupt returns, so there is no scheduling here then.
int ChangePriority(int threadId, int priority, bool schedule) {
    Kernel& k = K();
    Lock lock(k.mutex);
    KThread* t = Find(k, ResolveId(k, threadId));
    if (!t) return KE_UNKNOWN_THID;
    int old = t->priority;
    t->priority = priority;
    if (schedule) Schedule(k, lock);
    return old;
}

}  // namespace

int ChangeThreadPriority(int threadId, int priority) { return ChangePriority(threadId, priority, true); }
int iChangeThreadPriority(int threadId, int priority) { return ChangePriority(threadId, priority, false); }

int RotateThreadReadyQueue(int priority) {
    Kernel& k = K();
    Lock lock(k.mutex);
    KThread* self = Self(k);
    if (self->priority == priority) {
        // The caller loses its running status and takes the newest stamp, so an equal that was
        // already ready goes first. With no such equal, Schedule picks the caller again.
        MakeReady(k, self);
        Schedule(k, lock);
    }
    return KE_OK;
}

int ReferThreadStatus(int threadId, ThreadParam* info) {
    Kernel& k = K();
    Lock lock(k.mutex);
    KThread* t = Find(k, ResolveId(k, threadId));
    if (!t) return KE_UNKNOWN_THID;
    if (info) {
        *info = t->param;
        // The creation parameters are copied first; the live status and priority then replace
        // those two fields.
        info->status = t->status;
        info->currentPriority = t->priority;
    }
    return t->status;
}

int SleepThread() {
    Kernel& k = K();
    Lock lock(k.mutex);
    KThread* self = Self(k);
    // A wakeup that came early is used up instead of sleeping. Without this, a wakeup sent just
    // before the sleep would be lost.
    if (self->wakeupCount > 0) {
        --self->wakeupCount;
        return self->id;
    }
    Block(k, lock, Wait::Sleep, 0);
    return self->id;
}

namespace {
// Ends a sleep or, if the thread is not sleeping, stores the wakeup. A thread waiting on a
// semaphore stays there and finds the stored wakeup at its next SleepThread. The interrupt form
// passes false and leaves the scheduling to the end of Raise.
int Wakeup(int threadId, bool reschedule) {
    Kernel& k = K();
    Lock lock(k.mutex);
    KThread* self = Self(k);
    KThread* t = Find(k, threadId);
    if (!t) return KE_UNKNOWN_THID;
    // Refused for the ordinary call only: a handler runs on the interrupted thread, so the
    // interrupt form may well name that same thread.
    if (t == self && reschedule) return KE_ILLEGAL_THID;
    if (t->status == THS_DORMANT) return KE_DORMANT;
    if ((t->status == THS_WAIT || t->status == THS_WAITSUSPEND) && t->wait == Wait::Sleep) {
        MakeReady(k, t);
        if (reschedule) Schedule(k, lock);
    } else {
        ++t->wakeupCount;
    }
    return KE_OK;
}
}  // namespace

int WakeupThread(int threadId) { return Wakeup(threadId, true); }
int iWakeupThread(int threadId) { return Wakeup(threadId, false); }

int CancelWakeupThread(int threadId) {
    Kernel& k = K();
    Lock lock(k.mutex);
    KThread* t = Find(k, ResolveId(k, threadId));
    if (!t) return KE_UNKNOWN_THID;
    // The result is how many stored wakeups were thrown away: 3 if three had come since the last
    // sleep used them up.
    int n = t->wakeupCount;
    t->wakeupCount = 0;
    return n;
}

int CreateSema(SemaParam* param) {
    // Requires a maximum of at least 1 and a start count from 0 to that maximum.
    if (!param || param->maxCount <= 0 || param->initCount < 0 || param->initCount > param->maxCount) return KE_ERROR;
    Kernel& k = K();
    Lock lock(k.mutex);
    int id = k.nextSemaId++;
    KSema& s = k.semas[id];
    s.param = *param;
    s.count = param->initCount;
    return id;
}

int DeleteSema(int semaId) {
    Kernel& k = K();
    Lock lock(k.mutex);
    auto it = k.semas.find(semaId);
    if (it == k.semas.end()) return KE_UNKNOWN_SEMID;
    bool woke = false;
    for (KThread* t : it->second.waiters) {
        // Replaces the 0 set by Block, so each released WaitSema returns this error instead of the
        // id.
        t->waitResult = KE_WAIT_DELETE;
        MakeReady(k, t);
        woke = true;
    }
    // Erased before scheduling, so a released thread that runs first already finds the id unknown.
    k.semas.erase(it);
    if (woke) Schedule(k, lock);
    return semaId;
}

int WaitSema(int semaId) {
    Kernel& k = K();
    Lock lock(k.mutex);
    return SemaWait(k, lock, semaId);
}

int SignalSema(int semaId) {
    Kernel& k = K();
    Lock lock(k.mutex);
    bool woke = false;
    int r = SemaSignal(k, semaId, woke);
    // Reached with a woken waiter, which runs at once if its priority is better than the caller's;
    // with an equal one the caller keeps the core.
    if (woke) Schedule(k, lock);
    return r;
}

int iSignalSema(int semaId) {
    Kernel& k = K();
    Lock lock(k.mutex);
    bool woke = false;
    // The woken thread is left ready; the Schedule at the end of Raise lets it run once all
    // handlers are done.
    return SemaSignal(k, semaId, woke);
}

int PollSema(int semaId) {
    Kernel& k = K();
    Lock lock(k.mutex);
    auto it = k.semas.find(semaId);
    if (it == k.semas.end()) return KE_UNKNOWN_SEMID;
    // Fails where WaitSema would block, so this call never gives up the baton.
    if (it->second.count <= 0) return KE_SEMA_ZERO;
    --it->second.count;
    return semaId;
}

int iPollSema(int semaId) { return PollSema(semaId); }

int ReferSemaStatus(int semaId, SemaParam* info) {
    Kernel& k = K();
    Lock lock(k.mutex);
    auto it = k.semas.find(semaId);
    if (it == k.semas.end()) return KE_UNKNOWN_SEMID;
    if (info) {
        *info = it->second.param;
        // The live values overwrite the copied creation parameters; those alone would not show the
        // current count or queue length.
        info->count = it->second.count;
        info->numWaitThreads = static_cast<int>(it->second.waiters.size());
    }
    return semaId;
}

int iReferSemaStatus(int semaId, SemaParam* info) { return ReferSemaStatus(semaId, info); }

int AddIntcHandler(int cause, IntcHandler handler, int next) { return AddHandler(K().intc, cause, handler, next); }
int RemoveIntcHandler(int cause, int handlerId) { return RemoveHandler(K().intc, cause, handlerId); }

int EnableIntc(int cause) {
    const int was = SetEnabled(K().intc, cause, true);
    // Turns the old state into "changed": 1 if the cause was disabled until now, 0 if it was
    // already enabled.
    return was < 0 ? KE_ERROR : 1 - was;
}

int DisableIntc(int cause) { return SetEnabled(K().intc, cause, false); }

int AddDmacHandler(int cause, IntcHandler handler, int next) { return AddHandler(K().dmac, cause, handler, next); }
int RemoveDmacHandler(int cause, int handlerId) { return RemoveHandler(K().dmac, cause, handlerId); }

// Unlike EnableIntc, this does not tell whether the cause was enabled before: the result is 0 for
// each known cause.
int EnableDmac(int cause) { return SetEnabled(K().dmac, cause, true) < 0 ? KE_ERROR : 0; }
int DisableDmac(int cause) { return SetEnabled(K().dmac, cause, false) < 0 ? KE_ERROR : 0; }

// Nothing to mask: handlers run inside a raise call on the calling thread and do not interrupt
// code at arbitrary points.
void EI() {}
void DI() {}

void FlushCache(int) {}
void iFlushCache(int) {}
void SyncDCache(void*, void*) {}
void InvalidDCache(void*, void*) {}

int scePrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = std::vprintf(format, args);
    va_end(args);
    // Flushed at once, so the text is not left in the buffer if the process aborts.
    std::fflush(stdout);
    return n;
}

// Does not return unless the handler leaves by throwing. The handler gets the command line first,
// for example "exec: NAME a b" for two arguments; the text belongs to this call, so it must be
// copied to be kept. The process then prints it and exits with status 0.
void LoadExecPS2(const char* filename, int argc, char* argv[]) {
    std::string line = "exec: ";
    line += filename ? filename : "";
    for (int i = 0; i < argc; ++i) {
        line += ' ';
        line += argv[i] ? argv[i] : "";
    }
    ExecHandler handler = K().execHandler;
    if (handler) handler(line.c_str());
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    std::exit(0);
}

void KernelRaiseIntc(int cause) { Raise(K().intc, cause); }
void KernelRaiseDmac(int cause) { Raise(K().dmac, cause); }

namespace {

// Number of the last frame whose blank has been dealt with, counted from time 0 of the clock.
std::atomic<std::uint64_t> g_vblanksDelivered{0};
// Per thread, as the handlers run on the thread that raises the blanks.
thread_local bool t_deliveringVBlanks = false;

}  // namespace

void KernelDeliverVBlanks() {
    // A handler that moves the clock does not raise the blanks again.
    if (t_deliveringVBlanks) return;
    // Whole frames since time 0: at cycle 5000000, with 2457600 per frame, this is 2.
    const std::uint64_t frame = ClockSourceNow() / kBusCyclesPerFrame;
    std::uint64_t delivered = g_vblanksDelivered.load();
    if (frame < delivered) {
        // The clock was reset.
        g_vblanksDelivered.compare_exchange_strong(delivered, frame);
        return;
    }
    if (frame == delivered) return;
    // Claims the frames before any handler runs. If another thread has moved the number meanwhile,
    // the exchange fails and that thread raises them.
    if (!g_vblanksDelivered.compare_exchange_strong(delivered, frame)) return;
    // Raises at most 60 blanks, one second's worth, per call. Going from frame 10 to 100 raises
    // 60; the other 30 are dropped, since the number already stands at 100.
    const std::uint64_t count = std::min<std::uint64_t>(frame - delivered, 60);
    t_deliveringVBlanks = true;
    for (std::uint64_t i = 0; i < count; ++i) KernelRaiseIntc(INTC_VBLANK_S);
    t_deliveringVBlanks = false;
}

// Counts the registered handlers, whether or not the cause is enabled.
int KernelIntcHandlerCount(int cause) { return HandlerCount(K().intc, cause); }
int KernelDmacHandlerCount(int cause) { return HandlerCount(K().dmac, cause); }

// The hook is called when no thread can run. In Schedule, true means it made one ready and the
// search repeats, while false, like having no hook, aborts the process.
void KernelSetIdleHook(bool (*hook)()) {
    Kernel& k = K();
    Lock lock(k.mutex);
    k.idleHook = hook;
}

void KernelSetExecHandler(ExecHandler handler) {
    Kernel& k = K();
    Lock lock(k.mutex);
    k.execHandler = handler;
}
