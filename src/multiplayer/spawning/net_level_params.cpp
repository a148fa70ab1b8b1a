/*
 * Collects a multiplayer level's team parameters from its attributes and later turns its weapon
 * ids into definition indexes. Attribute handling stores the ids and requests the team models at
 * once, while the weapon definitions are looked up only when the start-system event arrives, so
 * the definition getters give -1 until then. Team 4 reads the first member of each pair and the
 * first half of the weapon array; any other team value reads the second.
 */
#include "multiplayer/spawning/net_level_params.h"

#include "actors/defs/npc_weapon_defs.h"
#include "framework/attribute_packet.h"
#include "framework/flow_events.h"
#include "god/god_database.h"

#include <cstring>

namespace {

// File scope: the newest level parameters, cleared when they die.
cNetLevelParams* g_current = nullptr;

constexpr int kAssetType4 = 4;
constexpr int kClumpType = 3;

}  // namespace

cNetLevelParams* cNetLevelParams::Current() { return g_current; }

cNetLevelParams::cNetLevelParams() {
    for (int& d : m_weaponDefs) d = -1;
    for (int& d : m_sharedWeaponDefs) d = -1;
    // The link's outcome is kept so that the destructor unlinks only what was really linked.
    m_linked = Link(FlowEventHandle(eFlowStartSystem), nullptr, 0x8000) == 1;
    g_current = this;
}

cNetLevelParams::~cNetLevelParams() {
    if (m_linked) UnlinkAll(FlowEventHandle(eFlowStartSystem));
    // A newer object may already have taken the place, and the death of an older one must not
    // clear it.
    if (g_current == this) g_current = nullptr;
}

GodID cNetLevelParams::getTeamWeaponId(int team, int index) const {
    if (index < 0 || index >= kTeamWeapons) return GodID{};
    // Slots 0..4 belong to team 4 and 5..9 to the others: index 2 is slot 2 for team 4 and slot 7
    // for team 2.
    return m_weaponIds[team == 4 ? index : index + kTeamWeapons];
}

int cNetLevelParams::getTeamWeaponDef(int team, int index) const {
    if (index < 0 || index >= kTeamWeapons) return -1;
    return m_weaponDefs[team == 4 ? index : index + kTeamWeapons];
}

void cNetLevelParams::HandleAttributes(const AttributePacket& packet) {
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        const int id = static_cast<int>(it.Id());
        if (id == 0 || id == 1) {
            (id == 0 ? m_nationality4 : m_nationalityOther) = static_cast<std::int32_t>(it.ReadU32());
            continue;
        }
        GodID v;
        // An unknown id, or a payload too short for the full 8 bytes, is skipped and leaves the
        // member as it was.
        if (id < 2 || id > 17 || it.PayloadSize() < 8 || !it.Read(&v, 8)) continue;
        switch (id) {
            case 2:
            case 4:
                (id == 2 ? m_asset4 : m_assetOther) = v;
                // Both halves must be set for these.
                if (v.first != 0 && v.second != 0) GodAssetRequest(v, kAssetType4, nullptr, nullptr, nullptr);
                break;
            case 3:
            case 5:
                (id == 3 ? m_clump4 : m_clumpOther) = v;
                if (!v.IsNone()) GodAssetRequest(v, kClumpType, nullptr, nullptr, nullptr);
                break;
            default:
                // Ids 6..15 fill weapon slots 0..9, and ids 16 and 17 fill shared slots 0 and 1.
                if (id <= 15)
                    m_weaponIds[id - 6] = v;
                else
                    m_sharedWeaponIds[id - 16] = v;
                break;
        }
    }
}

void cNetLevelParams::bindWeapons() {
    auto bind = [](const GodID& id, int& def) {
        def = FindNPCWeaponDefById(id);
        if (NPCWeaponDef* d = def >= 0 ? GetNPCWeaponDef(def) : nullptr) d->RequestAssets();
    };
    for (int i = 0; i < kWeapons; ++i) bind(m_weaponIds[i], m_weaponDefs[i]);
    for (int i = 0; i < 2; ++i) bind(m_sharedWeaponIds[i], m_sharedWeaponDefs[i]);
}

void cNetLevelParams::HandleEvents(const CEventMessage& message) {
    if (FlowEventHandle(eFlowStartSystem).Is(message)) bindWeapons();
}
