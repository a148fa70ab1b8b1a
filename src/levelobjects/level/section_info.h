#pragma once
// The level's section memory set-up: how much memory the streamed sections
// share, or, in slot mode, the budget of each of the four section slots.
// Its attributes go to level-wide settings that the section loading reads;
// the object itself keeps nothing.

#include "framework/behavior.h"
#include "framework/cevent.h"

#include <cstdint>

struct SectionMemoryGroup {
    float memoryMB;
    std::int32_t slotMode;
    std::int32_t slotBudget[4];
};

class SectionInfo : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "SectionInfo";
    static constexpr std::uint32_t kConsoleSize = 0x40;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage&) override {}

    // Module hooks: the start hook sets the three groups to their defaults.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();

    static int GetSectionFlag();
    static const std::int32_t* GetSectionRecord();
    static float GetSectionValue();
    // The bytes the streamed sections share outside slot mode: the
    // megabytes given, 0x800000 for none (0, negative or not a number).
    static std::uint32_t SharedSectionBytes();
    // Group 0 is the one section loading uses; 1 and 2 are kept unread.
    static const SectionMemoryGroup& Group(int group);
};
