#pragma once
// The damage rules of a destructable object: its hit points, the script
// class and task of its AI object, the name it registers under, the effect
// started where it is destroyed, and which sides and kinds of damage hurt
// it. It creates nothing itself; the mesh-swap trigger adds the models.

#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class DestructableObjectTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "DestructableObjectTrigger";
    static constexpr std::uint32_t kConsoleSize = Trigger::kConsoleSize + 0x40;

    enum Attribute : std::uint32_t {
        eAttrObjectName = 0,
        eAttrScriptClass = 1,
        eAttrTask = 2,
        eAttrHitPoints = 3,
        eAttrEffect = 4,
        eAttrMessages = 5,
        eAttrKeepCollision = 6,
        eAttrHurtBySide1 = 7,
        eAttrHurtBySide2 = 8,
        eAttrHurtByBullets = 9,
        eAttrHurtByBlasts = 10,
    };

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 20; }
    const GodID* GetModelId() const override { return &m_objectNameId; }

    GodID m_scriptClassId;
    GodID m_taskId;
    GodID m_objectNameId;
    std::int16_t m_messageIndex = 0;
    std::uint32_t m_effectId = 0;  // a number record's value, when it arrives
    std::int32_t m_hitPoints = 0;
    std::int32_t m_keepCollision = 1;
    std::int32_t m_hurtBySide1 = 1;
    std::int32_t m_hurtBySide2 = 1;
    std::int32_t m_hurtByBullets = 1;
    std::int32_t m_hurtByBlasts = 1;
};
