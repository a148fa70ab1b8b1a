#pragma once
// The campaign's check that keeps fast movers out of walls: before the
// sweep, an entity with the step-check bit of its query mask that moved
// since the last frame tests a line from where it was to where it is, both
// 80 units up; on a hit its frame goes back to 10 units short of the hit
// point, never back past where it was.

class GameEntity;
struct RwFrame;
struct RwV3d;

namespace SinglePlayer {

constexpr unsigned kStepCheckBit = 0x20;

// True when it moved the frame.
bool StopAtWall(GameEntity* entity, RwFrame* frame, const RwV3d& previous, const RwV3d& now);

}  // namespace SinglePlayer
