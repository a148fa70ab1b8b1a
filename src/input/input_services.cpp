/*
 * Holds one table of function pointers into the game and passes each input query through it. A
 * query tests its pointer before the call, so queries work before a table is set and then answer
 * false or zero.
 */
#include "input/input_services.h"

namespace {

// A hook table the game installs once at start-up.
InputServices g_services;

}  // namespace

// Replaces the whole table, so a pointer left null in the new one drops the earlier hook.
void SetInputServices(const InputServices& services) { g_services = services; }

bool InputGameBlocked() { return g_services.gameInputBlocked && g_services.gameInputBlocked(); }
bool InputPausePageOpen() { return g_services.pausePageOpen && g_services.pausePageOpen(); }
bool InputOverlayPageOpen() { return g_services.overlayPageOpen && g_services.overlayPageOpen(); }
bool InputGamePaused() { return g_services.gamePaused && g_services.gamePaused(); }
float InputGameTime() { return g_services.gameTime ? g_services.gameTime() : 0.0f; }
float InputFrameTime() { return g_services.frameTime ? g_services.frameTime() : 0.0f; }
std::uint32_t InputFrameCount() { return g_services.frameCount ? g_services.frameCount() : 0; }
bool InputCameraPosition(RwV3d* out) { return g_services.cameraPosition && g_services.cameraPosition(out); }
