#include "actors/player/player_pickup_effects.h"

#include "actors/player/player_entity.h"
#include "audio/sound_records.h"
#include "levelobjects/mission/help_message_queue.h"
#include "levelobjects/sound/level_sound.h"

#include <algorithm>

void HealPlayer(PlayerEntity& player, float amount) {
    player.SetHealthFraction(std::min(1.0f, player.m_health + amount));
}

void PlayAliasAtPlayer(PlayerEntity& player, GodID alias) {
    if (alias.IsNone()) return;
    LevelSound& sound = GetLevelSound();
    sound.PlaySoundAlias(sound.VoiceManagerOf(&player), alias, &player, 0, player.GetPosition(), 0, 0);
}

void PlayGlobalAtPlayer(PlayerEntity& player, int attribute) {
    if (attribute < 0 || attribute >= kGlobalSoundAliasIds) return;
    PlayAliasAtPlayer(player, GetLevelSound().Globals().aliases[attribute]);
}

void PlayHealthSound(PlayerEntity& player) {
    PlayGlobalAtPlayer(player, kHealthSound);
    PlayGlobalAtPlayer(player, kHealthSecondSound);
}

void ShowHelpOnce(const char* key) {
    const GodID text = GodNameToId(key);
    if (!(HelpMessageQueue::CurrentHelpMessage() == text)) HelpMessageQueue::DisplayHelpMessage(text);
}
