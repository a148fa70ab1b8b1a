#pragma once
// The program's own forms of steps of the entity base: the per-frame scan's
// test, the prop pick-up animation event and the pool choice. The game sets them at start-up;
// left out, every entity joins the scan and the event goes to the flag
// objectives' pick-up.

#include <cstdint>

class GameEntity;
struct RwFrame;
struct RwV3d;

// The pools an allocation may use, first to last, whether a free record is
// looked for before eviction, whether eviction may take any entity of those
// pools (else those of the requested trigger type whose trigger allows it),
// and whether an entity with a trigger scores 2500 lower.
struct EntityPoolChoice {
    int first = 0;
    int last = 0;
    bool searchFree = true;
    bool evictAnyEntity = false;
    bool triggerPenalty = false;
};

struct EntityVariants {
    // 1 when the entity joins this frame's scan list (it sets or clears the
    // scanned state itself); context is the scan's camera.
    int (*frameScan)(GameEntity* entity, void* context) = nullptr;
    // The prop pick-up event (2200) with its data words; 1 when handled.
    int (*propPickUpEvent)(GameEntity* entity, const std::uint32_t* data) = nullptr;
    // The pools of an allocation of `size` console bytes (none: the shared
    // choice by size alone).
    EntityPoolChoice (*choosePools)(int size, int triggerType) = nullptr;
    // After an entity's ellipsoid sweep: its frame follows the frame of what
    // it stands on (none: nothing); true when it was re-parented or
    // detached, with its world height.
    bool (*followGround)(RwFrame* entityFrame, RwFrame* groundFrame, float* heightOut) = nullptr;
    // Before the world sweep: the move from where the entity was to where
    // it is may be cut short at a wall (none: not checked); true when the
    // frame was moved back.
    bool (*stopAtWall)(GameEntity* entity, RwFrame* frame, const RwV3d& previous, const RwV3d& now) = nullptr;
    // The animation's step in seconds for the frame time in 60 Hz units
    // (none: the clock's raw frame time).
    float (*animationSeconds)(GameEntity* entity, float frameTime) = nullptr;
};

EntityVariants& GetEntityVariants();
