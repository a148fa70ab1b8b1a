#pragma once
// The level object that places a scripted puppet character: its character
// definition, script class and task, weapon, hit points, which hits hurt
// it, how it follows its path and stands on the ground, and its deletion
// delay. It makes the puppet when its script asks ("CreateMyChild") or a
// spawn pool picks it, through a hook the game installs (the puppet lives
// above this area), and serves the spawn pools with its side, slot 2 and
// a spawn count.

#include "framework/cevent.h"
#include "levelobjects/soldier_trigger.h"
#include "levelobjects/trigger.h"

#include <cstdint>

class GimpTrigger;
class GodCharacterDef;

struct GimpTriggerServices {
    // Makes the puppet of the trigger; none when it cannot be made.
    GameEntity* (*createGimp)(GimpTrigger* trigger) = nullptr;
    // The index of the NPC weapon definition of a weapon data asset (-1
    // none), and the request of its assets.
    int (*weaponDefIndex)(GodID weaponId) = nullptr;
    void (*requestWeaponAssets)(int defIndex) = nullptr;
};

void SetGimpTriggerServices(const GimpTriggerServices& services);
const GimpTriggerServices& GetGimpTriggerServices();

class GimpTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "GimpTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x150;
    static constexpr int kType = 31;
    static constexpr int kPoolSlot = 2;
    static constexpr std::int32_t kUnlimited = 0x7FFFFFFF;
    // Trigger flags the puppet attributes set.
    static constexpr std::uint64_t kFlagCreateWithoutRoom = 0x40000;
    static constexpr std::uint64_t kFlagEvictable = 0x80000;
    static constexpr std::uint64_t kFlagRangeCheck = 0x100000;
    // Not drawn while the trigger's flags carry it.
    static constexpr std::uint64_t kFlagHidden = 0x800;
    // The puppet's record size, which picks its entity pool.
    static constexpr int kGimpRecordSize = 1920;

    GimpTrigger();
    ~GimpTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;
    int GetTriggerType() const override { return kType; }
    int GetMaxPoolCount() const override { return m_spawnCount; }
    void SetNumSpawnableEntities(int add, int n) override { AdjustSpawnCount(add, n); }
    int IsOnlyLiveOnce() const override { return m_onlyLiveOnce; }
    int GetPoolBank() const override { return GetSide(); }
    const GodID* GetModelId() const override { return &m_objectId; }
    GameEntity* CreateEntity() override;
    int GetPoolSlot() const override { return kPoolSlot; }

    // 2 for character kinds 0 and 2, 1 for 1 and 3, 4 for 4; 0 for other
    // kinds and without a loaded definition.
    int GetSide() const;
    // add: the count grows by n unless unlimited (saturating below the
    // unlimited value); set: n, or unlimited for a negative n.
    void AdjustSpawnCount(int add, int n);
    // The loaded character definition (of its type); none else.
    GodCharacterDef* CharacterDef() const;
    // Finds the weapon definition of the weapon id and requests its assets.
    void ResolveWeapon();

    // --- Settings ---
    GodID CharacterDefId() const { return m_characterDef; }
    GodID ScriptClassId() const { return m_scriptClass; }
    GodID TaskAssetId() const { return m_task; }
    GodID ObjectId() const { return m_objectId; }
    GodID SplinePathId() const { return m_splinePathId; }
    GodID WeaponId() const { return m_weaponId; }
    // The named vehicle the puppet belongs to (attribute 22).
    GodID VehicleName() const { return m_vehicleName; }
    int WeaponDef() const { return m_weaponDef; }
    void SetWeaponDef(int def) { m_weaponDef = def; }
    float DeletionDelay() const { return m_deletionDelay; }
    const SceneMapData& SceneData() const { return m_sceneData; }
    int SceneMessage(int i) const { return i >= 0 && i < 5 ? m_sceneMessages[i] : -1; }
    int KeepLoaded() const { return m_keepLoaded; }
    int Attr4() const { return m_attr4; }
    int CollisionPriority() const { return m_collisionPriority; }
    void SetCollisionPriority(int value) { m_collisionPriority = value; }
    int ScriptWord() const { return m_scriptWord; }
    float HitPoints() const { return m_hitPoints; }
    int HitBySide1() const { return m_hitBySide1; }
    int HitBySide2() const { return m_hitBySide2; }
    int TakesBullets() const { return m_takesBullets; }
    int TakesExplosions() const { return m_takesExplosions; }
    int SplineBySpeed() const { return m_splineBySpeed; }
    int Attr27() const { return m_attr27; }
    int GroundMode() const { return m_groundMode; }
    int SpawnLimit() const { return m_spawnLimit; }
    int SpawnCount() const { return m_spawnCount; }
    // The damage permissions in their order: side 1 (allies), side 2
    // (enemies), bullets, explosions; none outside 0..3.
    std::int32_t* DamageWord(int which);
    // Attribute 26 times 100; nothing of the puppet reads it.
    float Value26() const { return m_value26; }

private:
    void ReadAttribute(const AttributeIterator& it);

    GodID m_characterDef;
    GodID m_scriptClass;
    GodID m_task;
    GodID m_objectId;
    GodID m_splinePathId;
    GodID m_weaponId;
    GodID m_vehicleName;
    std::int32_t m_weaponDef = -1;
    float m_deletionDelay = 0.0f;
    SceneMapData m_sceneData;
    std::int16_t m_sceneMessages[5] = {-1, -1, -1, -1, -1};
    std::int32_t m_keepLoaded = 0;
    std::int32_t m_attr4 = 0;
    std::int32_t m_collisionPriority = 0;
    std::int32_t m_scriptWord = 0;
    float m_hitPoints = 0.0f;
    std::int32_t m_hitBySide1 = 1;
    std::int32_t m_hitBySide2 = 1;
    std::int32_t m_takesBullets = 1;
    std::int32_t m_takesExplosions = 1;
    std::int32_t m_splineBySpeed = 0;
    std::int32_t m_attr27 = 0;
    std::int32_t m_onlyLiveOnce = 0;
    std::int32_t m_groundMode = 0;
    std::int32_t m_spawnLimit = kUnlimited;
    std::int32_t m_spawnCount = kUnlimited;
    float m_value26 = 0.0f;

    CEvent m_startSystem;
    CEvent m_restartEnd;
};
