#pragma once
// The program's own forms of steps of the level objects that the level data
// creates by name. The game sets them at start-up; left out, an anim-pack
// trigger plays every sound it names, a soldier trigger with no soldier
// left makes room from a dead networked soldier, and the sound-bank
// selector loads no ambient bank of its own.

#include "god/god_id.h"

struct SoundBankRef;

struct LevelObjectVariants {
    // The sound an anim-pack trigger never plays ((0, 0): none).
    GodID silentAnimPackSound{0, 0};
    // The soldiers that may still be created (below 0: no limit); a soldier
    // trigger creates one only while it is above 0 or with its always-spawn
    // flag (0x40000), and never destroys a dead soldier to make room.
    int (*soldierBudget)() = nullptr;
    // After the selector's level banks: one of its ten ambient banks.
    void (*loadAmbientBank)(const SoundBankRef* ambient, int count) = nullptr;
};

LevelObjectVariants& GetLevelObjectVariants();
