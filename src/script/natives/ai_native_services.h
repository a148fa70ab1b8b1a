#pragma once
// What the AI control, AI-object query and spline natives ask of the AI
// controller and the level's splines, installed by the game. A service
// left out answers as for a character without a controller.

#include "god/god_id.h"

#include <cstdint>

class AIData;
class GameEntity;
class SplinePath;

struct AINativeServices {
    // The mode change and its result; the flag bits set and cleared.
    int (*setAIMode)(AIData* controller, int mode) = nullptr;
    void (*setAIFlags)(AIData* controller, std::uint32_t bits) = nullptr;
    void (*clearAIFlags)(AIData* controller, std::uint32_t bits) = nullptr;
    // The controller's record of another entity's last measured distance:
    // false when it keeps no record of it.
    bool (*recordDistance)(AIData* controller, GameEntity* other, float* distance) = nullptr;
    // The squad's leader, set as the leader, and the squad's maneuver the
    // owner is put into; the type of the controller's maneuver (-1 none).
    GameEntity* (*squadLeader)(AIData* controller) = nullptr;
    void (*setSquadLeader)(AIData* controller, GameEntity* leader) = nullptr;
    void (*setManeuverType)(AIData* controller, GameEntity* owner, int type) = nullptr;
    int (*maneuverType)(AIData* controller) = nullptr;
    // The nearest enemy the controller remembers (the two switches of its
    // search), none when there is none.
    GameEntity* (*nearestRememberedEnemy)(AIData* controller, int which, int deadOrAlive) = nullptr;
    // The yaw (radians) to the path point in the owner's own frame; the
    // controller turns toward its own turn point.
    float (*localYawToPathPoint)(AIData* controller) = nullptr;
    void (*turnToTurnPoint)(AIData* controller) = nullptr;
    void (*clearPursuePath)(AIData* controller) = nullptr;
    // The spline a name's level object holds; none for other names.
    SplinePath* (*splineFromName)(GodID name) = nullptr;
};

void SetAINativeServices(const AINativeServices& services);
const AINativeServices& GetAINativeServices();
