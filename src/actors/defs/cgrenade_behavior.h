#pragma once
// A thrown player weapon: an explosive weapon of type 1 unless its data
// names another, and its throw values from its own section.

#include "actors/defs/cexplosive_behavior.h"

class CGrenadeBehavior : public CExplosiveBehavior {
public:
    static constexpr const char* kClassName = "CGrenadeBehavior";
    CGrenadeBehavior() { defIndex = 1; }
    void HandleAttributes(const AttributePacket& packet) override;
};
