#pragma once
// Decals on the world. (Placeholder until the effects are built.)

// Creates the decal tank (64 decals) and its frame.
void DecalsInit();
void DecalsLevelStart();
void DecalsLevelEnd();
void DecalsUpdate();
