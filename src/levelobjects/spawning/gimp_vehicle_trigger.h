#pragma once
// The level object that places a scripted puppet vehicle: its vehicle
// definition, kind (plain or armed), script class and task, hit points,
// armour and starting speeds. The vehicles live above this area: the game
// installs their maker.

#include "god/god_id.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class GimpVehicleTrigger;
class GodVehicleDef;

struct GimpVehicleTriggerServices {
    // Makes the vehicle of kind 0 (plain) or 1 (armed); none when it cannot
    // be made.
    GameEntity* (*createVehicle)(GimpVehicleTrigger* trigger, int armed) = nullptr;
};

void SetGimpVehicleTriggerServices(const GimpVehicleTriggerServices& services);
const GimpVehicleTriggerServices& GetGimpVehicleTriggerServices();

class GimpVehicleTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "GimpVehicleTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x120;
    static constexpr int kType = 35;
    static constexpr int kVehicleDefType = 39;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return kType; }
    GameEntity* CreateEntity() override;

    // The loaded vehicle definition of m_vehicleDef, or none.
    GodVehicleDef* VehicleDef() const;

    GodID m_vehicleDef;
    GodID m_scriptClass;
    GodID m_task;
    GodID m_objectId;
    // 0 plain, 1 armed; other values make nothing.
    std::int32_t m_kind = -1;
    std::int32_t m_hitPoints = 200;
    std::int32_t m_armour = 500;
    float m_moveSpeed = 0.0f;
    float m_rotSpeed = 0.0f;
    std::int32_t m_keepLoaded = 0;
    std::int32_t m_attr4 = 0;
};
