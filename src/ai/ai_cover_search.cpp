#include "ai/ai_cover_search.h"

void AICoverSearch::Start() {}
void AICoverSearch::Restart() {}
void AICoverSearch::Shutdown() {}
