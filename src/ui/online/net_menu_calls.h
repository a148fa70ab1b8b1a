#pragma once
// The menus' calls into the match: the spawn choices, the local player's
// kill and reset, leaving the game, the game flow's shortcuts and the open
// overlay's question. The in-game pages use nothing else of the session.

// The flow's game-started flag.
bool IsGameStarted();
// The spawn sequence moves on (team choice to weapon, weapon to spawning).
void ConfirmSpawnChoice();
// The side (2 or 4, 1 automatic) and weapon class the player respawns with.
void SetRespawnTeam(int team);
int GetRespawnTeam();
void SetRespawnWeapon(int weapon);
int GetRespawnWeapon();
// When the local soldier exists: it dies by its own hand.
void KillLocalPlayer();
// When the local soldier exists: its health back to full.
void CallLocalSoldierAction();
// The host ends the game for everybody, a client leaves.
void LeaveNetGame();
// The round's elapsed time set to its time limit plus seconds; answers the limit.
float AdjustFlowTimeValue(float seconds);
void SetNextMap(int map);
int GetFlowMapIndex();
// What the open overlay answers (0 with none open).
int QueryNetOverlay();
// The session takes its side choice from the local player's status.
void TakeRespawnTeamFromStatus();
// The flow's end-of-scores acknowledgement: the host's boards may go on.
void SetEndScoresAcknowledged();
// The team score of team 2 or 4 (any other team 0).
int GetTeamScore(int team);
// Asks the network game to remove the player (none outside 1..15).
void KickPlayer(int player);
