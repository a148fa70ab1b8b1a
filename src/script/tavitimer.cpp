/*
 * Adds up the frame times given to Update; Start sets the sum to zero.
 */
#include "script/tavitimer.h"

namespace {
float g_time = 0;
}  // namespace

void tavitimer::Start() { g_time = 0; }

void tavitimer::Clear() {}
void tavitimer::Stop() {}
void tavitimer::Update(float frameTime) { g_time += frameTime; }

float tavitimer::Time() { return g_time; }
