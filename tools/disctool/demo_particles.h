#pragma once
// The demo level's particle effects: the definition block (game data kind
// 11) with "smoke", "spark" and "dust", their texture dictionary (kind 12)
// with the decal atlas, and the four surface-impact tables of the database.

#include <cstdint>

class CommandStreamWriter;

constexpr std::uint32_t kDemoSmokeParticle = 0x00420001;
constexpr std::uint32_t kDemoSparkParticle = 0x00420002;
constexpr std::uint32_t kDemoDustParticle = 0x00420003;

void AddDemoParticleRecords(CommandStreamWriter& w);
