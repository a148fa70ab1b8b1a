#pragma once
// A player weapon that explodes: the weapon definition, then its fuse and
// blast values from its own section.

#include "actors/defs/cweapon_behavior.h"

class CExplosiveBehavior : public CWeaponBehavior {
public:
    static constexpr const char* kClassName = "CExplosiveBehavior";
    void HandleAttributes(const AttributePacket& packet) override;
};
