#pragma once
// The sound layer's global settings as level data gives them: the global
// sound alias ids (read by attribute number), voice-category sizes per
// owner kind, fade, duck and pitch parameters, footsteps, switches and the
// ambient period. It builds the global voice manager when the game system
// starts and after every restart.

#include "framework/behavior.h"
#include "framework/cevent.h"

#include <cstdint>

class CGlobalSounds : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "CGlobalSounds";
    static constexpr std::uint32_t kConsoleSize = 0x40;

    CGlobalSounds();
    ~CGlobalSounds() override;
    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;

private:
    void Apply(std::uint32_t id, const std::uint8_t* payload, std::uint32_t size);

    CEvent m_startSystem;
    CEvent m_restartEnd;
    bool m_startLinked = false;
};
