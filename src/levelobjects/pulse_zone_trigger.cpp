/*
 * Turns level data into a pulse zone that lives apart from its trigger. HandleAttributes stores
 * the settings, and either start-game event makes CreateZone ask the manager for a zone. The
 * trigger keeps the zone's id rather than a pointer, so entering and leaving entities, commands
 * and user data look it up afresh through Zone and do nothing when it is gone.
 */
#include "levelobjects/pulse_zone_trigger.h"

#include "framework/attribute_packet.h"
#include "framework/flow_events.h"
#include "god/god_asset.h"
#include "god/god_database.h"
#include "god/god_value.h"
#include "levelobjects/pulse_zone.h"
#include "levelobjects/pulse_zones.h"
#include "render/particle_systems.h"
#include "world/proximity/proximity.h"

#include <cstring>

namespace {

// Level data gives the interval in seconds and the trigger keeps it in frames: 0.5 becomes 30.
constexpr float kFramesPerSecond = 60.0f;

}  // namespace

PulseZoneTrigger::PulseZoneTrigger() {
    m_startGame.Register(kFlowEventNames[eFlowStartGame], nullptr);
    m_restartStartGame.Register(kFlowEventNames[eFlowRestartStartGame], nullptr);
    Link(m_startGame, nullptr, kEventPriorityDefault);
    Link(m_restartStartGame, nullptr, kEventPriorityDefault);
}

PulseZoneTrigger::~PulseZoneTrigger() {
    // The zone is the manager's: it finds its trigger gone at its next tick.
    UnlinkAll(m_startGame);
    UnlinkAll(m_restartStartGame);
    m_startGame.Unregister();
    m_restartStartGame.Unregister();
}

void PulseZoneTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.PayloadSize() < 4) continue;
        const auto word = static_cast<std::int32_t>(it.ReadU32());
        switch (it.Id()) {
            case 0: mode = word; break;
            case 1: sideFilter = word; break;
            case 2: pulseCount = word; break;
            case 3: interval = it.ReadFloat() * kFramesPerSecond; break;
            case 4: userData1 = word; break;
            case 5: userData2 = word; break;
            case 6: showEffect = word; break;
            case 7: {
                GodID id;
                // The size check above guarantees one word, but an id takes more, so a shorter
                // payload is dropped here.
                if (!it.Read(&id, sizeof id)) break;
                if (id.first != 0 || id.second != 0)
                    GodAssetRequest(id, GodValue::kType, EffectArrived, this, nullptr);
                break;
            }
            default: break;
        }
    }
}

int PulseZoneTrigger::EffectArrived(GodAsset* record, void* trigger, void*) {
    // Until this runs effectDefinition may be zero, and SpawnEffect then returns no effect.
    if (const GodValue* value = GodAsValue(record)) static_cast<PulseZoneTrigger*>(trigger)->effectDefinition = value->value;
    return 1;
}

void PulseZoneTrigger::HandleEvents(const CEventMessage& message) {
    Trigger::HandleEvents(message);
    if (m_startGame.Is(message) || m_restartStartGame.Is(message)) CreateZone();
}

void PulseZoneTrigger::CreateZone() {
    zone = PulseZones::Create(this);
    // The zone is looked up by its new id, so a failed creation ends here. A zone whose showEffect
    // is zero gets no effect at this point.
    if (PulseZone* z = Zone(); z && showEffect) PulseZone::Manipulate(z, SpawnEffect());
}

PulseZone* PulseZoneTrigger::Zone() const { return PulseZones::FindById(zone); }

ParticleSystem* PulseZoneTrigger::SpawnEffect() const {
    if (effectDefinition == 0) return nullptr;
    // The effect is placed by the trigger's own matrix.
    return SpawnParticleSystem(effectDefinition, &Matrix(), 0, 1, 0, 0);
}

void PulseZoneTrigger::OnClassEnter(GameEntity* entity) {
    if (PulseZone* z = Zone()) z->AddEntity(entity);
}

void PulseZoneTrigger::OnClassLeave(GameEntity* entity) {
    if (PulseZone* z = Zone()) z->RemoveEntity(entity);
}

// Command 0 activates the zone and gives it a fresh effect, without consulting showEffect; command
// 1 deactivates it and passes no effect. Other commands change nothing.
void PulseZoneTrigger::Manipulate(int command) {
    PulseZone* z = Zone();
    if (!z) return;
    if (command == 0) {
        z->active = 1;
        PulseZone::Manipulate(z, SpawnEffect());
    } else if (command == 1) {
        z->active = 0;
        PulseZone::Manipulate(z, nullptr);
    }
}

// Writes to the live zone alone; the trigger's own userData1 and userData2 stay as level data set
// them.
void PulseZoneTrigger::SetUserData(std::int32_t first, std::int32_t second) {
    if (PulseZone* z = Zone()) {
        z->userData1 = first;
        z->userData2 = second;
    }
}

PulseZoneTrigger* PulseZoneTrigger::FromSlot(int slot) {
    // A negative slot names no trigger (the table is indexed from 0).
    if (slot < 0 || slot >= kProximitySlots) return nullptr;
    Trigger* t = ProximityTriggerAt(slot);
    // The slot may hold any kind of trigger, so the type is compared before the cast.
    return t && t->GetTriggerType() == kType ? static_cast<PulseZoneTrigger*>(t) : nullptr;
}
