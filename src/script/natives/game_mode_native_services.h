#pragma once
// What the multiplayer game-mode natives ask of the networked game, which
// lives above the natives: the game type and the end of the Search and
// Destroy objectives. The game installs them; left out, the game type is 0
// and the objectives' end goes nowhere.

#include "script/natives/script_natives.h"

struct GameModeNativeServices {
    // The bit value of the current game type (1 Deathmatch, 2 Team
    // Deathmatch, 4 Capture The Flag, 8 Search And Destroy, 16 Supremacy).
    int (*gameType)() = nullptr;
    // The Search and Destroy objectives are complete: the round may end.
    void (*sdObjectivesComplete)() = nullptr;
};

void SetGameModeNativeServices(const GameModeNativeServices& services);
const GameModeNativeServices& GetGameModeNativeServices();

// "GetGameType": the game type's bit value.
void NativeGetGameType(ObjectHandle owner, const ScriptNativeRecord* record);
// "SDObjectivesComplete".
void NativeSDObjectivesComplete(ObjectHandle owner, const ScriptNativeRecord* record);
