#pragma once
// A trigger that plays one sound alias when entered: at the trigger, or on
// the local player; by the player only unless it lets anyone fire it;
// "once" means once per attempt.

#include "god/god_id.h"
#include "levelobjects/trigger/trigger.h"

class PlaySoundTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "PlaySoundTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x100;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;
    int GetTriggerType() const override { return 13; }
    void OnEnterReaction(GameEntity* entity) override;
    std::int32_t TypeWord(int index) const override { return index == 0 ? static_cast<std::int32_t>(m_anyEntity) : 0; }

    std::uint32_t m_anyEntity = 0;
    GodID m_alias;
    std::uint32_t m_once = 0;
    std::uint32_t m_onPlayer = 0;
    std::uint32_t m_fadeExempt = 0;
};
