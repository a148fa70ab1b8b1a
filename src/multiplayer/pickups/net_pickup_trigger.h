#pragma once
// The level object that places a pickup in a match: a pickup trigger that
// exists only in the game types and session sizes its masks name, and
// whose pickup takes a slot of the match's slot table at game start (on
// the host; the clients get the host's slots when they synchronise).
// Its pickup comes back only with the round, never by the trigger's own
// replacement.

#include "framework/cevent.h"
#include "levelobjects/spawning/pickup_trigger.h"

#include <cstdint>

class cNetPickupEntity;

class cNetPickupTrigger final : public PickupTrigger {
public:
    static constexpr const char* kClassName = "cNetPickupTrigger";
    static constexpr std::uint32_t kConsoleSize = PickupTrigger::kConsoleSize;
    static constexpr const char* kVisibilityEvent = "tazuUpdateTriggerObjectVisibility";

    cNetPickupTrigger();
    ~cNetPickupTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;
    // Only the slot table makes this trigger's pickup (makeForSlot); any
    // other ask makes none, so no pickup stands outside the slots.
    GameEntity* CreateEntity() override;

    cNetPickupEntity* makeForSlot();
    // The game-start step: the pickup into its slot when the masks hold
    // the game's type and size.
    void onGameStart();

    std::int32_t m_gameTypeMask = 0;
    std::int32_t m_sizeMask = 0;

private:
    CEvent m_visibility;
    bool m_linkedToStart = false;
    bool m_making = false;
};
