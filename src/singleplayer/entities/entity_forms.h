#pragma once
// The campaign's forms of the entity base's steps: the per-frame scan
// leaves out what the camera cannot see, and the prop pick-up event
// attaches a named prop.

#include "world/entity/entity_variants.h"

#include <cstdint>

class GameEntity;
struct RwCamera;

namespace SinglePlayer {

// Joins the scan (scanned state set, 1) unless culling is on and the
// entity's sphere lies wholly outside one of the camera's planes.
int FrameScan(GameEntity* entity, void* camera);
// Its test once the player's view is known to be the camera's: vehicles,
// animated backgrounds, soldiers on mounted guns, attached props and the
// class word 0x100000 always join.
int FrameScanAtView(GameEntity* entity, RwCamera* camera);
// Culling on or off (on at start).
void SetViewCulling(bool on);
bool ViewCulling();

// Event 2200: data words 0 and 1 name the prop, word 3 its slot (0 or 1); a
// prop that is missing or is no named set of type 46 is ignored.
int PropPickUpEvent(GameEntity* entity, const std::uint32_t* data);

// The pools by the console sizes: a pickup (a pickup trigger's, type 24)
// only pool 0, evicting any of it; a soldier only pool 6, and with no
// soldier left in the budget no free record but eviction; smaller entities
// pools 1 to 5, the rest (the player among them) 1 to 8.
EntityPoolChoice ChoosePools(int size, int triggerType);
// The animation's step in seconds: a soldier with a five-way blend on steps
// by its frame time (at most 4 frames); else the CPU-time meter's measured
// frame (times the slow-motion scale in clock mode 2) while it runs, or the
// clock's frame time.
float AnimationSeconds(GameEntity* entity, float frameTime);
// Soldiers that may still be created: the animation system's free
// character objects (each soldier and dog holds one), or, while one is set,
// a fixed count; below 0 no limit (no animation system).
void SetSoldierBudget(int soldiers);
int SoldierBudget();

}  // namespace SinglePlayer
