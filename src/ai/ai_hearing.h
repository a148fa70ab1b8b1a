#pragma once
// Hearing: noise notices to AI listeners. (Placeholder until the AI is built.)

#include "core/fixed_pool.h"

class AIHearing {
public:
    // Start-list hook: the pools m_freeHearingParams (25 x 12) and m_freeLongSound (10 x 36).
    static void Start();
    static void Restart();
    static void Shutdown();
    static const FixedPool& HearingParamsPool();
    static const FixedPool& LongSoundPool();
};
