#pragma once
// Proximity triggers for the world tests: FakeProximityTriggers stand for
// level triggers behind the proximity services, and every notice the
// proximity system gives is written down as a line ("enter 3 e1").

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "entity_fixture.h"
#include "world/proximity/proximity_records.h"
#include "world/proximity/trigger_volume.h"

struct FakeProximityTrigger {
    int type = 11;
    std::uint64_t flags = 0x1;
    ProximityMessageTable* table = nullptr;
    int slot = -1;
    TriggerVolume volume;
    std::int32_t words[5] = {};
    int cameraFacing = 0;
    int cameraPosition = 0;

    Trigger* AsTrigger() { return reinterpret_cast<Trigger*>(this); }
    static FakeProximityTrigger* Of(const Trigger* t) {
        return reinterpret_cast<FakeProximityTrigger*>(const_cast<Trigger*>(t));
    }
};

class ProximityTest : public EntityTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A registered trigger (not yet in the grid unless it is active).
    FakeProximityTrigger* Sphere(const RwV3d& centre, float radius, int type = 11);
    FakeProximityTrigger* Box(const RwV3d& centre, float a, float b, float c, int type = 11);
    FakeProximityTrigger* Register(FakeProximityTrigger t);
    // An entity with a frame and proximity testing on.
    TestEntity* Walker(const RwV3d& position, std::uint32_t kind = 0x20, int list = eListSoldiers);
    static void MoveTo(TestEntity* e, const RwV3d& position);
    // Each entity's proximity update, as the frame runs them.
    static void Update(TestEntity* e);
    // The notices since the last call, and their count by kind.
    static std::vector<std::string> Notices();
    // Names an entity in the notices (else "?").
    static void Name(const GameEntity* e, const std::string& name);
    // What the level's section-selection flag reads.
    static int& SectionFlag();

    std::deque<FakeProximityTrigger> m_proximityTriggers;
};
