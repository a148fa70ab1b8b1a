#pragma once
// A destructible scenery object: it counts hit points from bullets,
// explosions and vehicles and reports every hit to its script, which swaps
// it for its destroyed model when it sees fit. Class bits 0x10000.

#include "god/god_id.h"
#include "world/entity/game_entity.h"

#include <cstdint>

// What the mesh-swap trigger gives its entity.
struct MeshSwapDestructableData {
    GodID model;
    GodID destroyedModel;
    GodID stateMachine;
    GodID taskList;
    GodID namedObject;
    std::uint32_t destructionParticles = 0;  // 0: none
    std::int32_t hitPoints = 0;
    bool keepCollision = false;
    // The four damage-permission words, in their order (scripts set and
    // read them as allies, enemies, bullets and explosions).
    std::int32_t side1Hits = 1;
    std::int32_t side2Hits = 1;
    std::int32_t bulletDamage = 1;
    std::int32_t explosionDamage = 1;
};

class MeshSwapDestructableEntity : public GameEntity {
public:
    static constexpr int kConsoleSize = 976;

    static MeshSwapDestructableEntity* Create(Trigger* trigger, const MeshSwapDestructableData& data);
    ~MeshSwapDestructableEntity() override;

    MeshSwapDestructableEntity* AsMeshSwapDestructableEntity() override { return this; }
    int UsesAsset(GodID asset) override;
    int OnEntityImpact(GameEntity* other) override;
    int OnHitByBullet(const HitRecord* hit) override;
    int OnHitByExplosion(const ExplosionRecord* explosion) override;
    AIObject* GetAIObject() override;
    std::uint32_t GetAIObjectHandle() override { return m_aiObjectHandle; }
    void SetAIObjectHandle(std::uint32_t handle) override { m_aiObjectHandle = handle; }
    int GetHitPoints() override { return m_hitPoints; }
    void Shutdown() override;
    virtual int Setup(Trigger* trigger);

    // The native SwapToDestroyedVersion.
    void SwapToDestroyedVersion();

    std::uint32_t m_aiObjectHandle = 0;
    std::int32_t m_hitPoints = 0;
    std::int32_t m_initialised = 0;
    MeshSwapDestructableData m_data;
};
