/*
 * Runs the whole explosive weapon definition first, then writes one more field, the rocket's trail
 * particle, into the record it chose.
 */
#include "actors/defs/cantitank_behavior.h"

#include "actors/defs/player_weapon_defs.h"
#include "actors/defs/weapon_def_attributes.h"

#include <cstddef>

void CAntiTankBehavior::HandleAttributes(const AttributePacket& packet) {
    CExplosiveBehavior::HandleAttributes(packet);
    PlayerWeaponDef* def = Record();
    if (!def) return;
    static const WeaponAttr kTrail{0, eAttrNumber, static_cast<std::uint32_t>(offsetof(PlayerWeaponDef, rocketTrailParticle)), 1};
    // This attribute 0 belongs to the CAntiTankBehavior section and is a particle; the one that
    // names the weapon type is in the CWeaponBehavior section.
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (it.Id() == 0) ApplyWeaponAttr(kTrail, def, eWeaponTablePlayer, it.Payload(), it.PayloadSize());
}
