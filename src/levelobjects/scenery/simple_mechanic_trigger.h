#pragma once
// Places a scripted mechanism (a lift, a door, a target on a rail): its
// model, script, spline path and speed, its hit points and which hits hurt
// it. The mechanism is made when something asks the trigger for its entity.

#include "god/god_id.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class GodAsset;

class SimpleMechanicTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "SimpleMechanicTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x110;
    static constexpr int kType = 17;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return kType; }
    const GodID* GetModelId() const override { return &m_objectId; }
    GameEntity* CreateEntity() override { return CreateMechanism(); }
    // The new mechanism, or none while the model is not loaded.
    GameEntity* CreateMechanism();

    GodID m_modelId;
    GodID m_scriptClass;
    GodID m_task;
    GodID m_objectId;
    std::int32_t m_altModel = 0;
    std::int32_t m_attr4 = 0;
    GodID m_splinePath;
    float m_splineSpeed = 0.0f;
    std::int32_t m_hitPoints = 0;
    std::uint32_t m_destroyParticles = 0;
    std::int32_t m_shooterBit32Hurts = 1;
    std::int32_t m_shooterBit33Hurts = 1;
    std::int32_t m_bulletsHurt = 1;
    std::int32_t m_explosionsHurt = 1;

private:
    static int ParticlesArrived(GodAsset* record, void* trigger, void*);
};
