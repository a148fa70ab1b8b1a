#pragma once
// The script timers: each posts its message when it expires. (Placeholder
// until the run-time is built: keeps the time and holds no timers.)

class tavitimer {
public:
    // Module start hook: time 0, empty list, the pool created.
    static void Start();
    // Module clear hook: removes every timer.
    static void Clear();
    // Module stop hook: removes every timer, destroys the pool.
    static void Stop();
    // Per-frame: advances the clock and posts the expired timers' messages.
    static void Update(float frameTime);
    static float Time();
};
