#include "god/god_index_sound_alias.h"

#include "audio/play_sound_alias.h"
#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "world/entity_handle.h"
#include "world/level_globals.h"

SoundPlayResult GodIndexSoundAlias::PlayIndexed(AUDIO::VoiceManager* manager, std::uint32_t key, GameEntity* source,
                                                int noiseType, const RwV3d* position, int steal, int noFade) {
    if (!manager || !ids || !values) return SoundPlayResult::None();
    for (int i = 0; i < count; ++i) {
        if (values[i] != key) continue;
        if (GodSoundAlias* sub = LoadedSubAlias(i)) return GodPlaySubAlias(sub, manager, source, noiseType, position, steal, noFade);
    }
    if (AudioGlobalSoundSettings().indexFallbackSound) {
        GameEntity* player = LevelGlobalGet(0);
        PlaySoundAlias(AudioGlobalVoiceManager(), kFallbackAlias, nullptr, 0, player ? EntityWorldPosition(player) : nullptr,
                       0, 0);
    }
    return SoundPlayResult::None();
}
