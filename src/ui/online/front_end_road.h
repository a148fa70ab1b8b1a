#pragma once
// The host options' pad-free roads through the front end's pages: host a
// game, or join the one at an address, over the matchmaking service or the
// LAN; and the session size a hosted game takes.

#include <cstdint>

enum eFrontEndRoad : int {
    kRoadPad = 0,   // the pages wait for the player
    kRoadHost = 1,  // each page takes the step that hosts
    kRoadJoin = 2,  // each page takes the step that finds and joins the target
};

struct sFrontEndRoad {
    int road = kRoadPad;
    std::uint8_t joinAddress[4] = {};
    std::uint16_t joinPort = 0;
    // 1, 2 or 4: up to 4, 8 or 16 players.
    int sessionSize = 4;
    // The LAN in place of the matchmaking service (hosting argument and
    // the join byte 0).
    bool lan = false;
    // The pages wait for the pad (kRoadPad) though a road was asked for.
    bool pages = false;
};

sFrontEndRoad& FrontEndRoad();
// The hosting argument and join byte: 1 for the service, 0 on the LAN.
int FrontEndServiceFlag();
// The port a search binds on the own address: on the join road the own
// port when the host's lies within the hundred ports above it, else the
// free one nearest below the host's (a second console on one machine);
// the own port otherwise. 0 when none is free.
std::uint16_t FrontEndSearchPort();
