/*
 * Keeps delayed script messages in one singly linked list sorted by expiry and posts them as the
 * frame clock passes them. The clock, the list head and the node pool are shared by all the
 * functions here, so Start must run before the first Add, and Stop empties the list before the
 * pool goes. Add inserts in order, which lets Update look only at the head and stop at the first
 * timer not yet due. Owners are held as a handle and a serial, and both are checked again when the
 * timer fires.
 */
#include "script/messaging/tavitimer.h"

#include "script/objects/script_object.h"
#include "script/messaging/tavimessman.h"

#include <cmath>

namespace {

// The script timers' one clock, list and pool, stepped by the frame.
float g_clock = 0.0f;
// Sorted by expiry, earliest first; timers with equal expiry stand in the order they were added.
ScriptTimer* g_head = nullptr;
FixedPool g_pool;

// Walks by the address of the link rather than by node, so removing the head needs no special
// case. After a removal the link stays put, since it already names the next timer. Owners are
// matched by handle alone, so timers left by an earlier object in a reused handle slot go too.
void RemoveWhere(ObjectHandle owner, bool anyMessage, int messageIndex) {
    ScriptTimer** link = &g_head;
    while (*link) {
        ScriptTimer* t = *link;
        if (t->owner == owner && (anyMessage || t->messageIndex == messageIndex)) {
            *link = t->next;
            g_pool.Free(t);
        } else {
            link = &t->next;
        }
    }
}

// The head moves on before the node is freed, because the next pointer lives in the node.
void RemoveAll() {
    while (g_head) {
        ScriptTimer* t = g_head;
        g_head = t->next;
        g_pool.Free(t);
    }
}

}  // namespace

void tavitimer::Start() {
    g_clock = 0.0f;
    g_head = nullptr;
    g_pool.Create(200, sizeof(ScriptTimer), "tavitimer::m_freeList", 8, false);
}

void tavitimer::Clear() { RemoveAll(); }

// The nodes live in the pool, so the list must be emptied before the pool is destroyed.
void tavitimer::Stop() {
    RemoveAll();
    g_pool.Destroy(true);
    g_head = nullptr;
}

ScriptTimer* tavitimer::Add(ScriptObject* owner, std::uint32_t userValue, int messageIndex, float delay) {
    if (!owner || !tavimessman::IsMessageIndex(messageIndex)) return nullptr;
    // A timer that never comes due would hold back every timer behind it.
    if (std::isnan(delay)) return nullptr;
    // Cancelling before allocating keeps one timer per owner and message, and frees a node first:
    // with all 200 in use, replacing an existing timer still succeeds.
    Cancel(owner, messageIndex);
    auto* t = static_cast<ScriptTimer*>(g_pool.Alloc());
    if (!t) return nullptr;
    *t = ScriptTimer{owner->m_handle, messageIndex, userValue, owner->GetSerial(), g_clock + delay, nullptr, 0};
    // Passes every timer due no later than the new one. At clock 10 a delay of 5 gives expiry 15;
    // in a list of 12, 15, 20 it lands between 15 and 20.
    ScriptTimer** link = &g_head;
    while (*link && !((*link)->expiry > t->expiry)) link = &(*link)->next;
    t->next = *link;
    *link = t;
    return t;
}

// Removing nothing is fine: an owner with no such timer, or a null owner, leaves the list
// unchanged.
void tavitimer::Cancel(const ScriptObject* owner, int messageIndex) {
    if (owner) RemoveWhere(owner->m_handle, false, messageIndex);
}

void tavitimer::CancelOwner(const ScriptObject* owner) {
    if (owner) RemoveWhere(owner->m_handle, true, 0);
}

// The test is strict: a timer with expiry 15 stays while the clock reads 15 and fires on the first
// later step. A delay of 0 therefore waits for the next update that moves the clock forward.
void tavitimer::Update(float frameTime) {
    g_clock += frameTime;
    while (g_head && g_head->expiry < g_clock) {
        // Taken off the list before its message is posted, so a cancel or add made during the post
        // cannot reach or free this node.
        ScriptTimer* t = g_head;
        g_head = t->next;
        ScriptObject* owner = ResolveScriptObject(t->owner);
        // The handle may by now name another object in the same slot; the serial tells them apart.
        // On a mismatch the timer goes without posting.
        if (owner && owner->GetSerial() == t->ownerSerial) {
            ScriptCell value = t->userValue;
            tavimessman::PostMessageByIndex(t->messageIndex, owner->GetAIObject(), nullptr, nullptr, &value, 1, true,
                                            false);
        }
        g_pool.Free(t);
    }
}

float tavitimer::Time() { return g_clock; }

// Counts by walking the list, so the cost grows with the number of pending timers.
int tavitimer::Count() {
    int n = 0;
    for (const ScriptTimer* t = g_head; t; t = t->next) ++n;
    return n;
}

const ScriptTimer* tavitimer::Head() { return g_head; }

// Adding 1 keeps 0 free to mean no timer: pool place 0 gives 1, place 199 gives 200. A number can
// return for a later timer once its node is reused.
std::int32_t tavitimer::TimerNumber(const ScriptTimer* timer) {
    return timer ? static_cast<std::int32_t>(g_pool.IndexOf(timer)) + 1 : 0;
}

const FixedPool& tavitimer::Pool() { return g_pool; }
