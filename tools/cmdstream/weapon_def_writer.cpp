/*
 * Each function starts a level object and fills its attribute 0, leaving the caller to chain
 * further attributes.
 */
#include "cmdstream/weapon_def_writer.h"

LevelObjectWriter NPCWeaponDefObject(const CmdId16& instance, std::int32_t index) {
    LevelObjectWriter w("CNPCWeaponBehavior", instance);
    w.OwnU32(0, static_cast<std::uint32_t>(index));
    return w;
}

LevelObjectWriter PlayerWeaponDefObject(const std::string& className, const CmdId16& instance, std::int32_t type) {
    LevelObjectWriter w(className, instance);
    // Type 19 is written as 20.
    w.InU32("CWeaponBehavior", 0, static_cast<std::uint32_t>(type + 1));
    return w;
}
