#pragma once
// The level object that places AI soldiers: it carries every setting of
// the soldier it creates (character definition, script, weapons, hit
// points, perception, start mode, death pickup, creation messages) and
// makes one when the spawn pools or the script ask. The soldier itself is
// made through a hook the game installs (soldiers live above this area).

#include "levelobjects/message_list.h"
#include "levelobjects/trigger.h"

class AIObject;
class GodCharacterDef;
class SoldierTrigger;

struct SoldierTriggerServices {
    // Makes the soldier of the trigger; none when it cannot be made.
    GameEntity* (*createSoldier)(SoldierTrigger* trigger) = nullptr;
    // The index of the NPC weapon definition of a weapon data asset (-1
    // none), and the request of its assets.
    int (*weaponDefIndex)(GodID weaponId) = nullptr;
    void (*requestWeaponAssets)(int defIndex) = nullptr;
};

void SetSoldierTriggerServices(const SoldierTriggerServices& services);
const SoldierTriggerServices& GetSoldierTriggerServices();

// {u16 0, u16 scene-map value, u8 1, u8 1}.
struct SceneMapData {
    std::uint16_t zero = 0;
    std::uint16_t value = 0;
    std::uint8_t a = 1;
    std::uint8_t b = 1;
};

// Asks for the number record of the id (unless none), whose 16-bit value
// becomes the scene data's value when it arrives.
void RequestSceneMapValue(GodID id, SceneMapData* data);

class SoldierTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "SoldierTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x1B0;
    static constexpr int kType = 5;
    static constexpr std::int32_t kUnlimited = 0x7FFFFFFF;
    static constexpr int kNameLength = 32;

    SoldierTrigger();
    ~SoldierTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return kType; }
    int GetMaxPoolCount() const override { return m_spawnCount; }
    void SetNumSpawnableEntities(int add, int n) override { AdjustSpawnCount(add, n); }
    int IsOnlyLiveOnce() const override { return m_onlyLiveOnce; }
    int GetPoolBank() const override { return GetSide(); }
    const GodID* GetModelId() const override { return &m_objectId; }
    GameEntity* CreateEntity() override { return CreateSoldier(); }
    int GetPoolSlot() const override { return m_poolId; }
    void HandleEvents(const CEventMessage& message) override;

    GameEntity* CreateSoldier();
    // Posts the creation messages (at most five, up to the first end
    // index) to the new soldier's AI object.
    void SendCreationMessages(AIObject* soldierAI);
    // 2 for character kinds 0 and 2, 1 for 1 and 3, 4 for 4; 0 for other
    // kinds and without a loaded definition.
    int GetSide() const;
    void AdjustSpawnCount(int add, int n);
    // The loaded character definition with body and head models; none else.
    GodCharacterDef* CharacterDef() const;
    // The side value of a definition (its first value word).
    static int CharacterKind(const GodCharacterDef* def);
    // The loaded character definition of the id; none else.
    static GodCharacterDef* FindCharacterDef(GodID id);
    // The spawn-pool side of a definition, as GetSide gives it.
    static int SideOf(const GodCharacterDef* def);
    // Resolves both weapon ids to definition indices and requests the
    // assets of each valid one.
    void ResolveWeapons();

    // --- Settings ---
    const char* Name() const { return m_name; }
    GodID ObjectId() const { return m_objectId; }
    GodID CharacterDefId() const { return m_characterDef; }
    GodID ScriptClassId() const { return m_scriptClass; }
    GodID TaskAssetId() const { return m_task; }
    GodID FollowObject() const { return m_followObject; }
    // The named vehicle the soldier belongs to (attribute 37).
    GodID VehicleName() const { return m_vehicleName; }
    float HorizontalViewCos() const { return m_horizontalViewCos; }
    float VerticalViewCos() const { return m_verticalViewCos; }
    float VisionDistance() const { return m_visionDistance; }
    float AlertVisionDistance() const { return m_alertVisionDistance; }
    float RangeFactor() const { return m_rangeFactor; }
    float HearingDistance() const { return m_hearingDistance; }
    float DeletionDelay() const { return m_deletionDelay; }
    GodID WeaponId() const { return m_weaponId; }
    GodID GrenadeId() const { return m_grenadeId; }
    int WeaponDef() const { return m_weaponDef; }
    int GrenadeDef() const { return m_grenadeDef; }
    int GrenadeMode() const { return m_grenadeMode; }
    int HitPoints() const { return m_hitPoints; }
    float SpreadYaw() const { return m_spreadYaw; }
    float SpreadPitch() const { return m_spreadPitch; }
    int DropPickupType() const { return m_dropPickupType; }
    int DropPickupCount() const { return m_dropPickupCount; }
    int SpawnLimit() const { return m_spawnLimit; }
    int CollisionPriority() const { return m_collisionPriority; }
    void SetCollisionPriority(int value) { m_collisionPriority = value; }
    int StartMode() const { return m_startMode; }
    const SceneMapData& SceneData() const { return m_sceneData; }
    int SceneMessage(int i) const { return i >= 0 && i < 5 ? m_sceneMessages[i] : -1; }
    const MessageList* CreationMessages() const { return m_creationMessages; }
    // A drop type of 110 or more, below 0 or 107 is none.
    static int DropTypeOf(std::int32_t value) { return value < 0 || value >= 110 || value == 107 ? -1 : value; }

    // Trigger flags the soldier attributes set.
    static constexpr std::uint64_t kFlagPlacementMayFail = 0x40000;
    static constexpr std::uint64_t kFlagSoldiersEvictable = 0x80000;
    static constexpr std::uint64_t kFlagAttr31 = 0x100000;

private:
    void ReadAttribute(const AttributeIterator& it);
    void FreeCreationMessages();

    SceneMapData m_sceneData;
    std::int16_t m_sceneMessages[5] = {-1, -1, -1, -1, -1};
    GodID m_objectId;
    GodID m_characterDef;
    GodID m_scriptClass;
    GodID m_task;
    GodID m_vehicleName;
    GodID m_followObject;
    std::int32_t m_onlyLiveOnce = 0;
    float m_horizontalViewCos = 1.5707964f;
    float m_verticalViewCos = 1.5707964f;
    float m_visionDistance = 6000.0f;
    float m_alertVisionDistance = 6000.0f;
    float m_rangeFactor = 0.95f;
    float m_hearingDistance = 6000.0f;
    float m_deletionDelay = 0.0f;
    GodID m_weaponId;
    GodID m_grenadeId;
    std::int32_t m_weaponDef = -1;
    std::int32_t m_grenadeDef = -1;
    std::int32_t m_attr40 = 1;
    std::int32_t m_grenadeMode = 1;
    std::int32_t m_hitPoints = 100;
    float m_spreadYaw = 2.5f;
    float m_spreadPitch = 3.5f;
    std::int32_t m_dropPickupType = -1;
    std::int32_t m_dropPickupCount = 0;
    float m_attr44 = 50.0f;
    std::int32_t m_spawnLimit = kUnlimited;
    std::int32_t m_spawnCount = kUnlimited;
    std::int32_t m_collisionPriority = 0;
    std::int32_t m_poolId = 0;
    std::int32_t m_startMode = 0;
    std::int32_t m_keepLoaded = 0;
    std::int32_t m_attr5 = 0;
    float m_value32 = 0.0f;
    char m_name[kNameLength] = {};
    MessageList* m_creationMessages = nullptr;

    CEvent m_startSystem;
    CEvent m_restartEndEvent;
};
