/*
 * Builds the weapon a vehicle carries in two stages: the trigger's settings are copied into a
 * parameter block, then a weapon is created from that block with the trigger passed along as its
 * owner. The caller gets the weapon with its root frame, if it has one, reset to identity. A null
 * result is an ordinary outcome that callers have to test for.
 */
#include "actors/vehicles/vehicle_mounted_weapon.h"

#include "actors/mounted/mounted_weapon_objects.h"
#include "core/host_log.h"
#include "platform/rw/rw_frame.h"
#include "levelobjects/spawning/vehicle_trigger.h"

AttachedWeaponParams VehicleMountedWeaponParams(const VehicleTrigger& t) {
    AttachedWeaponParams p;
    p.kind = t.mountedWeaponKind;
    p.ammo = t.mountedWeaponAmmo;
    p.pitchLimit = t.mountedPitchLimit;
    p.yawLimit = t.mountedYawLimit;
    p.reloadAmmo = t.mountedReloadAmmo;
    p.turnRate = t.mountedTurnRate;
    p.zoomTurnRate = t.mountedZoomTurnRate;
    // The trigger's own operations say who may use it.
    p.usableBy = (t.PlayerMayUseWeapon() ? MountedWeaponTrigger::kUsableByPlayer : 0) |
                 (t.Side1MayUseWeapon() ? MountedWeaponTrigger::kUsableBySide : 0) |
                 (t.OthersMayUseWeapon() ? MountedWeaponTrigger::kUsableByOthers : 0);
    p.showWeapon = t.mountedShowWeapon;
    p.showMount = t.mountedShowMount;
    p.showShield = t.mountedShowShield;
    p.keepCrosshair = t.mountedKeepCrosshair;
    return p;
}

MountedWeaponEntity* CreateVehicleMountedWeapon(VehicleTrigger* trigger) {
    // A trigger without a weapon ends here silently. A creation that fails further down is logged,
    // yet the caller sees nullptr in both cases.
    if (!trigger || !trigger->hasMountedWeapon) return nullptr;
    MountedWeaponEntity* weapon =
        MountedWeaponEntity::CreateAttached(VehicleMountedWeaponParams(*trigger), trigger, eMountedOwnerVehicle);
    if (!weapon) {
        HostLog("vehicle: its mounted weapon (kind %d) could not be made\n", trigger->mountedWeaponKind);
        return nullptr;
    }
    // The vehicle places it on its mount point every frame.
    if (RwFrame* frame = weapon->GetRootFrame()) RwFrameSetIdentity(frame);
    return weapon;
}
