#pragma once
// Vision: sight checks of AI entities. (Placeholder until the AI is built.)

#include "core/fixed_pool.h"

class AIVision {
public:
    // Start-list hook: the pool m_freeVisionParams (64 x 28) and two sight queues of 32.
    static void Start();
    static void Restart();
    static void Shutdown();
    static const FixedPool& VisionParamsPool();
};
