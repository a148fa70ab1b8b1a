#pragma once
// The demo level's match objects: the level parameters, the spawn points
// (two facing each other for a deathmatch, one for each team) and six
// networked pickups behind their masks. None of the pickups is used in a
// deathmatch, so the demo's own game (a deathmatch) shows none of them.

#include "cmdstream/command_stream_writer.h"

#include <cstdint>

struct DemoMatchPickup {
    std::uint32_t type;
    std::uint32_t amount;
    std::uint32_t gameTypeMask;
    std::uint32_t sizeMask;
    float at[3];
};

constexpr int kDemoMatchPickups = 6;
// In level order, which is the order of their slots on the host.
constexpr DemoMatchPickup kDemoMatchPickupList[kDemoMatchPickups] = {
    {5, 10000, 2 | 4 | 8 | 16, 7, {400.0f, 1.0f, 60.0f}},
    {88, 2, 2 | 4 | 8 | 16, 7, {460.0f, 1.0f, 60.0f}},
    {75, 50, 2 | 4 | 8 | 16, 7, {520.0f, 1.0f, 60.0f}},
    {5, 10000, 8, 7, {680.0f, 1.0f, 60.0f}},
    {88, 2, 4, 7, {740.0f, 1.0f, 60.0f}},
    {75, 50, 2, 6, {800.0f, 1.0f, 60.0f}},  // not in a game of up to 4
};

// The pickup type a dead player's second drop is, and its asset.
constexpr const char* kDemoHealthPickupKey = "Demo+Pickups+Health";

// The objects (instance ids 0xB0 to 0xBA).
void AddDemoMatchObjects(CommandStreamWriter& w);
