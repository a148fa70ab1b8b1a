/*
 * Gives each entity test a fresh entity system and services that record or answer from test data.
 * Posted messages collect in one global list, emptied at the start of a test. Teardown shuts the
 * system down before it takes the services away.
 */
#include "entity_fixture.h"

#include "world/collision/collision_stats.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_services.h"
#include "world/entity/level_globals.h"

namespace {

// Triggers handed to these services must really be FakeTrigger objects, since the pointer is
// simply cast back.
const FakeTrigger* Fake(const Trigger* trigger) { return reinterpret_cast<const FakeTrigger*>(trigger); }

std::vector<PostedMessage> g_postedEntityFixture;

EntityServices FakeServices() {
    EntityServices s;
    s.postMessage = [](const char* name, AIObject* target, const std::uint32_t* args, int count) {
        g_postedEntityFixture.push_back(PostedMessage{name, target, std::vector<std::uint32_t>(args, args + count)});
    };
    s.triggerUpdateKind = [](const Trigger* t) { return Fake(t)->updateKind; };
    s.triggerFlags = [](const Trigger* t) { return Fake(t)->flags; };
    s.triggerType = [](const Trigger* t) { return Fake(t)->type; };
    s.triggerRange = [](const Trigger* t) { return Fake(t)->range; };
    s.triggerEntityEnds = [](Trigger* t, GameEntity*) { ++reinterpret_cast<FakeTrigger*>(t)->entitiesEnded; };
    return s;
}

}  // namespace

std::vector<PostedMessage>& EntityTest::Posted() { return g_postedEntityFixture; }

void EntityTest::SetUp() {
    WorldEngineTest::SetUp();
    g_postedEntityFixture.clear();
    ResetCollisionCounters();
    SetEntityServices(FakeServices());
    // Shutting down first makes the pools start empty, whatever ran before.
    EntitySystemShutdown();
    GameEntityPoolsInit();
}

void EntityTest::TearDown() {
    EntitySystemShutdown();
    ClearLevelGlobals();
    SetEntityServices(EntityServices{});
    ResetCollisionCounters();
    WorldEngineTest::TearDown();
}

// Entities made earlier in the test do not survive this.
void EntityTest::RestartWithCounts(const std::vector<std::int32_t>& counts) {
    EntitySystemShutdown();
    GameEntityPoolsInit(counts.data());
}

// Returns null when creation fails. Each player is registered with 0, whatever its side.
TestEntity* EntityTest::MakePlayer(const RwV3d& position, int side) {
    TestEntity::Options o;
    o.kind = 0x10 | static_cast<std::uint32_t>(side);
    o.list = eListPlayers;
    o.withFrame = true;
    o.position = position;
    TestEntity* player = TestEntity::Create(o);
    if (player) {
        player->m_isPlayer = true;
        LevelGlobalSet(player, 0);
    }
    return player;
}
