#pragma once
// Worlds for the world and intersection tests, built with the world writer.

#include <cstdint>
#include <vector>

#include "platform/rw/rp_world.h"
#include "rwwriter/world_writer.h"

// A flat grid of n by n quads of the given size on y = 0, centred on the
// origin, split into sectors of at most perSector triangles; materials
// alternate between two.
rwwriter::WorldDesc GridWorld(int n, float size, int perSector);

// A floor quad on y = 0 over x, z in [-10, 10] and a wall quad on x = 5 over
// y in [0, 10], z in [-10, 10]; one material each.
rwwriter::WorldDesc FloorAndWall();

// Reads the world chunk at the front of the bytes (optionally into a block).
RpWorld* ReadWorld(const std::vector<std::uint8_t>& bytes, RwMemoryBlock* block = nullptr);
