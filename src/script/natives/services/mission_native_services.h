#pragma once
// What the objective, help-message and custom-trigger natives ask of the
// level objects: the objective manager, the help-message queue and the
// custom trigger's start message, scene table and send list. The game
// installs them; one left out does nothing and answers the native's
// not-found value (0, or -1 for a counter).

#include "god/god_id.h"

#include <cstdint>

class GameEntity;
class Trigger;

struct ObjectiveNativeServices {
    void (*addObjective)(GodID id, std::uint32_t flags, std::int32_t number) = nullptr;
    int (*removeObjective)(GodID id) = nullptr;
    std::uint32_t (*flags)(GodID id) = nullptr;
    void (*setFlags)(GodID id, std::uint32_t bits) = nullptr;
    void (*clearFlags)(GodID id, std::uint32_t bits) = nullptr;
    std::int32_t (*counter)(GodID id) = nullptr;
    // The campaign's counter texts (a match's manager shows nothing).
    void (*setCounter)(GodID id, std::int32_t value) = nullptr;
    void (*modifyCounter)(GodID id, std::int32_t delta) = nullptr;
    void (*printObjective)(GodID id) = nullptr;
    // kind 0 activate, 1 complete, 2 fail, 3 increment, 4 decrement; 1 when
    // the objective was found and could take it.
    int (*setMessage)(GodID id, int kind, int messageIndex) = nullptr;
    int (*setNagTimer)(GodID id, float seconds) = nullptr;
    void (*setTargetEntity)(GodID id, GameEntity* entity) = nullptr;
    void (*setTargetTrigger)(GodID id, Trigger* trigger) = nullptr;
    void (*enableTargetSystem)(int on) = nullptr;
    // The reference the spline's named object holds; 0 none.
    void (*setSplinePath)(GodID id, std::uintptr_t spline) = nullptr;
    void (*setLookahead)(GodID id, float distance) = nullptr;
    void (*addSubTarget)(GameEntity* entity) = nullptr;
    void (*clearSubTarget)(GameEntity* entity) = nullptr;
    void (*clearAllSubTargets)() = nullptr;
    int (*displayHelp)(GodID text, int timed, int atFront) = nullptr;
    void (*killHelp)(GodID text) = nullptr;
    void (*clearAllHelp)(int fade) = nullptr;
};

// A custom trigger (type 11) as its natives read it.
struct CustomTriggerNativeServices {
    // The first message index of its start list; 0 without one.
    int (*startMessage)(Trigger* trigger) = nullptr;
    // The scene id of entry n (1 or 2); 0 outside.
    int (*sceneId)(Trigger* trigger, int n) = nullptr;
    // Broadcasts its send list with the trigger as source.
    void (*sendMessages)(Trigger* trigger) = nullptr;
};

void SetObjectiveNativeServices(const ObjectiveNativeServices& services);
const ObjectiveNativeServices& GetObjectiveNativeServices();
void SetCustomTriggerNativeServices(const CustomTriggerNativeServices& services);
const CustomTriggerNativeServices& GetCustomTriggerNativeServices();
