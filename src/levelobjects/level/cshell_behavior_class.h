#pragma once
// The look of the in-game shell as level data gives it: HUD layout, HUD and
// console colours, help-message and subtitle settings, the in-game text
// ids, the in-game menu colours, and the hit-zone and difficulty scales.
// Everything happens while its packet is read; rows for HUD elements need
// a HUD and are skipped without one.

#include "framework/behavior.h"
#include "framework/cevent.h"

#include <cstdint>

class CShellBehaviorClass : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "CShellBehaviorClass";
    static constexpr std::uint32_t kConsoleSize = 0x40;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage&) override {}
};
