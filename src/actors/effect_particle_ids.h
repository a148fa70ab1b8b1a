#pragma once
// The particle definitions that the projectiles' effects name by id; the
// level's particle data carries a definition for each.

#include <cstdint>

namespace effect_particles {

// A hit that nothing spawns yet.
constexpr std::uint32_t kHit = 0x68c3708f;
// A bullet in flesh: one time in three a burst, one of two sprays and a
// streak along the shot, else a small puff.
constexpr std::uint32_t kFleshBurst = 0x8b4cf8c0;
constexpr std::uint32_t kFleshSpray[2] = {0x4b041cbe, 0x65e78fd8};
constexpr std::uint32_t kFleshStreak = 0x98e3b465;
constexpr std::uint32_t kFleshPuff = 0x267f639a;
// Explosions: a projectile's, a grenade's and a heavy shell's or rocket's.
constexpr std::uint32_t kBlast[4] = {0x3c524c89, 0x440b8018, 0x7f56ab78, 0x87acf10d};
constexpr std::uint32_t kGrenadeBlast[3] = {0x7f1ebd6d, 0x53bad95a, 0xf9933423};
constexpr std::uint32_t kHeavyBlast[6] = {0xfc34701d, 0x6d27082e, 0x3010f21d, 0xe46d3977, 0xf8e85410, 0x7a855e3f};

}  // namespace effect_particles
