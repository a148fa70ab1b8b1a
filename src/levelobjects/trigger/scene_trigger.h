#pragma once
// A trigger that keeps two scene values of level data; nothing reads them.

#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class SceneTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "SceneTrigger";
    static constexpr std::uint32_t kConsoleSize = Trigger::kConsoleSize;

    void HandleAttributes(const AttributePacket& packet) override;

    std::uint16_t m_value1 = 0;  // attribute 1
    std::uint16_t m_value0 = 0;  // attribute 0
    std::uint8_t m_bytes[2] = {1, 1};
};
