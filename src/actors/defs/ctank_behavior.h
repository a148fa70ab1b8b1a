#pragma once
// A tank's gun as a player weapon: read as an explosive weapon, with no
// section of its own.

#include "actors/defs/cexplosive_behavior.h"

class CTankBehavior : public CExplosiveBehavior {
public:
    static constexpr const char* kClassName = "CTankBehavior";
};
