#pragma once
// The script timers: a script object asks for a message to be posted to
// its AI object after a delay; the frame advances the timer clock (in
// 60 Hz frame units) and posts every message whose time has passed. An
// object has at most one timer per message. Main thread only.

#include "core/fixed_pool.h"
#include "script/objects/handle_table.h"

#include <cstdint>

class ScriptObject;

struct ScriptTimer {
    ObjectHandle owner;
    std::int32_t messageIndex;
    std::uint32_t userValue;  // the posted message's one argument cell
    std::int32_t ownerSerial;
    float expiry;  // clock time at which it fires
    ScriptTimer* next;
    std::uint32_t poolLink;  // room for the pool's free link
};

class tavitimer {
public:
    // Module start hook: clock 0, no timers, the pool of 200 made.
    static void Start();
    // Module clear hook: removes every timer.
    static void Clear();
    // Module stop hook: removes every timer, destroys the pool.
    static void Stop();

    // Replaces the owner's timer of the message by one that fires delay
    // frame units from now, after every timer due no later. Null, with no
    // timer set, for a null owner, a message index the image has not, a
    // delay that is not a number, or a full pool.
    static ScriptTimer* Add(ScriptObject* owner, std::uint32_t userValue, int messageIndex, float delay);
    static void Cancel(const ScriptObject* owner, int messageIndex);
    static void CancelOwner(const ScriptObject* owner);
    // Advances the clock; each timer due strictly before it posts its
    // message (when its owner still lives) and goes.
    static void Update(float frameTime);

    static float Time();
    static int Count();
    static const ScriptTimer* Head();
    // A timer's number for scripts: its place in the pool + 1 (0 for none).
    static std::int32_t TimerNumber(const ScriptTimer* timer);
    static const FixedPool& Pool();
};
