#include "ai/ai_data.h"

void AIData::Start() {}
void AIData::Restart() {}
void AIData::Shutdown() {}
void AIData::Tick(float frameTime) {}
