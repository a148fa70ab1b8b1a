#pragma once
// Vision: sight checks of AI entities. Every registration takes two params
// records (one for the target list, one for the scan list), so at most 32
// objects are registered at once, as many as there are AI slots. The sight
// tests themselves come later: the ticks serve nothing yet.

#include "core/fixed_pool.h"

#include <cstdint>

class AIObject;
class GameEntity;
class ScriptObject;

struct VisionParams {
    std::uint32_t handle;
    std::int32_t type;  // 2 every entity of another side, 3 one named AI object
    float range2;
    std::uint32_t targetHandle;
    std::int32_t targetSerial;
    std::uint32_t lastTime;
    std::uint32_t countdown;  // low byte
};

class AIVision {
public:
    static constexpr int kParamsRecords = 64;
    static constexpr int kConsoleParamsSize = 28;
    static constexpr int kListCapacity = 32;

    // Module hooks: the pool m_freeVisionParams (64 x 28) and the two lists of 32.
    static void Start();
    static void Restart();
    static void Shutdown();
    static const FixedPool& VisionParamsPool();

    // An object (the AI's state machine object) joins both lists; an object
    // already registered stays as it is.
    static void Register(ScriptObject* object, int type, AIObject* target);
    static void Unregister(ScriptObject* object);
    // An immediate sight test of one entity.
    static void TestNow(GameEntity* observer, GameEntity* target);
    static void Tick(float frameTime);

    static int RegisteredCount();
    static bool IsRegistered(const ScriptObject* object);
    static int sm_testsAsked;
};
