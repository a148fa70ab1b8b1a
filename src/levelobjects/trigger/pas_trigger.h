#pragma once
// A trigger that notes whether the player stands in it and keeps a mode of
// level data; nothing reads either.

#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class PASTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "PASTrigger";
    static constexpr std::uint32_t kConsoleSize = Trigger::kConsoleSize;

    void HandleAttributes(const AttributePacket& packet) override;
    int GetTriggerType() const override { return 39; }
    void OnClassEnter(GameEntity*) override { m_playerInside = 1; }
    void OnClassLeave(GameEntity*) override { m_playerInside = 0; }

    std::int16_t m_playerInside = 0;
    // 0, 1 or 2; another value leaves it.
    std::int32_t m_mode = 0;
};
