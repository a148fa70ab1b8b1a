#pragma once
// A trigger with five particle effect slots. When its fire event arrives
// each enabled slot becomes a triggered effect; when slot 0 repeats, the
// enabled slots after it that name a definition ride along as its
// followers. The trigger keeps a reference to each record it made and
// drops it when the effects remove the record.

#include "framework/cevent.h"
#include "levelobjects/trigger.h"
#include "render/triggered_particles.h"

class ParticleTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "ParticleTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x3C0;
    static constexpr int kSlots = 5;
    // Attributes of its section: 0-4 the slots (140-byte payloads), 5 the
    // name of the event that fires them.
    static constexpr std::uint32_t kAttrFireEvent = 5;

    ParticleTrigger() = default;
    ~ParticleTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;
    int GetTriggerType() const override { return 18; }

    // Every enabled slot becomes an effect, replacing the ones it still runs.
    void Fire();
    // The effects removed a record.
    static void ForgetEmitter(Trigger* trigger, TriggeredParticle* record);
    // Every effect the trigger made is removed.
    static void DestroyEmitters(Trigger* trigger);

    const TriggeredParticleParams& Slot(int i) const { return m_slots[i]; }
    TriggeredParticle* Emitter(int i) const { return m_emitters[i]; }

private:
    TriggeredParticleParams m_slots[kSlots];
    TriggeredParticle* m_emitters[kSlots] = {};
    CEvent m_fire;
    bool m_fireLinked = false;
};
