#include "ai/ai_systems.h"

void TickAISystems(float frameTime) {}
