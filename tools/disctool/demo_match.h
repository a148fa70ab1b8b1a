#pragma once
// The demo level's match objects: the level parameters, the spawn points
// (two facing each other for a deathmatch, one for each team) and six
// networked pickups behind their masks. None of the pickups is used in a
// deathmatch, so the demo's own game (a deathmatch) shows none of them.

#include "cmdstream/command_stream_writer.h"

#include <cstdint>
#include <string>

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
    {75, 50, 2 | 4 | 8 | 16, 7, {530.0f, 1.0f, 195.0f}},  // where the pad's walk off the crate ends
    {5, 10000, 8, 7, {680.0f, 1.0f, 60.0f}},
    {88, 2, 4, 7, {740.0f, 1.0f, 60.0f}},
    {75, 50, 2, 6, {800.0f, 1.0f, 60.0f}},  // not in a game of up to 4
};

// The pickup type a dead player's second drop is, and its asset.
constexpr const char* kDemoHealthPickupKey = "Demo+Pickups+Health";

// Two bomb sites, A and B, for a search-and-destroy game: triggers whose
// scripts declare them (slots 0 and 1) as the game starts; each carries
// its objective's text as its name.
constexpr int kDemoBombSites = 2;
constexpr float kDemoBombSiteAt[kDemoBombSites][3] = {{450.0f, 0.0f, 360.0f}, {750.0f, 0.0f, 360.0f}};
constexpr const char* kDemoBombSiteKeys[kDemoBombSites] = {"MP_1+BombSites+A", "MP_1+BombSites+B"};
constexpr int kDemoDeclareBombSiteNative = 79;

// The two flag bases of a capture-the-flag game (flag 0, the blue, of team 2
// and flag 1, the red, of team 4): animated triggers that make the flag,
// a small crate, and carry their objective's text as their name. They stand
// on the line of team 2's point, on either side of it and clear of the
// ramps, so that its player walks straight to the red flag and back.
constexpr float kDemoFlagBaseAt[2][3] = {{350.0f, 0.0f, 300.0f}, {600.0f, 0.0f, 300.0f}};
constexpr const char* kDemoFlagBaseKeys[2] = {"MP_1+FlagBases+Blue", "MP_1+FlagBases+Red"};

// The level script image's lines of the sites' native and messages, after
// the runner's (native 78, message 77).
// With matchSites also the natives and messages by which the sites and
// bases tell the player where he stands.
std::string DemoMatchImageLines(bool matchSites = false);
// The sites' scripts and objective texts.
void AddDemoMatchRecords(CommandStreamWriter& w);
// The objects (instance ids 0xB0 to 0xBF). Without ownDeathmatchPoints (a
// level with the match's avatars) the two deathmatch points are left out,
// as the avatars bring their own, the sites and bases reach about 110
// round their feet and tell the player as he walks in and out, and the
// avatars' deathmatch has its two pickups more (ids 0x6E and 0x6F; their
// points moved by netPointsShiftZ along z).
void AddDemoMatchObjects(CommandStreamWriter& w, bool ownDeathmatchPoints = true, float netPointsShiftZ = 0);
