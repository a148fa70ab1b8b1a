#pragma once
// The voice routes: for n players in a session (1 to 16), the rank of the
// next hop from the player ranked f to the one ranked t, ranks counted in
// ascending player-index order; 255 on the diagonal. Up to five players
// everyone is reached directly; from six on a route passes through at most
// one (6 to 9 players) or two (10 to 16) other consoles, a row holds at
// most four different next hops, and no route loops.

#include <cstdint>

constexpr int kVoiceRouteMaxPlayers = 16;
constexpr std::uint8_t kVoiceRouteSelf = 255;

// The next hop's rank; kVoiceRouteSelf when f equals t or an argument is
// out of range.
std::uint8_t VoiceRouteNextHop(int players, int from, int to);
