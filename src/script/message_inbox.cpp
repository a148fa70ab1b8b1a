/*
 * Holds up to 32 script posts in a fixed array until the main thread drains them. Put copies the
 * name and argument cells into the next free entry, so the caller's buffers may go away once it
 * returns. PostWaiting takes the whole batch out under the semaphore, then looks up names, builds
 * messages and queues them with the semaphore released.
 */
#include "script/message_inbox.h"

#include "core/host_log.h"
#include "framework/loader_thread.h"
#include "platform/kernel/kernel.h"
#include "script/script_action_queue.h"
#include "script/script_image.h"
#include "script/tavimessman.h"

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

KeptPost g_posts[MessageInbox::kCapacity];
int g_count = 0;

// The message semaphore guards the inbox; without it (no start-up
// semaphores yet) there is no second thread to guard against.
class InboxHeld {
public:
    InboxHeld() : m_sema(StartUpSemaphore(kMessageSemaphore)) {
        if (m_sema >= 0) WaitSema(m_sema);
    }
    // Signals just the semaphore that the constructor waited on, even if the start-up semaphores
    // were made in between.
    ~InboxHeld() {
        if (m_sema >= 0) SignalSema(m_sema);
    }
    InboxHeld(const InboxHeld&) = delete;
    InboxHeld& operator=(const InboxHeld&) = delete;

private:
    int m_sema;
};

}  // namespace

bool MessageInbox::Put(const char* name, int index, ObjectHandle target, int triggerSlot, ObjectHandle subject,
                       const ScriptCell* args, int argCount, bool inCurrentPass, bool atFront) {
    // The terminator needs a byte too, so the longest name that fits has 63 characters.
    if (name && std::strlen(name) >= sizeof g_posts[0].name) {
        HostLog("script: a message name of %zu characters posted off the main thread was dropped\n", std::strlen(name));
        return false;
    }
    InboxHeld held;
    if (g_count >= kCapacity) {
        HostLog("script: the message inbox is full; %s dropped\n", name ? name : "a message by index");
        return false;
    }
    KeptPost& p = g_posts[g_count];
    std::memset(&p, 0, sizeof p);
    if (name) std::memcpy(p.name, name, std::strlen(name) + 1);
    // An index of -1 tells PostWaiting to look the name up. That lookup is left to the main
    // thread, against the image current at that time.
    p.index = name ? -1 : index;
    p.target = target;
    p.subject = subject;
    p.triggerSlot = triggerSlot;
    // Cells beyond the tenth are dropped without a log line, because an entry has room for no
    // more.
    if (argCount > kScriptMaxMessageArgs) argCount = kScriptMaxMessageArgs;
    p.hasArgs = args && argCount > 0;
    p.argCount = p.hasArgs ? argCount : 0;
    if (p.hasArgs) std::memcpy(p.args, args, sizeof(ScriptCell) * static_cast<std::size_t>(p.argCount));
    p.inCurrentPass = inCurrentPass;
    p.atFront = atFront;
    ++g_count;
    return true;
}

void MessageInbox::PostWaiting() {
    KeptPost posts[kCapacity];
    int count;
    {
        InboxHeld held;
        count = g_count;
        std::memcpy(posts, g_posts, sizeof(KeptPost) * static_cast<std::size_t>(count));
        // Emptying the inbox in the same hold as the copy means that a post arriving during the
        // loop below starts a new batch and is neither lost nor made twice.
        g_count = 0;
    }
    for (int i = 0; i < count; ++i) {
        const KeptPost& p = posts[i];
        int index = p.index;
        if (index < 0) {
            const ScriptMessageDef* def = FindScriptMessageDef(p.name);
            // The current image may have no message of that name; the post is then skipped
            // silently and the rest still go out.
            if (!def) continue;
            index = def->index;
        }
        ObjectHandle message = tavimessman::BuildMessage(index, p.target, 0, p.triggerSlot, p.subject, p.target == 0,
                                                         p.hasArgs ? p.args : nullptr, p.argCount);
        if (message) ScriptActionQueue::Enqueue(0, eActionDeliverMessage, message, p.inCurrentPass, p.atFront);
    }
}

int MessageInbox::Waiting() {
    InboxHeld held;
    return g_count;
}

void MessageInbox::Clear() {
    InboxHeld held;
    g_count = 0;
}
