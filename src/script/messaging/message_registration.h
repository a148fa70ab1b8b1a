#pragma once
// A receiver of one message index: a state-machine handler, a callback of
// game code or a waiting task, with the filter that broadcasts must pass.
// Registrations are named by their index in the registration pool (-1 =
// none) and linked per message index, newest first.

#include "script/objects/handle_table.h"

#include <cstdint>

struct ScriptMessage;

enum MessageRegistrationKind : std::uint8_t {
    eRegistrationFree = 0,
    eRegistrationHandler = 1,   // a state machine's handler
    eRegistrationCallback = 2,  // a function of game code
    eRegistrationTask = 3,      // a waiting task
};

enum MessageRegistrationFlags : std::uint8_t {
    eRegistrationRemovePending = 1,  // removed while its message was delivered
    eRegistrationInactive = 2,       // hidden by a newer handler of its state machine
    eRegistrationReactivate = 4,     // becomes active again after the pass
};

// A callback gets its user data and the message; 0 ends the registration.
using MessageCallback = int (*)(void* userData, ScriptMessage* message);

struct MessageRegistration {
    ObjectHandle owner;        // kinds 1 and 3: the state machine or task
    MessageCallback callback;  // kind 2
    void* context;             // kind 1: the state record; 2: the user data; 3: the task's input
    const unsigned char* handlerRecord;  // kind 1: the state's 8-byte handler entry
    std::int16_t objectNext;   // kind 1: next in its state machine's list of active handlers
    std::int16_t shadowed;     // kind 1: the older handler it hides; -1 = none
    std::int16_t chainNext;    // next of the same message index; -1 = end
    std::int16_t chainPrev;    // previous; -1 = the chain's head
    std::int32_t messageIndex;
    std::uint8_t matchParam;   // group key of filter test 2
    std::uint8_t filterMode;   // low nibble the test, high nibble its sense (2: pass on a match)
    std::uint8_t flags;
    std::uint8_t kind;         // eRegistrationFree while in the pool
    std::uint32_t poolLink;    // room for the pool's free link
};
