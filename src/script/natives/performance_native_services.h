#pragma once
// What the performance and scene natives ask of the characters, the AI and
// the level's performance triggers: the held weapon's hold class, the AI
// controller's goal and turn state, the nearest alarm crank, a trigger's
// performance key, the cover point and the mounted gun a character takes. The game installs them; one left out answers none.

#include "platform/rw/rw_v3d.h"

#include <cstdint>

class GameEntity;
class Trigger;

// What SetTurnMode reads of an AI controller.
struct PerformanceTurnState {
    std::uint32_t aiFlags = 0;
    RwV3d turnAux{0.0f, 0.0f, 0.0f};
    bool hasTurnPoint = false;  // the turn target is a point
    RwV3d turnPoint{0.0f, 0.0f, 0.0f};
    RwV3d turnVelocity{0.0f, 0.0f, 0.0f};
};

struct PerformanceNativeServices {
    // The hold class of the character's held weapon; -1 for a character
    // that holds none of its own (its hold class is then 0).
    int (*weaponHoldClass)(GameEntity* entity) = nullptr;
    // The character's hit/death follow-up word.
    void (*setHitDeathFollowUp)(GameEntity* entity, std::int16_t value) = nullptr;
    // False without an AI controller.
    bool (*setGoalPoint)(GameEntity* entity, const RwV3d& point) = nullptr;
    bool (*turnState)(GameEntity* entity, PerformanceTurnState* out) = nullptr;
    // The nearest alarm crank within reach of the point: its position and
    // orientation quaternion (x, y, z, w); false for none.
    bool (*nearestAlarmCrank)(const RwV3d& from, float reach, RwV3d* position, float q[4]) = nullptr;
    // The twelve key bytes (six values, six care flags) of a performance
    // trigger; none for other triggers.
    const std::uint8_t* (*triggerPerformanceKey)(Trigger* trigger) = nullptr;
    // Where the character registers at the cover point its AI holds: the
    // point and the way the registration faces; false without one.
    bool (*coverRegistration)(GameEntity* entity, RwV3d* position, RwV3d* direction) = nullptr;
    // The mounted gun a soldier picks up (the one at the cover point its
    // AI holds, else that of the vehicle it rides), made the soldier's, and
    // the gun's use point; false when there is none.
    bool (*pickUpMountedWeapon)(GameEntity* entity, RwV3d* position, RwV3d* direction) = nullptr;
};

void SetPerformanceNativeServices(const PerformanceNativeServices& services);
const PerformanceNativeServices& GetPerformanceNativeServices();
