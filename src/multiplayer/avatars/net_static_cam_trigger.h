#pragma once
// The fixed viewpoint of a multiplayer level: what the spectator shows when
// no player is watched, and the sections to stream in for it. It becomes
// the session's at the game's start.

#include "levelobjects/trigger/trigger.h"

#include <cstdint>

class cNetStaticCamTrigger final : public Trigger {
public:
    static constexpr const char* kClassName = "cNetStaticCamTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x120;

    cNetStaticCamTrigger();
    ~cNetStaticCamTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;

    const std::int32_t* sections() const { return m_sections; }
    // When any of the four is set, they become the sections the level wants.
    void streamSections() const;

    // The level's, from its game start on (none before or without one).
    static cNetStaticCamTrigger* Current();

private:
    std::int32_t m_sections[4] = {};
    bool m_linkedToStart = false;
};
