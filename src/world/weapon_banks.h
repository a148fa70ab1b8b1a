#pragma once
// The three weapon bank slots. (Placeholder until the banks are built.)

class WeaponBanks {
public:
    static void Init();
    // Restart-list hook.
    static void Reset();
    // Shutdown-list hook.
    static void Shutdown();
};
