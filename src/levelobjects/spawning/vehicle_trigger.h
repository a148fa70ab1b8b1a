#pragma once
// The level objects that bring vehicles into a level. A vehicle trigger
// holds everything a vehicle or tank needs (model, class, driving and
// physics values, AI perception, hit points and armour, weapon values,
// damage scales, turret values, an optional mounted weapon, script class
// and tasks) and creates the entity when asked; a flak trigger is one that
// creates an anti-aircraft gun and adds the gun's arc and crew needs. The
// vehicles themselves live above this area: the game installs their
// makers.

#include "framework/cevent.h"
#include "levelobjects/trigger/message_list.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class AIObject;
class FlakTrigger;
class GodVehicleDef;
class VehicleTrigger;

struct VehicleTriggerServices {
    // Make the vehicle (class 0), tank (class 1) or anti-aircraft gun of a
    // trigger; none when it cannot be made.
    GameEntity* (*createVehicle)(VehicleTrigger* trigger) = nullptr;
    GameEntity* (*createTank)(VehicleTrigger* trigger) = nullptr;
    GameEntity* (*createFlak)(FlakTrigger* trigger) = nullptr;
};

void SetVehicleTriggerServices(const VehicleTriggerServices& services);
const VehicleTriggerServices& GetVehicleTriggerServices();

class VehicleTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "VehicleTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x1D0;
    static constexpr int kType = 7;
    static constexpr int kVehicleDataType = 39;
    static constexpr std::uint64_t kFlagMayEvict = 0x40000;
    static constexpr std::uint64_t kFlagEvictable = 0x80000;

    enum ControlMode { eControlNone = 0, eControlAI = 1, eControlPlayer = 2, eControlScripted = 3 };

    VehicleTrigger();
    ~VehicleTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return kType; }
    const GodID* GetModelId() const override { return &namedObjectId; }
    GameEntity* CreateEntity() override;
    void HandleEvents(const CEventMessage& message) override;

    // Who may use the mounted weapon: players, side-1 characters, others.
    virtual int PlayerMayUseWeapon() const { return (mountedWeaponUsers & 0x1) != 0; }
    virtual int Side1MayUseWeapon() const { return (mountedWeaponUsers & 0x2) != 0; }
    virtual int OthersMayUseWeapon() const { return (mountedWeaponUsers & 0x4) != 0; }

    // Posts the creation messages (at most five, up to the first end) to
    // the vehicle's AI object.
    void SendCreationMessages(AIObject* aiObject) const;
    // "CreateChild" to the trigger's own AI object, for control mode 2.
    void PostChildRequest();
    // The loaded vehicle data record of modelId, or none.
    GodVehicleDef* VehicleData() const;

    // --- Settings, in order ---
    GodID modelId;
    GodID scriptClassAssetId;
    GodID taskAssetId;
    GodID deathTaskAssetId;
    GodID namedObjectId;
    std::int32_t vehicleClass = -1;
    std::int32_t controlMode = 0;
    std::int32_t mass = 10000;
    std::int32_t power = 7500;
    float topSpeed = 60.0f;
    std::int32_t riderCount = 0;
    std::int32_t physicsMode = 0;
    RwV3d seatOffset{0.0f, 0.0f, 0.0f};
    float turretSeatRadius = 0.0f;
    std::int32_t gunFlag = 0;
    RwV3d seatOffset2{0.0f, 0.0f, 0.0f};
    float hfovCos = 0.5f;
    float vfovCos = 0.5f;
    float visionDistance = 7000.0f;
    float alertDistance = 7000.0f;
    float aiRangeFar = 2500.0f;
    float aiRangeNear = 500.0f;
    std::int32_t destructionId = 0;
    std::int32_t hitPoints = 200;
    std::int32_t armour = 500;
    float regeneration = 0.0f;
    float spreadYaw = 0.0f;
    float spreadPitch = 0.0f;
    float rangeFactor = 1.0f;
    float hfovDegrees = 0.0f;
    std::int32_t weaponDamage[4] = {};
    std::int32_t weaponSpare[4] = {};
    std::int32_t weaponRate[4] = {};
    float damageScale[4] = {};  // front, side, rear, top
    float turretTurnSpeed = 0.0f;
    float turretArc = 360.0f;
    std::int32_t spareValue48 = 0;
    std::int32_t seatValue = 0;
    std::int32_t hasMountedWeapon = 0;
    std::int32_t mountedWeaponKind = 0;
    std::int32_t mountedWeaponAttach = 0;
    std::int32_t mountedWeaponAmmo = 0;
    std::uint32_t mountedWeaponUsers = 0;
    GodID mountedWeaponScriptId;
    std::int32_t mountedShowWeapon = 0;
    std::int32_t mountedShowMount = 0;
    std::int32_t mountedShowShield = 0;
    float mountedPitchLimit = 0.0f;
    float mountedYawLimit = 0.0f;
    std::int32_t mountedReloadAmmo = 0;
    float mountedTurnRate = 0.0f;
    float mountedZoomTurnRate = 0.0f;
    std::int32_t mountedKeepCrosshair = 0;
    GodID defaultPathId;
    std::int32_t preloadModel = 0;
    std::int32_t spareValue5 = 0;
    MessageList* creationMessages = nullptr;

protected:
    // The model's type-39 record and its primary record (the model), or
    // none.
    GodAsset* PrimaryRecord() const;

private:
    void ReadAttribute(const AttributeIterator& it);
    void FreeCreationMessages();

    CEvent m_startGame;
    CEvent m_restartBegin;
    CEvent m_restartEnd;
    bool m_startLinked = false;
};

class FlakTrigger : public VehicleTrigger {
public:
    static constexpr const char* kClassName = "FlakTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x1E0;

    FlakTrigger() = default;
    ~FlakTrigger() override = default;

    void HandleAttributes(const AttributePacket& packet) override;
    GameEntity* CreateEntity() override;

    // Fields a level is expected to give: without them the gun needs a
    // gunner only and turns all round.
    float gunArc = 180.0f;  // half the arc, degrees
    std::int32_t gunnerRequired = 1;
    std::int32_t loaderRequired = 0;
    std::int32_t reserveRequired = 0;
};
