#pragma once
// Makes the player weapon object of a type's class: the rockets, the
// vehicle guns, the thrown items or the plain weapon.

class PlayerWeapon;
class WeaponOwner;
struct RpClump;

// An object of the type's class, initialised; none for a type outside
// 0..38.
PlayerWeapon* CreatePlayerWeapon(WeaponOwner* holder, RpClump* body, int type, int inLoadout);
