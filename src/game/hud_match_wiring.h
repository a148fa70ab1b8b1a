#pragma once
// The HUD's view of the match: the session, its scores, the game flow and
// the objective tables as the HUD reads them each frame. Called once by
// InstallGameHooks.

void InstallHudMatchWiring();
