#pragma once
// What the player weapon and buddy natives ask of the player entity and the
// HUD. The game installs them; one left out does nothing and answers 0.

class GameEntity;

struct PlayerWeaponNativeServices {
    void (*setWeaponEnabled)(GameEntity* player, int on, int crosshair) = nullptr;
    void (*showCrosshair)(GameEntity* player, int on) = nullptr;
    bool (*isWeaponStreamed)(GameEntity* player, int type) = nullptr;
    void (*requestWeaponStream)(GameEntity* player, int type) = nullptr;
    // SetPlayerWeapon, GivePlayerAmmo and RemovePlayerWeapon alike.
    void (*setWeapon)(GameEntity* player, int type, int select, int otherSlot) = nullptr;
    // The player's buddy (none clears it) and the HUD's display of its
    // health.
    void (*setBuddy)(GameEntity* player, GameEntity* buddy) = nullptr;
    void (*showBuddyHealth)(bool on, GameEntity* buddy) = nullptr;
    void (*setBuddyHealthType)(int kind) = nullptr;
};

void SetPlayerWeaponNativeServices(const PlayerWeaponNativeServices& services);
const PlayerWeaponNativeServices& GetPlayerWeaponNativeServices();
