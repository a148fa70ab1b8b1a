#pragma once
// The level object that marks a place where players may appear in a
// match: at game start it files itself into the spawn sets of the game
// type and session size it is used in (once per level), and leaves them
// when it dies.

#include "levelobjects/trigger/trigger.h"
#include "multiplayer/spawning/net_spawn_points.h"

class cNetSpawnPoint final : public Trigger {
public:
    static constexpr const char* kClassName = "cNetSpawnPoint";
    static constexpr std::uint32_t kConsoleSize = 0x140;
    static constexpr const char* kVisibilityEvent = "tazuUpdateTriggerObjectVisibility";

    cNetSpawnPoint();
    ~cNetSpawnPoint() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;

    const sNetSpawnPointInfo& info() const { return m_info; }
    // Files the point now (the game-start event's step).
    void file();

private:
    sNetSpawnPointInfo m_info;
    CEvent m_visibility;
    bool m_linkedToStart = false;
};
