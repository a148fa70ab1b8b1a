#pragma once
// The entity pools and the deferred destruction of entities. (Placeholder until the world is built.)

// Creates the nine entity pools from the level's pool counts.
void GameEntityPoolsInit();
void EntitySystemRestart();
void EntitySystemShutdown();
