/*
 * Collects a puppet vehicle's settings from the level packet, requests the records they name, and
 * leaves the making of the vehicle to an installed hook. HandleAttributes stores ids and starts
 * the requests; CreateEntity later looks the definition up again by id, so no record pointer is
 * held in between. Until a hook is installed, creation gives nothing.
 */
#include "levelobjects/spawning/gimp_vehicle_trigger.h"

#include "framework/attribute_packet.h"
#include "god/god_database.h"
#include "god/god_named_object.h"
#include "levelobjects/trigger/trigger_attributes.h"
#include "world/banks/god_clump.h"
#include "world/banks/god_vehicle_def.h"

namespace {

// A hook table the game installs once at start-up.
GimpVehicleTriggerServices g_services;

constexpr int kScriptClassType = 10;
constexpr int kTaskType = 12;

}  // namespace

// The table is copied whole, so a second call replaces the earlier hook and a default table
// removes it.
void SetGimpVehicleTriggerServices(const GimpVehicleTriggerServices& services) { g_services = services; }
const GimpVehicleTriggerServices& GetGimpVehicleTriggerServices() { return g_services; }

void GimpVehicleTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    // The preload switch comes first: the definition's request reads it.
    ReadLeadingWords(packet, kClassName, {{3, &m_keepLoaded}, {4, &m_attr4}});
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.PayloadSize() < 4) continue;
        const auto value = static_cast<std::int32_t>(it.ReadU32());
        switch (it.Id()) {
        case 0:
            m_objectId = AttributeGodID(it);
            if (m_objectId.first != 0) GodAssetRequest(m_objectId, GodNamedObject::kType, nullptr, nullptr, nullptr);
            break;
        case 2:
            m_vehicleDef = AttributeGodID(it);
            if (m_vehicleDef.first != 0 || m_vehicleDef.second != 0) {
                GodAsset* record = GodAssetRequest(m_vehicleDef, kVehicleDefType, nullptr, nullptr, nullptr);
                // The request can return no record, hence the test; the mark is set only when
                // attribute 3 asked for it.
                if (record && m_keepLoaded) record->referenced = 1;
            }
            break;
        case 5: m_kind = value; break;
        case 6: m_moveSpeed = it.ReadFloat(); break;
        case 7: m_rotSpeed = it.ReadFloat(); break;
        case 8:
            m_scriptClass = AttributeGodID(it);
            RequestAttributeRecord(m_scriptClass, kScriptClassType);
            break;
        case 9:
            m_task = AttributeGodID(it);
            if (m_task.first != 0) GodAssetRequest(m_task, kTaskType, nullptr, nullptr, nullptr);
            break;
        case 10: m_hitPoints = value; break;
        case 11: m_armour = value; break;
        default: break;  // 1, 3, 4 and ids past 11
        }
    }
}

GodVehicleDef* GimpVehicleTrigger::VehicleDef() const {
    GodAsset* asset = m_vehicleDef.IsNone() ? nullptr : GodAssetFind(m_vehicleDef);
    // The lookup returns the general asset type, so the type number must match before the
    // downcast; a record of another type counts as none.
    return asset && asset->GetType() == GodVehicleDef::kType ? static_cast<GodVehicleDef*>(asset) : nullptr;
}

GameEntity* GimpVehicleTrigger::CreateEntity() {
    const GodVehicleDef* def = VehicleDef();
    // Both the definition and its model must be there before the maker is called; until then each
    // attempt returns null.
    if (!def || !def->GetModel()) return nullptr;
    // The default kind is -1, so a trigger whose packet lacks attribute 5 never reaches the maker.
    if (m_kind != 0 && m_kind != 1) return nullptr;
    return g_services.createVehicle ? g_services.createVehicle(this, m_kind) : nullptr;
}
