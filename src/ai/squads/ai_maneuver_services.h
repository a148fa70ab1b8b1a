#pragma once
// What the squad maneuvers ask of the player, the soldiers and the HUD,
// which lie beside or above the AI: installed by the game. Left out, the
// player never triggers a context action and a soldier has no grenades.

class GameEntity;

struct AIManeuverServices {
    // The player's triggered context action (19 none), the clearing of its
    // context-action trigger word, and one of its 20 context actions made
    // available or not.
    int (*playerTriggeredAction)(GameEntity* player) = nullptr;
    void (*playerClearActionTrigger)(GameEntity* player) = nullptr;
    void (*playerSetActionAvailable)(GameEntity* player, int action, int on) = nullptr;
    // The HUD's action icon of the kind.
    void (*hudSetActionIcon)(int kind) = nullptr;
    // A soldier's grenade flag (what DoIHaveGrenades answers).
    bool (*soldierHasGrenades)(GameEntity* soldier) = nullptr;
};

void SetAIManeuverServices(const AIManeuverServices& services);
const AIManeuverServices& GetAIManeuverServices();

// The answers with the defaults filled in.
namespace AIManeuverActors {
int TriggeredAction(GameEntity* player);
void ClearActionTrigger(GameEntity* player);
void SetActionAvailable(GameEntity* player, int action, int on);
void SetActionIcon(int kind);
bool HasGrenades(GameEntity* soldier);
}  // namespace AIManeuverActors
