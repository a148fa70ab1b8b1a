/*
 * Requests a bank load on class entry. The second attribute decides whether the first is passed to
 * the clump banks or, with the player entity, to the weapon-stream service.
 */
#include "levelobjects/streaming/stream_clump_trigger.h"

#include "levelobjects/trigger/trigger_services.h"
#include "world/banks/clump_banks.h"
#include "world/entity/level_globals.h"

void StreamClumpTrigger::HandleAttributes(const AttributePacket& packet) {
    Trigger::HandleAttributes(packet);
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next()) {
        if (it.PayloadSize() < 4) continue;
        if (it.Id() == 0) m_bank = static_cast<std::int32_t>(it.ReadU32());
        if (it.Id() == 1) m_weaponStream = static_cast<std::int32_t>(it.ReadU32());
    }
}

void StreamClumpTrigger::OnClassEnter(GameEntity*) {
    if (m_weaponStream == 0) {
        ClumpBanks::RequestLoad(m_bank);
        return;
    }
    GameEntity* player = LevelGlobalGet(0);
    // The service pointer may be unset and the player absent; either way nothing is requested.
    if (player && GetTriggerServices().requestWeaponStream) GetTriggerServices().requestWeaponStream(player, m_bank);
}
