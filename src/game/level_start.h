#pragma once
// Loading a level and its staged start: after the level's files, the frame
// tick advances one stage per frame (pools and HUD textures, then the
// level's activation and fade-in, the wanted sections, the restart event)
// until the level runs. Each stage brings up services of several areas, so
// the stages live here, beside the module lists.

// Shows the loading screen and loads the level's files; false when the
// level's data could not be loaded.
bool LoadLevel();
// True when the level runs and no stage or restart is pending.
bool LoadSequencer();
