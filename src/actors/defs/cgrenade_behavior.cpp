/*
 * Completes an explosive weapon's record with throw speeds, bounce, friction, pitch and
 * animations, read from this class's own section after the weapon and explosive sections have been
 * applied.
 */
#include "actors/defs/cgrenade_behavior.h"

#include "actors/defs/player_weapon_defs.h"
#include "actors/defs/weapon_def_attributes.h"

#include <cstddef>
#include <iterator>

namespace {

#define F(field) static_cast<std::uint32_t>(offsetof(PlayerWeaponDef, field))

// The first three pairs put the Alt field at the even number: 0 is throwSpeedAlt and 1 is
// throwSpeed.
const WeaponAttr kAttrs[] = {
    {0, eAttrFloat, F(throwSpeedAlt), 10},         {1, eAttrFloat, F(throwSpeed), 10},
    {2, eAttrFloat, F(throwRestitutionAlt), 0.01f}, {3, eAttrFloat, F(throwRestitution), 0.01f},
    {4, eAttrFloat, F(throwFrictionAlt), 1},       {5, eAttrFloat, F(throwFriction), 1},
    {6, eAttrFloat, F(throwPitch), -1},            {7, eAttrAnim, F(throwAnim), 1},
    {8, eAttrAnim, F(throwAnimA), 1},              {9, eAttrAnim, F(throwAnimB), 1},
    {10, eAttrInt, F(throwKindA), 1},              {11, eAttrInt, F(throwKindB), 1},
};

#undef F

}  // namespace

void CGrenadeBehavior::HandleAttributes(const AttributePacket& packet) {
    CExplosiveBehavior::HandleAttributes(packet);
    // With no type in the data this is record 1, from the constructor. Level data would have to
    // say 2 to name the same record, and a type out of range leaves none.
    PlayerWeaponDef* def = Record();
    if (!def) return;
    for (AttributeIterator it(packet, kClassName); !it.AtEnd(); it.Next())
        if (const WeaponAttr* a = FindWeaponAttr(kAttrs, std::size(kAttrs), it.Id()))
            ApplyWeaponAttr(*a, def, eWeaponTablePlayer, it.Payload(), it.PayloadSize());
}
