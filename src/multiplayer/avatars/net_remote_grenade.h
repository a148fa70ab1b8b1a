#pragma once
// Another player's thrown grenade (message 14), flying in this console's
// level from where his console threw it; its hits on players arrive as
// their own messages.

#include "multiplayer/net_game_messages.h"

class GameEntity;

// Kind 1025: a grenade of another console.
constexpr unsigned kNetRemoteGrenadeFlags = 0x401;

// False when nothing was spawned: a grenade type outside the player's
// weapon types 0..38, one without a definition, or a full pool.
bool SpawnRemoteGrenade(GameEntity* thrower, const sNetGrenadeThrown& m);
