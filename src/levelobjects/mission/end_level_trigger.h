#pragma once
// The end of the level: when the player walks in while the script has it
// enabled, the level's end-of-level text goes to the console. Enabling it
// with the player already inside shows the text at once. The switch
// outlives restarts. The player's use of it ends the level the program's
// way (its destination number, 1 to 22 in the level data, chooses the
// next level where the program has one).

#include "levelobjects/mission/player_level_exit.h"
#include "levelobjects/trigger/trigger.h"

#include <cstdint>

// The program's end of a level at the trigger, with its destination number
// (none: the trigger is no way out, as in the multiplayer program).
struct EndLevelServices {
    void (*endLevelAtTrigger)(int destination) = nullptr;
};
EndLevelServices& GetEndLevelServices();

class EndLevelTrigger : public Trigger, public PlayerLevelExit {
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
    // A way out only in a program that ends a level at the trigger.
    bool Enabled() const override { return m_enabled != 0 && GetEndLevelServices().endLevelAtTrigger != nullptr; }
    void EndLevel() override;

    std::int32_t m_value = 0;
    std::int16_t m_enabled = 0;
    std::int16_t m_playerInside = 0;

private:
    void ShowText();
};
