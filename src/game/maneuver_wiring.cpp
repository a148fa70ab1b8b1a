/*
 * Fills two service tables through which the squad maneuver code reaches the player, the soldiers
 * and the HUD without including their classes. The lambdas narrow a plain GameEntity to the class
 * they need and do nothing, or return a fixed value, when it is of another kind.
 */
#include "game/maneuver_wiring.h"

#include "actors/player/player_entity.h"
#include "actors/soldiers/soldier_entity.h"
#include "ai/squads/ai_maneuver_natives.h"
#include "ai/squads/ai_maneuver_services.h"
#include "levelobjects/level/level_shell.h"
#include "script/natives/ai/script_ai_maneuver_natives.h"

void InstallManeuverWiring() {
    AIManeuverServices services;
    services.playerTriggeredAction = [](GameEntity* e) {
        // The entity must not be null. One that is no player answers 19.
        PlayerEntity* player = e->AsPlayerEntity();
        return player ? player->GetTriggeredAction() : 19;
    };
    services.playerClearActionTrigger = [](GameEntity* e) {
        if (PlayerEntity* player = e->AsPlayerEntity()) player->m_actionArmed = 0;
    };
    services.playerSetActionAvailable = [](GameEntity* e, int action, int on) {
        if (PlayerEntity* player = e->AsPlayerEntity()) player->SetActionAvailable(action, on);
    };
    services.hudSetActionIcon = [](int kind) { GetLevelShell().SetActionIcon(kind); };
    services.soldierHasGrenades = [](GameEntity* e) {
        // A soldier without grenades and an entity that is no soldier both answer false.
        SoldierEntity* soldier = e->AsSoldierEntity();
        return soldier && soldier->m_hasGrenades != 0;
    };
    SetAIManeuverServices(services);

    AIManeuverNativeServices natives;
    natives.setFireAndMovementPointFromName = AINativeSetFireAndMovementPointFromName;
    natives.clearFireAndMovementPoint = AINativeClearFireAndMovementPoint;
    natives.setFireAndMovementExclusionEnemyDistance = AINativeSetFireAndMovementExclusionEnemyDistance;
    SetAIManeuverNativeServices(natives);
}
