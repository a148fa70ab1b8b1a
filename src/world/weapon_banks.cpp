/*
 * The three weapon bank hooks have empty bodies and change nothing.
 */
#include "god/weapon_banks.h"

void WeaponBanks::Init() {}
void WeaponBanks::Reset() {}
void WeaponBanks::Shutdown() {}
