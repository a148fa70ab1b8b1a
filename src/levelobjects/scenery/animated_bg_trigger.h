#pragma once
// The trigger that places an animated background object: it carries what
// the entity is made of (model and destroyed model, name, script and task,
// hit points, side and damage switches, scene value and action messages, a
// spline to move along, a mounted weapon and its settings, the list the
// entity posts when something collides with it) and makes the entity when
// its script asks ("CreateMyChild"), once the model is in the database.

#include "god/god_id.h"
#include "levelobjects/trigger/trigger.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class GodAsset;
struct AnimatedBGTriggerData;

class AnimatedBGTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "AnimatedBGTrigger";
    // No console size is known: the class takes its host size.
    static constexpr std::uint32_t kConsoleSize = 0;
    static constexpr int kType = 8;
    static constexpr int kPoolSlot = 3;
    static constexpr int kActionMessages = 5;

    AnimatedBGTrigger();
    ~AnimatedBGTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return kType; }
    int GetPoolBank() const override;
    const GodID* GetModelId() const override { return &m_entityNameId; }
    GameEntity* CreateEntity() override;
    int GetPoolSlot() const override { return kPoolSlot; }
    virtual int PlayerMayUseWeapon() const { return m_mwFlags & 1; }
    virtual int Side1MayUseWeapon() const { return (m_mwFlags >> 1) & 1; }
    virtual int OthersMayUseWeapon() const { return (m_mwFlags >> 2) & 1; }

    // What the entity is made with (the spline resolved from its name).
    void FillEntityData(AnimatedBGTriggerData* data) const;
    const MessageList* CollisionMessages() const { return m_collisionMessages; }
    EntityHandle EntityMade() const { return m_entity; }

    GodID m_model;
    GodID m_destroyedModel;
    std::uint32_t m_swapWhenDestroyed = 0;
    std::uint32_t m_altModelType = 0;
    std::uint32_t m_word4 = 0;
    GodID m_entityNameId;
    GodID m_entityNameId2;
    GodID m_scriptClass;
    GodID m_task;
    float m_hitPoints = 0.0f;
    std::int32_t m_side = 0;
    std::int32_t m_hurtBySide1 = 1;
    std::int32_t m_hurtBySide2 = 1;
    std::int32_t m_hurtByBullets = 1;
    std::int32_t m_hurtByExplosions = 1;
    // Copied into the entity: {0, scene value, two selector bytes of 1}.
    std::int16_t m_sceneBlock[3] = {0, 0, 0x0101};
    std::int16_t m_actionMessages[kActionMessages] = {-1, -1, -1, -1, -1};
    GodID m_splinePath;
    float m_speed = 0.0f;
    std::uint32_t m_useSpeed2 = 0;
    float m_speed2 = 0.0f;
    std::uint32_t m_word24 = 0;
    std::uint32_t m_hasMountedWeapon = 0;
    std::int32_t m_mwKind = 0;
    // The weapon's carrier point is PGN and this digit.
    std::int32_t m_mwAttachIndex = 0;
    std::int32_t m_mwKeepCrosshair = 0;
    std::int32_t m_mwAmmo = 0;
    std::int32_t m_mwFlags = 0;
    GodID m_mwScriptClass;
    std::int32_t m_mwShowWeapon = 0;
    std::int32_t m_mwShowMount = 0;
    std::int32_t m_mwShowShield = 0;
    // Halved arcs, -1 for the kind's own.
    float m_mwPitchLimit = 0.0f;
    float m_mwYawLimit = 0.0f;
    std::int32_t m_mwReloadAmmo = 0;
    float m_mwTurnRate = 0.0f;
    float m_mwZoomTurnRate = 0.0f;
    std::uint32_t m_flagBase[2] = {0, 0};

private:
    void ReadFirstPass(const AttributePacket& packet);
    void ReadAttribute(const AttributeIterator& it);
    void RequestModel(GodID id) const;
    static int SceneValueArrived(GodAsset* record, void* trigger, void*);

    MessageList* m_collisionMessages = nullptr;
    EntityHandle m_entity = 0;
};

// A capture-the-flag base (0 or 1) that an animated trigger declares; the
// game installs it with the flag rules, and without them the declaration
// is only logged.
struct AnimatedBGTriggerServices {
    void (*declareFlagBase)(int base, Trigger* trigger) = nullptr;
};
void SetAnimatedBGTriggerServices(const AnimatedBGTriggerServices& services);
const AnimatedBGTriggerServices& GetAnimatedBGTriggerServices();
