#pragma once
// The entities' reach into the level triggers that create them, the AI
// controllers that drive them and the path graph they block, and the
// natives' reach into the AI controller, the destructable scenery and the
// settings record. Called once by InstallGameHooks.

void InstallEntityWiring();
