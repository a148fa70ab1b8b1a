/*
 * Carries the combat and perception natives of AI scripts to their handlers. They draw on the same
 * service table as the AI control natives, so one installation serves both groups. Every function
 * is a single ForwardNative call that neither reads the arguments nor resolves the owner, and no
 * result of one native is kept for the next. Rules linking several natives, such as a set and its
 * get, or a register and its unregister, therefore have to be held by the handlers.
 */
#include "script/natives/ai/script_ai_perception_natives.h"

#include "script/natives/services/ai_native_services.h"

// The target is asked for anew on each call; nothing is cached here, so two calls in one script
// step can give different answers if the target changes between them.
void NativeGetMyTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getMyTarget, owner, record);
}

void NativeSetMyTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setMyTarget, owner, record);
}

// Clearing is a handler of its own, not a set with a null target. A handler for setting does not
// serve this one.
void NativeClearMyTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().clearMyTarget, owner, record);
}

void NativeGetEntityToFollow(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getEntityToFollow, owner, record);
}

// Following an entity and following a vehicle are set through different slots, and neither wrapper
// cancels the other.
void NativeSetEntityToFollow(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setEntityToFollow, owner, record);
}

// The count is not checked here, so zero and negative counts reach the handler as given.
void NativeFireWeaponXTimes(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().fireWeaponXTimes, owner, record);
}

// Asked without first testing that there is a target; the handler has to answer for an owner that
// has none.
void NativeGetTargetPosture(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getTargetPosture, owner, record);
}

void NativeGetTargetType(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getTargetType, owner, record);
}

// Uses a different slot from the general sight natives further down, which are not called with the
// target filled in.
void NativeCanSeeTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().canSeeTarget, owner, record);
}

// Independent of the sight test above: a script that needs both conditions makes two calls.
void NativeIsFacingTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().isFacingTarget, owner, record);
}

// Despite its place among the questions this is a set, and the distance goes to the handler
// without a range check.
void NativeSetMyDistanceFromTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setMyDistanceFromTarget, owner, record);
}

// The permission is not remembered here, so the target and sight natives above see its effect only
// through their handlers.
void NativeSetAllowTargetLOSLoss(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setAllowTargetLOSLoss, owner, record);
}

void NativeGetContactType(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getContactType, owner, record);
}

// The answer is up to the handler alone; no other wrapper holds back its call while the owner is
// suppressed.
void NativeGetSuppressed(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getSuppressed, owner, record);
}

void NativeGetAttitude(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getAttitude, owner, record);
}

// Not the plain counterpart of the attitude read above: the names and slots differ, so do not
// assume that a value set here comes back from there.
void NativeSetEngineAttitude(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setEngineAttitude, owner, record);
}

// Setting firing and allowing it are two natives. This wrapper does not look at the permission, so
// a refusal has to come from the handler.
void NativeSetFiring(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setFiring, owner, record);
}

void NativeAllowFiring(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().allowFiring, owner, record);
}

// Passed on without regard to the firing natives; turning it on does not start or permit firing at
// this level.
void NativeInfiniteAmmoClip(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().infiniteAmmoClip, owner, record);
}

// The wrapper does not follow the check with a posture change, so any such step belongs to the
// handler or the script.
void NativeCheckAttackPostureTransition(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().checkAttackPostureTransition, owner, record);
}

void NativeGetAIControl(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getAIControl, owner, record);
}

// Control is not checked by the other wrappers before they forward, so taking it away here does
// not by itself stop later natives from reaching their handlers.
void NativeSetAIControl(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setAIControl, owner, record);
}

// The three action requests have separate slots and no common queue here. If a script makes two in
// a row, both reach their handlers, and which one stands is decided there.
void NativeRequestAIActionRetreatFromTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().requestAIActionRetreatFromTarget, owner, record);
}

void NativeRequestAIActionPursueTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().requestAIActionPursueTarget, owner, record);
}

// A request left without a handler is dropped quietly: its arguments are taken, and the script
// gets no sign from here that nothing will happen.
void NativeRequestAIActionAttackFromCover(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().requestAIActionAttackFromCover, owner, record);
}

// Enabling does not post any message from here, nor does it call the shooting test further down.
void NativeEnableCanShootCheckMessages(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().enableCanShootCheckMessages, owner, record);
}

void NativeEnableGrenadeHints(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().enableGrenadeHints, owner, record);
}

// This group of natives is meant to be used together, but no order is enforced here. Calls made
// out of turn, or twice, are passed on just the same.
void NativeDisableGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().disableGoGoGo, owner, record);
}

void NativeFoundPointPathForGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().foundPointPathForGoGoGo, owner, record);
}

// Only asks; the wrapper does not reset anything after the answer, so any one-time behaviour lies
// in the handler.
void NativeDidIJustGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().didIJustGoGoGo, owner, record);
}

void NativeFinishedGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().finishedGoGoGo, owner, record);
}

// Asks for the owner, while the native below has a slot of its own for the targets' side; neither
// is derived from the other.
void NativeCanIShoot(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().canIShoot, owner, record);
}

void NativeGetTargetsCanShootStatus(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getTargetsCanShootStatus, owner, record);
}

// Suggesting and forcing differ only in the slot chosen. The wrapper adds no priority to the call,
// so the stronger effect of the second must be built into its handler.
void NativeSuggestManeuver(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().suggestManeuver, owner, record);
}

void NativeForceManeuver(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().forceManeuver, owner, record);
}

// Does not touch the handlers for fire-and-movement points, which sit in a different service
// table. Installing one table does nothing for the other.
void NativeDisableFireAndMovement(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().disableFireAndMovement, owner, record);
}

// Each dive question is asked separately, and none starts a dive. Conditions may have changed by
// the time the script acts on the answer.
void NativeCanIDiveForward(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().canIDiveForward, owner, record);
}

void NativeCanIDiveAwayFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().canIDiveAwayFromGrenade, owner, record);
}

// The slot's name repeats this one in full, so the two have to be changed together.
void NativeSetMoveOutOfWayFattyPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setMoveOutOfWayFattyPoint, owner, record);
}

void NativeCanIDiveAwayFromTank(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().canIDiveAwayFromTank, owner, record);
}

// Called even when no grenade is near, as nothing here checks for one; the handler decides what
// the script gets in that case.
void NativeGetDistanceFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getDistanceFromGrenade, owner, record);
}

void NativeGetDistanceFromTank(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getDistanceFromTank, owner, record);
}

// The owner and player forms are separate slots. The player's object is not substituted for the
// owner here: both handlers receive the calling script's own handle.
void NativeGetDistanceFromPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getDistanceFromPoint, owner, record);
}

void NativeGetPlayerDistanceFromPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getPlayerDistanceFromPoint, owner, record);
}

void NativeGetDodgeDirection(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getDodgeDirection, owner, record);
}

// Not limited to known postures on the way through, so an unexpected value is the handler's to
// refuse.
void NativeSetPosture(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setPosture, owner, record);
}

void NativeGetPosture(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getPosture, owner, record);
}

// Separate from the general posture read, so the two may answer differently for the same owner.
void NativeGetAttackStandPosture(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getAttackStandPosture, owner, record);
}

// The count is stored nowhere in this file, and no wrapper counts it down.
void NativeSetAttackStandHoldCount(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setAttackStandHoldCount, owner, record);
}

// Sits apart from the firing natives above; setting it does not clear the owner's target here.
void NativeSetFireAtNoTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setFireAtNoTarget, owner, record);
}

void NativeSetThrobbing(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setThrobbing, owner, record);
}

void NativeSetActionItem(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setActionItem, owner, record);
}

// Both halves of the alert state go through the table, so a script reads back what it set only
// when the two handlers share that state.
void NativeSetAlerted(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setAlerted, owner, record);
}

void NativeIsAlerted(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().isAlerted, owner, record);
}

void NativeGetAIAction(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getAIAction, owner, record);
}

// The factor is forwarded unclamped, so zero and negative values are possible input for the
// handler.
void NativeSetVisionMultiplier(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setVisionMultiplier, owner, record);
}

// This and the potential form below are different tests with different handlers. The wrapper does
// not try the weaker one first to save work.
void NativeCanSee(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().canSee, owner, record);
}

void NativeCanPotentiallySee(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().canPotentiallySee, owner, record);
}

void NativeSetVehicleToFollow(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setVehicleToFollow, owner, record);
}

// The spline form below is a second slot, not this one followed by a spline call, so each handler
// must do its whole job alone.
void NativeSetCurrentEntityFollowed(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setCurrentEntityFollowed, owner, record);
}

void NativeSetCurrentEntityFollowedOnSpline(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setCurrentEntityFollowedOnSpline, owner, record);
}

// Registrations are not counted here. Registering twice makes two handler calls, and whether one
// unregister then suffices depends on the handlers.
void NativeRegisterEntityFollowed(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().registerEntityFollowed, owner, record);
}

// The table member keeps the capital R of this name, unlike the distance check's unregister, which
// matters when searching for it.
void NativeUnRegisterEntityFollowed(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().unRegisterEntityFollowed, owner, record);
}

// Does not ask the dive questions above first; a script that wants them respected has to call them
// before this.
void NativePlayDiveToPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().playDiveToPoint, owner, record);
}

// The grenade questions about cover and about a point are answered by different handlers, and
// neither answer is saved for a later move.
void NativeCanGetCoverFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().canGetCoverFromGrenade, owner, record);
}

void NativeCanGetPointFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().canGetPointFromGrenade, owner, record);
}

// A separate question from whether cover can be reached, so a script that needs both must ask
// both.
void NativeIsCoverSafeFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().isCoverSafeFromGrenade, owner, record);
}

// The four damage permissions are set one at a time through separate slots. There is no combined
// call, so a script changing several passes through the states in between.
void NativeSetCanAlliesDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setCanAlliesDamage, owner, record);
}

void NativeSetCanEnemiesDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setCanEnemiesDamage, owner, record);
}

void NativeSetCanBulletsDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setCanBulletsDamage, owner, record);
}

void NativeSetCanExplosionsDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().setCanExplosionsDamage, owner, record);
}

// The reads mirror the four sets, slot for slot. A permission set without an installed read
// handler cannot be read back, so install them in pairs.
void NativeGetCanAlliesDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getCanAlliesDamage, owner, record);
}

void NativeGetCanEnemiesDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getCanEnemiesDamage, owner, record);
}

void NativeGetCanBulletsDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getCanBulletsDamage, owner, record);
}

void NativeGetCanExplosionsDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().getCanExplosionsDamage, owner, record);
}

// A question with no setter beside it here; the script can read the answer but not change it
// through this group.
void NativeIsOnlyLiveOnce(ObjectHandle owner, const ScriptNativeRecord* record) {
    ForwardNative(GetAINativeServices().isOnlyLiveOnce, owner, record);
}
