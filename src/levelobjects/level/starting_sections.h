#pragma once
// The sections a level starts with: with the list switched on, the four
// listed sections (into the listed slots in slot mode), else sections 1 to
// 4. Its attributes go to level-wide settings that the section loading
// reads.

#include "framework/behavior.h"
#include "framework/cevent.h"

#include <cstdint>

class StartingSections : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "StartingSections";
    static constexpr std::uint32_t kConsoleSize = 0x40;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage&) override {}

    // Module hooks: the start hook sets the list off, sections and slots 1-4.
    static void LevelStart();
    static void LevelClear();
    static void LevelStop();
};
