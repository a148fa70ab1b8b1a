/*
 * Collects script posts in an array that starts in static storage and doubles on the heap when
 * full. Put appends under the message semaphore, copying name and arguments. PostWaiting reads the
 * entries in steps of 16, makes each step's posts with the semaphore released, and removes the
 * finished ones from the front at the end. Clear returns to the static array, so g_posts and
 * g_capacity have to change together.
 */
#include "script/messaging/message_inbox.h"

#include "core/heap_layer.h"
#include "core/host_log.h"
#include "framework/loader_thread.h"
#include "platform/kernel/kernel.h"
#include "script/objects/script_action_queue.h"
#include "script/image/script_image.h"
#include "script/messaging/tavimessman.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMessageSemaphore = 3;

struct KeptPost {
    char name[MessageInbox::kNameBytes];
    int index;
    ObjectHandle target;
    ObjectHandle subject;
    int triggerSlot;
    ScriptCell args[kScriptMaxMessageArgs];
    int argCount;
    bool hasArgs;
    bool inCurrentPass;
    bool atFront;
};

// The one inbox the loader thread posts into, guarded by the message semaphore.
KeptPost g_fixed[MessageInbox::kCapacity];
// Points at g_fixed or at a heap block; Grow and Clear compare it with g_fixed to know whether
// there is a block to free. It may change whenever the semaphore is free, so no address into it
// may be kept across a release.
KeptPost* g_posts = g_fixed;
int g_capacity = MessageInbox::kCapacity;
int g_count = 0;
// Posts turned into real ones per step of the drain.
constexpr int kDrainStep = 16;

// The message semaphore guards the inbox; without it (no start-up
// semaphores yet) there is no second thread to guard against.
class InboxHeld {
public:
    InboxHeld() : m_sema(StartUpSemaphore(kMessageSemaphore)) {
        if (m_sema >= 0) WaitSema(m_sema);
    }
    ~InboxHeld() {
        if (m_sema >= 0) SignalSema(m_sema);
    }
    InboxHeld(const InboxHeld&) = delete;
    InboxHeld& operator=(const InboxHeld&) = delete;

private:
    int m_sema;
};

// Doubles the inbox (the semaphore is held).
bool Grow() {
    // From 32 the capacity goes to 64, then 128. If the allocation fails, the old array and its
    // posts stay as they were.
    const int capacity = g_capacity * 2;
    auto* grown = static_cast<KeptPost*>(MemAllocRaw(sizeof(KeptPost) * static_cast<std::size_t>(capacity)));
    if (!grown) return false;
    std::memcpy(grown, g_posts, sizeof(KeptPost) * static_cast<std::size_t>(g_count));
    if (g_posts != g_fixed) MemFreeRaw(g_posts);
    g_posts = grown;
    g_capacity = capacity;
    HostLog("script: the message inbox grows to %d posts\n", capacity);
    return true;
}

}  // namespace

bool MessageInbox::Put(const char* name, int index, ObjectHandle target, int triggerSlot, ObjectHandle subject,
                       const ScriptCell* args, int argCount, bool inCurrentPass, bool atFront) {
    if (name && std::strlen(name) >= sizeof g_posts[0].name) {
        HostLog("script: a message name of %zu characters posted off the main thread was dropped\n", std::strlen(name));
        return false;
    }
    InboxHeld held;
    // The entry's address is taken after this test, since growing moves the array.
    if (g_count >= g_capacity && !Grow()) {
        HostLog("script: no memory to grow the message inbox past %d posts; %s dropped\n", g_capacity,
                name ? name : "a message by index");
        return false;
    }
    KeptPost& p = g_posts[g_count];
    std::memset(&p, 0, sizeof p);
    if (name) std::memcpy(p.name, name, std::strlen(name) + 1);
    p.index = name ? -1 : index;
    p.target = target;
    p.subject = subject;
    p.triggerSlot = triggerSlot;
    if (argCount > kScriptMaxMessageArgs) argCount = kScriptMaxMessageArgs;
    p.hasArgs = args && argCount > 0;
    p.argCount = p.hasArgs ? argCount : 0;
    if (p.hasArgs) std::memcpy(p.args, args, sizeof(ScriptCell) * static_cast<std::size_t>(p.argCount));
    p.inCurrentPass = inCurrentPass;
    p.atFront = atFront;
    ++g_count;
    return true;
}

// The number of posts is fixed at the start, so a post that leads to further posts cannot keep
// this loop running. With 40 waiting, the steps take 16, 16 and 8.
void MessageInbox::PostWaiting() {
    // Posts kept while these are made wait for the next tick.
    int total;
    {
        InboxHeld held;
        total = g_count;
    }
    int done = 0;
    while (done < total) {
        KeptPost posts[kDrainStep];
        int count;
        {
            InboxHeld held;
            // If the inbox was cleared during the last step, the total drops to 0, the count
            // becomes zero or negative, and the loop ends before it copies anything. Leaving the
            // block also releases the semaphore.
            total = std::min(total, g_count);
            count = std::min(kDrainStep, total - done);
            if (count <= 0) break;
            // The step is copied to the stack because a Put during the posts below may grow the
            // array and free the one being read.
            std::memcpy(posts, g_posts + done, sizeof(KeptPost) * static_cast<std::size_t>(count));
        }
        done += count;
        for (int i = 0; i < count; ++i) {
            const KeptPost& p = posts[i];
            int index = p.index;
            if (index < 0) {
                const ScriptMessageDef* def = FindScriptMessageDef(p.name);
                if (!def) continue;
                index = def->index;
            }
            ObjectHandle message = tavimessman::BuildMessage(index, p.target, 0, p.triggerSlot, p.subject,
                                                             p.target == 0, p.hasArgs ? p.args : nullptr, p.argCount);
            if (message) ScriptActionQueue::Enqueue(0, eActionDeliverMessage, message, p.inCurrentPass, p.atFront);
        }
    }
    InboxHeld held;
    // A restart during the posts may have emptied the inbox already.
    const int made = std::min(done, g_count);
    // Later arrivals move to the front in their order: with 40 made and 43 present, entries 40 to
    // 42 become 0 to 2. The source and target ranges can overlap, hence memmove.
    std::memmove(g_posts, g_posts + made, sizeof(KeptPost) * static_cast<std::size_t>(g_count - made));
    g_count -= made;
}

int MessageInbox::Waiting() {
    InboxHeld held;
    return g_count;
}

void MessageInbox::Clear() {
    InboxHeld held;
    g_count = 0;
    // A grown inbox lasts until this call; draining it does not shrink it.
    if (g_posts != g_fixed) MemFreeRaw(g_posts);
    g_posts = g_fixed;
    g_capacity = kCapacity;
}
