#pragma once
// Posts made off the main thread (the loader's callbacks): kept in a small
// inbox under the message semaphore until the main thread turns them into
// real posts at the start of the next queue tick, in the order they came.
// Only the main thread touches the queue, its pools and the handle table.

#include "script/handle_table.h"
#include "script/script_cell.h"

class MessageInbox {
public:
    static constexpr int kCapacity = 32;
    static constexpr int kNameBytes = 64;

    // Keeps a post by name (index -1) or by index; false, with a log line,
    // when the inbox is full or the name too long.
    static bool Put(const char* name, int index, ObjectHandle target, int triggerSlot, ObjectHandle subject,
                    const ScriptCell* args, int argCount, bool inCurrentPass, bool atFront);
    // Main thread: every kept post becomes a real one.
    static void PostWaiting();
    static int Waiting();
    // Drops every kept post.
    static void Clear();
};
