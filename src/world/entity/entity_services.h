#pragma once
// What the entities ask of the areas above the world: the script's named
// messages and performances, the AI controller's words, the path graph, the
// particle spawners, the sound layer's voices, the renderer's blob shadows
// and the level trigger that created an entity. The game installs them at
// start-up; a service left out does nothing (a query answers as for a
// trigger of update kind -1, type 0, no flags and no range).

#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class AIData;
class AIObject;
class GameEntity;
class PObject;
class SplinePath;
class Trigger;
class TriggerRef;
struct RpAtomic;
struct RpClump;

struct EntityServices {
    // Posts a named message to an AI object, in the current pass, not at
    // the front.
    void (*postMessage)(const char* name, AIObject* target, const std::uint32_t* args, int count) = nullptr;
    // Advances the script object's running performance.
    void (*updatePerformance)(PObject* object, float dt) = nullptr;
    // The AI controller's state word (bits 0x840001 let the world sweep use
    // the contact record) and its second word (non-zero makes it settle).
    std::uint32_t (*aiStateWord)(const AIData* controller) = nullptr;
    std::uint32_t (*aiSettleWord)(const AIData* controller) = nullptr;
    // The controller's contact-range word: non-zero widens the distance at
    // which the move collision counts another entity as a contact by 40.
    std::uint32_t (*aiContactRangeWord)(const AIData* controller) = nullptr;
    // The handle of the controller's current target, and whether it asks
    // for "TargetHit" notices (bit 51 of its flag word).
    std::uint32_t (*aiTargetHandle)(const AIData* controller) = nullptr;
    bool (*aiWantsHitNotices)(const AIData* controller) = nullptr;
    // The player's move pushed its head down under a ceiling: raises the
    // player's head-room value by the amount, to at most 20, when the
    // player's state allows it.
    void (*playerHeadRoom)(GameEntity* player, float amount) = nullptr;
    // Marks the path-graph nodes near the entity as blocked.
    void (*blockPathNodesNear)(GameEntity* entity) = nullptr;
    // Stops every particle spawner the entity owns.
    void (*killParticleSpawners)(GameEntity* entity) = nullptr;
    // Moves the entity's voices to its position.
    void (*moveVoices)(GameEntity* entity, const RwV3d* position) = nullptr;
    // The entity goes: its voices stop and are given back.
    void (*releaseVoices)(GameEntity* entity) = nullptr;
    // Queues a blob-shadow sprite of the given size.
    void (*queueShadow)(const RwV3d* position, const RwV3d* direction, const RwV3d* orientation, float width,
                        float height, int flag) = nullptr;

    // The creating trigger: its signed update-kind byte (-1 none), its flag
    // word, its trigger type and its range.
    int (*triggerUpdateKind)(const Trigger* trigger) = nullptr;
    std::uint64_t (*triggerFlags)(const Trigger* trigger) = nullptr;
    int (*triggerType)(const Trigger* trigger) = nullptr;
    float (*triggerRange)(const Trigger* trigger) = nullptr;
    // The creating trigger's render-sort byte, its placement matrix (none
    // for an identity placement) and its collision-size record (radius,
    // half height, step height, centre offset x, y, z): false, out
    // untouched, when it has none (read only with kTriggerFlagCollisionSize).
    int (*triggerRenderSort)(const Trigger* trigger) = nullptr;
    const RwMatrix* (*triggerPlacement)(const Trigger* trigger) = nullptr;
    bool (*triggerCollisionSize)(const Trigger* trigger, float out[6]) = nullptr;
    // The renderer's entity draw: the entity's atomic set-up, and a clump's
    // atomics (without it the engine's default draw of the clump).
    void (*renderEntityAtomic)(RpAtomic* atomic, GameEntity* entity, int mode) = nullptr;
    void (*renderClumpAtomics)(RpClump* clump, int mode) = nullptr;
    // The script objects of the world's own entity classes: an AI object
    // owned by the entity (owner kind 2) running a state machine class and
    // a task list (either may be none), a PObject bound in a mode; handles
    // are 0 for none.
    std::uint32_t (*createAIObject)(GameEntity* owner, GodID stateMachine, GodID taskList) = nullptr;
    AIObject* (*aiObjectOf)(std::uint32_t handle) = nullptr;
    void (*destroyAIObject)(std::uint32_t handle) = nullptr;
    std::uint32_t (*createPObject)(GameEntity* owner, int mode) = nullptr;
    PObject* (*pObjectOf)(std::uint32_t handle) = nullptr;
    void (*destroyPObject)(std::uint32_t handle) = nullptr;
    // The spawn pools hear that the entity is gone.
    void (*entityReleased)(GameEntity* entity) = nullptr;
    // A particle system of the definition at the position, identity turned.
    void (*spawnParticles)(std::uint32_t definition, const RwV3d* position) = nullptr;
    // The trigger posts one of its message lists for the entity (its AI
    // object the target).
    void (*sendMessageList)(Trigger* trigger, int list, GameEntity* entity) = nullptr;
    // The AI controller of the world's AI-driven classes: made for the
    // entity, stepped (the activation step attaches it and registers its
    // checks once the entity hands it out), and detached and freed.
    AIData* (*aiCreateController)(GameEntity* entity) = nullptr;
    void (*aiDestroyController)(AIData* controller) = nullptr;
    void (*aiControllerStep)(AIData* controller, int step, float dt) = nullptr;
    // The vision selector word (non-zero: the alert vision distance counts)
    // and the firing word.
    std::uint32_t (*aiVisionSelector)(const AIData* controller) = nullptr;
    void (*aiSetFiring)(AIData* controller, int value) = nullptr;
    // The renderer's flag for the next clump drawn.
    void (*setRenderClumpFlag)(int value) = nullptr;
    // The trigger posts its creation messages to the entity's AI object.
    void (*sendCreationMessages)(Trigger* trigger, AIObject* object) = nullptr;
    // A spline path level object: its length, its end mode (bits 0-1: 1
    // loop, 2 back and forth, else once) and its point at t in 0..1,
    // transformed by the matrix when one is given.
    float (*splineLength)(const SplinePath* path) = nullptr;
    int (*splineEndMode)(const SplinePath* path) = nullptr;
    void (*splinePointAt)(const SplinePath* path, RwV3d* out, const RwMatrix* matrix, float t) = nullptr;
    // The owner entity of an AI object, none for another owner.
    GameEntity* (*aiObjectOwner)(std::uint32_t handle) = nullptr;
    // A sound alias on the global voices at a position, with a value.
    void (*playSoundAt)(GodID alias, int value, const RwV3d* position) = nullptr;
    // A particle spawner of the definition on one of the entity's particle
    // attach points, repeating count times with the delay.
    void (*attachParticleSpawner)(GameEntity* entity, std::uint32_t definition, int attachPoint, int count,
                                  int delay) = nullptr;
    // Mounted weapons and their users (the actors' area): a weapon made for
    // a carrier with its trigger's parameters, a user taking or leaving it
    // (with what the user's state, the HUD and the context actions follow),
    // and a player riding or leaving a carrier by an attach point (none
    // when the player steps off).
    GameEntity* (*createAttachedWeapon)(Trigger* trigger, GameEntity* carrier) = nullptr;
    void (*mountedWeaponTake)(GameEntity* weapon, GameEntity* user) = nullptr;
    void (*mountedWeaponLeave)(GameEntity* weapon, GameEntity* user) = nullptr;
    GameEntity* (*mountedWeaponUser)(GameEntity* weapon) = nullptr;
    void (*playerRide)(GameEntity* player, GameEntity* carrier, std::uint32_t tag, int value, int rigid) = nullptr;
    int (*playerState)(GameEntity* player) = nullptr;
    // The height value of the player's trigger (a rigid rider stands that
    // much, plus 10, above its attach point).
    float (*playerTriggerHeight)(GameEntity* player) = nullptr;
    // The trigger's entity ends.
    void (*triggerEntityEnds)(Trigger* trigger, GameEntity* entity) = nullptr;
    // The trigger's list of references that point at it.
    void (*triggerLinkRef)(Trigger* trigger, TriggerRef* ref) = nullptr;
    void (*triggerUnlinkRef)(Trigger* trigger, TriggerRef* ref) = nullptr;
};

// The steps of aiControllerStep.
enum EntityAIStep : int {
    eAISelectModeDistance = 0,  // before the entity's update
    eAIUpdate = 1,              // after it
    eAILatchTarget = 2,         // after the post-update
    eAIActivate = 3,            // once, when the entity holds its new controller
};

void SetEntityServices(const EntityServices& services);
const EntityServices& GetEntityServices();

// Trigger flag bits the entity code reads.
constexpr std::uint64_t kTriggerFlagNoEntityPass = 0x200;
constexpr std::uint64_t kTriggerFlagEvictionPenalty = 1ull << 18;
constexpr std::uint64_t kTriggerFlagEvictable = 1ull << 19;
// The trigger carries a collision-size record for the entity it creates.
constexpr std::uint64_t kTriggerFlagCollisionSize = 0x10000;
