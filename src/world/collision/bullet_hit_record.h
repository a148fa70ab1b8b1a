#pragma once
// What a bullet or a blow that hits an entity carries, as the weapons and
// the melee strike fill it, field by field.

#include <cstdint>

class GameEntity;

struct BulletHitRecord {
    std::uint16_t field0 = 0;
    std::uint16_t field1 = 0;
    std::uint32_t word1 = 0;
    std::uint32_t kind = 0;  // 0x201 a blow, 0x202 a blow by side 2
    GameEntity* shooter = nullptr;
    std::uint32_t shooterKind = 0;
    std::uint32_t words[4] = {};
    std::int32_t hitZone = -1;  // -1: no hit
    float damage = 0.0f;
    float secondDamage = 0.0f;
};
