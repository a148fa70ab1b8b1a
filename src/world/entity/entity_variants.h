#pragma once
// The program's own forms of steps of the entity base: the per-frame scan's
// test and the prop pick-up animation event. The game sets them at start-up;
// left out, every entity joins the scan and the event goes to the flag
// objectives' pick-up.

#include <cstdint>

class GameEntity;

struct EntityVariants {
    // 1 when the entity joins this frame's scan list (it sets or clears the
    // scanned state itself); context is the scan's camera.
    int (*frameScan)(GameEntity* entity, void* context) = nullptr;
    // The prop pick-up event (2200) with its data words; 1 when handled.
    int (*propPickUpEvent)(GameEntity* entity, const std::uint32_t* data) = nullptr;
};

EntityVariants& GetEntityVariants();
