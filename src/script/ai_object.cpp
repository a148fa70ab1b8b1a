/*
 * Keeps an owner as an untyped pointer with a kind, and casts it back only when the kind matches.
 * Message delivery and the task query are empty defaults.
 */
#include "script/ai_object.h"

#include "script/message_trigger_services.h"
#include "world/game_entity.h"

void AIObject::DeliverMessage(ScriptMessage*, MessageRegistration*) {}

ScriptObject* AIObject::GetCurrentTask() const { return nullptr; }

void AIObject::SetOwner(void* owner, AIObjectOwnerKind kind) {
    m_owner = owner;
    // A null owner forces the kind to none, so the getters never cast null.
    m_ownerKind = owner ? kind : eAIOwnerNone;
}

Trigger* AIObject::GetOwnerTrigger() const {
    if (m_ownerKind == eAIOwnerTrigger) return static_cast<Trigger*>(m_owner);
    if (m_ownerKind == eAIOwnerEntity) return static_cast<GameEntity*>(m_owner)->m_triggerRef.Get();
    return nullptr;
}

GameEntity* AIObject::GetOwnerEntity() const {
    return m_ownerKind == eAIOwnerEntity ? static_cast<GameEntity*>(m_owner) : nullptr;
}

const std::uint8_t* AIObject::GetFilterList() const { return TriggerFilterList(GetOwnerTrigger()); }
