/*
 * Reads five effect slots from level data, then starts and removes particle effects for them.
 * HandleAttributes fills the slot parameters, with definitions following later through
 * DefinitionArrived, and StartEmitters hands each ready slot to the particle system. The effect
 * pointer kept in a slot links the two sides: DestroyEmitters uses it to remove effects, and
 * ForgetEmitter clears it when an effect goes away elsewhere. Followers of a repeating slot 0 are
 * not stored in the slots; they are reached through slot 0's effect.
 */
#include "levelobjects/particles/particle_trigger.h"

#include "core/host_log.h"
#include "framework/attribute_packet.h"
#include "framework/flow_events.h"
#include "god/god_database.h"
#include "god/god_value.h"

#include <cstring>

namespace {

constexpr int kNumberType = 1;
// The last field of slot 4: 14 + 22 * 5 - 1 = 123. HandleAttributes rejects higher ids, which
// keeps the slot index computed there below 5.
constexpr std::uint32_t kLastAttribute = ParticleTrigger::kFirstSlotField + ParticleTrigger::kSlotFields * 5 - 1;

// The definition is the number record's value, written when it arrives.
int DefinitionArrived(GodAsset* record, void* user1, void*) {
    // user1 is the address of one slot's definition, as passed by ReadSlotField. A record that is
    // not a number leaves the definition as it was.
    if (const GodValue* number = GodAsValue(record)) *static_cast<std::uint32_t*>(user1) = number->value;
    return 0;
}

// A word of the payload as a float (the bits unchanged) or as a float x 100.
float Word(const AttributeIterator& it) {
    float f = 0.0f;
    it.Read(&f, sizeof f);
    return f;
}
float Hundredfold(const AttributeIterator& it) { return it.ReadFloat() * 100.0f; }
std::int32_t Int(const AttributeIterator& it) { return static_cast<std::int32_t>(it.ReadU32()); }

}  // namespace

ParticleTrigger::ParticleTrigger() {
    m_restartBegin.Register(kFlowEventNames[eFlowRestartSystemBegin], nullptr);
    m_restartEnd.Register(kFlowEventNames[eFlowRestartSystemEnd], nullptr);
    Link(m_restartBegin, nullptr, 0x8000);
    Link(m_restartEnd, nullptr, 0x8000);
}

ParticleTrigger::~ParticleTrigger() {
    // This has to happen in this destructor body: DestroyEmitters asks the virtual GetTriggerType
    // for 18, and once the base destructor runs the call no longer reaches this class's override.
    DestroyEmitters(this);
    UnlinkAll(m_restartBegin);
    UnlinkAll(m_restartEnd);
    m_restartBegin.Unregister();
    m_restartEnd.Unregister();
}

void ParticleTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    TriggeredParticleParams& first = m_slots[0].params;
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint32_t id = it.Id();
        // Every reader below takes at least one four-byte word, so shorter payloads are skipped
        // here once for all of them.
        if (it.PayloadSize() < 4 || id > kLastAttribute) continue;
        if (id < kSlots) {
            // Just the low 16 bits count: a word of 0x10000 switches the slot off.
            m_slots[id].params.enabled = static_cast<std::int16_t>(it.ReadU32());
            continue;
        }
        // Ids 5 to 13 exist once and belong to slot 0, the one slot whose schedule level data can
        // set.
        switch (id) {
        case kAttrRepeat: first.repeating = Int(it); break;
        case kAttrIntervalMin: first.intervalRange[0] = it.ReadFloat(); break;
        case kAttrIntervalMax: first.intervalRange[1] = it.ReadFloat(); break;
        case kAttrRepeatCount: first.repeatLimit = Int(it); break;
        case kAttrFirstBurst: first.count = Int(it); break;
        case kAttrBurstMin: first.countRange[0] = Int(it); break;
        case kAttrBurstMax: first.countRange[1] = Int(it); break;
        case kAttrSpawnDelayMin: first.firingDelayRange[0] = it.ReadFloat(); break;
        case kAttrSpawnDelayMax: first.firingDelayRange[1] = it.ReadFloat(); break;
        default: {
            // Id 40 gives k = 26, so slot 26 / 22 = 1 and field 26 % 22 = 4, the tint option of
            // slot 1.
            const std::uint32_t k = id - kFirstSlotField;
            ReadSlotField(static_cast<int>(k / kSlotFields), k % kSlotFields, it);
            break;
        }
        }
    }
}

void ParticleTrigger::ReadSlotField(int slot, std::uint32_t field, const AttributeIterator& it) {
    TriggeredParticleParams& p = m_slots[slot].params;
    switch (field) {
    case eFieldDefinition: {
        GodID id;
        if (!it.Read(&id, sizeof id)) return;
        // The address of the slot's own definition goes along, so the value lands there whenever
        // the record arrives. StartSlots passes over a slot whose definition is still zero. An
        // all-zero id requests nothing.
        if (id.first != 0 || id.second != 0) GodAssetRequest(id, kNumberType, DefinitionArrived, &p.definition, nullptr);
        return;
    }
    case eFieldDelay: p.delay = it.ReadFloat(); return;
    case eFieldOffset: {
        float v[3];
        // The offset changes as a whole or not at all: a payload too short for three floats leaves
        // the old one.
        if (it.Read(v, sizeof v)) p.offset = RwV3d{v[0], v[1], v[2]};
        return;
    }
    case eFieldSoundAlias: it.Read(&p.soundAlias, sizeof p.soundAlias); return;
    case eFieldTintOption: p.tintOption = Int(it); return;
    case eFieldSoundAtPlayer: p.soundAtPlayer = static_cast<std::int16_t>(it.ReadU32()); return;
    case eFieldOffsetIsAbsolute: p.offsetIsAbsolute = static_cast<std::int16_t>(it.ReadU32()); return;
    case eFieldExplosion: p.explosion = Int(it); return;
    case eFieldExplosionRadius: p.explosionRadius = Hundredfold(it); return;
    case eFieldExplosionValue: p.explosionValue = Word(it); return;
    case eFieldExplosionValue1: p.explosionValues[0] = Hundredfold(it); return;
    case eFieldExplosionValue2: p.explosionValues[1] = Hundredfold(it); return;
    case eFieldExplosionValue3: p.explosionValues[2] = Word(it); return;
    case eFieldExplosionValue4: p.explosionValues[3] = Word(it); return;
    case eFieldExplosionValue5: p.explosionValues[4] = Hundredfold(it); return;
    case eFieldUseTriggerRotation: p.useTriggerRotation = static_cast<std::int16_t>(it.ReadU32()); return;
    default: {
        // The hit's last six values; the first and the fifth count x 100.
        const std::uint32_t k = field - eFieldExplosionParam1;
        // Fields 16 to 21 give k = 0 to 5, so fields 16 and 20 are the scaled ones.
        p.explosionParams[k] = (k == 0 || k == 4) ? Hundredfold(it) : Word(it);
        return;
    }
    }
}

void ParticleTrigger::HandleEvents(const CEventMessage& message) {
    Trigger::HandleEvents(message);
    // The base class sees the message first. Nothing is started again here; that takes another
    // call of StartEmitters.
    if (m_restartBegin.Is(message)) DestroyEmitters(this);
}

void ParticleTrigger::StartEmitters() {
    const int started = StartSlots();
    HostLog("particle trigger: %d effects started\n", started);
}

// Walks the slots in order, and slot 0 decides whether the rest start independently. With slots 0,
// 1 and 3 ready and slot 0 repeating, slot 0 starts, 1 and 3 are scheduled on its effect, and the
// result is 3 if all succeed.
int ParticleTrigger::StartSlots() {
    int started = 0;
    for (int i = 0; i < kSlots; ++i) {
        EmitterSlot& slot = m_slots[i];
        // A slot skipped here keeps the effect it may still have from an earlier start. If slot 0
        // is skipped, its repeating flag has no say and the others start on their own.
        if (!slot.params.enabled || !slot.params.definition) continue;
        // A slot holds one effect pointer, so the old effect must go before the pointer is
        // overwritten, or DestroyEmitters could no longer reach it.
        if (TriggeredParticle* old = slot.liveEffect) RemoveTriggeredParticle(old);
        slot.liveEffect = AddTriggeredParticle(this, i, slot.params);
        started += slot.liveEffect != nullptr;
        if (i != 0 || !slot.params.repeating) continue;
        // Slot 0 repeats: the others follow it and start nothing of their own.
        if (slot.liveEffect)
            for (int j = 1; j < kSlots; ++j)
                if (m_slots[j].params.enabled && m_slots[j].params.definition)
                    started += AddScheduledParticle(slot.liveEffect, this, j, m_slots[j].params) != nullptr;
        // This also ends the loop when slot 0's effect could not be created: the followers then
        // have nothing to ride on and are not started singly.
        break;
    }
    return started;
}

void ParticleTrigger::ForgetEmitter(Trigger* trigger, TriggeredParticle* effect) {
    // The cast below is valid just for a ParticleTrigger, and 18 is the type it reports; other
    // triggers and null are ignored.
    if (!trigger || trigger->GetTriggerType() != 18) return;
    for (EmitterSlot& slot : static_cast<ParticleTrigger*>(trigger)->m_slots)
        if (slot.liveEffect == effect) slot.liveEffect = nullptr;
}

void ParticleTrigger::DestroyEmitters(Trigger* trigger) {
    if (!trigger || trigger->GetTriggerType() != 18) return;
    for (EmitterSlot& slot : static_cast<ParticleTrigger*>(trigger)->m_slots) {
        // Removing an effect removes its followers; it forgets itself.
        if (TriggeredParticle* effect = slot.liveEffect) RemoveTriggeredParticle(effect);
        // With the pointer cleared, a second call finds nothing to remove, so restart and
        // destruction may both come here.
        slot.liveEffect = nullptr;
    }
}
