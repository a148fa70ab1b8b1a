#pragma once
// The base of every placed volume that level data creates by name: a
// sphere, upright cylinder or box with a placement, which the proximity
// system tests entity positions against. It posts lists of named messages
// as entities of a kind enter or leave, carries its own script identity (an
// AI object running a script class and/or a task), an optional named
// target and filter list, the HUD action icon shown while the player
// stands inside, a bounds override for the entity a subclass creates,
// moves by script, and the list of TriggerRefs that point at it.
//
// A plain "Trigger" (type 0) only posts messages; subclasses add a class
// reaction chosen by their type number and often create an entity.

#include "framework/behavior.h"
#include "framework/cevent.h"
#include "god/god_id.h"
#include "god/god_place.h"
#include "levelobjects/trigger/message_list.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"
#include "world/proximity/trigger_volume.h"

#include <cstdint>

class AIObject;
class GameEntity;
class GodAsset;
class TriggerRef;

// Replaces the bounds a created entity's model would give it.
struct TriggerBoundsOverride {
    float radius = 0.0f;
    float halfHeight = 0.0f;
    float extent3 = 0.0f;
    RwV3d centreOffset{0.0f, 0.0f, 0.0f};
};

enum TriggerShape : std::uint8_t {
    eTriggerSphere = 0,
    eTriggerCylinder = 1,
    eTriggerBox = 2,
};

// Entity class values the base reactions tell apart (the kind word's class
// bits, compared whole).
enum TriggerEntityClass : std::uint32_t {
    eTriggerClassPlayer = 0x10,
    eTriggerClassSoldier = 0x20,
    eTriggerClassVehicle = 0x80,
    eTriggerClassAnimatedBG = 0x100,
    eTriggerClassSimpleMechanic = 0x2000,
    eTriggerClassDog = 0x20000,
    eTriggerClassTank = 0x40000,
    eTriggerClassGimp = 0x200000,
};
constexpr std::uint32_t kTriggerClassMask = 0x3FFFFF0;

class Trigger : public CBehavior, public CEventHandler, public GodPlaceSource {
public:
    static constexpr const char* kClassName = "Trigger";
    static constexpr std::uint32_t kConsoleSize = 0xC0;

    enum Flag : std::uint64_t {
        eFlagPlaced = 0x1,
        eFlagAttr29 = 0x4,
        eFlagNoProximity = 0x8,
        eFlagAttr30 = 0x10,
        eFlagAttr33 = 0x20,
        eFlagPlayed = 0x40,
        eFlagViewAlongFacing = 0x80,
        eFlagNoZoneLighting = 0x200,
        eFlagAttr12 = 0x400,
        eFlagInViewCone = 0x1000,
        eFlagAddressed = 0x2000,
        eFlagGameStarted = 0x4000,
        eFlagMoved = 0x8000,
        eFlagBoundsOverride = 0x10000,
        eFlagAttr31 = 0x20000,
        eFlagMayEvict = 0x40000,
        eFlagEvictable = 0x80000,
    };

    static constexpr std::uint16_t kNoScript = 0xFFFF;

    Trigger();
    ~Trigger() override;

    // --- Virtual operations, in their order ---
    void HandleAttributes(const AttributePacket& packet) override;
    virtual int GetTriggerType() const { return 0; }
    virtual int GetMaxPoolCount() const { return 0x7FFFFFFF; }
    virtual void SetNumSpawnableEntities(int, int) {}
    virtual int IsOnlyLiveOnce() const { return 0; }
    virtual int GetPoolBank() const { return 4; }
    virtual const GodID* GetModelId() const { return &m_nameId; }
    virtual GameEntity* CreateEntity() { return nullptr; }
    virtual int GetPoolSlot() const { return -1; }
    // 1 when the view (a camera's modelling matrix) passes the test, or the
    // test's flag is clear.
    virtual int IsViewAlongFacing(const RwMatrix* view) const;
    virtual int IsInViewCone(const RwMatrix* view) const;
    // The class reaction of the types that run one through the table
    // (12 to 16); nothing in the base.
    virtual void OnEnterReaction(GameEntity* entity);
    // The reactions of the types the proximity system hands to the class
    // (sound banks, stream clumps, ...), after its player-only rule.
    virtual void OnClassEnter(GameEntity*) {}
    virtual void OnClassLeave(GameEntity*) {}
    // A word of the class the proximity system reads by type (a section
    // trigger's sections and slot, a sound trigger's any-entity word).
    virtual std::int32_t TypeWord(int) const { return 0; }

    void HandleEvents(const CEventMessage& message) override;

    // --- Proximity and entity notices ---
    void OnEnter(GameEntity* entity);
    void OnLeave(GameEntity* entity);
    // One of the trigger's entities shuts down.
    void OnEntityEvent();
    // The player presses the use input while inside.
    void OnProximityEvent(GameEntity* entity);

    // Whether a point lies inside the volume (strictly; a point on a face
    // is outside). False before the placement is read.
    bool Contains(const RwV3d& point) const;
    // Whether the trigger takes part in the proximity grid.
    bool NeedsGrid() const;

    // --- Messages ---
    void FireMessages(const MessageList* list, GameEntity* entity);
    static void SendMessageList(Trigger* source, const MessageList* list, GameEntity* subject, AIObject* target);
    // Builds a list from a message list payload ({u32 count, count x {GodID,
    // s32}}); false, with out none, when the payload is malformed, empty or
    // no list is free.
    static bool ReadMessageList(const std::uint8_t* payload, std::uint32_t size, MessageList** out);

    // --- Script identity ---
    AIObject* GetAIObject() const;
    void CreateAIObject(std::uint16_t classId, std::uint16_t taskId);
    void DestroyAIObject();
    void SetScriptClass(std::uint32_t id);
    void SetScriptTask(std::uint32_t id);
    // The database's binding of a script class or task record to a trigger.
    static void SetScriptClass(Trigger* trigger, std::uint32_t classId);
    static void SetScriptTask(Trigger* trigger, std::uint32_t taskId);

    // --- Script natives ---
    void SetActionIcon(int icon) { m_actionIcon = static_cast<std::uint8_t>((m_actionIcon & 0xF0) + icon); }
    void SetPosition(float x, float y, float z);
    void RestorePosition();
    // A random point of the volume (half the box and cylinder sizes); false
    // when out is none.
    bool RandomPointInVolume(RwV3d* out) const;
    // Spawns the trigger's entity (what the native of that name reaches).
    GameEntity* SpawnEntity() { return CreateEntity(); }

    // --- TriggerRef list upkeep (used only by TriggerRef::Set) ---
    void LinkRef(TriggerRef* ref);
    void UnlinkRef(TriggerRef* ref);

    // --- Named place ---
    const RwV3d* PlacePosition() override { return &m_volume.matrix.pos; }
    const RwV3d* PlaceDirection() override { return &m_volume.matrix.at; }

    // --- Accessors ---
    std::uint64_t Flags() const { return m_triggerFlags; }
    bool HasFlag(std::uint64_t bits) const { return (m_triggerFlags & bits) != 0; }
    void SetFlag(std::uint64_t bits, bool on) { m_triggerFlags = on ? (m_triggerFlags | bits) : (m_triggerFlags & ~bits); }
    GodID NameId() const { return m_nameId; }
    GodID TargetId() const { return m_targetId; }
    const MessageListSet* MessageLists() const { return m_messageLists; }
    const MessageList* MessageListAt(int slot) const;
    float FacingCosH() const { return m_facingCosH; }
    float FacingCosV() const { return m_facingCosV; }
    std::int16_t ProximitySlot() const { return m_proximitySlot; }
    std::uint16_t ScriptClassId() const { return m_scriptClassId; }
    std::uint16_t TaskId() const { return m_taskId; }
    std::uint8_t ActionIcon() const { return m_actionIcon; }
    std::uint8_t RenderPriority() const { return m_renderPriority; }
    std::uint8_t ClassByte() const { return m_classByte; }
    std::uint8_t Shape() const { return m_volume.kind; }
    float Dim(int i) const { return i == 0 ? m_volume.a : i == 1 ? m_volume.b : m_volume.c; }
    const TriggerVolume& Volume() const { return m_volume; }
    const RwMatrix& Matrix() const { return m_volume.matrix; }
    const RwV3d& Position() const { return m_volume.matrix.pos; }
    std::uint32_t AIObjectHandle() const { return m_aiObject; }
    const std::uint8_t* FilterList() const { return m_filterList; }
    const TriggerBoundsOverride* BoundsOverride() const { return m_boundsOverride; }
    // How far the player may be from the trigger's entity before the
    // entity's range check tells its script (the character triggers set it).
    float Range() const { return m_range; }
    void SetRange(float range) { m_range = range; }
    TriggerRef* FirstRef() const { return m_refs; }

    // The entity's class value (its kind word's class bits) and whether a
    // vehicle or tank is driven by the player.
    static std::uint32_t EntityClass(const GameEntity* entity);
    static bool DrivenByPlayer(GameEntity* vehicle);

protected:
    // Whether a message is the restart's begin event (the played flags of
    // the sound triggers clear there).
    bool IsRestartBegin(const CEventMessage& message) const { return m_restartBegin.Is(message); }
    bool IsRestartEnd(const CEventMessage& message) const { return m_restartEnd.Is(message); }

    std::uint64_t m_triggerFlags = 0;

private:
    void ReadPlacement(const AttributePacket& packet);
    void ReadAttribute(std::uint32_t id, const std::uint8_t* payload, std::uint32_t size);
    void SetMessageList(int slot, const std::uint8_t* payload, std::uint32_t size);
    void FreeMessageLists();
    void ReadFilterList(const std::uint8_t* payload, std::uint32_t size);
    void FreeFilterList();
    void LinkRunningTick(bool on);
    void FreeBoundsOverride();
    void ForgetNamedObject();
    static int NamedObjectArrived(GodAsset* record, void* trigger, void*);
    static int FilterValueArrived(GodAsset* record, void* trigger, void* slot);
    void FilterEntryArrived();

    GodID m_nameId;
    MessageListSet* m_messageLists = nullptr;
    float m_facingCosH = 0.0f;
    float m_facingCosV = 0.0f;
    std::int16_t m_proximitySlot = -1;
    std::uint16_t m_scriptClassId = kNoScript;
    std::uint16_t m_taskId = kNoScript;
    std::uint8_t m_actionIcon = 0;
    std::uint8_t m_renderPriority = 0;
    std::uint8_t m_classByte = 255;
    std::uint8_t m_filterFill = 0;
    TriggerVolume m_volume;
    GodID m_targetId;
    std::uint32_t m_aiObject = 0;
    std::uint8_t* m_filterList = nullptr;
    TriggerBoundsOverride* m_boundsOverride = nullptr;
    TriggerRef* m_refs = nullptr;
    float m_range = 0.0f;

    CEvent m_restartBegin;
    CEvent m_restartEnd;
    CEvent m_startGame;
    CEvent m_runningTick;
    bool m_tickLinked = false;
    bool m_startLinked = false;
};

// Request callback of a trigger for its script (user1: the trigger): binds
// a script class (type 10) or a task list (type 12). Answers 1: the file
// stays loaded.
int GodScriptFileBindTrigger(GodAsset* record, void* user1, void* user2);
