#pragma once
// A volume through which the player gets into and out of a vehicle: it
// hands the player a script task for getting in or out, once a named group
// message has enabled that direction (a direction without a message is
// enabled from the start). A restart disables it again until the message
// comes anew.

#include "framework/cevent.h"
#include "levelobjects/spawning/player_vehicle_trigger.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

struct ScriptMessage;

class VehicleEnterExitTrigger : public Trigger, public PlayerVehicleTrigger {
public:
    static constexpr const char* kClassName = "VehicleEnterExitTrigger";
    static constexpr std::uint32_t kConsoleSize = 0xF0;
    static constexpr int kType = 26;
    static constexpr int kTaskType = 12;
    static constexpr int kFilterMode = 34;
    static constexpr const char* kGroupRecord = "VehicleEnterExitGroup";

    VehicleEnterExitTrigger();
    ~VehicleEnterExitTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return kType; }
    void HandleEvents(const CEventMessage& message) override;
    void OnClassEnter(GameEntity* entity) override { OnEnter(entity); }
    void OnClassLeave(GameEntity* entity) override { OnLeave(entity); }

    // 1 when the entity is a player that may get in (or out, when it sits
    // in a vehicle) now.
    int CanUse(GameEntity* entity) const override;
    // Hands the player the task of getting in or out; 1.
    int AttachEntity(GameEntity* player) override;
    // The class reactions of type 26.
    void OnEnter(GameEntity* entity);
    void OnLeave(GameEntity*) {}

    // --- Settings and state, in order ---
    std::int32_t enterRegistration = 0;
    std::int32_t exitRegistration = 0;
    std::int16_t enterMessage = -1;
    GodID enterTaskId;
    std::int32_t enterReady = 1;
    std::int16_t exitMessage = -1;
    GodID exitTaskId;
    std::int32_t exitReady = 1;
    std::int32_t autoUse = 0;

private:
    // Direction 0 entering, 1 leaving.
    void ReadEnableMessage(int direction, const std::uint8_t* payload, std::uint32_t size);
    void Register(int direction);
    void Unregister(int direction);
    static int EnterArrived(void* trigger, ScriptMessage* message);
    static int ExitArrived(void* trigger, ScriptMessage* message);
    bool Loaded(GodID task) const;

    CEvent m_restartBegin;
    CEvent m_restartEnd;
};
