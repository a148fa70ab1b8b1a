#pragma once
// Posts made off the main thread (the loader's callbacks): kept in a small
// inbox under the message semaphore until the main thread turns them into
// real posts at the start of the next queue tick, in the order they came.
// Only the main thread touches the queue, its pools and the handle table.

#include "script/objects/handle_table.h"
#include "script/vm/script_cell.h"

class MessageInbox {
public:
    // Between two queue ticks the loader serves at most its ring of 16
    // requests. A bank request posts one message when it is done; a section
    // posts one for each bank its data delivers, which the data alone
    // bounds. Two a request is the first room; past it the inbox grows from
    // the heap, so a post is never lost to room.
    static constexpr int kPostsPerLoadRequest = 2;
    static constexpr int kCapacity = 16 * kPostsPerLoadRequest;
    static constexpr int kNameBytes = 64;

    // Keeps a post by name (index -1) or by index; false, with a log line,
    // when the name is too long or the heap has no room to grow into.
    static bool Put(const char* name, int index, ObjectHandle target, int triggerSlot, ObjectHandle subject,
                    const ScriptCell* args, int argCount, bool inCurrentPass, bool atFront);
    // Main thread: every kept post becomes a real one.
    static void PostWaiting();
    static int Waiting();
    // Drops every kept post and gives a grown inbox back to the heap.
    static void Clear();
};
