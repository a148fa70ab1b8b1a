#pragma once
// The level object that stands for one pickup: it creates a PickupEntity
// at its place when asked, limits how many it may create (the limit comes
// back at every system restart), and replaces a taken pickup after a delay
// once the local player is near. The pickup itself is made through a hook
// the game installs (pickups live above this area).

#include "framework/cevent.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class PickupTrigger;

struct PickupTriggerServices {
    // The pickup of the trigger; none when it cannot be made.
    GameEntity* (*createPickup)(PickupTrigger* trigger) = nullptr;
};

void SetPickupTriggerServices(const PickupTriggerServices& services);
const PickupTriggerServices& GetPickupTriggerServices();

class PickupTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "PickupTrigger";
    static constexpr std::uint32_t kConsoleSize = 0xE0;
    static constexpr int kType = 24;
    // A replacement comes only while the player is nearer than 5000 units.
    static constexpr float kReplaceDistanceSquared = 2.5e7f;

    PickupTrigger();
    ~PickupTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return kType; }
    GameEntity* CreateEntity() override;
    void HandleEvents(const CEventMessage& message) override;

    // The player took a pickup of this trigger: the replacement countdown
    // starts, unless one is pending or the trigger never replaces.
    void OnPickedUp();

    std::int32_t m_pickupType = -1;
    std::int32_t m_amount = 0;
    std::int32_t m_dropped = 1;
    float m_respawnTime = -60.0f;  // frames; not above 0: never replaced
    float m_respawnTimer = 0.0f;
    std::int32_t m_respawnPending = 0;
    std::int32_t m_spawnsLeft = -1;  // negative: no limit
    std::int32_t m_spawnLimit = -1;

private:
    void LinkTick(bool on);

    CEvent m_tick;
    bool m_tickLinked = false;
};
