/*
 * Declares natives that share one signature: the owner is the object whose script makes the call,
 * and the record carries the arguments and the return value. Most act on the owner's entity, while
 * others ignore the owner and take their target from the arguments as an AI object handle or a
 * name. Setters return no value, and getters give 0 when their target is not found.
 */
#pragma once
// The natives that read and set an entity's physical state from scripts:
// hit points and damage, gravity and velocity, collisions and collision
// notices, trigger volumes, the dead flag and being sent flying.

#include "script/natives/core/script_natives.h"

// Takes an AI object handle, as do NativeSetHitPoints and NativeIncrementHitPoints; the owner is
// not used.
void NativeGetHitPoints(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetHitPoints(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIncrementHitPoints(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetDamageLevel(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetDamageLevel(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetDestructionID(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetGravity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetNoFallThroughWorld(ObjectHandle owner, const ScriptNativeRecord* record);
// SetEnvCollisionNotification and SetCollisionNotifyFlag.
void NativeSetEnvCollisionNotification(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetWallCollisionNotification(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetGroundCollisionNotification(ObjectHandle owner, const ScriptNativeRecord* record);
// Takes an AI object handle and the bits to add to its entity's query mask;
// NativeClearCollideWithFlags removes them again.
void NativeSetCollideWithFlags(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeClearCollideWithFlags(ObjectHandle owner, const ScriptNativeRecord* record);
// Takes the switch, then the entity's name.
void NativeSetJiggleReactionOnNamedEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetJiggleReactionOnEntity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetVelocity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeScaleVelocity(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetVelocityMagnitude(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCollision(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetEnvironmentCollision(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetEntityCollision(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetNoRender(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetTriggerCollision(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetTriggerProximityChecks(ObjectHandle owner, const ScriptNativeRecord* record);
// Takes an AI object handle and a trigger name, and returns 1 or 0.
void NativeIsNamedEntityInTrigger(ObjectHandle owner, const ScriptNativeRecord* record);
// Takes an entity list number from 0 to 15 and a trigger name.
void NativeGetNumberOfObjectsInTrigger(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetDeadFlag(ObjectHandle owner, const ScriptNativeRecord* record);
// Takes a direction in three floats and a speed; only soldiers and gimps respond.
void NativeSendFlying(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSwapToDestroyedVersion(ObjectHandle owner, const ScriptNativeRecord* record);
