#pragma once
// Squads of AI entities. (Placeholder until the AI is built.)

#include "core/fixed_pool.h"

class Squad {
public:
    // Start-list hook: the pool m_freeSquadList (25 x 864).
    static void Start();
    static void Restart();
    static void Shutdown();
    static const FixedPool& SquadPool();
};
