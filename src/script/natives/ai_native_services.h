#pragma once
// What the AI control, AI-object query and spline natives ask of the AI
// controller and the level's splines, installed by the game. A service
// left out answers as for a character without a controller.

#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>

class AIData;
class ScriptObject;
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
    // A spline's length, its point at t through the matrix, and the
    // parameter of its point nearest a point.
    float (*splineLength)(SplinePath* spline) = nullptr;
    void (*splinePointAt)(SplinePath* spline, float t, const RwMatrix* matrix, RwV3d* out) = nullptr;
    float (*splineClosestParameter)(SplinePath* spline, const RwV3d* point) = nullptr;
    // A distance check of the watcher on the target; its handle, 0 when
    // none was made. All of the watcher's checks, or the one a handle
    // names, go.
    std::uint32_t (*registerDistanceCheck)(ScriptObject* watcher, int type, int a, int b, ScriptObject* target,
                                           int messageA, int messageB, float rangeA, float rangeB) = nullptr;
    void (*unregisterDistanceChecks)(ScriptObject* watcher) = nullptr;
    void (*unregisterDistanceCheck)(std::uint32_t handle) = nullptr;
    // The windowed band test of two entities on squared ranges.
    bool (*withinRange)(GameEntity* a, GameEntity* b, float min2, float max2) = nullptr;
};

void SetAINativeServices(const AINativeServices& services);
const AINativeServices& GetAINativeServices();
