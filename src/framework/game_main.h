#pragma once
// The game's main routine and the flow of a game: start-up, the front-end
// runs, the games, and the shut-down.

void GameMain();
bool StartUp();
void ShutDown();
int RunFrontEnd();
void PlayGame();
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
