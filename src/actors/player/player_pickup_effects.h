#pragma once
// What taking pickups and using items does around the player: healing,
// the sounds played at it and the help messages of a refusal.

#include "god/god_id.h"

class WeaponOwner;

constexpr const char* kHealthFullHelp = "ZEB_HelpMessages+Generic+Error_HealthFull";
constexpr const char* kInventoryFullHelp = "ZEB_HelpMessages+Generic+Error_InvItemFull";
constexpr const char* kAmmunitionFullHelp = "ZEB_HelpMessages+Generic+Error_AmmoFull";

// The level's global sounds these use, by attribute: the refusal, the two
// health-item sounds.
constexpr int kRefusalSound = 50;
constexpr int kHealthSound = 51;
constexpr int kHealthSecondSound = 52;

// Raises the health fraction by the amount, to 1 at most.
void HealPlayer(WeaponOwner& player, float amount);
// The alias at the player through its voices; nothing for none.
void PlayAliasAtPlayer(WeaponOwner& player, GodID alias);
void PlayGlobalAtPlayer(WeaponOwner& player, int attribute);
void PlayHealthSound(WeaponOwner& player);
// The help message of the text key, unless it is the current one.
void ShowHelpOnce(const char* key);
