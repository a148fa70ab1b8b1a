#pragma once
// Five level-wide values that level data may give; nothing reads them.

#include "framework/behavior.h"
#include "framework/cevent.h"

#include <cstdint>

class LevelInfo : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "LevelInfo";
    static constexpr std::uint32_t kConsoleSize = 0x40;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage&) override {}

    // Module hooks: the start hook zeroes the five values.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
    static float Value(int i);
};
