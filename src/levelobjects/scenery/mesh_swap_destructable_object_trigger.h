#pragma once
// A destructable object with an intact and a destroyed model: it creates the
// mesh-swap entity once its intact model is loaded.

#include "levelobjects/scenery/destructable_object_trigger.h"

#include <cstdint>

struct MeshSwapDestructableData;

class MeshSwapDestructableObjectTrigger : public DestructableObjectTrigger {
public:
    static constexpr const char* kClassName = "MeshSwapDestructableObjectTrigger";
    static constexpr std::uint32_t kConsoleSize = DestructableObjectTrigger::kConsoleSize + 0x20;

    enum Attribute : std::uint32_t {
        eAttrModel = 0,
        eAttrDestroyedModel = 1,
        eAttrUseKind48 = 2,  // the models are records of type 48, not 3
        eAttrExtra = 3,
    };

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 22; }
    GameEntity* CreateEntity() override;

    // What the entity takes of this trigger.
    MeshSwapDestructableData EntityData() const;

    GodID m_modelId;
    GodID m_destroyedModelId;
    std::int32_t m_useKind48 = 0;
    std::int32_t m_extra = 0;
};
