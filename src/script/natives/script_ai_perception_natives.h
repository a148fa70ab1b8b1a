/*
 * Declares the script-callable entry points for an AI's target, following, firing, posture,
 * manoeuvres, dodging and sight. The declarations share one shape: the handle of the script's
 * owner, the record of the call and a void return. An answer for the script therefore has to
 * travel through the record, since C++ callers get nothing back. No order of calls is expressed
 * here, and no state is declared. Because the types are identical, binding a script name to the
 * wrong native still compiles, so the pairing of name and function has to be checked by eye
 * wherever these are bound.
 */
#pragma once
// The natives of AI targets, following, firing, posture, action requests,
// go-go-go, line of fire, evasion and sight: they forward to the AI's
// handlers, or take their arguments and leave zeros without one.

#include "script/natives/script_natives.h"

// The target has separate entry points for reading, setting and clearing. The arguments of the
// setter do not show in the signature, because they sit in the record.
void NativeGetMyTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetMyTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeClearMyTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetEntityToFollow(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetEntityToFollow(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeFireWeaponXTimes(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetTargetPosture(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetTargetType(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCanSeeTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsFacingTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetMyDistanceFromTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetAllowTargetLOSLoss(ObjectHandle owner, const ScriptNativeRecord* record);
// A getter returns void like its neighbours; the value it reads goes to the script by way of the
// record.
void NativeGetContactType(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetSuppressed(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetAttitude(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetEngineAttitude(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetFiring(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeAllowFiring(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeInfiniteAmmoClip(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCheckAttackPostureTransition(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetAIControl(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetAIControl(ObjectHandle owner, const ScriptNativeRecord* record);
// The three action requests have the same void signature as the setters, so C++ code calling one
// cannot tell from the call whether the request was taken up.
void NativeRequestAIActionRetreatFromTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRequestAIActionPursueTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRequestAIActionAttackFromCover(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEnableCanShootCheckMessages(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeEnableGrenadeHints(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDisableGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeFoundPointPathForGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDidIJustGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeFinishedGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCanIShoot(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetTargetsCanShootStatus(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSuggestManeuver(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeForceManeuver(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeDisableFireAndMovement(ObjectHandle owner, const ScriptNativeRecord* record);
// The dive questions are separate natives for forward, grenade and tank, not one native with a
// selector.
void NativeCanIDiveForward(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCanIDiveAwayFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetMoveOutOfWayFattyPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCanIDiveAwayFromTank(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetDistanceFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record);
// Which thing the distance is measured to is fixed by the native called; the signature is the same
// for grenade, tank and point.
void NativeGetDistanceFromTank(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetDistanceFromPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetPlayerDistanceFromPoint(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetDodgeDirection(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetPosture(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetPosture(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetAttackStandPosture(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetAttackStandHoldCount(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetFireAtNoTarget(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetThrobbing(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetActionItem(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetAlerted(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeIsAlerted(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeGetAIAction(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetVisionMultiplier(ObjectHandle owner, const ScriptNativeRecord* record);
// Two separate sight questions with interchangeable signatures: swapping them in a binding would
// change the answers without a compile error.
void NativeCanSee(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeCanPotentiallySee(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetVehicleToFollow(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeSetCurrentEntityFollowed(ObjectHandle owner, const ScriptNativeRecord* record);
// Distinct from the plain followed-entity setter before it, although the two differ in name alone
// as far as the compiler can see.
void NativeSetCurrentEntityFollowedOnSpline(ObjectHandle owner, const ScriptNativeRecord* record);
void NativeRegisterEntityFollowed(ObjectHandle owner, const ScriptNativeRecord* record);
// Spelled with a capital R after Un. C++ names are case-sensitive, so the definition and each use
// have to keep that spelling.
void NativeUnRegisterEntityFollowed(ObjectHandle owner, const ScriptNativeRecord* record);
