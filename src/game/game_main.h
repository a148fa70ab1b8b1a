#pragma once
// The game's main routine and the flow of a game: start-up, the front-end
// runs, the games, and the shut-down.

// False when the start-up failed (and nothing was played); the reason is
// logged.
bool GameMain();
bool StartUp();
void ShutDown();
int RunFrontEnd();
// True when the level loaded and its run loop ran.
bool PlayGame();
int StartSystem();
void StopSystem();
void RunLoop();
void RestartGameSystem();

void RequestLevelQuitFromMenu();
void RequestQuitLevel();
void RequestQuitAndLoadNextLevel(int nextLevel);
void QuitGameCallback();
void LevelQuitCallback();
void NextLevelCallback();
// Whether the level data asked for the credits movie at its end (the
// level's shell object, attribute 8).
bool LevelWantsCredits();

struct SaveCard;
// The flow's memory-card object, started by the start list on port 0, slot 0.
SaveCard& FlowMemoryCard();
