#include "ai/ai_line_of_fire.h"

void AILineOfFire::Start() {}
void AILineOfFire::Restart() {}
void AILineOfFire::Shutdown() {}
void AILineOfFire::Tick(float frameTime) {}
