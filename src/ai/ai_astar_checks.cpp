#include "ai/ai_astar_checks.h"

void AIAStarChecks::Start() {}
void AIAStarChecks::Restart() {}
void AIAStarChecks::Shutdown() {}
