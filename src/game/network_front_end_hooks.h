#pragma once
// The hooks by which the multiplayer program's spine reaches the network
// library, the multiplayer game and the online front end. Each is a thin
// call; this is also where the profile language chooses the language of
// the text tables and of the network status texts.

class cWarningOwner;

void NetworkFrontEndStart();
void NetworkFrontEndStop();
// Runs the session, and raises or clears the network-loss warning.
void NetworkFrontEndUpdate(float frameTime);
void NetLogToConsole(const char* text);
void NetDebugConsoleDraw();
void NetFlowLoadingLevel();
void NetFlowLevelReady();
// The level restart: the session restarts its level.
void NetQuitGame();
void NetFlowRestartRound();
void NetLeaveGame();

// The owner under which the network-loss warning is shown.
cWarningOwner* NetworkLostWarningOwner();

constexpr unsigned kFrontEndTextBufferBytes = 8192;
