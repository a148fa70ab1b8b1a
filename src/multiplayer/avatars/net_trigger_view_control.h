#pragma once
// Tells the networked level objects (pickup triggers, spawn points) which
// of them a level shows: its five words go out in one record over a named
// event that they all bind by name.

#include "framework/behavior.h"
#include "framework/cevent.h"

#include <cstdint>

struct sNetTriggerVisibility {
    std::int32_t words[5] = {1, 1, 1, 0, 0};
};

class cNetTriggerViewControl final : public CBehavior, public CEventHandler {
public:
    static constexpr const char* kClassName = "cNetTriggerViewControl";
    static constexpr std::uint32_t kConsoleSize = 0x40;
    static constexpr const char* kEventName = "tazuUpdateTriggerObjectVisibility";
    static constexpr const char* kEventFormat = "sNetTriggerVisibility *";

    cNetTriggerViewControl();
    ~cNetTriggerViewControl() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage&) override {}

    const std::int32_t* words() const { return m_words; }
    // The one record every send points to.
    static const sNetTriggerVisibility& Visibility();

private:
    std::int32_t m_words[5] = {1, 1, 1, 0, 0};
    CEvent m_event;
};
