#pragma once
// Periodic A* checks of AI entities. (Placeholder until the AI is built.)

class AIAStarChecks {
public:
    // Start-list hook: the A*-check queues (75 and 32 entries, 1 per service).
    static void Start();
    static void Restart();
    static void Shutdown();
};
