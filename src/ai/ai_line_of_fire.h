#pragma once
// Line-of-fire checks: the can-shoot and grenade-hint queues. (Placeholder until the AI is built.)

class AILineOfFire {
public:
    // Start-list hook: the can-shoot queue (25, 4 per service) and the grenade-hint queue (30, 1 per service).
    static void Start();
    static void Restart();
    static void Shutdown();
    static void Tick(float frameTime);
};
