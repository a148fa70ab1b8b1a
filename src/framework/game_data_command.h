#pragma once
// System command 1817, the game data of the level's command files.
// (Placeholder until the level loading is built.) The command is registered and its
// records are skipped.

// Start-list hook.
void RegisterGameDataCommand();
// Shutdown-list hook.
void UnregisterGameDataCommand();
