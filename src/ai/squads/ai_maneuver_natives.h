#pragma once
// The fire-and-movement natives: the point a side's squad advances to and
// the distance from it at which a member is done.

#include "script/objects/handle_table.h"

struct ScriptNativeRecord;

void AINativeSetFireAndMovementPointFromName(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeClearFireAndMovementPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void AINativeSetFireAndMovementExclusionEnemyDistance(ObjectHandle owner, const ScriptNativeRecord* record);
