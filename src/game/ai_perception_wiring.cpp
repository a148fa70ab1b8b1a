/*
 * Connects the AI's perception and combat side to two service tables: one entry of the actor
 * services, which tells where a threatening grenade is, and a long run of script natives. Both
 * tables are copied, changed in part and handed back, so entries set earlier by other wiring, such
 * as the movement natives, are kept. The order of the assignments has no effect; what matters is
 * that each copy is handed back after its last change.
 */
#include "game/ai_perception_wiring.h"

#include "actors/soldiers/ai_perception_natives.h"
#include "actors/projectiles/grenade_projectile.h"
#include "actors/projectiles/grenade_threats.h"
#include "ai/services/ai_actor_services.h"
#include "script/natives/services/ai_native_services.h"

void InstallAIPerceptionWiring() {
    AIActorServices actors = GetAIActorServices();
    // Read through the checked reference: a released grenade threatens no one.
    actors.soldierThreateningGrenade = [](GameEntity* soldier) -> const RwV3d* {
        // Looked up on each call, so the answer follows the soldier's present threat.
        GrenadeProjectile* g = ThreateningGrenade(soldier);
        // Null means no threat. Otherwise the pointer leads into the grenade itself and is not a
        // copy: it follows the grenade as it moves and must not be kept after the grenade is gone.
        return g ? &g->position : nullptr;
    };
    // Handed back before the natives are touched; the two tables are independent of each other.
    SetAIActorServices(actors);

    // Taken fresh, so it includes whatever natives were installed before this call. A table
    // fetched earlier and handed back later would undo those entries.
    AINativeServices natives = GetAINativeServices();
    // Get, set and clear form one group: replacing one of them means checking that the other two
    // still work on the same target.
    natives.getMyTarget = AINativeGetMyTarget;
    natives.setMyTarget = AINativeSetMyTarget;
    natives.clearMyTarget = AINativeClearMyTarget;
    natives.getEntityToFollow = AINativeGetEntityToFollow;
    natives.setEntityToFollow = AINativeSetEntityToFollow;
    natives.fireWeaponXTimes = AINativeFireWeaponXTimes;
    natives.getTargetPosture = AINativeGetTargetPosture;
    natives.getTargetType = AINativeGetTargetType;
    natives.canSeeTarget = AINativeCanSeeTarget;
    natives.isFacingTarget = AINativeIsFacingTarget;
    // Sets a distance, unlike the distanceToTarget entry of the movement wiring, which asks for
    // one.
    natives.setMyDistanceFromTarget = AINativeSetMyDistanceFromTarget;
    natives.setAllowTargetLOSLoss = AINativeSetAllowTargetLOSLoss;
    natives.getContactType = AINativeGetContactType;
    natives.getSuppressed = AINativeGetSuppressed;
    natives.getAttitude = AINativeGetAttitude;
    // The setter's entry carries the word Engine and the getter's above does not; keep the names
    // as they are, since the entry and the function have to match.
    natives.setEngineAttitude = AINativeSetEngineAttitude;
    // Firing has two separate entries, setFiring and allowFiring, each with its own function; one
    // does not stand in for the other.
    natives.setFiring = AINativeSetFiring;
    natives.allowFiring = AINativeAllowFiring;
    natives.infiniteAmmoClip = AINativeInfiniteAmmoClip;
    natives.checkAttackPostureTransition = AINativeCheckAttackPostureTransition;
    natives.getAIControl = AINativeGetAIControl;
    natives.setAIControl = AINativeSetAIControl;
    // Three requests with separate entries; a further kind of request needs a field in the table
    // as well as a line here.
    natives.requestAIActionRetreatFromTarget = AINativeRequestAIActionRetreatFromTarget;
    natives.requestAIActionPursueTarget = AINativeRequestAIActionPursueTarget;
    natives.requestAIActionAttackFromCover = AINativeRequestAIActionAttackFromCover;
    natives.enableCanShootCheckMessages = AINativeEnableCanShootCheckMessages;
    natives.enableGrenadeHints = AINativeEnableGrenadeHints;
    // Four entries share the GoGoGo name, from here to finishedGoGoGo, and should be read together
    // before one is changed.
    natives.disableGoGoGo = AINativeDisableGoGoGo;
    natives.foundPointPathForGoGoGo = AINativeFoundPointPathForGoGoGo;
    natives.didIJustGoGoGo = AINativeDidIJustGoGoGo;
    natives.finishedGoGoGo = AINativeFinishedGoGoGo;
    natives.canIShoot = AINativeCanIShoot;
    natives.getTargetsCanShootStatus = AINativeGetTargetsCanShootStatus;
    // Suggesting and forcing are separate entries, so a script's choice between them is made by
    // which native it calls.
    natives.suggestManeuver = AINativeSuggestManeuver;
    natives.forceManeuver = AINativeForceManeuver;
    natives.disableFireAndMovement = AINativeDisableFireAndMovement;
    natives.canIDiveForward = AINativeCanIDiveForward;
    // The grenade and tank forms of this question are separate functions; the tank one is two
    // lines down.
    natives.canIDiveAwayFromGrenade = AINativeCanIDiveAwayFromGrenade;
    natives.setMoveOutOfWayFattyPoint = AINativeSetMoveOutOfWayFattyPoint;
    natives.canIDiveAwayFromTank = AINativeCanIDiveAwayFromTank;
    // Four distance entries that differ in what is measured, or from whom; a swap between two with
    // equal signatures would compile and give plausible but wrong numbers.
    natives.getDistanceFromGrenade = AINativeGetDistanceFromGrenade;
    natives.getDistanceFromTank = AINativeGetDistanceFromTank;
    natives.getDistanceFromPoint = AINativeGetDistanceFromPoint;
    natives.getPlayerDistanceFromPoint = AINativeGetPlayerDistanceFromPoint;
    natives.getDodgeDirection = AINativeGetDodgeDirection;
    natives.setPosture = AINativeSetPosture;
    natives.getPosture = AINativeGetPosture;
    natives.getAttackStandPosture = AINativeGetAttackStandPosture;
    natives.setAttackStandHoldCount = AINativeSetAttackStandHoldCount;
    natives.setFireAtNoTarget = AINativeSetFireAtNoTarget;
    natives.setThrobbing = AINativeSetThrobbing;
    natives.setActionItem = AINativeSetActionItem;
    natives.setAlerted = AINativeSetAlerted;
    natives.isAlerted = AINativeIsAlerted;
    natives.getAIAction = AINativeGetAIAction;
    natives.setVisionMultiplier = AINativeSetVisionMultiplier;
    // canSee and canPotentiallySee are different questions with different functions, so neither
    // can replace the other.
    natives.canSee = AINativeCanSee;
    natives.canPotentiallySee = AINativeCanPotentiallySee;
    natives.setVehicleToFollow = AINativeSetVehicleToFollow;
    natives.setCurrentEntityFollowed = AINativeSetCurrentEntityFollowed;
    natives.setCurrentEntityFollowedOnSpline = AINativeSetCurrentEntityFollowedOnSpline;
    // Registering and unregistering are a pair; a change to one has to be matched in the other.
    natives.registerEntityFollowed = AINativeRegisterEntityFollowed;
    natives.unRegisterEntityFollowed = AINativeUnRegisterEntityFollowed;
    natives.playDiveToPoint = AINativePlayDiveToPoint;
    natives.canGetCoverFromGrenade = AINativeCanGetCoverFromGrenade;
    natives.canGetPointFromGrenade = AINativeCanGetPointFromGrenade;
    natives.isCoverSafeFromGrenade = AINativeIsCoverSafeFromGrenade;
    // Eight entries follow, four setters and then four getters, both in the order allies, enemies,
    // bullets, explosions. Keeping that order makes a crossed pair easy to spot, which the
    // compiler may not do.
    natives.setCanAlliesDamage = AINativeSetCanAlliesDamage;
    natives.setCanEnemiesDamage = AINativeSetCanEnemiesDamage;
    natives.setCanBulletsDamage = AINativeSetCanBulletsDamage;
    natives.setCanExplosionsDamage = AINativeSetCanExplosionsDamage;
    natives.getCanAlliesDamage = AINativeGetCanAlliesDamage;
    natives.getCanEnemiesDamage = AINativeGetCanEnemiesDamage;
    natives.getCanBulletsDamage = AINativeGetCanBulletsDamage;
    natives.getCanExplosionsDamage = AINativeGetCanExplosionsDamage;
    natives.isOnlyLiveOnce = AINativeIsOnlyLiveOnce;
    // The natives above take effect with this call, so a new entry has to be added before it.
    SetAINativeServices(natives);
}
