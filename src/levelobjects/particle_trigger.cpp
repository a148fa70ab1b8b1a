/*
 * Turns one named event into up to five particle records. Attributes fill the slots and bind the
 * event; its arrival removes the records still held and makes new ones, kept by slot index.
 * ForgetEmitter clears a pointer when its record goes, so that no later removal uses it.
 */
#include "levelobjects/particle_trigger.h"

// DestroyEmitters must run here: GetTriggerType still answers 18, while in the base destructor
// this class's override would no longer be reached.
ParticleTrigger::~ParticleTrigger() {
    DestroyEmitters(this);
    if (m_fireLinked) UnlinkAll(m_fire);
    m_fire.Unregister();
}

void ParticleTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t id = it.Id();
        if (id < kSlots) {
            TriggeredParticleParams::Read(it.Payload(), it.PayloadSize(), &m_slots[id]);
        } else if (id == kAttrFireEvent) {
            const char* name = it.ReadString();
            if (!name) continue;
            // The old event is unlinked while still registered, so a later name replaces the
            // earlier one.
            if (m_fireLinked) UnlinkAll(m_fire);
            m_fire.Unregister();
            m_fire.Register(name, nullptr);
            m_fireLinked = Link(m_fire) == 1;
        }
    }
}

void ParticleTrigger::HandleEvents(const CEventMessage& message) {
    if (m_fire.Is(message)) {
        Fire();
        return;
    }
    Trigger::HandleEvents(message);
}

void ParticleTrigger::Fire() {
    // A slot runs once at a time: firing again replaces what it still runs.
    DestroyEmitters(this);
    TriggeredParticle* leader = nullptr;
    for (int i = 0; i < kSlots; ++i) {
        const TriggeredParticleParams& slot = m_slots[i];
        if (leader) {
            // The followers of a repeating slot 0; the trigger stops after them.
            if (slot.enabled && slot.definition)
                if (TriggeredParticle* r = AddScheduledParticle(leader, this, i, slot)) m_emitters[i] = r;
            continue;
        }
        if (!slot.enabled) continue;
        TriggeredParticle* r = AddTriggeredParticle(this, i, slot);
        if (!r) continue;
        m_emitters[i] = r;
        // Only slot 0 can lead. If it repeats and slots 2 and 3 are enabled with definitions,
        // those two are scheduled behind it; if it does not repeat or gets no record, each enabled
        // slot starts on its own.
        if (i == 0 && slot.repeating) leader = r;
    }
}

void ParticleTrigger::ForgetEmitter(Trigger* trigger, TriggeredParticle* record) {
    if (!trigger || trigger->GetTriggerType() != 18) return;
    auto* self = static_cast<ParticleTrigger*>(trigger);
    for (TriggeredParticle*& e : self->m_emitters)
        if (e == record) e = nullptr;
}

void ParticleTrigger::DestroyEmitters(Trigger* trigger) {
    if (!trigger || trigger->GetTriggerType() != 18) return;
    auto* self = static_cast<ParticleTrigger*>(trigger);
    for (TriggeredParticle*& e : self->m_emitters) {
        // Removing a leader removes its followers, which forget themselves.
        if (TriggeredParticle* r = e) RemoveTriggeredParticle(r);
        e = nullptr;
    }
}
