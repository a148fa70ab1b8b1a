#pragma once
// Places a flock of shrimps: cheap moving scenery that glides along a
// spline path. Each spawn the spawn pools or the script ask of it releases
// one item at the path's start; for the pools' count every item stands for
// one live entity of the level's one shared shrimp entity.

#include "god/god_id.h"
#include "levelobjects/scenery/shrimp_spawner.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class ShrimpTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "ShrimpTrigger";
    static constexpr std::uint32_t kConsoleSize = 0xF8;
    static constexpr int kType = 33;
    static constexpr std::int32_t kUnlimited = 0x7FFFFFFF;

    ShrimpTrigger();
    ~ShrimpTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return kType; }
    int GetMaxPoolCount() const override { return remaining; }
    void SetNumSpawnableEntities(int add, int n) override;
    int GetPoolBank() const override { return 1; }
    int GetPoolSlot() const override { return 4; }
    // The shared shrimp entity when an item was released, else none.
    GameEntity* CreateEntity() override;

    GodID modelId;
    GodID pathId;
    float itemSpeed = 0.0f;
    // Level data without a count leaves the trigger unlimited.
    std::int32_t remaining = kUnlimited;
    float spawnChance = 1.0f;
    ShrimpSpawner spawner;
};
