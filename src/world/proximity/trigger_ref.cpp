/*
 * Moves a reference between triggers' lists, unlinking through the services before the links are
 * cleared, because the old list needs them.
 */
#include "world/proximity/trigger_ref.h"

#include "world/entity/entity_services.h"

void TriggerRef::Set(Trigger* trigger) {
    if (trigger == m_trigger) return;
    const EntityServices& s = GetEntityServices();
    if (m_trigger && s.triggerUnlinkRef) s.triggerUnlinkRef(m_trigger, this);
    m_next = m_prev = nullptr;
    m_trigger = trigger;
    if (m_trigger && s.triggerLinkRef) s.triggerLinkRef(m_trigger, this);
}
