#pragma once
// The demo level's path graph: walkable nodes over the three sections'
// floors, cover points behind the level's crates and by the walls' pillars
// facing the player's start, a door with its two sides, and a named point
// scripts keep a defend area round.

#include "cmdstream/command_stream_writer.h"

#include <cstdint>
#include <vector>

// The named point's key.
constexpr const char* kDemoHoldPointKey = "MP_1+PathNodes+HoldPoint";
// The cover point by the far section's back pillar, named for the scripts.
constexpr const char* kDemoPillarCoverKey = "MP_1+PathNodes+PillarCover";

// The graph as its game data record (kind 13) and the named points'
// database records.
void AddDemoCoverRecords(CommandStreamWriter& w);
// The graph block alone, as the level stream's record carries it.
std::vector<std::uint8_t> DemoPathGraphBlock();
