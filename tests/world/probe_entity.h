#pragma once
// A test entity for the collision and hit tests: it can answer as a
// soldier, player or vehicle, sit in a vehicle, carry a contact record and
// an AI controller stand-in, give a chosen hit-box answer, and counts the
// reactions and tests the queries ask of it.

#include "test_entity.h"

#include <functional>
#include "world/collision/entity_move_collision.h"

struct FakeController {
    std::uint32_t target = 0;
    bool wantsHitNotices = false;
    std::uint32_t contactRange = 0;
    std::uint32_t state = 0;
};

class ProbeEntity : public TestEntity {
public:
    static constexpr int kConsoleSize = 1040;

    struct Options : TestEntity::Options {
        Options() { size = kConsoleSize; }
    };
    static ProbeEntity* Create(const Options& options);

    SoldierEntity* AsSoldierEntity() override { return m_soldier ? reinterpret_cast<SoldierEntity*>(this) : nullptr; }
    VehicleEntity* AsVehicleEntity() override { return m_vehicleClass ? reinterpret_cast<VehicleEntity*>(this) : nullptr; }
    GameEntity* GetVehicle() override { return m_inVehicle; }
    AIData* GetAIController() override { return m_controller ? reinterpret_cast<AIData*>(m_controller) : nullptr; }
    ContactRecord* GetContactRecord() override { return m_hasRecord ? &m_record : nullptr; }
    int OnHitByExplosion(const ExplosionRecord*) override {
        if (m_onBlast) m_onBlast();
        return ++m_explosions;
    }
    int OnCollisionByEntity(GameEntity*) override {
        ++m_struckBy;
        if (m_onStruck) m_onStruck();
        return 1;
    }
    int OnEntityImpact(GameEntity*) override { return ++m_impacts; }
    void OnTargetHit(GameEntity*, const HitRecord*) override { ++m_targetHits; }
    int TraceRay(int mode, const RwLine* segment, float* t, float scale) override {
        ++m_traceRays;
        return GameEntity::TraceRay(mode, segment, t, scale);
    }
    int TestHitBoxes(int, const void*, float* t, void*) override {
        ++m_hitBoxTests;
        if (t) *t = m_hitBoxT;
        return m_hitBoxAnswer;
    }

    bool m_soldier = false;
    bool m_vehicleClass = false;
    GameEntity* m_inVehicle = nullptr;
    FakeController* m_controller = nullptr;
    bool m_hasRecord = false;
    ContactRecord m_record;
    int m_explosions = 0;
    std::function<void()> m_onBlast;
    int m_struckBy = 0;
    std::function<void()> m_onStruck;
    int m_impacts = 0;
    int m_targetHits = 0;
    int m_traceRays = 0;
    int m_hitBoxTests = 0;
    int m_hitBoxAnswer = 0;
    float m_hitBoxT = 0.5f;
};

// Entity services that read the FakeController, on top of the fixture's.
void InstallFakeControllerServices();
