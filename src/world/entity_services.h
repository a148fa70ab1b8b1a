#pragma once
// What the entities ask of the areas above the world: the script's named
// messages and performances, the AI controller's words, the path graph, the
// particle spawners, the sound layer's voices, the renderer's blob shadows
// and the level trigger that created an entity. The game installs them at
// start-up; a service left out does nothing (a query answers as for a
// trigger of update kind -1, type 0, no flags and no range).

#include "platform/rw/rw_v3d.h"

#include <cstdint>

class AIData;
class AIObject;
class GameEntity;
class PObject;
class Trigger;
class TriggerRef;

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
    // Queues a blob-shadow sprite of the given size.
    void (*queueShadow)(const RwV3d* position, const RwV3d* direction, const RwV3d* orientation, float width,
                        float height, int flag) = nullptr;

    // The creating trigger: its signed update-kind byte (-1 none), its flag
    // word, its trigger type and its range.
    int (*triggerUpdateKind)(const Trigger* trigger) = nullptr;
    std::uint64_t (*triggerFlags)(const Trigger* trigger) = nullptr;
    int (*triggerType)(const Trigger* trigger) = nullptr;
    float (*triggerRange)(const Trigger* trigger) = nullptr;
    // The trigger's entity ends.
    void (*triggerEntityEnds)(Trigger* trigger, GameEntity* entity) = nullptr;
    // The trigger's list of references that point at it.
    void (*triggerLinkRef)(Trigger* trigger, TriggerRef* ref) = nullptr;
    void (*triggerUnlinkRef)(Trigger* trigger, TriggerRef* ref) = nullptr;
};

void SetEntityServices(const EntityServices& services);
const EntityServices& GetEntityServices();

// Trigger flag bits the entity code reads.
constexpr std::uint64_t kTriggerFlagNoEntityPass = 0x200;
constexpr std::uint64_t kTriggerFlagEvictionPenalty = 1ull << 18;
constexpr std::uint64_t kTriggerFlagEvictable = 1ull << 19;
