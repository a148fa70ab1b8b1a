#pragma once
// The display names of the 39 player weapon types, by profile language:
// what the player reads when it stands at a weapon it may take.

constexpr int kPlayerWeaponNameLength = 23;

// The name of the weapon type in the profile language (languages without a
// table of their own read the first); empty for a type outside 0..38.
const char* PlayerWeaponNameText(int language, int type);

// The name cut to kPlayerWeaponNameLength characters into out (which holds
// one more).
void CopyPlayerWeaponName(int language, int type, char out[kPlayerWeaponNameLength + 1]);
