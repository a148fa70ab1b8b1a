/*
 * Plays the first loaded sub-alias whose value equals the key; a match that is not loaded is
 * passed over, so a later entry with the same key can still play.
 */
#include "god/god_index_sound_alias.h"

#include "god/sound_alias_player.h"

SoundPlayResult GodIndexSoundAlias::PlayIndexed(AUDIO::VoiceManager* manager, std::uint32_t key, GameEntity* source,
                                                int noiseType, const RwV3d* position, int steal, int noFade) {
    if (!manager || !ids || !values) return SoundPlayResult::None();
    for (int i = 0; i < count; ++i) {
        if (values[i] != key) continue;
        if (GodSoundAlias* sub = LoadedSubAlias(i)) return GodPlaySubAlias(sub, manager, source, noiseType, position, steal, noFade);
    }
    // Also reached when the key matched but nothing was loaded. The caller gets no result for the
    // fallback.
    if (SoundAliasPlayer* player = GetSoundAliasPlayer()) player->PlayIndexFallback();
    return SoundPlayResult::None();
}
