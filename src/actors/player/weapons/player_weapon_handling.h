#pragma once
// What the player's weapon handling asks of the areas above it: the
// session's words (the friendly-aim option and whether a multiplayer
// session runs, which healing needs) and the inventory's item use and
// selection. The game installs them; left out, the words answer 0 and the
// items do nothing.

class PlayerEntity;

struct PlayerCombatServices {
    // 1 stops a fresh fire press at a friend under the crosshair.
    int (*friendlyAimOption)() = nullptr;
    int (*multiplayerSession)() = nullptr;
};

PlayerCombatServices& GetPlayerCombatServices();
int PlayerFriendlyAimOption();
int PlayerInMultiplayerSession();

// The HUD's ammunition counts: 99 and 999 at most, 0 and 0 while the
// carried object (type 32) is in the local player's hand.
void ShowAmmoCount(bool carryingObject, int loaded, int reserve);
