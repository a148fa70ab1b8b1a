#pragma once
// The level objects that set up mounted weapons: a behaviour that fills one
// kind record of the mounted-weapon table, a selector that has the level's
// kind assets loaded, and the trigger that places one weapon and makes its
// entity.

#include "framework/behavior.h"
#include "framework/cevent.h"
#include "god/god_id.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class CMountedWeaponBehavior : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "CMountedWeaponBehavior";
    static constexpr std::uint32_t kConsoleSize = 0x40;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage&) override {}

    // The kind the record comes from; a kind outside 0..6 writes nothing.
    std::int32_t m_kind = -1;
};

class CMountedWeaponSelector : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "CMountedWeaponSelector";
    static constexpr std::uint32_t kConsoleSize = 0x30;
    static constexpr int kKindAssetType = 47;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage&) override {}

    // {u32 count, count x GodID}: every kind record's loaded flag is
    // cleared, then the ids the payload holds are requested (the count is
    // bounded by the payload). Returns how many were requested.
    static int RequestKindAssets(const std::uint8_t* payload, std::uint32_t size);
};

class MountedWeaponTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "MountedWeaponTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x110;
    static constexpr int kType = 27;
    // Bits of m_usableBy.
    static constexpr std::int32_t kUsableByPlayer = 1, kUsableBySide = 2, kUsableByOthers = 4;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return kType; }
    const GodID* GetModelId() const override { return &m_objectId; }
    // mounted_weapon_trigger_entity.cpp
    GameEntity* CreateEntity() override;

    std::int32_t m_kind = 1;
    std::int32_t m_startAmmo = 0;
    std::int32_t m_npcAmmo = 0;
    std::int32_t m_usableBy = 0;
    // Left unset by level data: the kind's damage and a complete weapon.
    std::int32_t m_npcDamage = -1;
    float m_pitchLimit = -1.0f;
    float m_yawLimit = -1.0f;
    std::int32_t m_reloadAmmo = -1;
    std::int32_t m_keepCrosshair = 0;
    GodID m_objectId;
    std::int32_t m_showWeapon = 1, m_showMount = 1, m_showShield = 1;
    GodID m_scriptClass;
};

// Registers the three classes; false when a name was taken with less room.
bool RegisterMountedWeaponClasses();

