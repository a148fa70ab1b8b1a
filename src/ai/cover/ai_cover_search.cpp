/*
 * Picks the cover search that suits a character and runs it on the character's AI data. Register
 * and Unregister add and remove the object's entry in the A* check queue, and Run serves that
 * entry. Run goes from script object to AI object, owner and AI controller, then lets KindFor
 * choose the filter, the mode and the search function.
 */
#include "ai/cover/ai_cover_search.h"

#include "ai/paths/ai_astar_checks.h"
#include "ai/controller/ai_data.h"
#include "ai/squads/maneuver.h"
#include "script/objects/ai_object.h"
#include "script/objects/script_object.h"
#include "world/entity/game_entity.h"

namespace {

struct SearchKind {
    int filterType;
    int mode;
    bool area;
};

// The order matters: vehicles are settled first, and a soldier with neither a fire-and-movement
// maneuver nor a go-go-go state falls through to the m_coverSearchType test.
SearchKind KindFor(GameEntity* owner, AIData* ai) {
    if (owner->AsVehicleEntity()) return {10, 0, false};
    if (owner->AsSoldierEntity()) {
        Maneuver* m = ResolveManeuverHandle(static_cast<std::uint32_t>(ai->m_maneuverHandle));
        if ((m && m->GetType() == eManeuverFireAndMovement) || ai->m_goGoGoState != -1) return {13, 1, false};
    }
    if (ai->m_coverSearchType == 2) return {16, 2, true};
    return {3, 0, false};
}

}  // namespace

void AICoverSearch::Start() {}
void AICoverSearch::Restart() {}
void AICoverSearch::Shutdown() {}
void AICoverSearch::Tick(float) {}

int AICoverSearch::Register(ScriptObject* object) {
    return AIAStarChecks::Register(object, AIAStarChecks::kCoverType, 0, kCheckValue);
}

void AICoverSearch::Unregister(ScriptObject* object) { AIAStarChecks::Unregister(object, AIAStarChecks::kCoverType); }

int AICoverSearch::Run(ScriptObject* target, int key) {
    AIObject* object = target ? target->GetAIObject() : nullptr;
    GameEntity* owner = object ? object->GetOwnerEntity() : nullptr;
    AIData* ai = owner ? owner->GetAIController() : nullptr;
    if (!ai) return 1;
    const SearchKind kind = KindFor(owner, ai);
    PathGraphNode* found = nullptr;
    if (kind.area)
        ai->RunAreaCoverSearch(&found, kind.filterType, kind.mode, key);
    else
        ai->RunCoverSearch(&found, kind.filterType, kind.mode, key);
    return 1;
}
