/*
 * Advances the AI by one frame, passing the same frame time to five subsystems in a fixed order
 * and then to each squad.
 */
#include "ai/ai_systems.h"

#include "ai/ai_astar_checks.h"
#include "ai/ai_cover_search.h"
#include "ai/ai_distance_checks.h"
#include "ai/ai_hearing.h"
#include "ai/ai_vision.h"
#include "ai/squad.h"

void TickAISystems(float frameTime) {
    AIHearing::Tick(frameTime);
    AIVision::Tick(frameTime);
    AIDistanceChecks::Tick(frameTime);
    AICoverSearch::Tick(frameTime);
    AIAStarChecks::Tick(frameTime);
    // m_next is read after Update returns, so a squad must still exist when its own Update ends.
    for (Squad* squad = Squad::First(); squad; squad = squad->m_next) squad->Update(frameTime);
}
