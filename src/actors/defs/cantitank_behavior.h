#pragma once
// An anti-tank rocket launcher: an explosive weapon, and its rocket's trail
// particle from its own section.

#include "actors/defs/cexplosive_behavior.h"

class CAntiTankBehavior : public CExplosiveBehavior {
public:
    static constexpr const char* kClassName = "CAntiTankBehavior";
    void HandleAttributes(const AttributePacket& packet) override;
};
