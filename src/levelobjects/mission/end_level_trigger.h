#pragma once
// The end of the level: when the player walks in while the script has it
// enabled, the level's end-of-level text goes to the console. Enabling it
// with the player already inside shows the text at once. The switch
// outlives restarts.

#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class EndLevelTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "EndLevelTrigger";
    static constexpr std::uint32_t kConsoleSize = Trigger::kConsoleSize;
    // The in-game text entry of the end-of-level message.
    static constexpr int kEndLevelText = 52;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 36; }
    // The proximity system calls them for the player only.
    void OnClassEnter(GameEntity* entity) override;
    void OnClassLeave(GameEntity* entity) override;
    // The native "EnableEndLevelTrigger".
    void Enable(int value);

    std::int32_t m_value = 0;
    std::int16_t m_enabled = 0;
    std::int16_t m_playerInside = 0;

private:
    void ShowText();
};
