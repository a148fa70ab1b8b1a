#pragma once
// A started engine and entity system with recording stand-ins for the
// services of the areas above the world: level triggers are FakeTriggers,
// and every named message an entity posts is kept.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "test_entity.h"
#include "world_engine_fixture.h"

struct FakeTrigger {
    int type = 0;
    std::uint64_t flags = 0;
    float range = 0.0f;
    int updateKind = -1;
    int entitiesEnded = 0;

    Trigger* AsTrigger() { return reinterpret_cast<Trigger*>(this); }
};

struct PostedMessage {
    std::string name;
    const AIObject* target;
    std::vector<std::uint32_t> args;
};

class EntityTest : public WorldEngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the entity system again with these nine pool counts.
    void RestartWithCounts(const std::vector<std::int32_t>& counts);
    // A listed player entity with a frame at the position, as level global 0.
    TestEntity* MakePlayer(const RwV3d& position, int side = 1);

    // A trigger that lives until the entity system is shut down.
    FakeTrigger* NewTrigger() { return &m_triggers.emplace_back(); }

    static std::vector<PostedMessage>& Posted();

private:
    std::deque<FakeTrigger> m_triggers;
};
