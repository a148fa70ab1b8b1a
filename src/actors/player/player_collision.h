#pragma once
// The player's world collision: the sphere test that stance changes ask
// before rising, and the constants of the sweep, the ground search and the
// smoothed view height (PlayerEntity::HandleWorldCollision).

#include "platform/rw/rw_types.h"

#include <cstdint>

class GameEntity;

// The eye's height follows the body through this spring, so that steps,
// landings and the ground snap do not jerk the view.
constexpr float kPlayerViewSpringK = 0.075f;
constexpr float kPlayerViewSpringDamping = 0.6f;
constexpr float kPlayerViewSpringLimit = 50.0f;
// A swept move that meets the world stops this far short of it.
constexpr float kPlayerSweepStandOff = 10.0f;
// Frame times above this run the ground search in two halves.
constexpr float kPlayerSplitFrameTime = 2.0f;

// True when the sphere touches a triangle of a loaded section's collision
// world that the mask does not let through (its surface's high 16 bits share
// no bit with the mask), or a collision atomic of an entity with entity
// collision other than `self`.
bool PlayerSphereBlocked(const RwV3d& centre, float radius, std::uint32_t mask, const GameEntity* self);
