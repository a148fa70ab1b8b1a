#pragma once
// The one entity that stands for every shrimp item of the level in the
// spawn pools' count: no model and nothing of its own. Its kind word is the
// shrimp class with side bit 1, so each item's release counts against the
// pools' side-1 slot of its creating trigger.

#include "world/entity/game_entity.h"

class ShrimpEntity : public GameEntity {
public:
    static constexpr int kConsoleSize = 928;

    // None when no entity memory can be had or the creation failed.
    static ShrimpEntity* Create(Trigger* trigger);
    int UsesAsset(GodID) override { return 0; }
};
