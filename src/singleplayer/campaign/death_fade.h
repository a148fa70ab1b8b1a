#pragma once
// The end of the player's death in the single-player program: the fade out
// asks for a level restart (the multiplayer program respawns instead).

namespace SinglePlayer {

void DeathFadeDone();

}  // namespace SinglePlayer
