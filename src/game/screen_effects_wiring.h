#pragma once
// The renderer's screen effects (motion blur, fog and clip ramps) and the
// ground shadows reach the frame renderer, the entities' blob shadows and
// the script's presentation natives. Called once by InstallGameHooks.

void InstallScreenEffectsWiring();
