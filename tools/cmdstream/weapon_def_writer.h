#pragma once
// Attribute packets of the weapon definition objects: an NPC weapon
// definition by table index, and the player weapon family by weapon type
// (written as level data counts it, from 1), each with its values by
// attribute number in the section of the class that reads it.

#include "cmdstream/level_object_writer.h"

#include <cstdint>
#include <string>

// "CNPCWeaponBehavior" with attribute 0 = index.
LevelObjectWriter NPCWeaponDefObject(const CmdId16& instance, std::int32_t index);
// className one of "CWeaponBehavior", "CExplosiveBehavior", "CTankBehavior",
// "CAntiTankBehavior", "CGrenadeBehavior"; the "CWeaponBehavior" section's
// attribute 0 = type + 1.
LevelObjectWriter PlayerWeaponDefObject(const std::string& className, const CmdId16& instance, std::int32_t type);
