#pragma once
// What the projectiles ask of the areas above them: the cheat-flags word
// and the network game's friendly-fire switch. The game installs them; left
// out, both answer 0.

#include <cstdint>

struct ProjectileServices {
    std::uint32_t (*cheatFlags)() = nullptr;
    int (*friendlyFire)() = nullptr;
};

ProjectileServices& GetProjectileServices();
std::uint32_t ProjectileCheatFlags();
int ProjectileFriendlyFire();

// Cheat bits the bullets read.
constexpr std::uint32_t kCheatPlayerRicochet = 0x2;
constexpr std::uint32_t kCheatRicochet = 0x8;
