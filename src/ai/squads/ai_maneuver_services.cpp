/*
 * Passes the maneuvers' requests to the player, the soldiers and the HUD through a replaceable
 * table of hooks. A missing hook or a null entity makes a command do nothing and a query return
 * its default.
 */
#include "ai/squads/ai_maneuver_services.h"

namespace {
// A hook table the game installs once at start-up.
AIManeuverServices g_services;
constexpr int kNoAction = 19;
}  // namespace

void SetAIManeuverServices(const AIManeuverServices& services) { g_services = services; }
const AIManeuverServices& GetAIManeuverServices() { return g_services; }

namespace AIManeuverActors {

// A null player reads as no action, so callers can compare with 19 directly.
int TriggeredAction(GameEntity* player) {
    return player && g_services.playerTriggeredAction ? g_services.playerTriggeredAction(player) : kNoAction;
}
void ClearActionTrigger(GameEntity* player) {
    if (player && g_services.playerClearActionTrigger) g_services.playerClearActionTrigger(player);
}
void SetActionAvailable(GameEntity* player, int action, int on) {
    if (player && g_services.playerSetActionAvailable) g_services.playerSetActionAvailable(player, action, on);
}
// The HUD belongs to no entity, so only the hook is tested.
void SetActionIcon(int kind) {
    if (g_services.hudSetActionIcon) g_services.hudSetActionIcon(kind);
}
bool HasGrenades(GameEntity* soldier) {
    return soldier && g_services.soldierHasGrenades && g_services.soldierHasGrenades(soldier);
}

}  // namespace AIManeuverActors
