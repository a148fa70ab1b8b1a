#include "god/god_basic_sound_alias.h"

#include "ai/ai_hearing.h"
#include "audio/audio_banks.h"
#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "framework/run_state.h"
#include "god/god_string_pool.h"
#include "shell/hud_messages.h"

#include <cstdio>

void GodBasicSoundAlias::Release() {
    GodAssetStringFree(subtitle);
    subtitle = nullptr;
}

SoundPlayResult GodBasicSoundAlias::Play(AUDIO::VoiceManager* manager, GameEntity* source, int, const RwV3d* position,
                                         int steal, int noFade) {
    AUDIO::Voice* voice = nullptr;
    if (manager) voice = manager->PlayAlias(this, AudioFindWave(this), category, steal, noFade);
    if (voice && subtitle) {
        std::snprintf(SubtitleText, sizeof SubtitleText, "%s", subtitle);
        HudShowMessage(SubtitleText, kHudMessageSubtitle);
        HudSetSubtitleScrollTime(0.0f);
        manager->m_subtitleVoice = voice;
    }
    if (heardByAI && (RunState & eRunPaused) == 0) {
        int kind = noiseKind ? 1 : 2;
        float range = static_cast<float>(hearingRange) * 100.0f;
        if (instantNoise) {
            AIHearing::MakeNoise(source, position, kind, range);
        } else if (voice) {
            AIHearing::AddLongSound(source, voice, kind, range);
        }
    }
    return SoundPlayResult::Of(voice);
}

void GodBasicSoundAlias::AddBank(GodID bankId, std::int32_t bankSlot) {
    for (const BankEntry& b : banks) {
        if (b.bank == bankId) return;
    }
    bool recorded = false;
    for (BankEntry& b : banks) {
        if (b.slot < 0) {
            b = BankEntry{bankId, bankSlot};
            recorded = true;
            break;
        }
    }
    // A third bank is not recorded (the console only formatted a debug text).
    (void)recorded;
    reducedVolume = 0;
    const SoundBankRef* reduced = AudioReducedVolumeBankList();
    for (int i = 0; i < kReducedVolumeBanks; ++i) {
        if (!reduced[i].id.IsNone() && reduced[i].id == bankId) {
            reducedVolume = 1;
            if (volume != 100) volume = static_cast<std::uint8_t>(volume * 0.6);
            break;
        }
    }
}
