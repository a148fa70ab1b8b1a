/*
 * Takes the damage settings of a destructable object out of a level data packet and keeps them in
 * plain fields for a derived trigger to copy from. The base class reads the packet first, then
 * this class walks the attributes filed under its own class name. Ids of other records are stored
 * and their records requested on the spot. The effect differs: its id is not kept, and its number
 * reaches the field through a callback once the record arrives.
 */
#include "levelobjects/scenery/destructable_object_trigger.h"

#include "framework/attribute_packet.h"
#include "god/god_database.h"
#include "god/god_value.h"
#include "levelobjects/trigger/trigger_attributes.h"
#include "world/proximity/proximity.h"

namespace {

constexpr int kNumberType = 1;
constexpr int kScriptClassType = 10;
constexpr int kTaskType = 12;
constexpr int kNamedObjectType = 46;

// user1 is the address of the trigger's effect field, so the number lands there directly; a record
// that is not a value leaves the field as it was.
int EffectArrived(GodAsset* record, void* user1, void*) {
    if (const GodValue* number = GodAsValue(record)) *static_cast<std::uint32_t*>(user1) = number->value;
    return 0;
}

}  // namespace

void DestructableObjectTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        // Anything shorter than one 32-bit word is skipped before the read, so its field keeps the
        // earlier value.
        if (it.PayloadSize() < 4) continue;
        const auto value = static_cast<std::int32_t>(it.ReadU32());
        switch (it.Id()) {
        case eAttrObjectName:
            m_objectNameId = AttributeGodID(it);
            RequestAttributeRecord(m_objectNameId, kNamedObjectType);
            break;
        case eAttrScriptClass:
            m_scriptClassId = AttributeGodID(it);
            RequestAttributeRecord(m_scriptClassId, kScriptClassType);
            break;
        case eAttrTask:
            m_taskId = AttributeGodID(it);
            if (m_taskId.first != 0) GodAssetRequest(m_taskId, kTaskType, nullptr, nullptr, nullptr);
            break;
        case eAttrHitPoints: m_hitPoints = value; break;
        case eAttrEffect: {
            const GodID id = AttributeGodID(it);
            if (id.first != 0 || id.second != 0) GodAssetRequest(id, kNumberType, EffectArrived, &m_effectId, nullptr);
            break;
        }
        case eAttrMessages: {
            // Only the list's first index is kept (nothing reads it).
            MessageList* list = nullptr;
            // Reset first so that a list that cannot be read leaves 0; a list that was read is
            // freed as soon as its first index is copied.
            m_messageIndex = 0;
            if (ReadMessageList(it.Payload(), it.PayloadSize(), &list) && list) {
                m_messageIndex = static_cast<std::int16_t>(list->messages[0]);
                ProximityMessageListFree(list);
            }
            break;
        }
        case eAttrKeepCollision: m_keepCollision = value; break;
        case eAttrHurtBySide1: m_hurtBySide1 = value; break;
        case eAttrHurtBySide2: m_hurtBySide2 = value; break;
        case eAttrHurtByBullets: m_hurtByBullets = value; break;
        case eAttrHurtByBlasts: m_hurtByBlasts = value; break;
        default: break;
        }
    }
}
