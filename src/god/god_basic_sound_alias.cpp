/*
 * Passes playing and release on to the sound layer's player when there is one, and records which
 * banks contain the alias.
 */
#include "god/god_basic_sound_alias.h"

#include "god/god_string_pool.h"
#include "god/sound_alias_player.h"

void GodBasicSoundAlias::Release() {
    // The player is told first, while the subtitle and the other fields are still intact.
    if (SoundAliasPlayer* player = GetSoundAliasPlayer()) player->BasicAliasReleased(*this);
    GodAssetStringFree(subtitle);
    subtitle = nullptr;
}

SoundPlayResult GodBasicSoundAlias::Play(AUDIO::VoiceManager* manager, GameEntity* source, int noiseType,
                                         const RwV3d* position, int steal, int noFade) {
    SoundAliasPlayer* player = GetSoundAliasPlayer();
    return player ? player->PlayBasic(*this, manager, source, noiseType, position, steal, noFade)
                  : SoundPlayResult::None();
}

void GodBasicSoundAlias::AddBank(GodID bankId, std::int32_t waveIndex, bool reducedVolumeBank) {
    for (const BankEntry& b : banks) {
        // A bank already listed changes nothing, so its volume reduction is not applied again.
        if (b.bank == bankId) return;
    }
    // A third bank is not recorded (the console only formatted a debug text).
    for (BankEntry& b : banks) {
        if (b.wave < 0) {
            b = BankEntry{bankId, waveIndex};
            break;
        }
    }
    reducedVolume = reducedVolumeBank ? 1 : 0;
    // The product is cut to a whole percent: 80 becomes 48. A volume of exactly 100 stays as it
    // is.
    if (reducedVolumeBank && volume != 100) volume = static_cast<std::uint8_t>(volume * 0.6);
}
