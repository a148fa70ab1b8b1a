/*
 * Applies the effects of items and pickups to a WeaponOwner: healing sets its health fraction, and
 * the sound calls narrow from the health pair to a global attribute to one alias played at its
 * entity.
 */
#include "actors/player/player_pickup_effects.h"

#include "actors/player/weapon_owner.h"
#include "audio/sound_records.h"
#include "levelobjects/mission/help_message_queue.h"
#include "levelobjects/sound/level_sound.h"
#include "world/entity/game_entity.h"

#include <algorithm>

void HealPlayer(WeaponOwner& player, float amount) {
    // The cap keeps the sum from passing full health: 0.8 plus 0.5 gives 1.0.
    player.SetHealthFraction(std::min(1.0f, player.Entity()->GetHealthFraction() + amount));
}

void PlayAliasAtPlayer(WeaponOwner& player, GodID alias) {
    if (alias.IsNone()) return;
    GameEntity* entity = player.Entity();
    LevelSound& sound = GetLevelSound();
    sound.PlaySoundAlias(sound.VoiceManagerOf(entity), alias, entity, 0, entity->GetPosition(), 0, 0);
}

void PlayGlobalAtPlayer(WeaponOwner& player, int attribute) {
    // The attribute indexes the alias array directly, so it must be in range.
    if (attribute < 0 || attribute >= kGlobalSoundAliasIds) return;
    PlayAliasAtPlayer(player, GetLevelSound().Globals().aliases[attribute]);
}

void PlayHealthSound(WeaponOwner& player) {
    PlayGlobalAtPlayer(player, kHealthSound);
    PlayGlobalAtPlayer(player, kHealthSecondSound);
}

void ShowHelpOnce(const char* key) {
    const GodID text = GodNameToId(key);
    if (!(HelpMessageQueue::CurrentHelpMessage() == text)) HelpMessageQueue::DisplayHelpMessage(text);
}
