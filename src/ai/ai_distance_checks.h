#pragma once
// Distance checks between AI entities. (Placeholder until the AI is built.)

#include "core/fixed_pool.h"

class AIDistanceChecks {
public:
    // Start-list hook: the pool m_freeDistanceParams (97 x 36) and the two queues.
    static void Start();
    static void Restart();
    static void Shutdown();
    static const FixedPool& DistanceParamsPool();
};
