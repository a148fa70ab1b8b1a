#pragma once
// The shell settings of one level: compass north, crosshair colour, the
// default HUD element alpha, the level's two movies and the credits flag.

#include "framework/behavior.h"
#include "framework/cevent.h"

#include <cstdint>

class CShellLevelBehaviorClass : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "CShellLevelBehaviorClass";
    static constexpr std::uint32_t kConsoleSize = 0x40;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage&) override {}
};
