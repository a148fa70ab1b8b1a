#pragma once
// Distance checks of AI characters: between the AI and an object, its
// target, every entity of a kind, its followed point, its defend point or
// its cover point. A check is in range while the distance lies in its band
// [min, max]; it posts the event it wants ("TargetInRange",
// "TargetOutOfRange" or the script's own message) or, for the kinds that
// scan every entity, keeps the distances of the AI's target memory. Checks
// are served a few a frame from two service lists; each list entry carries
// the 32-bit handle of its params record (serial << 16 | slot).

#include "core/fixed_pool.h"
#include "script/messaging/tavisched.h"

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

using DistanceCheckEntry = tavisched::Entry;

class AIDistanceChecks {
public:
    static constexpr int kParamsRecords = 97;
    static constexpr int kConsoleParamsSize = 36;
    static constexpr int kFirstListCapacity = 32;
    static constexpr int kSecondListCapacity = 64;
    static constexpr int kFirstListBudget = 3;
    static constexpr int kSecondListBudget = 21;

    // Module hooks: the pool m_freeDistanceParams (97 records) and the two
    // lists.
    static void Start();
    static void Restart();
    static void Shutdown();
    static void Tick(float frameTime);
    static const FixedPool& DistanceParamsPool();

    // A filled record with a handle of its own; none when the pool or the
    // handle table is full.
    static DistanceParams* MakeParams(int type, int oneShot, int wantInRange, ScriptObject* target, int inMessage,
                                      int outMessage, float min, float max);
    // Type 6 takes an entry of the first list and a type-5 entry of the
    // second; types 3, 5 and 7-10 go to the second list, the others to the
    // first. The entry, or none when a list, the pool or the table is full.
    static DistanceCheckEntry* Register(ScriptObject* watcher, int type, int oneShot, int wantInRange,
                                        ScriptObject* target, int inMessage, int outMessage, float min, float max);
    static void Unregister(ScriptObject* watcher);
    static void UnregisterEntry(DistanceCheckEntry* entry);
    // The entry a script's handle names, when one of the two lists holds it.
    static DistanceCheckEntry* FromHandle(std::uint32_t entryHandle);
    static DistanceParams* GetParams(std::uint32_t handle);

    // The service and remove functions of both lists.
    static int Service(ScriptObject* target, std::uint32_t paramsHandle, std::uint32_t, std::uint32_t);
    static void OnRemove(ScriptObject* target, std::uint32_t paramsHandle, std::uint32_t, std::uint32_t);

    static int EntryCount();
    static const tavisched& FirstList();
    static const tavisched& SecondList();
};

// The windowed band: a player's height taken 120 lower; out of range when
// a's height is more than 125 below or more than 200 above b's; then the
// squared distance of the adjusted positions in [min2, max2]. The distance
// goes to outDistance (when given) whenever the window holds.
bool IsEntityWithinRange(GameEntity* a, GameEntity* b, float* outDistance, float min2, float max2);
inline bool IsEntityWithinRange(GameEntity* a, GameEntity* b, float min2, float max2) {
    return IsEntityWithinRange(a, b, nullptr, min2, max2);
}
