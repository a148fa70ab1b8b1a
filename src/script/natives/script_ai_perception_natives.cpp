/*
 * Connects script calls about targets, firing, posture, sight, grenades, followed entities and
 * damage permissions to the AI's handlers. The natives draw on the same GetAINativeServices table
 * as the general AI natives, so one installed table serves both groups. A native does no more than
 * choose its entry and hand it to Forward together with the owner and the record. Forward decides
 * between running the handler and sending a plain reply. Targets, alert states and permissions are
 * not stored here, and natives that look like pairs are linked only by what their handlers share.
 */
#include "script/natives/script_ai_perception_natives.h"

#include "script/natives/ai_native_services.h"

namespace {

// The unnamed namespace keeps this helper private to its source file, so the same-named helpers
// beside the other AI natives don't clash at link time. A change made here doesn't reach them.
void Forward(NativeHandler handler, ObjectHandle owner, const ScriptNativeRecord* record) {
    if (handler) {
        // From here the handler owns the exchange: it opens the record, reads the arguments and
        // replies.
        handler(owner, record);
        // Leaving now keeps the fallback below from opening the record again and sending a second
        // reply over the handler's.
        return;
    }
    // Reached only for a null entry. The arguments go unread and Return gets no value, but the
    // script call is still completed.
    NativeCall call(record);
    call.Return();
}

}  // namespace

void NativeGetMyTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getMyTarget, owner, record);
}

void NativeSetMyTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setMyTarget, owner, record);
}

// Clearing has its own handler and is not NativeSetMyTarget with an empty target, so installing
// the setter alone doesn't make this work.
void NativeClearMyTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().clearMyTarget, owner, record);
}

void NativeGetEntityToFollow(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getEntityToFollow, owner, record);
}

void NativeSetEntityToFollow(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setEntityToFollow, owner, record);
}

// A shot count in the record is neither read nor limited here, so a zero, negative or huge one
// arrives at the handler as the script wrote it.
void NativeFireWeaponXTimes(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().fireWeaponXTimes, owner, record);
}

void NativeGetTargetPosture(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getTargetPosture, owner, record);
}

void NativeGetTargetType(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getTargetType, owner, record);
}

// The answer comes from this entry alone. NativeGetMyTarget is not asked first, so having no
// target is a case for the handler.
void NativeCanSeeTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().canSeeTarget, owner, record);
}

void NativeIsFacingTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().isFacingTarget, owner, record);
}

void NativeSetMyDistanceFromTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setMyDistanceFromTarget, owner, record);
}

void NativeSetAllowTargetLOSLoss(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setAllowTargetLOSLoss, owner, record);
}

void NativeGetContactType(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getContactType, owner, record);
}

void NativeGetSuppressed(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getSuppressed, owner, record);
}

void NativeGetAttitude(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getAttitude, owner, record);
}

// The setter's entry says engine attitude while the getter above says just attitude. Nothing here
// ties them together, so don't count on reading back what was set.
void NativeSetEngineAttitude(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setEngineAttitude, owner, record);
}

void NativeSetFiring(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setFiring, owner, record);
}

// Not consulted by NativeSetFiring: both calls go straight to their handlers, and any gating of
// one by the other has to happen there.
void NativeAllowFiring(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().allowFiring, owner, record);
}

void NativeInfiniteAmmoClip(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().infiniteAmmoClip, owner, record);
}

void NativeCheckAttackPostureTransition(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().checkAttackPostureTransition, owner, record);
}

void NativeGetAIControl(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getAIControl, owner, record);
}

// Passes the request on without asking NativeGetAIControl for the present state, so setting the
// same control twice calls the handler twice.
void NativeSetAIControl(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setAIControl, owner, record);
}

// Each requested action has its own table entry, not an action number. A further action in this
// style needs a new field, a declaration and another forwarder.
void NativeRequestAIActionRetreatFromTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().requestAIActionRetreatFromTarget, owner, record);
}

void NativeRequestAIActionPursueTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().requestAIActionPursueTarget, owner, record);
}

void NativeRequestAIActionAttackFromCover(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().requestAIActionAttackFromCover, owner, record);
}

void NativeEnableCanShootCheckMessages(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().enableCanShootCheckMessages, owner, record);
}

void NativeEnableGrenadeHints(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().enableGrenadeHints, owner, record);
}

// The GoGoGo natives keep no progress here and don't check the order they are called in, so a
// script may reach the finishing one without any of the others.
void NativeDisableGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().disableGoGoGo, owner, record);
}

void NativeFoundPointPathForGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().foundPointPathForGoGoGo, owner, record);
}

void NativeDidIJustGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().didIJustGoGoGo, owner, record);
}

void NativeFinishedGoGoGo(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().finishedGoGoGo, owner, record);
}

void NativeCanIShoot(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().canIShoot, owner, record);
}

void NativeGetTargetsCanShootStatus(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getTargetsCanShootStatus, owner, record);
}

void NativeSuggestManeuver(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().suggestManeuver, owner, record);
}

// Forward treats this just like NativeSuggestManeuver. Whatever sets forcing apart from suggesting
// lies in the two handlers.
void NativeForceManeuver(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().forceManeuver, owner, record);
}

void NativeDisableFireAndMovement(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().disableFireAndMovement, owner, record);
}

void NativeCanIDiveForward(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().canIDiveForward, owner, record);
}

void NativeCanIDiveAwayFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().canIDiveAwayFromGrenade, owner, record);
}

void NativeSetMoveOutOfWayFattyPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setMoveOutOfWayFattyPoint, owner, record);
}

// Grenade and tank have separate dive entries, so one can be answered by a handler while the other
// gets the plain reply.
void NativeCanIDiveAwayFromTank(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().canIDiveAwayFromTank, owner, record);
}

void NativeGetDistanceFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getDistanceFromGrenade, owner, record);
}

void NativeGetDistanceFromTank(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getDistanceFromTank, owner, record);
}

void NativeGetDistanceFromPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getDistanceFromPoint, owner, record);
}

// The owner is still handed over, as in the neighbouring distance natives, although the name
// speaks of the player; the handler chooses which to measure from.
void NativeGetPlayerDistanceFromPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getPlayerDistanceFromPoint, owner, record);
}

void NativeGetDodgeDirection(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getDodgeDirection, owner, record);
}

void NativeSetPosture(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setPosture, owner, record);
}

void NativeGetPosture(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getPosture, owner, record);
}

// Separate from NativeGetPosture, with no fallback to it when this entry is null.
void NativeGetAttackStandPosture(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getAttackStandPosture, owner, record);
}

void NativeSetAttackStandHoldCount(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setAttackStandHoldCount, owner, record);
}

void NativeSetFireAtNoTarget(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setFireAtNoTarget, owner, record);
}

void NativeSetThrobbing(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setThrobbing, owner, record);
}

void NativeSetActionItem(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setActionItem, owner, record);
}

void NativeSetAlerted(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setAlerted, owner, record);
}

// Reports what its handler says, not a value remembered from NativeSetAlerted, so the two handlers
// must use the same state to agree.
void NativeIsAlerted(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().isAlerted, owner, record);
}

void NativeGetAIAction(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getAIAction, owner, record);
}

// The multiplier is not read or clamped on the way, so zero, negative or very large values are the
// handler's to deal with.
void NativeSetVisionMultiplier(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setVisionMultiplier, owner, record);
}

void NativeCanSee(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().canSee, owner, record);
}

// Neither this nor NativeCanSee calls the other, so a "yes" there doesn't by itself make a "yes"
// here.
void NativeCanPotentiallySee(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().canPotentiallySee, owner, record);
}

void NativeSetVehicleToFollow(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setVehicleToFollow, owner, record);
}

void NativeSetCurrentEntityFollowed(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setCurrentEntityFollowed, owner, record);
}

// A different entry from NativeSetCurrentEntityFollowed; calling one doesn't undo or update the
// other at this level.
void NativeSetCurrentEntityFollowedOnSpline(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setCurrentEntityFollowedOnSpline, owner, record);
}

void NativeRegisterEntityFollowed(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().registerEntityFollowed, owner, record);
}

// Registrations are not counted or matched here. A repeated one, or a removal with nothing
// registered, is forwarded like any other. Note the capital R in the entry's name, unlike
// unregisterDistanceCheck.
void NativeUnRegisterEntityFollowed(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().unRegisterEntityFollowed, owner, record);
}

void NativePlayDiveToPoint(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().playDiveToPoint, owner, record);
}

void NativeCanGetCoverFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().canGetCoverFromGrenade, owner, record);
}

void NativeCanGetPointFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().canGetPointFromGrenade, owner, record);
}

// Doesn't build on the two cover and point queries above; a script that needs several of these
// answers makes several calls.
void NativeIsCoverSafeFromGrenade(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().isCoverSafeFromGrenade, owner, record);
}

// Allies, enemies, bullets and explosions are four separate switches. How they combine, say for a
// bullet fired by an ally, is not decided here.
void NativeSetCanAlliesDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setCanAlliesDamage, owner, record);
}

void NativeSetCanEnemiesDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setCanEnemiesDamage, owner, record);
}

void NativeSetCanBulletsDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setCanBulletsDamage, owner, record);
}

void NativeSetCanExplosionsDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().setCanExplosionsDamage, owner, record);
}

// The getters mirror the four setters above through entries of their own. With setCanAlliesDamage
// filled in and getCanAlliesDamage null, a permission can be changed but this call gives just the
// plain reply.
void NativeGetCanAlliesDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getCanAlliesDamage, owner, record);
}

void NativeGetCanEnemiesDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getCanEnemiesDamage, owner, record);
}

void NativeGetCanBulletsDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getCanBulletsDamage, owner, record);
}

void NativeGetCanExplosionsDamage(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().getCanExplosionsDamage, owner, record);
}

// Read-only at this level: unlike the damage switches above, it has no setter among these natives.
void NativeIsOnlyLiveOnce(ObjectHandle owner, const ScriptNativeRecord* record) {
    Forward(GetAINativeServices().isOnlyLiveOnce, owner, record);
}
