/*
 * Forwards registration and removal to AIAStarChecks under the same kCoverType, so both calls name
 * one kind of check, while Run answers 1 without reading its arguments.
 */
#include "ai/ai_cover_search.h"

#include "ai/ai_astar_checks.h"

void AICoverSearch::Start() {}
void AICoverSearch::Restart() {}
void AICoverSearch::Shutdown() {}
void AICoverSearch::Tick(float) {}

int AICoverSearch::Register(ScriptObject* object) {
    return AIAStarChecks::Register(object, AIAStarChecks::kCoverType, 0, kCheckValue);
}

void AICoverSearch::Unregister(ScriptObject* object) { AIAStarChecks::Unregister(object, AIAStarChecks::kCoverType); }

// Until the searches land no cover point is looked for.
int AICoverSearch::Run(ScriptObject*, int) { return 1; }
