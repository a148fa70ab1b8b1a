#pragma once
// The performance record natives: the key bytes of a character's normal
// and special-idle performance records and of its last hit, the
// assassination values, the last hit's location and switching its
// performances off.

#include "platform/rw/rw_v3d.h"
#include "script/natives/core/script_natives.h"

class GameEntity;
class PObject;

// Byte index (0..11) of the set-0 record = the value's low byte; other
// indices are ignored.
void NativeSetPerformanceValue(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetSpecialIdlePerformanceValue(ObjectHandle owner, const ScriptNativeRecord* record);
// -1 without a record (or an index outside it).
void NativeGetPerformanceValue(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetHitDeathValue(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetupAssassinationValues(ObjectHandle owner, const ScriptNativeRecord* record);
// A soldier's last hit location; -1 for others.
void NativeGetLastHitLocation(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDisablePerformances(ObjectHandle owner, const ScriptNativeRecord* record);

// The owner object when it is a performance player, else its entity's.
PObject* NativeOwnerPerformer(ObjectHandle owner);
// The hold class the performance map is read with: a held prop's value,
// else the weapon's (plus 8 and 4 by two flag bits), else 0.
int PerformanceHoldClass(GameEntity* entity);
// The selected set's performance from the map, at a place or where the
// entity stands; a key the map does not hold finishes at once. Nothing
// while the entity's performances are off.
void PlayEntityPerformance(GameEntity* entity, const RwV3d* position, const RwV3d* direction, int a, int b, int c);
// Trigger slots name performance triggers by their keys.
void NativeSetPerformanceMap(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetPerformanceID(ObjectHandle owner, const ScriptNativeRecord* record);
// Kind 7 for a character below 1 hit point, else 6; 0 when none is found.
void NativePlayHitDeathAnim(ObjectHandle owner, const ScriptNativeRecord* record);
// From the last hit (soldiers and puppets), retried with the performance's
// posture and class bytes.
void NativePlayHitDeathAnimDefaultData(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePlayCurrentPerformance(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePlaySpecialIdlePerformance(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePlayCoverPointRegistrationPerformance(ObjectHandle owner, const ScriptNativeRecord* record);
// At the nearest alarm crank within 2000 units; nothing without one.
void NativePlayAlarmCrankPerformance(ObjectHandle owner, const ScriptNativeRecord* record);
void NativePlayPickUpMMGPerformance(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGotoPointUsingRegistration(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeWillTransitionPlay(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeStopCurrentPerformance(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetPrimaryAnimationDuration(ObjectHandle owner, const ScriptNativeRecord* record);
