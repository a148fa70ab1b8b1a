#include "ai/ai_systems.h"

#include "ai/ai_astar_checks.h"
#include "ai/ai_cover_search.h"
#include "ai/ai_distance_checks.h"
#include "ai/ai_hearing.h"
#include "ai/ai_vision.h"

void TickAISystems(float frameTime) {
    AIHearing::Tick(frameTime);
    AIVision::Tick(frameTime);
    AIDistanceChecks::Tick(frameTime);
    AICoverSearch::Tick(frameTime);
    AIAStarChecks::Tick(frameTime);
    // The squads' updates come with their maneuvers.
}
