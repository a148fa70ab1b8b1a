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

// The graph as its game data record (kind 13) and the named point's
// database record.
void AddDemoCoverRecords(CommandStreamWriter& w);
// The graph block alone, as the level stream's record carries it.
std::vector<std::uint8_t> DemoPathGraphBlock();
