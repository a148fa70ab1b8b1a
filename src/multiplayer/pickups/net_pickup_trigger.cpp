/*
 * Places a level pickup in the match's slot table when the game starts, if the game's type and
 * size allow it. The start event leads to onGameStart(), which registers the trigger with the
 * table; on the host the table calls back through makeForSlot() to get the entity. The table keeps
 * a plain pointer to the trigger for later rounds, so the destructor has to withdraw it.
 */
#include "multiplayer/pickups/net_pickup_trigger.h"

#include "core/host_log.h"
#include "framework/attribute_packet.h"
#include "framework/flow_events.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/pickups/net_pickup_entity.h"
#include "multiplayer/pickups/net_pickup_manager.h"

namespace {

constexpr std::uint16_t kPriority = 0x8000;
constexpr float kNeverReplaced = -60.0f;

}  // namespace

cNetPickupTrigger::cNetPickupTrigger() {
    m_visibility.Register(kVisibilityEvent, "sNetTriggerVisibility *");
    Link(m_visibility, nullptr, kPriority);
    // Remembered so that the start event is handled and unlinked only when the link was really
    // made.
    m_linkedToStart = Link(FlowEventHandle(eFlowStartGame), nullptr, kPriority) == 1;
}

cNetPickupTrigger::~cNetPickupTrigger() {
    GetNetPickupManager().forgetTrigger(this);
    if (m_linkedToStart) UnlinkAll(FlowEventHandle(eFlowStartGame));
    if (m_visibility.IsBound()) UnlinkAll(m_visibility);
    m_visibility.Unregister();
}

void cNetPickupTrigger::HandleAttributes(const AttributePacket& packet) {
    PickupTrigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        // Both masks are read as 32-bit words, so a shorter payload is passed over and the mask
        // keeps its value.
        if (it.PayloadSize() < 4) continue;
        const auto word = static_cast<std::int32_t>(it.ReadU32());
        if (it.Id() == 0) m_gameTypeMask = word;
        if (it.Id() == 1) m_sizeMask = word;
    }
    // Set after the base class has handled the packet, so that no respawn time from there
    // survives.
    m_respawnTime = kNeverReplaced;
}

GameEntity* cNetPickupTrigger::CreateEntity() {
    if (!m_making) return nullptr;
    return cNetPickupEntity::CreateFromTrigger(this);
}

cNetPickupEntity* cNetPickupTrigger::makeForSlot() {
    // CreateEntity() answers null unless this flag is up, so it is raised for this one call only.
    m_making = true;
    GameEntity* made = CreateEntity();
    m_making = false;
    return static_cast<cNetPickupEntity*>(made);
}

void cNetPickupTrigger::onGameStart() {
    cNetGameSession& session = GetNetGameSession();
    // Both masks need a bit in common with the game: a type mask of 6 admits type 4, a mask of 3
    // does not. A mask left at 0 admits nothing.
    if (!(m_gameTypeMask & session.gameType()) || !(m_sizeMask & session.sessionSizeOption())) return;
    cNetPickupManager& pickups = GetNetPickupManager();
    if (!session.isHosting()) {
        // The host's slots arrive with the synchronise message; the trigger
        // is kept so that a restarted round restores the same slots here.
        pickups.addLevelTrigger(m_pickupType, m_amount, Position(), this);
        return;
    }
    const int slot = pickups.addPickup(m_pickupType, m_amount, Position(), this);
    if (slot < 0)
        HostLog("pickups: the level pickup of type %d got no slot\n", static_cast<int>(m_pickupType));
    else
        HostLog("pickups: level pickup of type %d in slot %d\n", static_cast<int>(m_pickupType), slot);
}

void cNetPickupTrigger::HandleEvents(const CEventMessage& message) {
    if (m_visibility.Is(message)) return;
    if (m_linkedToStart && FlowEventHandle(eFlowStartGame).Is(message)) {
        // Once a level: later rounds restore the slots.
        Unlink(FlowEventHandle(eFlowStartGame));
        m_linkedToStart = false;
        onGameStart();
        return;
    }
    PickupTrigger::HandleEvents(message);
}
