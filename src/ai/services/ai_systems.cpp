/*
 * Runs one frame of the AI, with the shared systems first and the squads last.
 */
#include "ai/services/ai_systems.h"

#include "ai/paths/ai_astar_checks.h"
#include "ai/cover/ai_cover_search.h"
#include "ai/perception/ai_distance_checks.h"
#include "ai/perception/ai_hearing.h"
#include "ai/perception/ai_vision.h"
#include "ai/squads/squad.h"

void TickAISystems(float frameTime) {
    AIHearing::Tick(frameTime);
    AIVision::Tick(frameTime);
    AIDistanceChecks::Tick(frameTime);
    AICoverSearch::Tick(frameTime);
    AIAStarChecks::Tick(frameTime);
    // The next link is read after Update returns, so a squad must outlive its own update.
    for (Squad* squad = Squad::First(); squad; squad = squad->m_next) squad->Update(frameTime);
}
