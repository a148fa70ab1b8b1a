#pragma once
// Fills one pickup type's record: its collision size, the orientation of
// pickups that take theirs from the type, and the sound the player plays
// as it takes one.

#include "framework/behavior.h"
#include "framework/cevent.h"

#include <cstdint>

class CPickupBehavior : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "CPickupBehavior";
    static constexpr std::uint32_t kConsoleSize = 0x30;

    CPickupBehavior();
    ~CPickupBehavior() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;

    std::int32_t typeIndex = -1;
    std::int32_t started = 0;  // the game-start event came; nothing reads it

private:
    CEvent m_startGame;
    bool m_startLinked = false;
};
