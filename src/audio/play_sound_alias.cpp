/*
 * Looks an alias up by id, lets its record play it, then places the voice that comes back. An
 * unknown id or a record of the wrong type gives the empty result and plays nothing.
 */
#include "audio/play_sound_alias.h"

#include "audio/voice_manager.h"
#include "god/god_database.h"
#include "god/god_index_sound_alias.h"
#include "god/god_sound_alias.h"
#include "platform/rwa/rwa_voice.h"

namespace {

// A result without a voice, or a call without a position, passes through unchanged, so callers
// need no test of their own.
SoundPlayResult Placed(SoundPlayResult result, const RwV3d* position) {
    if (result.GetVoice() && position) RwaVirtualVoiceSetPosition(result.GetVoice(), position->x, position->y, position->z);
    return result;
}

}  // namespace

SoundPlayResult PlaySoundAlias(AUDIO::VoiceManager* manager, GodID aliasId, GameEntity* source, int noiseType,
                               const RwV3d* position, int steal, int noFade) {
    GodSoundAlias* alias = GodAsSoundAlias(GodAssetFind(aliasId));
    if (!alias) return SoundPlayResult::None();
    return Placed(alias->Play(manager, source, noiseType, position, steal, noFade), position);
}

SoundPlayResult PlaySoundAliasIndexed(AUDIO::VoiceManager* manager, GodID aliasId, std::uint32_t key,
                                      GameEntity* source, int noiseType, const RwV3d* position, int steal,
                                      int noFade) {
    GodAsset* record = GodAssetFind(aliasId);
    // The exact type is checked before the cast below, which does no check itself; other sound
    // aliases are refused here.
    if (!record || record->GetType() != GodIndexSoundAlias::kType) return SoundPlayResult::None();
    auto* alias = static_cast<GodIndexSoundAlias*>(record);
    return Placed(alias->PlayIndexed(manager, key, source, noiseType, position, steal, noFade), position);
}
