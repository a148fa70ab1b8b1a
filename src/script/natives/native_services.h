#pragma once
// What the natives ask of the areas around the script run-time: the level's
// triggers, the soldiers, puppets and weapons, the AI controller, the HUD's
// console, the level's shell settings and the game flow. The areas install
// them as they land; a service left out does nothing and answers none (a
// trigger of type 0 with no volume, no entity spawned, weapon class 0).

#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class AIData;
class GameEntity;
class GimpEntity;
class GimpVehicleEntity;
class GodNamedObject;
class MeshSwapDestructableEntity;
class SoldierEntity;
class Trigger;

struct NativeTriggerServices {
    // The trigger class number (5 soldier, 31 puppet, 36 end of level).
    int (*type)(const Trigger* trigger) = nullptr;
    // Box size along axis 0, 1 or 2.
    float (*boxSize)(const Trigger* trigger, int axis) = nullptr;
    // The placement matrix (rows right, up, at, position).
    const RwMatrix* (*matrix)(const Trigger* trigger) = nullptr;
    void (*setActionIcon)(Trigger* trigger, std::uint8_t icon) = nullptr;
    // Moves the volume, remembering where it was; and puts it back.
    void (*setPosition)(Trigger* trigger, float x, float y, float z) = nullptr;
    void (*restorePosition)(Trigger* trigger) = nullptr;
    // Spawning triggers create their entity now; others answer none.
    GameEntity* (*spawnEntity)(Trigger* trigger) = nullptr;
    // The proximity test skips the trigger while off is set.
    void (*setProximityChecksOff)(Trigger* trigger, bool off) = nullptr;
    // The point lies in the trigger's volume (false for an inactive volume).
    bool (*contains)(const Trigger* trigger, const RwV3d* point) = nullptr;
    // The end-of-level trigger's switch.
    void (*enableEndLevel)(Trigger* trigger, int enable) = nullptr;
    // The live trigger a named object is bound to; none once it is gone.
    Trigger* (*namedObjectTrigger)(const GodNamedObject* named) = nullptr;
    // The named vehicle a soldier or puppet trigger's characters belong
    // to; none for other triggers.
    GodID (*vehicleName)(const Trigger* trigger) = nullptr;
};

struct ScriptNativeServices {
    // Characters made from the running trigger (none until soldiers and
    // vehicles exist).
    GameEntity* (*createSoldier)(Trigger* soldierTrigger) = nullptr;
    GameEntity* (*createTank)(Trigger* vehicleTrigger) = nullptr;
    // Blasts a soldier or a puppet away along the direction.
    void (*soldierSendFlying)(SoldierEntity* soldier, const RwV3d* direction, float speed) = nullptr;
    void (*gimpSendFlying)(GimpEntity* gimp, const RwV3d* direction, float speed) = nullptr;
    // Switches a mesh-swap destructable entity to its destroyed model.
    void (*swapToDestroyedMesh)(MeshSwapDestructableEntity* entity) = nullptr;
    // Go-to points of puppets and puppet vehicles.
    void (*gimpSetupGotoPoint)(GimpEntity* gimp, const RwV3d* point) = nullptr;
    void (*gimpVehicleSetGotoPoint)(GimpVehicleEntity* vehicle, const RwV3d* point) = nullptr;
    // Animation class 1-4 of the soldier's first weapon; 0 without one.
    int (*firstWeaponAnimClass)(SoldierEntity* soldier) = nullptr;
    // The game's difficulty word (the settings record's when left out).
    int (*gameDifficulty)() = nullptr;
    // The AI controller's goal point and arrive radius, and the direction
    // its match-orientation mode turns to.
    void (*aiSetGoalPoint)(AIData* controller, const RwV3d* point, float radius) = nullptr;
    void (*aiSetMatchOrientation)(AIData* controller, const RwV3d* direction) = nullptr;
    // The AI controller's control switch (off: nothing drives the character).
    void (*aiSetControl)(AIData* controller, int on) = nullptr;
    // Queues a console message.
    void (*addConsoleMessage)(const char* text, int level, int flag) = nullptr;
    // The text of the level's checkpoint message; none without one.
    const char* (*checkpointText)() = nullptr;
    // The game flow's level end: quit (run-state 0x40 and a fade-out), or
    // quit and go on to the next level (0x80).
    void (*requestQuitLevel)() = nullptr;
    // The player entity's movement lock and control state (none without a
    // player).
    void (*lockPlayerMovement)(GameEntity* player, int lock) = nullptr;
    void (*setPlayerState)(GameEntity* player, int state) = nullptr;
    void (*requestQuitAndLoadNextLevel)(int nextLevel) = nullptr;
};

void SetNativeTriggerServices(const NativeTriggerServices& services);
const NativeTriggerServices& GetNativeTriggerServices();
void SetScriptNativeServices(const ScriptNativeServices& services);
const ScriptNativeServices& GetScriptNativeServices();
