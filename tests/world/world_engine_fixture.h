#pragma once
// A started engine with the game's object plug-ins attached, two test
// entities with handles (outside the pools), and clumps built from the
// writers.

#include <vector>

#include "platform/rw/rp_clump.h"
#include "rwwriter/clump_writer.h"
#include "support/rw_engine_fixture.h"
#include "test_entity.h"
#include "world/entity/entity_handle.h"

class WorldEngineTest : public RwEngineTest {
protected:
    void AttachPlugins() override;
    void SetUp() override;
    void TearDown() override;

    RpClump* ReadClump(const rwwriter::ClumpDesc& desc);
    // A clump of n box atomics, each on its own frame under the root.
    RpClump* BoxClump(int n);
    void ExpectNothingAlive();

    GameEntity* entityA = nullptr;
    GameEntity* entityB = nullptr;
    EntityHandle handleA = 0;
    EntityHandle handleB = 0;

private:
    alignas(16) unsigned char m_a[sizeof(TestEntity)] = {};
    alignas(16) unsigned char m_b[sizeof(TestEntity)] = {};
};
