#pragma once
// The periodic cover-point search. (Placeholder until the AI is built.)

class AICoverSearch {
public:
    // Start-list hook (empty).
    static void Start();
    static void Restart();
    static void Shutdown();
};
