#pragma once
// A dog's trigger: its model, script class and task, side, senses, hit
// points, scene and creation messages. It creates the dog once the model is
// loaded and the characters' animation pool has room (or the trigger may
// evict); the dog posts the creation messages to its AI object as it sets
// itself up.

#include "levelobjects/trigger/message_list.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

struct DogTriggerData;

class DogTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "DogTrigger";
    static constexpr std::uint32_t kConsoleSize = Trigger::kConsoleSize + 0x60;
    static constexpr int kMaxCreationMessages = 5;

    enum Attribute : std::uint32_t {
        eAttrObjectName = 0,
        eAttrModel = 1,
        eAttrUseKind48 = 2,
        eAttrExtra = 3,
        eAttrScriptClass = 4,
        eAttrTask = 5,
        eAttrSide = 6,
        eAttrCreationMessages = 7,
        eAttrViewH = 8,  // degrees of the whole view
        eAttrViewV = 9,
        eAttrSense1 = 10,  // x 100
        eAttrSense2 = 11,  // x 100
        eAttrSense3 = 12,  // the word as it is
        eAttrSense4 = 13,  // x 100
        eAttrHitPoints = 14,
        eAttrScene = 15,  // a number record whose value is the scene id
        eAttrSceneMessages = 16,  // 16-18: each list's first index
    };

    struct Scene {
        std::uint16_t key = 0;
        std::uint16_t sceneId = 0;
        std::uint8_t a = 1;
        std::uint8_t b = 1;
    };

    ~DogTrigger() override;
    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 6; }
    const GodID* GetModelId() const override { return &m_modelId; }
    GameEntity* CreateEntity() override;

    // Posts the creation list (at most five, up to its end) to the dog's AI
    // object; nothing without a list or an object.
    void SendCreationMessages(AIObject* dogAI);
    // What the dog takes of this trigger.
    DogTriggerData EntityData() const;

    Scene m_scene;
    std::int16_t m_messageIndex[5] = {-1, -1, -1, -1, -1};
    GodID m_objectNameId;
    GodID m_modelId;
    GodID m_scriptClassId;
    GodID m_taskId;
    // The defaults are kept as they are, not as cosines.
    float m_viewCosH = 1.0471976f;
    float m_viewCosV = 0.7853982f;
    float m_sense1 = 5000.0f;
    float m_sense2 = 5000.0f;
    std::uint32_t m_sense3 = 0x3F000000u;  // 0.5
    float m_sense4 = 2000.0f;
    std::int32_t m_hitPoints = 100;
    float m_sense5 = 2.5f;
    float m_sense6 = 3.5f;
    std::int32_t m_side = 0;
    std::int32_t m_useKind48 = 0;
    std::int32_t m_extra = 0;
    MessageList* m_creationList = nullptr;

private:
    void ReadAttribute(const AttributeIterator& it);
};
