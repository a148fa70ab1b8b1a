#pragma once
// The hooks by which the multiplayer program's spine reaches the network
// library, the multiplayer game and the online front end.

void NetworkFrontEndStart();
void NetworkFrontEndStop();
void NetworkFrontEndUpdate(float frameTime);
void NetLogToConsole(const char* text);
void NetDebugConsoleDraw();
void NetFlowLoadingLevel();
void NetFlowLevelReady();
void NetQuitGame();
void NetFlowRestartRound();
void NetLeaveGame();
