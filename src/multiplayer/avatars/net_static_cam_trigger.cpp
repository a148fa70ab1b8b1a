/*
 * Waits for the start-game event and then makes itself the level's current static camera, which
 * Current() returns until the trigger is destroyed. The attributes fill four section values
 * beforehand, and streamSections() turns them into the wanted sections on request.
 */
#include "multiplayer/avatars/net_static_cam_trigger.h"

#include "framework/attribute_packet.h"
#include "framework/flow_events.h"
#include "framework/level_load.h"
#include "framework/level_sections.h"

namespace {

// File scope: the static camera of the level that runs.
cNetStaticCamTrigger* g_current = nullptr;

}  // namespace

cNetStaticCamTrigger* cNetStaticCamTrigger::Current() { return g_current; }

cNetStaticCamTrigger::cNetStaticCamTrigger() {
    // Remembers whether the link was made, so that the event handler and the destructor unlink
    // only a link that exists.
    m_linkedToStart = Link(FlowEventHandle(eFlowStartGame), nullptr, 0x8000) == 1;
}

cNetStaticCamTrigger::~cNetStaticCamTrigger() {
    if (g_current == this) g_current = nullptr;
    if (m_linkedToStart) UnlinkAll(FlowEventHandle(eFlowStartGame));
}

void cNetStaticCamTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    // Ids 0 to 3 are the indices into m_sections; shorter payloads are passed over.
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() < 4 && it.PayloadSize() >= 4) m_sections[it.Id()] = static_cast<std::int32_t>(it.ReadU32());
}

void cNetStaticCamTrigger::HandleEvents(const CEventMessage& message) {
    if (m_linkedToStart && FlowEventHandle(eFlowStartGame).Is(message)) {
        g_current = this;
        // One start is enough: the link goes at once, and the cleared flag keeps the destructor
        // from unlinking again.
        UnlinkAll(FlowEventHandle(eFlowStartGame));
        m_linkedToStart = false;
        return;
    }
    Trigger::HandleEvents(message);
}

void cNetStaticCamTrigger::streamSections() const {
    // The OR is zero only when all four are zero; the wanted sections then stay as they are.
    if (!(m_sections[0] | m_sections[1] | m_sections[2] | m_sections[3])) return;
    SetWantedSectionsOverride(m_sections);
    UpdateWantedSections();
}
