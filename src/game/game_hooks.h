#pragma once
// Where the game connects the layers: each lower layer asks what it needs
// of the areas above it through hooks and interfaces of its own (controller
// input, the database's sound aliases, named places and record types, the
// framework's loading bar, module lists and player table, the sound layer's
// subtitles), and this is the one place that fills them in.

// Installs every hook and registration. Runs at start-up, before the
// database's pools exist; running it again changes nothing.
void InstallGameHooks();
