#pragma once
// The action queue: posted messages wait here, first in first out, until
// the frame drains the queue once. A message posted while the queue drains
// goes into the same pass or the next, as its poster asks: inCurrentPass
// and atFront, right after the entry being delivered; inCurrentPass alone,
// at the end of the pass; otherwise at the tail, for the next frame. A pass
// delivers at most kPassExtra messages beyond those it began with, and a
// state machine's posts past its frame's allowance go to the tail: what is
// left waits for the next frame. Main thread only.

#include "core/fixed_pool.h"
#include "script/objects/handle_table.h"

#include <cstdint>

class AIObject;

enum ScriptActionKind : std::uint32_t {
    eActionDeliverMessage = 16,
};

struct ScriptAction {
    std::uint32_t kind;
    ObjectHandle sender;   // the posting script object; 0 for game code
    ObjectHandle message;  // kind 16: the ScriptMessage
    ScriptAction* next;
};

class ScriptActionQueue {
public:
    // Far more than a frame's events post into their own pass: a handler
    // that posts its own message there would never let the pass end.
    static constexpr int kPassExtra = 1000;

    // Module start hook: the pool of 1000 actions, an empty queue.
    static void Start();
    // Module clear hook: discards every queued message.
    static void Clear();
    // Module stop hook: discards all and destroys the pool.
    static void Stop();
    // Frees every queued message and entry without delivering it.
    static void DiscardAll();

    // Queues an action. When the pool is exhausted nothing is queued, the
    // message is freed and the answer is false.
    static bool Enqueue(ObjectHandle sender, std::uint32_t kind, ObjectHandle message, bool inCurrentPass, bool atFront);
    // Per frame: posts waiting in the inbox become real posts, "Tick" is
    // posted while the level runs, then every entry of the pass is
    // delivered.
    static void Tick(float frameTime);
    // Removes queued targeted messages of one index addressed to the AI
    // object (after the entry being delivered, while the queue drains).
    static void PurgeForObject(AIObject* aiObject, int messageIndex);

    // Counts the frames, one a Tick.
    static std::uint32_t Frame();
    static bool Draining();
    static int QueuedCount();
    static const ScriptAction* Head();
    static const FixedPool& ActionPool();
};
