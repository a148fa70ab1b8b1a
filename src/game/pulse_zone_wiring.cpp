/*
 * Fills two service tables so that pulse zones can act on the player and the script can act on the
 * zones. The zone table is copied, changed and set back, which keeps the entries set by other
 * wiring; the natives' table is built fresh. Entities that are not players and slots without a
 * trigger are ignored.
 */
#include "game/pulse_zone_wiring.h"

#include "actors/player/player_entity.h"
#include "levelobjects/zones/pulse_zone.h"
#include "levelobjects/zones/pulse_zone_trigger.h"
#include "script/natives/services/pulse_zone_native_services.h"

void InstallPulseZoneWiring() {
    PulseZoneServices zones = GetPulseZoneServices();
    zones.shockLocalPlayer = [](GameEntity* player, float strength, float shakeSize) {
        if (PlayerEntity* p = player ? player->AsPlayerEntity() : nullptr) p->Shock(strength, shakeSize);
    };
    zones.markGroundLethal = [](GameEntity* player, int lethal) {
        // The comparison stores 1 for any non-zero value; a bare cast to 16 bits would turn 65536
        // into 0.
        if (PlayerEntity* p = player ? player->AsPlayerEntity() : nullptr)
            p->m_groundIsLethal = static_cast<std::int16_t>(lethal != 0);
    };
    SetPulseZoneServices(zones);

    PulseZoneNativeServices natives;
    natives.manipulate = [](int slot, int command) {
        if (PulseZoneTrigger* t = PulseZoneTrigger::FromSlot(slot)) t->Manipulate(command);
    };
    natives.setUserData = [](int slot, int first, int second) {
        if (PulseZoneTrigger* t = PulseZoneTrigger::FromSlot(slot)) t->SetUserData(first, second);
    };
    SetPulseZoneNativeServices(natives);
}
