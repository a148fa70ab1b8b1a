#include "game/cover_wiring.h"

#include "ai/ai_cover_services.h"
#include "ai/ai_data.h"
#include "script/performance_services.h"
#include "world/entity/game_entity.h"

void InstallCoverWiring() {
    AICoverServices cover = GetAICoverServices();
    cover.isInCover = [](const AIData* ai) { return ai->IsInCover() != 0; };
    cover.isMovingToCover = [](const AIData* ai) { return ai->IsMovingToCover() != 0; };
    SetAICoverServices(cover);

    PerformanceServices performance = GetPerformanceServices();
    performance.inCover = [](GameEntity* entity) {
        AIData* ai = entity ? entity->GetAIController() : nullptr;
        return ai ? ai->IsInCover() : 0;
    };
    SetPerformanceServices(performance);
}
