#pragma once
// The program's own forms of steps of the soldiers and the weapons they
// hold. The game sets them at start-up; left out, the soldier ignores the
// grenade event, its weapon fires at the holder's shot point without
// counting shots, an empty clip fires on, the shutdown stops the weapon's
// firing first and the movement blend eases its weights.

#include <cstdint>

class NPCWeapon;
class SoldierEntity;

struct SoldierVariants {
    // Animation event 1900 with its data words: the grenade's throw (value
    // 0) or its preparation (value 1).
    int (*grenadeEvent)(SoldierEntity& soldier, const std::uint32_t* data) = nullptr;
    // The weapon's firing step while it is in the world, firing and not
    // held (the aim walk already done for the frame).
    void (*fireStep)(NPCWeapon& weapon, float frameTime) = nullptr;
    // Before a shot: true when the shot ends there (its clip was empty).
    bool (*emptyClip)(NPCWeapon& weapon) = nullptr;
    // The main five-way blend's update, each frame while it is on.
    void (*fiveWayBlend)(SoldierEntity& soldier) = nullptr;
    bool shutdownStopsFiring = true;
    bool easeMovementBlend = true;
};

SoldierVariants& GetSoldierVariants();
