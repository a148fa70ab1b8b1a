/*
 * Turns a weapon type into a ready object: the range is tested first, then ClassOfType picks the
 * class to build. The caller gets a raw pointer made with new.
 */
#include "actors/player/weapons/player_weapon_factory.h"

#include "actors/defs/player_weapon_defs.h"
#include "actors/player/weapons/player_rocket_weapon.h"
#include "actors/player/weapons/player_thrown_weapon.h"
#include "actors/player/weapons/player_vehicle_gun.h"

PlayerWeapon* CreatePlayerWeapon(WeaponOwner* holder, RpClump* body, int type, int inLoadout) {
    if (type < 0 || type >= kPlayerWeaponDefs) return nullptr;
    PlayerWeapon* w = nullptr;
    switch (PlayerWeapon::ClassOfType(type)) {
        case PlayerWeapon::eClassRocket: w = new PlayerRocketWeapon(); break;
        case PlayerWeapon::eClassVehicleGun: w = new PlayerVehicleGun(); break;
        case PlayerWeapon::eClassThrown: w = new PlayerThrownWeapon(); break;
        default: w = new PlayerWeapon(); break;
    }
    // Init is virtual, so it runs on the finished object, where a subclass's own version is
    // reached.
    w->Init(holder, body, type, inLoadout);
    return w;
}
