#pragma once
// Connects the entities' animations and the performance players to the
// areas that answer them: the script's players, the sound layer and the
// level's sound settings, the animated background objects, the level's
// transition map and the animation banks.

// Installs the animation and performance services (part of InstallGameHooks).
void InstallAnimationWiring();
