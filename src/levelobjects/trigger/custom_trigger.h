#pragma once
// A scripted prop's trigger: the four models its entity may show, the
// script class and task the entity runs, a start message and a list of
// messages its script may send, and two scene keys. The entity is made
// when the script asks ("CreateMyChild").

#include "god/god_id.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class GodAsset;

struct CustomTriggerScene {
    std::uint16_t key = 0;
    std::uint16_t sceneId = 0;  // a value record's number; 0 until it arrives
    std::uint8_t bytes[2] = {1, 1};
};

class CustomTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "CustomTrigger";
    static constexpr std::uint32_t kConsoleSize = Trigger::kConsoleSize;
    static constexpr int kModels = 4;

    CustomTrigger() = default;
    ~CustomTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 11; }
    GameEntity* CreateEntity() override;

    // The first index of the start list (the list's end marker without one).
    int StartMessage() const;
    // The scene id of entry n (1 or 2), sign-extended; 0 outside.
    int SceneId(int n) const;
    // Broadcasts the send list, each message with its own value.
    void SendMessages();

    GodID m_modelId[kModels];
    GodID m_scriptClassId;
    GodID m_entityTaskId;
    MessageList* m_startList = nullptr;
    MessageList* m_sendList = nullptr;
    CustomTriggerScene m_scene[2];

private:
    void ReplaceList(MessageList*& list, const AttributeIterator& it);
    static int SceneValueArrived(GodAsset* record, void* trigger, void* slot);
};
