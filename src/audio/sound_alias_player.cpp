/*
 * Carries out the play operation for each kind of sound alias. A basic alias takes a voice from
 * the caller's manager and may show a subtitle and make a noise for AI hearing. A stream alias
 * fills in a stream channel's path, request and gain, and the channel's own updates do the rest. A
 * sequence alias only queues its sub-aliases in a shared table. The hooks for subtitles and pause
 * are optional and tested before use.
 */
#include "audio/sound_alias_player.h"

#include "ai/perception/ai_hearing.h"
#include "audio/alias_sequence.h"
#include "audio/audio_banks.h"
#include "audio/audio_stream.h"
#include "audio/play_sound_alias.h"
#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "god/god_basic_sound_alias.h"
#include "god/god_database.h"
#include "god/god_index_sound_alias.h"
#include "god/god_sequence_sound_alias.h"
#include "god/god_stream_sound_alias.h"
#include "world/entity/entity_handle.h"
#include "world/entity/level_globals.h"

#include <cstdio>

namespace {

// The one alias player and the hooks the game installs once at start-up.
AudioSoundAliasPlayer g_player;
SubtitleHook g_subtitleHook = nullptr;
SubtitleHook g_subtitleRepeatHook = nullptr;
GamePausedQuery g_pausedQuery = nullptr;

// Indexed by the container number from the stream locate table, so the order matters. Entry 0
// stands for no container and PlayStream refuses it, leaving 1 to 18 as valid.
constexpr const char* kContainerNames[] = {
    "InvalidStreamName", "1m1.rws", "1m2.rws", "1m3.rws", "1s1.rws", "1s2.rws", "1s3.rws",
    "2m1.rws",           "2m2.rws", "2m3.rws", "2s1.rws", "2s2.rws", "2s3.rws", "4m1.rws",
    "4m2.rws",           "4m3.rws", "4s1.rws", "4s2.rws", "4s3.rws",
};
constexpr int kContainerCount = static_cast<int>(sizeof kContainerNames / sizeof kContainerNames[0]);

bool HoldsSubtitledAlias(const AliasSequence& s) {
    for (const AliasSequenceNode* node = s.head; node; node = node->next) {
        GodAsset* record = GodAssetFind(node->alias);
        if (record && record->GetType() == GodBasicSoundAlias::kType &&
            static_cast<GodBasicSoundAlias*>(record)->subtitle) {
            return true;
        }
    }
    return false;
}

// Returns an entry even when all are in use: a free one first, then one without a subtitled alias,
// then entry 0. The entry may still hold nodes, which the caller must free.
AliasSequence* TakeSequence() {
    AliasSequence* table = AliasSequenceTable();
    for (int i = 0; i < kAliasSequenceCount; ++i) {
        if (table[i].IsFree()) return &table[i];
    }
    // All busy: spare the ones that still have a subtitle to show.
    for (int i = 0; i < kAliasSequenceCount; ++i) {
        if (!HoldsSubtitledAlias(table[i])) return &table[i];
    }
    return &table[0];
}

}  // namespace

AudioSoundAliasPlayer& GetAudioSoundAliasPlayer() { return g_player; }
void SetSubtitleHook(SubtitleHook hook) { g_subtitleHook = hook; }
void SetSubtitleRepeatHook(SubtitleHook hook) { g_subtitleRepeatHook = hook; }
void AudioRepeatSubtitle(const char* text) {
    if (g_subtitleRepeatHook) g_subtitleRepeatHook(text);
}
void SetSoundPausedQuery(GamePausedQuery query) { g_pausedQuery = query; }

bool AudioIsReducedVolumeBank(GodID bank) {
    const SoundBankRef* reduced = AudioReducedVolumeBankList();
    for (int i = 0; i < kReducedVolumeBanks; ++i) {
        // Empty entries in the list must not match an empty bank id, hence the test for none.
        if (!bank.IsNone() && reduced[i].id == bank) return true;
    }
    return false;
}

void AudioAddAliasBank(GodBasicSoundAlias* alias, GodID bank, std::int32_t wave) {
    if (alias) alias->AddBank(bank, wave, AudioIsReducedVolumeBank(bank));
}

// The noise for the AI does not depend wholly on the voice. An instant noise is made even when no
// voice was given, while a long sound needs a voice to be tied to. While the game is paused
// neither is made.
SoundPlayResult AudioSoundAliasPlayer::PlayBasic(GodBasicSoundAlias& alias, AUDIO::VoiceManager* manager,
                                                 GameEntity* source, int noiseType, const RwV3d* position, int steal,
                                                 int noFade) {
    AUDIO::Voice* voice = nullptr;
    if (manager) voice = manager->PlayAlias(&alias, AudioFindWave(&alias), alias.category, steal, noFade);
    // The subtitle appears only if the sound got a voice. Text longer than the buffer is cut, and
    // the manager remembers which voice the subtitle belongs to.
    if (voice && alias.subtitle) {
        std::snprintf(SubtitleText, sizeof SubtitleText, "%s", alias.subtitle);
        if (g_subtitleHook) g_subtitleHook(SubtitleText);
        manager->m_subtitleVoice = voice;
    }
    const bool paused = g_pausedQuery && g_pausedQuery();
    if (alias.heardByAI && !paused) {
        // The caller's noise type is the kind of the noise (who or what made
        // it; 0 lets a long sound take its source's); the alias gives its
        // class, 1 or 2.
        const int noiseClass = alias.noiseKind ? 1 : 2;
        // A hearing range of 15 gives a radius of 1500.
        const float radius = static_cast<float>(alias.hearingRange) * 100.0f;
        if (alias.instantNoise) {
            AIHearing::MakeNoise(source, noiseType, position, noiseClass, 0, radius, 0.0f);
        } else if (voice) {
            AIHearing::AddLongSound(source, noiseType, voice, position, noiseClass, 0, radius, 0.0f);
        }
    }
    return SoundPlayResult::Of(voice);
}

// Prepares the channel named by the alias slot and returns before anything is heard. The slot,
// stream number and container are checked first, because each is used as an index.
SoundPlayResult AudioSoundAliasPlayer::PlayStream(GodStreamSoundAlias& alias) {
    AudioStream* s = AudioStream::Get(static_cast<int>(alias.streamSlot));
    if (!s || alias.streamNumber < 0 || alias.streamNumber >= kStreamLocateCount) return SoundPlayResult::None();
    std::int32_t container = StreamLocateTable()[alias.streamNumber];
    if (container < 1 || container >= kContainerCount) return SoundPlayResult::None();

    char folder[kAudioPathSize];
    AudioBuildLocatePaths(nullptr, folder);
    // The return value is the length the full path needs, so a value of the buffer size or more
    // means it was cut, and the stream is not started with a broken path.
    if (std::snprintf(s->path, sizeof s->path, "%s%s%s", folder, "PS2_", kContainerNames[container]) >=
        static_cast<int>(sizeof s->path)) {
        return SoundPlayResult::None();
    }

    // The same stream asked for again is not restarted while it is active. If it is primed, a
    // prime request only uses up the flag and a play request releases it. If it is busy otherwise,
    // a play request is ignored; when idle it starts anew. A different number skips this and takes
    // over the channel.
    if (s->request && s->request->streamNumber == alias.streamNumber) {
        bool primed = s->state == AudioStream::kStatePriming || s->state == AudioStream::kStatePrimed;
        if (s->prime != 0) {
            if (primed) {
                s->prime = 0;
                return SoundPlayResult::None();
            }
        } else if (primed) {
            s->state = AudioStream::kStatePlayPrimed;
            return SoundPlayResult::StreamStarted();
        } else if (s->state != AudioStream::kStateIdle) {
            return SoundPlayResult::None();
        }
    }
    s->Start();
    s->request = &alias;
    s->gains.alias = alias.id;
    s->gains.hasAlias = true;
    s->gains.aliasVolumePercent = static_cast<std::int32_t>(alias.volume);
    if (alias.duck) AudioDuckForAlias();
    // Target and current are set together, so the first sub-stream begins at its level without a
    // ramp: volume 80 gives 0.8 at once.
    s->gains.target[0] = s->gains.current[0] = static_cast<float>(alias.volume) / 100.0f;
    return SoundPlayResult::StreamStarted();
}

// Queues the sub-aliases with their time values and plays none itself. The result is empty even
// when the sequence was accepted, so callers cannot tell success from it.
SoundPlayResult AudioSoundAliasPlayer::PlaySequence(GodSequenceSoundAlias& alias, AUDIO::VoiceManager* manager,
                                                    const RwV3d* position) {
    if (!manager || alias.count <= 0 || !alias.ids) return SoundPlayResult::None();
    // Not the same sequence twice in one frame.
    AliasSequence* table = AliasSequenceTable();
    for (int i = 0; i < kAliasSequenceCount; ++i) {
        // An elapsed time of 0 marks a sequence that has not advanced since it was queued; the
        // same first alias then means a repeat.
        if (!table[i].IsFree() && table[i].elapsed == 0.0f && table[i].head->alias == alias.ids[0]) {
            return SoundPlayResult::None();
        }
    }
    AliasSequence* s = TakeSequence();
    // The entry may have been taken from a running sequence, so its nodes are freed before the
    // head is cleared, or they would be lost.
    AliasSequenceNode::Free(s->head);
    s->head = nullptr;
    s->elapsed = 0.0f;
    s->owner = manager;
    for (int i = 0; i < alias.count; ++i) {
        // Sub-aliases that are not loaded are left out, and the others keep their own time values.
        if (alias.LoadedSubAlias(i)) {
            AliasSequenceInsert(s, alias.ids[i], static_cast<float>(static_cast<std::int32_t>(alias.values[i])));
        }
    }
    if (position) s->position = *position;
    return SoundPlayResult::None();
}

// Makes a missing index entry audible, but only when the warning setting is on. It plays at the
// player, or without a position when there is no player.
void AudioSoundAliasPlayer::PlayIndexFallback() {
    if (!AudioGlobalSoundSettings().missingEntryWarning) return;
    GameEntity* player = LevelGlobalGet(0);
    PlaySoundAlias(AudioGlobalVoiceManager(), GodIndexSoundAlias::kFallbackAlias, nullptr, 0,
                   player ? EntityWorldPosition(player) : nullptr, 0, 0);
}

// Channels hold a plain pointer to the alias they play, so it must be cleared before the alias
// goes away.
void AudioSoundAliasPlayer::StreamAliasReleased(const GodStreamSoundAlias& alias) { AudioStream::ForgetAlias(&alias); }

void AudioSoundAliasPlayer::BasicAliasReleased(const GodBasicSoundAlias& alias) { AudioForgetAlias(&alias); }
