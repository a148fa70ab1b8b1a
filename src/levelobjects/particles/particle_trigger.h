#pragma once
// A trigger with five particle effect slots at its position. Each call to
// its entity creation starts a triggered effect for every slot that is
// enabled and names a definition; when slot 0 repeats, the others ride
// along as its scheduled followers instead of starting on their own. A
// level restart, its death or the script's "DestroyParticle" removes what
// it started. The particle system reads the slot when it starts an effect.

#include "framework/cevent.h"
#include "levelobjects/trigger/trigger.h"
#include "render/triggered_particles.h"

class ParticleTrigger : public Trigger {
public:
    static constexpr const char* kClassName = "ParticleTrigger";
    static constexpr std::uint32_t kConsoleSize = 0x3C0;
    static constexpr int kSlots = 5;

    // Attributes 0-4 switch the slots on; slot 0's schedule takes 5-13;
    // slot k's fields start at 14 + 22 k, in the order of Field.
    static constexpr std::uint32_t kAttrRepeat = 5;
    static constexpr std::uint32_t kAttrIntervalMin = 6;
    static constexpr std::uint32_t kAttrIntervalMax = 7;
    static constexpr std::uint32_t kAttrRepeatCount = 8;
    static constexpr std::uint32_t kAttrFirstBurst = 9;
    static constexpr std::uint32_t kAttrBurstMin = 10;
    static constexpr std::uint32_t kAttrBurstMax = 11;
    static constexpr std::uint32_t kAttrSpawnDelayMin = 12;
    static constexpr std::uint32_t kAttrSpawnDelayMax = 13;
    static constexpr std::uint32_t kFirstSlotField = 14;
    static constexpr std::uint32_t kSlotFields = 22;
    enum Field : std::uint32_t {
        eFieldDefinition = 0,  // a number record's id; its value arrives later
        eFieldDelay = 1,       // seconds
        eFieldOffset = 2,      // three floats
        eFieldSoundAlias = 3,
        eFieldTintOption = 4,
        eFieldSoundAtPlayer = 5,  // low halves read
        eFieldOffsetIsAbsolute = 6,
        eFieldExplosion = 7,
        eFieldExplosionRadius = 8,  // x 100
        eFieldExplosionValue = 9,
        eFieldExplosionValue5 = 10,  // x 100
        eFieldExplosionValue1 = 11,  // x 100
        eFieldExplosionValue3 = 12,
        eFieldExplosionValue2 = 13,  // x 100
        eFieldExplosionValue4 = 14,
        eFieldUseTriggerRotation = 15,
        eFieldExplosionParam1 = 16,  // x 100; 17-21 the next five, 20 x 100
    };
    static constexpr std::uint32_t SlotAttribute(int slot, Field field) {
        return kFirstSlotField + kSlotFields * static_cast<std::uint32_t>(slot) + field;
    }

    struct EmitterSlot {
        TriggeredParticleParams params;
        TriggeredParticle* liveEffect = nullptr;
    };

    ParticleTrigger();
    ~ParticleTrigger() override;

    void HandleAttributes(const AttributePacket& packet) override;
    void HandleEvents(const CEventMessage& message) override;
    int GetTriggerType() const override { return 18; }
    // Starts the effects; no entity is made.
    GameEntity* CreateEntity() override {
        StartEmitters();
        return nullptr;
    }

    void StartEmitters();
    // The particle system removed an effect of a particle trigger.
    static void ForgetEmitter(Trigger* trigger, TriggeredParticle* effect);
    // Every effect the trigger keeps is removed (its followers with it).
    static void DestroyEmitters(Trigger* trigger);

    const TriggeredParticleParams& Slot(int i) const { return m_slots[i].params; }
    TriggeredParticle* Emitter(int i) const { return m_slots[i].liveEffect; }

private:
    void ReadSlotField(int slot, std::uint32_t field, const AttributeIterator& it);
    // The effects started, followers counted.
    int StartSlots();

    EmitterSlot m_slots[kSlots];
    CEvent m_restartBegin;
    CEvent m_restartEnd;
};
