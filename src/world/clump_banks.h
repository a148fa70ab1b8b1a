#pragma once
// The clump banks streamed while a level runs. (Placeholder until the banks are built.)

class ClumpBanks {
public:
    static void Init();
    // Per frame.
    static void Update();
    // Restart-list hook.
    static void Shutdown();
    // Shutdown-list hook.
    static void Reset();
};
