#pragma once
// Joins the network session to the game: the player the level's player
// trigger makes becomes the session's local avatar, whose state the local
// player-state record samples and sends; the level scripts' game-mode
// natives read and end the game flow's modes.

class GameEntity;

void InstallSessionWiring();
// The throws the session wiring has sent on (tests).
int PlayerWiringThrowsReported();
// mpgame's form of the respawn after the death fade: wait for a spawn point.
void SessionRespawnLocalPlayer();
// The local avatar over a player entity (tests; none while there is none).
const class cNetLocalAvatar* SessionWiringLocalAvatar();
