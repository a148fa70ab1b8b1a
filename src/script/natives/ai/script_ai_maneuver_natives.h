#pragma once
// The script rows of the fire-and-movement natives: they forward to the
// handlers the game installs from the AI. A handler left out takes the
// native's arguments and does nothing.

#include "script/natives/core/script_natives.h"

struct AIManeuverNativeServices {
    void (*setFireAndMovementPointFromName)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*clearFireAndMovementPoint)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
    void (*setFireAndMovementExclusionEnemyDistance)(ObjectHandle owner, const ScriptNativeRecord* record) = nullptr;
};

void SetAIManeuverNativeServices(const AIManeuverNativeServices& services);
const AIManeuverNativeServices& GetAIManeuverNativeServices();

void NativeSetFireAndMovementPointFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeClearFireAndMovementPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetFireAndMovementExclusionEnemyDistance(ObjectHandle owner, const ScriptNativeRecord* record);
