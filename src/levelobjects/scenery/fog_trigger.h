#pragma once
// When the player walks in, the fog distance and the far clip move from
// where they are towards the trigger's values over its times (seconds at 30
// frame units each, so a time of 1 ramps over half a second; 0 jumps).

#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class FogTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "FogTrigger";
    static constexpr std::uint32_t kConsoleSize = Trigger::kConsoleSize + 0x10;
    static constexpr float kFramesPerTimeUnit = 30.0f;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 38; }
    // The proximity system calls it for the player only.
    void OnClassEnter(GameEntity* entity) override;

    float m_fogDistance = 20000.0f;
    float m_fogTime = 0.0f;
    float m_clipDistance = 20000.0f;
    float m_clipTime = 0.0f;
};
