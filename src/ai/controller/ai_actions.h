#pragma once
// The AI actions that squad maneuvers ask of a character: one table of 36
// entries by action id, each with a start, which decides whether the
// action can begin now, sets it up and tells the character's script, and
// a per-frame step, which decides whether it goes on. The script performs
// the action and ends it by setting the action state.

#include "platform/rw/rw_v3d.h"

#include <cstdint>

class GameEntity;
struct SquadKnowledge;

enum AIActionId : int {
    eActionNone = 0,
    eActionAttackCover = 1,
    eActionAttackStand = 2,
    eActionPursueTarget = 3,
    eActionIdle = 4,
    eActionGotoPathNode = 5,
    eActionKickDoorIn = 6,
    eActionEnterRoom = 7,
    eActionAlertAtDoor = 8,
    eActionVehicleIdle = 9,
    eActionVehicleGotoPathNode = 10,
    eActionVehiclePursue = 11,
    eActionVehicleAttack = 12,
    eActionTankIdle = 13,
    eActionTankLookAround = 14,
    eActionTankGotoPathNode = 15,
    eActionTankPursue = 16,
    eActionTankAttack = 17,
    eActionTankAttackCover = 18,
    eActionTankRunDown = 19,
    eActionRideIdle = 20,
    eActionRetreatFromTarget = 21,
    eActionAdvanceToPoint = 22,
    eActionAdvanceToCover = 23,
    eActionAttackFromCover = 24,
    eActionAttackFromCoverInCover = 25,
    eActionIdleInCover = 26,
    eActionAdvanceToCoverGoGoGo = 27,
    eActionAdvanceToPointGoGoGo = 28,
    eActionThrowGrenadeAtDoor = 29,
    eActionSoundTheAlarm = 30,
    eActionGotoVehicleCoverPoint = 31,
    eActionAttackFromVehicleMMG = 32,
    eActionGotoDefendAreaPoint = 33,
    eActionResumeAttackCover = 34,
    eActionResumeVehicleCover = 35,
    kAIActionCount = 36,
};

// The start's parameter: a word (the message argument of 7 and 8) or a
// point (the goal of 22 and 28).
struct AIActionParam {
    std::int32_t word = 0;
    const RwV3d* point = nullptr;
};

// 1 when the action started; 0 when refused, for an id outside 0..35, or
// for an entity without an AI controller.
int StartAIAction(int id, GameEntity* entity, SquadKnowledge* context, AIActionParam param = {});
// The current action's step: 1 while it goes on; 0 without a controller
// or for an action outside the table.
int RunAIAction(GameEntity* entity, SquadKnowledge* context);
// The cycle of a member in cover between attacking from it and idling in
// it; 1 when the member was in that cycle.
int RunInCoverCycle(GameEntity* entity, SquadKnowledge* context);
// The message an accepted start posts; none for 0 and 20.
const char* AIActionMessage(int id);
