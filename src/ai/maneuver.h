#pragma once
// Squad maneuvers. (Placeholder until the AI is built.)

class Maneuver {
public:
    // Start-list hook: the maneuver pools (32 large, 32 normal) and 64 handle slots.
    static void Start();
    static void Restart();
    static void Shutdown();
};
