#pragma once
// What the performance player asks of the areas that animate entities, of
// the soldiers and of the AI: the level's transition map, the entity's
// animation object, the held weapon's animation class, the cover state of
// the AI controller and the root motion of animations. The areas fill them
// in as they land; a service left out answers none (no transition, weapon
// class -1, not in cover, no animation) and does nothing.

#include "platform/rw/rw_v3d.h"

#include <cstdint>

class GameEntity;

// A transition record of the transition map: count animations, the play
// flag of animation i in bit i of flags, and the blend byte (bit 0 clear:
// blend in; bit 1: blend at the end; bits 2-4: blend time in 30ths of a
// second); ids holds count animation ids. found false: no transition.
struct PerformanceTransition {
    bool found = false;
    std::uint8_t count = 0;
    std::uint8_t flags = 0;
    std::uint8_t blend = 0;
    const std::uint32_t* ids = nullptr;
};

struct PerformanceServices {
    // The transition key data of the entity's animation object; null for none.
    const void* (*animTransition)(GameEntity* entity) = nullptr;
    // By the animation's transition data and the target (the map's second list).
    PerformanceTransition (*findByAnimation)(const void* transitionData, std::int32_t targetId) = nullptr;
    // By the current and the target performance (the map's first list).
    PerformanceTransition (*findByPerformance)(std::int32_t currentId, std::int32_t targetId) = nullptr;
    // Chosen by percent for posture, weapon class and the record's key.
    PerformanceTransition (*choose)(int posture, int weaponClass, int key) = nullptr;
    // The animation class of the soldier's held weapon; -1 for none.
    int (*weaponAnimClass)(GameEntity* soldier) = nullptr;
    // Cancels the soldier's performance animation.
    void (*stopSoldierPerformance)(GameEntity* soldier) = nullptr;
    // Ends the soldier's firing without a target (each new performance does).
    void (*cancelFireAtNoTarget)(GameEntity* soldier) = nullptr;
    // Clears bit 0 of the animation object's flags (a performance without place).
    void (*clearAnimPlaceFlag)(GameEntity* entity) = nullptr;
    // Aligns the animation hierarchy toward a position and direction.
    void (*setLookAt)(GameEntity* entity, const RwV3d* position, const RwV3d* direction) = nullptr;
    // Clears bit 30 of the flags of the newest entry of the animation queue.
    void (*unmarkNewestLayer)(GameEntity* entity) = nullptr;
    // Whether the entity's AI controller is in cover; asks it to turn to
    // its cover point.
    int (*inCover)(GameEntity* entity) = nullptr;
    void (*orientToCoverPoint)(GameEntity* entity) = nullptr;
    // Hands the performance record's fourth byte to the entity.
    void (*setPerformanceByte)(GameEntity* entity, int value) = nullptr;
    // An animation's first translation and rotation key events; false when
    // no loaded bank has it. hasRotation false: no rotation event.
    bool (*rootMotion)(std::uint32_t animationId, RwV3d* translation, float rotation[4], bool* hasTranslation,
                       bool* hasRotation) = nullptr;
};

void SetPerformanceServices(const PerformanceServices& services);
const PerformanceServices& GetPerformanceServices();

// For callers without a player (a native, the AI's path following): the
// transition chosen for weapon class, posture and key, and the length of
// its animations' root movement (plus 33 when above 0). True only when a
// transition was found and every animation has a translation event.
bool FindPerformanceTransition(int weaponClass, int posture, int key, float* distance);
