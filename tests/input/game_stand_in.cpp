/*
 * Answers controller input's questions about the game from the fields of g_game, read afresh at
 * each call, so a test changes an answer by writing a field.
 */
#include "game_stand_in.h"

#include "input/input_services.h"

GameStandIn g_game;

void InstallGameStandIn() {
    g_game = GameStandIn{};
    InputServices s;
    s.gameInputBlocked = [] { return g_game.inputBlocked; };
    s.pausePageOpen = [] { return g_game.pausePageOpen; };
    s.overlayPageOpen = [] { return g_game.overlayPageOpen; };
    s.gamePaused = [] { return g_game.paused; };
    s.gameTime = [] { return g_game.gameTime; };
    s.frameTime = [] { return g_game.frameTime; };
    s.frameCount = [] { return g_game.frameCount; };
    s.cameraPosition = [](RwV3d* out) {
        // Without a camera, out keeps what it held.
        if (g_game.hasCamera) *out = g_game.camera;
        return g_game.hasCamera;
    };
    SetInputServices(s);
}
