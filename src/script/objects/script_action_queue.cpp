#include "script/objects/script_action_queue.h"

#include "core/host_log.h"
#include "framework/level_load.h"
#include "script/messaging/message_inbox.h"
#include "script/image/script_image.h"
#include "script/objects/state_machine_object.h"
#include "script/messaging/tavimessman.h"

namespace {

// The static action queue's pool; the queue and its counters below are its state.
FixedPool g_actionPool;

struct Queue {
    ScriptAction* head = nullptr;
    ScriptAction* tail = nullptr;
    ScriptAction* passEnd = nullptr;  // the last entry of the pass being drained
    ScriptAction* current = nullptr;  // the entry being delivered
    bool draining = false;
};
// The static action queue's one queue and counters, run by its module hooks.
Queue g_queue;
// Counts DiscardAll runs, so that a drain whose delivery emptied the queue
// stops at once.
std::uint32_t g_discardEpoch = 0;
std::uint32_t g_frame = 0;
// Said once while passes keep meeting their bound.
bool g_passBoundLogged = false;

// A post of a state machine's past the frame's allowance waits for the next frame.
bool PostWaitsForNextFrame(ObjectHandle sender) {
    ScriptObject* object = sender ? ResolveScriptObject(sender, eHandleStateMachine) : nullptr;
    StateMachineObject* machine = object ? object->AsStateMachine() : nullptr;
    return machine && !machine->TakeFramePost();
}

void Remove(ScriptAction* entry) {
    tavimessman::FreeMessage(entry->message);
    g_actionPool.Free(entry);
}

}  // namespace

void ScriptActionQueue::Start() {
    g_actionPool.Create(1000, sizeof(ScriptAction), "m_actionPool", 8, false);
    g_queue = Queue{};
    ++g_discardEpoch;
    g_passBoundLogged = false;
    StateMachineObject::ForgetCarriedStates();
}

void ScriptActionQueue::Clear() { DiscardAll(); }

void ScriptActionQueue::Stop() {
    DiscardAll();
    StateMachineObject::ForgetCarriedStates();
    g_actionPool.Destroy(true);
}

void ScriptActionQueue::DiscardAll() {
    ++g_discardEpoch;
    // A message being delivered stays until its delivery is over; the
    // drain frees it then.
    ObjectHandle delivering = g_queue.draining && g_queue.current ? g_queue.current->message : 0;
    for (ScriptAction* e = g_queue.head; e;) {
        ScriptAction* next = e->next;
        if (e->message == delivering)
            g_actionPool.Free(e);
        else
            Remove(e);
        e = next;
    }
    g_queue = Queue{};
}

bool ScriptActionQueue::Enqueue(ObjectHandle sender, std::uint32_t kind, ObjectHandle message, bool inCurrentPass,
                                bool atFront) {
    auto* e = static_cast<ScriptAction*>(g_actionPool.Alloc());
    if (!e) {
        tavimessman::FreeMessage(message);
        return false;
    }
    *e = ScriptAction{kind, sender, message, nullptr};
    if (PostWaitsForNextFrame(sender)) inCurrentPass = atFront = false;
    Queue& q = g_queue;
    if (q.draining && inCurrentPass && atFront) {
        // Delivered next.
        e->next = q.current->next;
        q.current->next = e;
        if (q.passEnd == q.current) q.passEnd = e;
        if (q.tail == q.current) q.tail = e;
    } else if (q.draining && inCurrentPass) {
        // Delivered at the end of this pass.
        e->next = q.passEnd->next;
        q.passEnd->next = e;
        if (q.tail == q.passEnd) q.tail = e;
        q.passEnd = e;
    } else if (!q.draining && atFront) {
        e->next = q.head;
        q.head = e;
        if (!q.tail) q.tail = e;
    } else {
        // The tail; while a pass drains, that is the next frame's pass
        // (also for the front of a later pass: it is delivered once, then).
        if (q.tail)
            q.tail->next = e;
        else
            q.head = e;
        q.tail = e;
    }
    return true;
}

void ScriptActionQueue::Tick(float frameTime) {
    ++g_frame;
    StateMachineObject::ProcessCarriedStates();
    MessageInbox::PostWaiting();
    if (LevelRunning) {
        ScriptCell frame = FloatToCell(frameTime);
        tavimessman::PostMessage("Tick", nullptr, nullptr, nullptr, &frame, 1, true, false);
    }
    Queue& q = g_queue;
    if (!q.head || q.draining) return;
    q.draining = true;
    q.current = q.head;
    q.passEnd = q.tail;
    std::uint32_t epoch = g_discardEpoch;
    int began = 0;
    for (const ScriptAction* e = q.head; e; e = e->next) {
        ++began;
        if (e == q.passEnd) break;
    }
    int delivered = 0;
    bool bounded = false;
    for (;;) {
        ScriptAction* e = q.current;
        ObjectHandle message = e->message;
        if (e->kind == eActionDeliverMessage) {
            if (ScriptMessage* m = tavimessman::ResolveMessage(message)) tavimessman::Deliver(m);
        }
        tavimessman::FreeMessage(message);
        // The delivery discarded the queue: nothing of this pass is left.
        if (epoch != g_discardEpoch) return;
        // Read after the delivery, which may have inserted entries.
        ScriptAction* next = e->next;
        bool last = e == q.passEnd;
        // The head never points at a freed entry.
        q.head = next;
        if (q.tail == e) q.tail = nullptr;
        g_actionPool.Free(e);
        if (last || !next) break;
        if (++delivered - began >= kPassExtra) {
            // The rest of the pass stays at the head, first in the next one.
            bounded = true;
            if (!g_passBoundLogged)
                HostLog("script: a message pass delivered %d messages beyond the %d it began with; the rest wait for "
                        "the next frame\n",
                        kPassExtra, began);
            break;
        }
        q.current = next;
    }
    g_passBoundLogged = bounded;
    q.draining = false;
    q.current = nullptr;
    q.passEnd = nullptr;
}

void ScriptActionQueue::PurgeForObject(AIObject* aiObject, int messageIndex) {
    if (!aiObject) return;
    Queue& q = g_queue;
    ScriptAction* prev = q.draining ? q.current : nullptr;
    ScriptAction* e = q.draining ? q.current->next : q.head;
    while (e) {
        ScriptAction* next = e->next;
        ScriptMessage* m = e->kind == eActionDeliverMessage ? tavimessman::ResolveMessage(e->message) : nullptr;
        if (m && !m->broadcast && m->index == messageIndex &&
            ResolveHandleAs(m->target, eHandleAIObject) == static_cast<void*>(aiObject)) {
            if (prev)
                prev->next = next;
            else
                q.head = next;
            if (q.tail == e) q.tail = prev;
            if (q.passEnd == e) q.passEnd = prev;
            Remove(e);
        } else {
            prev = e;
        }
        e = next;
    }
}

std::uint32_t ScriptActionQueue::Frame() { return g_frame; }

bool ScriptActionQueue::Draining() { return g_queue.draining; }

int ScriptActionQueue::QueuedCount() {
    int n = 0;
    for (const ScriptAction* e = g_queue.head; e; e = e->next) ++n;
    return n;
}

const ScriptAction* ScriptActionQueue::Head() { return g_queue.head; }

const FixedPool& ScriptActionQueue::ActionPool() { return g_actionPool; }
