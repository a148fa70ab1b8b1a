#pragma once
// The campaign's forms of the entity base's steps: the per-frame scan
// leaves out what the camera cannot see, and the prop pick-up event
// attaches a named prop.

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

}  // namespace SinglePlayer
