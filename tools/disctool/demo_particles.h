#pragma once
// The demo level's particle effects: the definition block (game data kind
// 11) with "smoke", "spark", "dust" and "fire", their texture dictionary
// (kind 12) with the decal atlas, the four surface-impact tables of the
// database, and the level's particle objects.

#include <cstdint>

class CommandStreamWriter;

constexpr std::uint32_t kDemoSmokeParticle = 0x00420001;
constexpr std::uint32_t kDemoSparkParticle = 0x00420002;
constexpr std::uint32_t kDemoDustParticle = 0x00420003;
constexpr std::uint32_t kDemoFireParticle = 0x00420004;
constexpr std::uint32_t kDemoDebrisParticle = 0x00420005;
// A weapon's muzzle flash and the puff of smoke after it.
constexpr std::uint32_t kDemoMuzzleFlashParticle = 0x00420006;
constexpr std::uint32_t kDemoMuzzleSmokeParticle = 0x00420007;
// The number record that names the flash for the weapon definitions.
constexpr const char* kDemoMuzzleFlashNumberKey = "Demo+Particles+MuzzleFlash+Number";

// The definition block, the texture dictionary and the mesh block
// ("debris"), in the level file read
// first, so that the objects that start effects as they arrive find them.
// The block also holds the effects the weapons name by their own ids: the
// puffs of a bullet in flesh and the flash, smoke, sparks and dust of the
// three kinds of explosion.
void AddDemoParticleData(CommandStreamWriter& w);
// The four surface-impact tables.
void AddDemoParticleRecords(CommandStreamWriter& w);
// The surface materials the surface list asks for: what a hit on the
// level's surfaces 0 and 1 raises (their keys of the impact tables) and
// the decal atlas cells of the marks it leaves.
void AddDemoSurfaceMaterials(CommandStreamWriter& w);
constexpr int kDemoDecalCells[2] = {13, 14};
// The level's particle objects: an editor whose smoke starts with the game,
// a named fire, and a particle trigger that throws sparks at random points
// of its volume at random intervals.
void AddDemoParticleObjects(CommandStreamWriter& w);

// The level script's particle natives and messages, after the soldiers'
// and the pickups' (natives 23 and 24, messages 15 and 16).
const char* DemoParticleImageLines();
