#pragma once
// The sound layer's reach into the game: the level's sound objects drive
// the layer itself, the loader thread loads queued sound banks, entities
// get voice managers by their kind and move them, the script plays on
// them, and subtitles stay on screen. Called once by InstallGameHooks.

void InstallSoundWiring();
