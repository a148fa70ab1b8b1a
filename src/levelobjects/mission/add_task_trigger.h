#pragma once
// A trigger that hands script tasks to characters: to one that enters or
// leaves it (by side), or, when a message it listens for arrives, to the
// nearest characters around a centre. It hands out a number of tasks per
// level run; a restart gives them all back.

#include "god/god_id.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class AIObject;
struct ScriptMessage;

class AddTaskTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "AddTaskTrigger";
    static constexpr std::uint32_t kConsoleSize = Trigger::kConsoleSize;
    static constexpr int kMaxCandidates = 256;

    enum Option : std::uint32_t {
        eOptGroupFilter = 0x1,  // group mode: share the task group; else: a group message's subject
        eOptEnterSide2 = 0x2,
        eOptLeaveSide2 = 0x4,
        eOptEnterSide1 = 0x8,
        eOptLeaveSide1 = 0x10,
        eOptEnterSideless = 0x20,
        eOptLeaveSideless = 0x40,
        eOptGroupMode = 0x80,
    };

    AddTaskTrigger() = default;
    ~AddTaskTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 23; }
    void HandleEvents(const CEventMessage& message) override;
    void OnClassEnter(GameEntity* entity) override;
    void OnClassLeave(GameEntity* entity) override;

    // Runs the group hand-out about the subject; answers how many got it,
    // -1 when its centre names no place (nothing is spent then).
    int GroupHandOut(AIObject* subject);

    int m_groupRegistration = -1;
    GodID m_taskId;
    GodID m_leaveTaskId;
    std::int16_t m_groupMessage = -1;
    std::int32_t m_uses = 0;
    std::int32_t m_usesLeft = 0;
    std::int32_t m_groupCount = 0;
    std::uint32_t m_groupLists = 0;
    GodID m_centreId;
    std::int32_t m_taskParam = 0;
    float m_maxDistSq = 0.0f;
    float m_minDistSq = 0.0f;
    std::uint32_t m_options = eOptGroupFilter;

private:
    void Register();
    void Unregister();
    void HandOut(GameEntity* entity, std::uint32_t side2, std::uint32_t side1, std::uint32_t sideless, GodID task);
    void PostTask(AIObject* target, AIObject* subject, GodID task);
    static int GroupMessageArrived(void* trigger, ScriptMessage* message);
};
