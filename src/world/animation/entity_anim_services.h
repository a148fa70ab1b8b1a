#pragma once
// What the entities' animation events and plays ask of the areas above the
// world: the script's performances and messages, the AI controller's cover
// orientation and spline, particle systems, sounds and their level
// settings, the flag objectives, soldiers' head tracking and the animated
// background objects' type. The game installs them at start-up; a service
// left out does nothing (a query answers none, -1 or 0).

#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class AIData;
class AIObject;
class GameEntity;
class PObject;
class SoldierEntity;
class Trigger;

// Keeps a particle system at an attach point: the system calls it with the
// owner and tag it keeps and its own matrix; 1 when it wrote the matrix.
using ParticleFollowCallback = int (*)(EntityHandle owner, std::uint32_t tag, RwMatrix* systemMatrix);

struct EntityAnimServices {
    // Script: a performance's animation is done (its key, the locked bit).
    void (*performanceDone)(PObject* object, std::uint32_t key, int locked) = nullptr;
    // Script: the message index of a message id, -1 for none; the argument
    // count of its definition; a post by index in the current pass.
    int (*findScriptMessageIndexById)(std::uint32_t id0, std::uint32_t id1) = nullptr;
    int (*scriptMessageArgCount)(int index) = nullptr;
    void (*postMessageByIndex)(int index, AIObject* target, Trigger* trigger, const std::uint32_t* args,
                               int count) = nullptr;

    // AI: with an orient-to-cover-point request set, turn to the cover
    // point now (when there is one) and clear the request.
    void (*settleCoverOrientation)(AIData* controller) = nullptr;
    // AI: the spline word of a controller that follows a spline (0 none),
    // and its increment.
    std::uint32_t (*splineWord)(AIData* controller) = nullptr;
    void (*setSplineIncrement)(AIData* controller, float increment) = nullptr;
    float (*splineIncrement)(AIData* controller) = nullptr;

    // Effects: a particle system of the definition at the matrix (none when
    // none is spawned), and its following of an attach point.
    void* (*spawnParticleSystem)(const RwMatrix* matrix, std::uint32_t definition) = nullptr;
    void (*followAttachPoint)(void* system, EntityHandle owner, ParticleFollowCallback follow,
                              std::uint32_t tag) = nullptr;

    // Sound: an alias through the voices of `voices`, made by `source`, at
    // the position; the sub-alias of the key of an indexed alias; the global
    // voices; the level's sound debug option and its strike alias.
    void (*playSound)(GameEntity* voices, GodID alias, GameEntity* source, const RwV3d* position) = nullptr;
    void (*playSoundIndexed)(GameEntity* voices, GodID alias, std::uint32_t key, GameEntity* source,
                             const RwV3d* position) = nullptr;
    void (*playGlobalSound)(GodID alias, const RwV3d* position) = nullptr;
    bool (*soundDebugOn)() = nullptr;
    GodID (*strikeSoundAlias)() = nullptr;

    // Multiplayer: the flag objectives' answer to a pick-up action.
    GameEntity* (*flagPickUp)(GameEntity* entity) = nullptr;
    // Actors: a soldier's head tracking.
    void (*setHeadTrack)(SoldierEntity* soldier, int on, int mode, float time) = nullptr;
    // The type of an animated background object (set by its script), -1
    // for an entity that has none.
    int (*animatedBGType)(GameEntity* entity) = nullptr;
};

void SetEntityAnimServices(const EntityAnimServices& services);
const EntityAnimServices& GetEntityAnimServices();
