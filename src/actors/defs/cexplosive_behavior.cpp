/*
 * Adds fuse and blast values to the record that the base weapon definition has chosen, from a
 * section of the packet kept under this class's own name.
 */
#include "actors/defs/cexplosive_behavior.h"

#include "actors/defs/player_weapon_defs.h"
#include "actors/defs/weapon_def_attributes.h"

#include <cstddef>
#include <iterator>

namespace {

#define F(field) static_cast<std::uint32_t>(offsetof(PlayerWeaponDef, field))

// The numbers do not follow the array order: attribute 4 fills blastParams[2] and 5 fills
// blastParams[1]. Attribute 8 here and 14 of the base section share blastParamsB[1], and this
// section is applied later.
const WeaponAttr kAttrs[] = {
    {0, eAttrFloat, F(fuseTime), 60},          {1, eAttrFloat, F(blastParams[4]), 100},
    {2, eAttrFloat, F(blastRadius), 100},      {3, eAttrFloat, F(blastParams[0]), 100},
    {4, eAttrFloat, F(blastParams[2]), 1},     {5, eAttrFloat, F(blastParams[1]), 100},
    {6, eAttrFloat, F(blastParams[3]), 1},     {7, eAttrFloat, F(blastParamsB[0]), 100},
    {8, eAttrFloat, F(blastParamsB[1]), 1},    {9, eAttrFloat, F(blastParamsB[2]), 1},
    {10, eAttrFloat, F(blastParamsB[3]), 1},   {11, eAttrFloat, F(blastParamsB[4]), 100},
    {12, eAttrFloat, F(blastParamsB[5]), 1},
};

#undef F

}  // namespace

// The base call must come first, since it sets the defIndex that Record() uses. Without a usable
// type nothing is written.
void CExplosiveBehavior::HandleAttributes(const AttributePacket& packet) {
    CWeaponBehavior::HandleAttributes(packet);
    PlayerWeaponDef* def = Record();
    if (!def) return;
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (const WeaponAttr* a = FindWeaponAttr(kAttrs, std::size(kAttrs), it.Id()))
            ApplyWeaponAttr(*a, def, eWeaponTablePlayer, it.Payload(), it.PayloadSize());
}
