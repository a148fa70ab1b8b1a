#pragma once
// The crosshair ray's shared record: the player's update fills it once a
// frame through PlayerEntity::CrosshairTargetCallback, then the crosshair
// feedback and the aim assist read it.

#include "platform/rw/rw_matrix.h"
#include "world/entity/entity_handle.h"

#include <cstdint>

class PlayerEntity;
struct RpIntersection;

struct PlayerAimRecord {
    float range = 2000.0f;
    float bestScore = -1.0f;
    EntityHandle target = 0;
    // Degrees from the view to a marked candidate, negative on the left.
    float angle = 0.0f;
    std::int32_t hitBox = -1;
    // The view the ray left from (the level camera's frame).
    RwMatrix view{};
    PlayerEntity* player = nullptr;
    // The ray while its query runs.
    RpIntersection* ray = nullptr;
};

// The HUD elements the aiming sets.
// Numbered as the match's HUD numbers them (LevelShell::HudElementOf).
constexpr int kHudElementCrosshair = 90;
constexpr int kHudElementFriendlyCrosshair = 95;
