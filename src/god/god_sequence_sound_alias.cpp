/*
 * Hands the play to the installed player with just this record, the manager and the position;
 * without a player it answers none.
 */
#include "god/god_sequence_sound_alias.h"

#include "god/sound_alias_player.h"

SoundPlayResult GodSequenceSoundAlias::Play(AUDIO::VoiceManager* manager, GameEntity*, int, const RwV3d* position,
                                            int, int) {
    SoundAliasPlayer* player = GetSoundAliasPlayer();
    return player ? player->PlaySequence(*this, manager, position) : SoundPlayResult::None();
}
