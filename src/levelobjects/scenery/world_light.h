#pragma once
// A light placed by level data. Its type attribute creates the light (a new
// type replaces it, the same type keeps it); colour, radius, cone and flags
// are applied whenever they change, and the level's lighting is recomputed.
// An ambient light becomes the level's ambient light, a directional one its
// directional light. A moved placement moves the light.

#include "levelobjects/trigger/trigger.h"
#include "world/entity/light_ref.h"

#include <cstdint>

class WorldLight : public Trigger {
public:
    static constexpr const char* kClassName = "WorldLight";
    static constexpr std::uint32_t kConsoleSize = Trigger::kConsoleSize + 0x20;

    enum Attribute : std::uint32_t {
        eAttrType = 0,
        eAttrConeAngle = 1,  // degrees
        eAttrRadius = 2,
        eAttrFlags = 3,
        eAttrColour = 4,
    };

    ~WorldLight() override;
    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 3; }

    // The engine's light type for the data (0 none, 1 directional, 2
    // ambient, 3-5 point, spot and soft spot); other data unchanged.
    static std::int32_t LightTypeOf(std::int32_t data);
    void ApplySettings();

    RpLight* Light() const { return m_light.Get(); }

    std::int32_t m_lightType = 0;
    float m_coneAngle = 0.78539816f;
    float m_radius = 1000.0f;
    std::int32_t m_lightFlags = 3;
    std::uint32_t m_colour = 0xFFFFFFFFu;

private:
    void HandleSystemCommands(const AttributePacket& packet);
    bool CreateLight(const AttributePacket& packet);

    LightRef m_light;
};
