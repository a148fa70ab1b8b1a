/*
 * Reads a spawn point's masks, group and sections from its attributes and hands them to the table
 * of spawn points when the game starts. The table keeps a pointer to this object's own info, not a
 * copy, so the object must withdraw it before dying. Filing waits for the start event because it
 * needs the session's game type and size.
 */
#include "multiplayer/spawning/net_spawn_point.h"

#include "framework/attribute_packet.h"
#include "framework/flow_events.h"
#include "multiplayer/net_game_session.h"

cNetSpawnPoint::cNetSpawnPoint() {
    m_visibility.Register(kVisibilityEvent, "sNetTriggerVisibility *");
    Link(m_visibility, nullptr, 0x8000);
    m_linkedToStart = Link(FlowEventHandle(eFlowStartGame), nullptr, 0x8000) == 1;
}

cNetSpawnPoint::~cNetSpawnPoint() {
    // This comes first because the table still points at m_info, which dies with this object.
    GetNetSpawnPoints().forget(&m_info);
    if (m_linkedToStart) UnlinkAll(FlowEventHandle(eFlowStartGame));
    if (m_visibility.IsBound()) UnlinkAll(m_visibility);
    m_visibility.Unregister();
}

void cNetSpawnPoint::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const auto word = static_cast<std::int32_t>(it.ReadU32());
        switch (it.Id()) {
            case 0: m_info.gameTypeMask = word; break;
            case 1: m_info.sizeMask = word; break;
            case 2: m_info.teamMask = word; break;
            case 3: m_info.usesGroup = word == -1 ? 1 : 0; break;
            case 4: m_info.group = word; break;
            case 5: case 6: case 7: case 8: m_info.sections[it.Id() - 5] = word; break;
            default: break;
        }
    }
    m_info.matrix = Matrix();
}

void cNetSpawnPoint::file() {
    // The matrix is taken again here, so the point is filed where the object stands at game start.
    m_info.matrix = Matrix();
    cNetGameSession& session = GetNetGameSession();
    GetNetSpawnPoints().addSpawnPoint(&m_info, session.gameType(), session.sessionSizeOption());
}

void cNetSpawnPoint::HandleEvents(const CEventMessage& message) {
    if (m_visibility.Is(message)) return;
    if (m_linkedToStart && FlowEventHandle(eFlowStartGame).Is(message)) {
        file();
        // Unlinking makes the filing happen once; the cleared flag tells the destructor that
        // nothing is left to unlink.
        Unlink(FlowEventHandle(eFlowStartGame));
        m_linkedToStart = false;
        return;
    }
    Trigger::HandleEvents(message);
}
