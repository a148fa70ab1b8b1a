/*
 * Turns a mechanism's level data into trigger fields and requests the records it names while
 * reading them. HandleAttributes walks each packet twice, because the type of the model request
 * depends on a flag that may stand after the model id. A value record comes back through a
 * callback that fills in the particle id. CreateMechanism then hands the trigger to the entity
 * class, which reads these fields back at set-up, when it is hit and at shutdown.
 */
#include "levelobjects/scenery/simple_mechanic_trigger.h"

#include "god/god_database.h"
#include "god/god_named_object.h"
#include "god/god_value.h"
#include "levelobjects/trigger/payload_words.h"
#include "levelobjects/scenery/simple_mechanic_entity.h"

#include <cstring>

namespace {

constexpr int kModelRecord = 3;
constexpr int kAltModelRecord = 48;
constexpr int kScriptClassRecord = 10;
constexpr int kTaskRecord = 12;

// A payload shorter than an id leaves the output unset, so callers test the result first. Copying
// the bytes asks no alignment of the payload.
bool ReadId(const AttributeIterator& it, GodID* out) {
    if (it.PayloadSize() < sizeof(GodID)) return false;
    std::memcpy(out, it.Payload(), sizeof(GodID));
    return true;
}

}  // namespace

void SimpleMechanicTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    // The model's record type depends on attribute 3, wherever it stands.
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.PayloadSize() < 4 || (it.Id() != 3 && it.Id() != 4)) continue;
        (it.Id() == 3 ? m_altModel : m_attr4) = IntAt(it.Payload());
    }
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const std::uint8_t* p = it.Payload();
        const bool word = it.PayloadSize() >= 4;
        GodID id;
        switch (it.Id()) {
            case 0:
                if (!ReadId(it, &id)) break;
                m_objectId = id;
                if (id.first != 0) GodAssetRequest(id, GodNamedObject::kType, nullptr, nullptr, nullptr);
                break;
            case 2:
                if (!ReadId(it, &id)) break;
                m_modelId = id;
                // With attribute 3 at 0 the model is requested as record type 3, otherwise as type
                // 48. The flag is kept between packets, so a packet without it uses the last one
                // read.
                if (!id.IsNone()) GodAssetRequest(id, m_altModel ? kAltModelRecord : kModelRecord, nullptr, nullptr, nullptr);
                break;
            case 5:
                if (!ReadId(it, &id)) break;
                m_scriptClass = id;
                if (id.first != 0 || id.second != 0) GodAssetRequest(id, kScriptClassRecord, nullptr, nullptr, nullptr);
                break;
            case 6:
                // An id whose first word is 0 keeps the earlier task, whereas attributes 0, 2 and
                // 5 store even an empty id.
                if (!ReadId(it, &id) || id.first == 0) break;
                m_task = id;
                GodAssetRequest(id, kTaskRecord, nullptr, nullptr, nullptr);
                break;
            case 7:
                if (word) m_hitPoints = IntAt(p);
                break;
            case 8:
                // Nothing is requested here; the entity looks the path up by this id when it is
                // set up.
                if (ReadId(it, &id) && (id.first != 0 || id.second != 0)) m_splinePath = id;
                break;
            case 9:
                if (word) m_splineSpeed = FloatAt(p);
                break;
            case 10:
                // The id is not kept. The trigger goes along as context so that the callback can
                // store the value.
                if (ReadId(it, &id) && !id.IsNone()) GodAssetRequest(id, GodValue::kType, ParticlesArrived, this, nullptr);
                break;
            case 11:
                if (word) m_shooterBit32Hurts = IntAt(p);
                break;
            case 12:
                if (word) m_shooterBit33Hurts = IntAt(p);
                break;
            case 13:
                if (word) m_bulletsHurt = IntAt(p);
                break;
            case 14:
                if (word) m_explosionsHurt = IntAt(p);
                break;
            default:
                break;
        }
    }
}

int SimpleMechanicTrigger::ParticlesArrived(GodAsset* record, void* trigger, void*) {
    if (const GodValue* value = GodAsValue(record); value && trigger)
        static_cast<SimpleMechanicTrigger*>(trigger)->m_destroyParticles = value->value;
    return 1;
}

GameEntity* SimpleMechanicTrigger::CreateMechanism() {
    if (m_modelId.IsNone() || !GodAssetFind(m_modelId)) return nullptr;
    return SimpleMechanicEntity::CreateFromTrigger(this);
}
