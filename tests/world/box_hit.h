#pragma once
// A shot's report of the hit box it struck, for the suites that hurt
// entities directly: the box (-1 for none), the damage and the shooter,
// whose side-and-class word goes with it.

#include "world/collision/hit_record.h"
#include "world/entity/game_entity.h"

inline HitRecord BoxHit(int box, float damage, GameEntity* shooter = nullptr) {
    HitRecord h;
    h.hitBox = box;
    h.damage = damage;
    h.shooter = shooter;
    h.shooterTeam = shooter ? shooter->KindWord() : 0;
    return h;
}
