#pragma once
// What a bullet or a blow hands the entity it strikes. It is built on the
// sender's stack and lives only during the call, as do the points and the
// matrix it points at.

#include "platform/rw/rw_types.h"

#include <cstdint>

class GameEntity;
class ShotSource;
struct RwMatrix;

struct HitRecord {
    std::uint16_t projectileKind = 0;  // the projectile's kind; 0 for a blow
    std::uint16_t melee = 0;           // 0 a projectile, 1 a melee blow, 2 a damage pulse
    const ShotSource* projectile = nullptr;  // none for a blow
    std::uint32_t flags = 0;                 // side and collision class bits
    GameEntity* shooter = nullptr;
    std::uint32_t shooterTeam = 0;  // the shooter's side-and-class word
    const RwV3d* hitPoint = nullptr;
    const RwV3d* hitDirection = nullptr;  // back along the flight
    const RwMatrix* hitMatrix = nullptr;  // at the hit point, at-axis along hitDirection
    const RwV3d* surfaceNormal = nullptr;
    std::int32_t hitBox = -1;  // -1: no hit box was struck
    float damage = 0.0f;
    float damage2 = 0.0f;
};
