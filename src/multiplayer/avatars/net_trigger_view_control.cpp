/*
 * Reads up to five visibility words from the level data, copies them into one file-wide record and
 * sends its address over a named event. Listeners get a pointer to shared storage, so a later
 * packet changes what they see through it.
 */
#include "multiplayer/avatars/net_trigger_view_control.h"

#include "framework/attribute_packet.h"

#include <cstdint>

namespace {

// File scope: the one visibility record the event's listeners are sent.
sNetTriggerVisibility g_visibility;

}  // namespace

const sNetTriggerVisibility& cNetTriggerViewControl::Visibility() { return g_visibility; }

cNetTriggerViewControl::cNetTriggerViewControl() { m_event.Register(kEventName, kEventFormat); }

cNetTriggerViewControl::~cNetTriggerViewControl() { m_event.Unregister(); }

void cNetTriggerViewControl::HandleAttributes(const AttributePacket& packet) {
    CBehavior::HandleAttributes(packet);
    bool any = false;
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.Id() > 4 || it.PayloadSize() < 4) continue;
        // For id 3, -1 becomes 1 and any other value, even 1, becomes 0.
        const auto word = static_cast<std::int32_t>(it.ReadU32());
        // The fourth is a level-data boolean: -1 is true.
        m_words[it.Id()] = it.Id() == 3 ? (word == -1 ? 1 : 0) : word;
        any = true;
    }
    // A packet without a usable word leaves the record alone and sends nothing. Otherwise all five
    // go out, those not in the packet with their earlier values.
    if (!any) return;
    for (int i = 0; i < 5; ++i) g_visibility.words[i] = m_words[i];
    if (m_event.HasLinks()) m_event.Send(reinterpret_cast<std::uintptr_t>(&g_visibility));
}
