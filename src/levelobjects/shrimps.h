#pragma once
// The shrimp spawners. (Placeholder until the level objects are built.)

#include "core/fixed_pool.h"

class Shrimps {
public:
    // Module start hook: the pool Shrimps (500 x 16).
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
    static void Tick(float frameTime);
    static const FixedPool& ShrimpPool();
};
