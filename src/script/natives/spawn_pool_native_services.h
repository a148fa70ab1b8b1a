#pragma once
// What the spawn-pool and soldier natives ask of the level objects and the
// soldiers: the spawn pools' manager, a trigger's spawn count, and a
// soldier's own settings. The game installs them; one left out does
// nothing and answers none or 0.

#include <cstdint>

class GameEntity;
class SoldierEntity;
class Trigger;

struct SpawnPoolNativeServices {
    // on: enrol the trigger in its side's pool; off: withdraw it.
    void (*toggle)(Trigger* trigger, int on) = nullptr;
    void (*setManager)(Trigger* trigger, int on) = nullptr;
    void (*setManagerState)(int state) = nullptr;
    void (*changePoolSize)(int slot, int bank, int size) = nullptr;
    void (*clearTriggers)(int slot) = nullptr;
    GameEntity* (*specialCreation)(Trigger* trigger) = nullptr;
    // add: remaining += count unless unlimited; set: remaining = count, a
    // negative count unlimited.
    void (*setNumSpawnable)(Trigger* trigger, int add, int count) = nullptr;
};

struct SoldierNativeServices {
    // The pickup the soldier drops at death; a type outside 0..109 (or 107)
    // clears it.
    void (*setPickup)(SoldierEntity* soldier, int type, int count) = nullptr;
    // The start-state attribute of the soldier's trigger.
    int (*startState)(SoldierEntity* soldier) = nullptr;
    void (*enableColorCodedName)(SoldierEntity* soldier, int on) = nullptr;
    // which 0 the weapon, 1 the grenade.
    void (*enableWeaponRender)(SoldierEntity* soldier, int which, int on) = nullptr;
    // The target of an entity's AI controller; none without one. hasAI
    // tells whether the entity has a controller; aiFlags its flag word.
    GameEntity* (*aiTarget)(GameEntity* entity, bool* hasAI, unsigned* aiFlags) = nullptr;
    // The soldier's grenade and melee decisions.
    int (*shouldThrowGrenade)(SoldierEntity* soldier, int situation) = nullptr;
    int (*shouldMelee)(SoldierEntity* soldier) = nullptr;
    // Grenades carried (0 or 1) and whether the held weapon is a grenade.
    int (*grenadeCount)(SoldierEntity* soldier) = nullptr;
    int (*grenadeInHand)(SoldierEntity* soldier) = nullptr;
    void (*overrideGrenadeFuse)(SoldierEntity* soldier, float frames) = nullptr;
    // The grenade throw point in the given space (0 world, 1 the soldier's
    // frame, other its cover point), and its clearing.
    void (*setThrowPoint)(SoldierEntity* soldier, float x, float y, float z, int space) = nullptr;
    void (*cancelThrowPoint)(SoldierEntity* soldier) = nullptr;
    // The 12 bytes of a character's performance record of a set (0 normal,
    // 1 special idle) and of its last hit; none for entities without.
    std::uint8_t* (*performanceRecord)(GameEntity* entity, int set) = nullptr;
    std::uint8_t* (*lastHitRecord)(GameEntity* entity) = nullptr;
    // which 0 the aim blend, 1 the movement blend.
    void (*enableFiveWayBlend)(SoldierEntity* soldier, int which, int on) = nullptr;
    void (*setHeadTrack)(SoldierEntity* soldier, int on, float seconds) = nullptr;
    // The scattered shot point (1 set or none wanted, 0 after two blocked
    // tries), the grenade let fall at the soldier's feet, and a live
    // grenade dropped anywhere (type 2 stick, other frag; fuse in frames).
    int (*setAdvancedShotLocation)(SoldierEntity* soldier, int enable) = nullptr;
    void (*dropGrenade)(SoldierEntity* soldier) = nullptr;
    void (*dropGrenadeAt)(int type, float x, float y, float z, float strength, float fuseFrames) = nullptr;
    // Plays the animation of the hash on its face (its face state 9);
    // nothing for an animation no bank has.
    void (*playFace)(SoldierEntity* soldier, std::uint32_t anim) = nullptr;
};

void SetSpawnPoolNativeServices(const SpawnPoolNativeServices& services);
const SpawnPoolNativeServices& GetSpawnPoolNativeServices();
void SetSoldierNativeServices(const SoldierNativeServices& services);
const SoldierNativeServices& GetSoldierNativeServices();
