#pragma once
// Distance checks between AI entities: a params record per check in two
// service lists (32 and 64 entries). The measurements come later: the tick
// serves nothing yet.

#include "core/fixed_pool.h"

#include <cstdint>

class GameEntity;
class ScriptObject;

struct DistanceParams {
    std::uint32_t handle;
    std::int32_t type;
    float min2;
    float max2;
    std::uint32_t targetHandle;
    std::int32_t targetSerial;
    std::int32_t inMessage;   // -1: "TargetInRange"
    std::int32_t outMessage;  // -1: "TargetOutOfRange"
    std::uint32_t flags;      // bit 0 one-shot, bit 1 wants in-range events
};

// An entry of one of the two lists.
struct DistanceCheckEntry {
    ScriptObject* watcher;
    DistanceParams* params;
};

class AIDistanceChecks {
public:
    static constexpr int kParamsRecords = 97;
    static constexpr int kConsoleParamsSize = 36;
    static constexpr int kFirstListCapacity = 32;
    static constexpr int kSecondListCapacity = 64;

    // Module hooks: the pool m_freeDistanceParams (97 x 36) and the two lists.
    static void Start();
    static void Restart();
    static void Shutdown();
    static const FixedPool& DistanceParamsPool();

    // Type 6 takes an entry of the first list and a type-5 entry of the
    // second; types 3, 5 and 7-10 go to the second list, the others to the
    // first. The entry, or none when a list or the pool is full.
    static DistanceCheckEntry* Register(ScriptObject* watcher, int type, int oneShot, int wantInRange,
                                        ScriptObject* target, int inMessage, int outMessage, float min, float max);
    static void Unregister(ScriptObject* watcher);
    static void UnregisterEntry(DistanceCheckEntry* entry);
    // The check a script's handle names; none for other handles.
    static DistanceCheckEntry* FromHandle(std::uint32_t handle);
    static void Tick(float frameTime);

    static int EntryCount();
};

// The windowed band: the first entity's height within [other - 125,
// other + 200] (the player's taken 120 lower) and the squared distance in
// [min2, max2].
bool IsEntityWithinRange(GameEntity* a, GameEntity* b, float min2, float max2);
