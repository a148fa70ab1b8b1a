#pragma once
// What a player weapon, an inventory item, a mounted gun or a vehicle asks
// of the player who holds, mans or drives it. The player entity is the one
// owner; the others reach it through this, so that they need none of its
// own words, and an entity answers for it through GameEntity::AsWeaponOwner.

#include "god/god_id.h"
#include "platform/rw/rw_matrix.h"

#include <cstdint>

class GameEntity;
class PlayerTrigger;
class PlayerWeapon;

class WeaponOwner {
public:
    enum State {
        eOnFoot = 0, eJumping = 1, eFalling = 2, eLanding = 3, eInVehicle = 5, ePassenger = 6, eMountedWeapon = 7,
        eDying = 9, eDead = 10, eOnSpline = 11, eAttached = 12, eOnLadder = 13, eScriptedWalk = 14,
        eState16 = 16, eState17 = 17,
    };
    enum Input {
        eInputMove = 0, eInputTurn = 1, eInputStrafe = 2, eInputFire = 3, eInputJump = 4, eInputLook = 5,
        eInputAim = 6, eInputReload = 7, eInputStanceUp = 9, eInputStanceDown = 10, eInputAction = 15,
    };

    // The owner as an entity of the world (its place, side, handle, sounds).
    virtual GameEntity* Entity() = 0;
    virtual int PlayerIndex() const = 0;
    // The player's settings (none).
    virtual PlayerTrigger* Trigger() const = 0;
    virtual float ReadInput(int input) const = 0;

    // --- State and posture ---
    virtual int PlayerState() const = 0;
    virtual void SetPlayerState(int state) = 0;
    // Dead for good (the state may still be dying).
    virtual bool IsDead() const = 0;
    // 0 standing, 1 crouched, 2 prone; the crawl animation in play (0 none).
    virtual int Stance() const = 0;
    virtual int CrawlAnim() const = 0;
    virtual bool IsChangingStance() const = 0;
    // Busy with an item or an action, so that no weapon fires.
    virtual bool IsBusy() const = 0;
    virtual bool IsThrowing() const = 0;
    virtual void SetThrowing(bool on) = 0;
    virtual void SetHealthFraction(float value) = 0;

    // --- The view ---
    virtual void ViewMatrix(RwMatrix* out) = 0;
    // A view-model animation; false for none.
    virtual bool PlayViewAnim(std::uint32_t key, float blend) = 0;
    virtual void ShakeCamera(float amplitude, float time, float decay) = 0;
    virtual bool IsZoomed() const = 0;
    // The zoom off at once (and with it the zoom a shot asked for).
    virtual void ClearZoom(bool zoomToFireToo) = 0;
    // The zoom goes off at the next update.
    virtual void RequestZoomOff() = 0;
    virtual void EndZoom() = 0;
    // The field of view, which the camera entity is given too; the trigger's
    // own view comes back with RestoreFieldOfView (the value it set).
    virtual float FieldOfView() const = 0;
    virtual void SetFieldOfView(float fov) = 0;
    virtual float RestoreFieldOfView() = 0;
    // Turning, looking and moving come to rest.
    virtual void StopTurning() = 0;
    // Stands and looks level at once (a mounted gun's seat).
    virtual void StandLevel() = 0;

    // --- Weapons and items ---
    virtual PlayerWeapon* CurrentWeapon() const = 0;
    virtual PlayerWeapon* Weapon(int type) const = 0;
    virtual int CurrentWeaponType() const = 0;
    virtual int PreviousWeaponType() const = 0;
    // The weapon type back in the hand after a thrown item.
    virtual void RestoreWeapon(int type) = 0;
    virtual void ShowAmmo() = 0;
    virtual int FinishWeaponSwitch() = 0;
    virtual void TakeWeaponItem(int item) = 0;
    // Which of the two death animations plays (1 or 2).
    virtual int DeathVariant() const = 0;
    virtual void SetDeathVariant(int variant) = 0;
    // The surface under the owner and a sound's sub-alias for it.
    virtual int GroundSurface() = 0;
    virtual std::uintptr_t PlaySurfaceSound(GodID alias, int surface) = 0;

    // --- Mounted guns and vehicles ---
    virtual bool IsOnMountedWeapon() const = 0;
    virtual void SetOnMountedWeapon(bool on) = 0;
    // The mounted gun last manned (none).
    virtual GameEntity* MountedWeapon() = 0;
    virtual void SetMountedWeapon(GameEntity* weapon) = 0;
    // Seat 0 drives, seat 1 rides along; none leaves the vehicle.
    virtual void SetVehicle(GameEntity* vehicle, int seat) = 0;
    // 0 the gun sight, 1 the turret, 2 the chase camera.
    virtual int VehicleView() const = 0;

protected:
    ~WeaponOwner() = default;
};
