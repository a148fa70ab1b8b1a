/*
 * Writes a pickup type's settings from the level packet straight into the shared type record, and
 * notes the start of the game once. The object keeps only the type index; size, rotation and sound
 * live in the record that GetPickupType returns.
 */
#include "levelobjects/spawning/cpickup_behavior.h"

#include "framework/attribute_packet.h"
#include "framework/flow_events.h"
#include "levelobjects/spawning/pickup_types.h"

CPickupBehavior::CPickupBehavior() {
    m_startGame.Register(kFlowEventNames[eFlowStartGame], nullptr);
    m_startLinked = Link(m_startGame, nullptr, 0x8000) == 1;
}

CPickupBehavior::~CPickupBehavior() {
    if (m_startLinked) UnlinkAll(m_startGame);
    m_startGame.Unregister();
}

void CPickupBehavior::HandleAttributes(const AttributePacket& packet) {
    CBehavior::HandleAttributes(packet);
    // The index needs a pass of its own, because the settings may precede it in the packet and
    // have no record to go to until it is known.
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() == 0 && it.PayloadSize() >= 4) typeIndex = static_cast<std::int32_t>(it.ReadU32());
    PickupType* t = typeIndex == -1 ? nullptr : GetPickupType(typeIndex);
    if (!t) return;
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        switch (it.Id()) {
            case 1:
                if (it.PayloadSize() >= 4) t->size = it.ReadFloat();
                break;
            case 2:
                if (it.PayloadSize() >= 12) it.Read(t->rotation, 12);
                break;
            case 3:
                if (it.PayloadSize() >= 8) it.Read(&t->pickupSound, 8);
                break;
            default: break;
        }
    }
}

void CPickupBehavior::HandleEvents(const CEventMessage& message) {
    if (!m_startGame.Is(message)) return;
    started = 1;
    // One start event is enough, so the link is dropped here and the cleared flag keeps the
    // destructor from unlinking again.
    if (m_startLinked) UnlinkAll(m_startGame);
    m_startLinked = false;
}
