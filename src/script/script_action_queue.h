#pragma once
// The script action queue: named messages waiting for the delivery tick.
// (Placeholder until the script run-time is built: holds its pool of
// queued actions and delivers nothing.)

#include "core/fixed_pool.h"

class ScriptActionQueue {
public:
    // Module start hook: the pool of 1000 actions of 16 bytes, an empty queue.
    static void Start();
    // Module clear hook: discards every queued message.
    static void Clear();
    // Module stop hook: discards all and destroys the pool.
    static void Stop();
    // Per-frame: posts "Tick" when enabled, then delivers every queued message.
    static void Tick(float frameTime);
    static const FixedPool& ActionPool();
};
