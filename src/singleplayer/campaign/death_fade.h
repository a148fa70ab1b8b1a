#pragma once
// The end of the player's death in the single-player program: the fall
// shows the failed level's help message when the settings ask for help
// messages, and the fade out asks for a level restart (the multiplayer
// program respawns instead).

namespace SinglePlayer {

constexpr const char* kLevelFailedHelpMessage = "ZEB_HelpMessages+Generic+Error_LevelFailKIA";

void DeathFadeDone();
// The message at the back of the queue, once, when the settings record's
// help-message option (byte 48) is set.
void DeathHelpMessage();

}  // namespace SinglePlayer
