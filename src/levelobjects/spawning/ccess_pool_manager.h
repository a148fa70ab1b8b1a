#pragma once
// The spawn pools: the triggers the level script enrols, per side, and ten
// timed slots (five per side) that keep up to a set number of live
// entities by drawing on those triggers. The current CCESSPoolTrigger
// carries the slots' settings; without one, or while switched off, nothing
// is made. Works only through the trigger's pool operations.

#include <cstdint>

class CCESSPoolTrigger;
class GameEntity;
class Trigger;

class CCESSPoolManager {
public:
    static constexpr int kTrackerCount = 100;
    static constexpr int kSpecialCount = 25;
    static constexpr int kSlots = 5;
    static constexpr int kBanks = 2;

    // Module hooks: the two tracker pools and the state.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
    static void Tick(float frameTime);

    // Enrols the trigger on its side (bank 1 or 2); nothing for another
    // side or when it is enrolled already.
    static void Toggle(Trigger* trigger);
    // Withdraws the trigger and forgets it as any slot's last used one.
    static void RemoveTracker(Trigger* trigger);
    // Withdraws every trigger of pool slot `slot`, all when slot < 0.
    static void ClearPools(int slot);
    // on: the pool trigger becomes the manager; off: when it is the
    // manager, there is none.
    static void SetManager(Trigger* trigger, int on);
    static void SetEnabled(int on) { s_enabled = on; }
    static void ChangePoolSize(int slot, int bank, int size);
    // One entity from the trigger outside the timed slots; none when there
    // is no manager, no record, its slot is full or the trigger fails.
    static GameEntity* SpecialCreation(Trigger* trigger);
    // A pool-made or specially made entity died or went away.
    static void OnEntityReleased(GameEntity* entity);

    // --- Queries (script and tests) ---
    static CCESSPoolTrigger* Manager() { return s_manager; }
    static int Enabled() { return s_enabled; }
    static int Live(int bank, int slot);
    static float Countdown(int bank, int slot);
    static Trigger* Current(int bank, int slot);
    static int TrackerCount(int side);
    static int SpecialCount() { return s_specialCount; }
    // Entities the timed slots made from the trigger; -1 when not enrolled.
    static int Spawned(const Trigger* trigger);

private:
    struct TriggerTracker;
    struct SpecialTracker;
    struct SpawnSlot {
        Trigger* current = nullptr;
        float countdown = 0.0f;
        std::int32_t live = 0;
    };

    static void Reset();
    static void ReturnAll();
    static void Unlink(int list, TriggerTracker* tracker);
    static void ForgetCurrent(const Trigger* trigger);
    static void Refill(int bank, int slot, float frameTime);
    static bool PickAndCreate(int bank, int slot);
    static void ReleaseSpecial(const Trigger* trigger);

    static TriggerTracker* s_trackers[kBanks];
    static int s_trackerCount[kBanks];
    static SpecialTracker* s_specials;
    static int s_specialCount;
    static CCESSPoolTrigger* s_manager;
    static int s_enabled;
    static SpawnSlot s_slots[kBanks][kSlots];
};
