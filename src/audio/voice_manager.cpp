/*
 * Gives each owner a set of virtual voices split into categories and starts sound aliases on them.
 * SetupCounts creates the voices and enters them in the master list; PlayAlias then picks one
 * through GetVoice, records the alias, and sets pitch, gain and distances before it plays. Ducking
 * works through the master list, so it reaches the voices of other managers too. ReleaseVoices
 * undoes the setup and runs both before a new setup and from the destructor.
 */
#include "audio/voice_manager.h"

#include "ai/perception/ai_hearing.h"
#include "audio/alias_sequence.h"
#include "audio/audio_fade_states.h"
#include "audio/audio_stream.h"
#include "audio/sound_alias_player.h"
#include "audio/sound_layer.h"
#include "god/god_basic_sound_alias.h"
#include "platform/rw/rp_random.h"
#include "platform/rwa/rwa_voice.h"
#include "platform/rwa/rwa_wave_dict.h"

#include <cmath>

namespace {

// The voices that belong to no entity: one manager for the program.
AUDIO::VoiceManager g_globalVoices;

// Clearing the top bit keeps the result non-negative, so the remainders taken from it below are
// never negative.
int Random() { return static_cast<int>(RpRandom() & 0x7FFFFFFF); }

float Clamp01(float g) {
    // NaN and both infinities become silence; positive infinity does not become full volume.
    if (!std::isfinite(g)) return 0.0f;
    return g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g);
}

}  // namespace

AUDIO::VoiceManager::~VoiceManager() { ReleaseVoices(); }

int AUDIO::VoiceManager::Total() const {
    int total = 0;
    for (int c : m_counts) total += c;
    return total;
}

AUDIO::Voice* AUDIO::VoiceManager::VoiceAt(int category, int index) const {
    if (category < 0 || category >= kCategories || !m_voices[category] || index < 0 || index >= m_counts[category]) {
        return nullptr;
    }
    return m_voices[category][index];
}

void AUDIO::VoiceManager::Setup(int entry) {
    const std::int32_t* counts = AudioVoiceCounts(entry);
    std::int32_t none[kCategories] = {};
    // An unknown entry counts as all zeros, which still releases the voices held before.
    SetupCounts(counts ? counts : none);
}

void AUDIO::VoiceManager::SetupCounts(const std::int32_t counts[kCategories]) {
    ReleaseVoices();
    int total = 0;
    for (int c = 0; c < kCategories; ++c) {
        std::int32_t n = counts[c] < 0 ? 0 : counts[c];
        // Lower categories are served first: counts of 600 and 500 become 600 and 400, and the
        // categories after them get 0.
        if (n > kMaxManagerVoices - total) n = kMaxManagerVoices - total;
        m_counts[c] = n;
        m_cursors[c] = 0;
        total += n;
    }
    m_subtitleVoice = nullptr;
    // A manager without voices still makes a pool, with a 4-byte entry instead of an empty one.
    const int entryBytes = total > 0 ? static_cast<int>(sizeof(Voice*)) * total : 4;
    m_pool.Create(1, entryBytes, "Virtual Voice List", 8, true);
    m_poolMade = true;
    if (total == 0) return;
    auto** block = static_cast<Voice**>(m_pool.Alloc());
    if (!block) {
        // No category has an array now, so the counts must drop to 0 to agree with that.
        for (std::int32_t& n : m_counts) n = 0;
        return;
    }
    int at = 0;
    for (int c = 0; c < kCategories; ++c) {
        if (m_counts[c] == 0) continue;
        // The categories are consecutive slices of one block. Counts of 2, 0 and 3 put category 0
        // at entry 0 and category 2 at entry 2, while category 1 keeps a null array.
        m_voices[c] = block + at;
        for (int i = 0; i < m_counts[c]; ++i) {
            Voice* v = RwaVirtualVoiceCreate();
            m_voices[c][i] = v;
            if (v) AudioEnterVoice(v);
        }
        at += m_counts[c];
    }
}

void AUDIO::VoiceManager::ReleaseVoices() {
    if (Total() > 0) {
        void* block = nullptr;
        for (int c = kCategories - 1; c >= 0; --c) {
            if (!m_voices[c]) continue;
            // The slice with the lowest address starts the block, and that is the pointer the pool
            // handed out.
            if (!block || m_voices[c] < static_cast<Voice**>(block)) block = m_voices[c];
            for (int i = m_counts[c] - 1; i >= 0; --i) {
                Voice* v = m_voices[c][i];
                if (!v) continue;
                if (c == 0) {
                    RwaVirtualVoiceStop(v);
                    RwaVirtualVoiceAttachWave(v, nullptr);
                } else {
                    StopVoice(v);
                }
                // References to the voice are dropped before it is destroyed, so nothing here is
                // left naming a dead voice.
                AudioForgetVoice(v);
                AudioVoiceDestroyed(v);  // category 0 too: the AI long sound, ducking and fade-excluded voices
                if (m_subtitleVoice == v) m_subtitleVoice = nullptr;
                RwaVirtualVoiceDestroy(v);
            }
            m_voices[c] = nullptr;
            m_counts[c] = 0;
        }
        if (block) m_pool.Free(block);
    }
    if (m_poolMade) {
        m_pool.Destroy(true);
        m_poolMade = false;
    }
    m_subtitleVoice = nullptr;
    AliasSequence* sequences = AliasSequenceTable();
    for (int i = 0; i < kAliasSequenceCount; ++i) {
        // A sequence still running for this manager would outlive its owner, so its nodes are
        // freed and its table entry is emptied.
        if (sequences[i].owner != this) continue;
        AliasSequenceNode::Free(sequences[i].head);
        sequences[i].head = nullptr;
        sequences[i].elapsed = 0.0f;
        sequences[i].owner = nullptr;
    }
}

void AUDIO::VoiceManager::SetPosition(const RwV3d& position) {
    // The subtitle refresh rides on the position update, so an owner that stops calling this also
    // stops repeating its line.
    AudioShowVoiceSubtitle(this);
    for (int c = 0; c < kCategories; ++c) {
        for (int i = 0; i < m_counts[c]; ++i) {
            Voice* v = m_voices[c] ? m_voices[c][i] : nullptr;
            if (RwaVirtualVoiceIsPlaying(v)) RwaVirtualVoiceSetPosition(v, position.x, position.y, position.z);
        }
    }
}

AUDIO::Voice* AUDIO::VoiceManager::GetVoice(int category, int steal) {
    if (category < 0 || category > 8) return nullptr;
    // Category 8 shares the voices of category 0, but it may take a busy one only when the caller
    // sets steal; category 3 has the same limit.
    const int array = category == 8 ? 0 : category;
    if (!m_voices[array] || AudioGlobalSoundSettings().categoryOff[array] != 0) return nullptr;
    for (int i = 0; i < m_counts[array]; ++i) {
        Voice* v = m_voices[array][i];
        if (v && !RwaVirtualVoiceIsPlaying(v)) return v;
    }
    if ((category == 3 || category == 8) && !steal) return nullptr;
    // The cursor moves before it is used: with three busy voices and a cursor of 0, successive
    // steals take voices 1, 2 and 0. A non-null array has at least one entry, so index 0 exists.
    int cursor = m_cursors[array] + 1;
    if (cursor >= m_counts[array]) cursor = 0;
    m_cursors[array] = cursor;
    Voice* v = m_voices[array][cursor];
    if (!v) return nullptr;
    RwaVirtualVoiceStop(v);
    // The AI must not go on hearing the sound that was cut off.
    AIHearing::RemoveLongSoundsOf(v);
    return v;
}

AUDIO::Voice* AUDIO::VoiceManager::PlayAlias(GodBasicSoundAlias* alias, RwaWave* wave, int category, int steal,
                                             int noFade) {
    if (!alias || !wave) return nullptr;
    Voice* voice = GetVoice(category, steal);
    if (!voice) return nullptr;
    if (alias->duck && !noFade) {
        DuckingVoice = voice;
        AudioDuckForAlias();
    }
    AudioSetVoiceAlias(alias, voice);
    // The roll is 1 to 100, so a chance of 30 passes on 1 to 30, 0 never passes and 100 always
    // does.
    if (static_cast<int>(alias->playChance) < Random() % 100 + 1) return nullptr;
    RwaVirtualVoiceAttachWave(voice, wave);

    const GlobalSoundSettings& g = AudioGlobalSoundSettings();
    // 64-bit: pitch and base frequency are both 16-bit.
    const std::int64_t base = alias->baseFrequency;
    const std::int64_t pitch = alias->pitch;
    // Pitch and variation are percentages of the base frequency. Base 22050, pitch 100 and
    // variation 5 give a middle of 22050 and a spread of 1102, so the result lies between 20948
    // and 23152.
    std::int64_t middle = pitch * base / 100;
    std::int64_t spread = alias->reducedVolume ? base * (pitch / 12) / 100 : base * alias->pitchVariation / 100;
    float freq = static_cast<float>(middle + static_cast<std::int64_t>(Random()) % (2 * spread + 1) - spread);
    // A cinematic takes precedence over slow motion; the two factors are not combined.
    if (!noFade) {
        if (AudioCinematicState == eAudioFadeRunning)
            freq *= CinematicVoicePitch;
        else if (AudioSlowMotionState == eAudioFadeRunning)
            freq *= g.slowVoicePitch;
    }
    RwaVirtualVoiceSetFreq(voice, freq);

    int t = alias->volume, r = alias->volumeVariation;
    if (alias->reducedVolume) {
        // The reduced range tops out at the alias's own volume: 80 gives 72 plus or minus 8, so 64
        // to 80.
        t = alias->volume * 9 / 10;
        r = alias->volume / 10;
    }
    float gain = static_cast<float>(t + Random() % (2 * r + 1) - r) / 100.0f;
    // At most one of these cuts applies, in this order. Pausing lowers the gain although it left
    // the pitch alone.
    if (!noFade) {
        if (AudioCinematicState == eAudioFadeRunning)
            gain *= 1.0f - CinematicVoiceCut;
        else if (AudioSlowMotionState == eAudioFadeRunning)
            gain *= 1.0f - g.slowVoiceAttenuation;
        else if (AudioPauseState == eAudioFadeRunning)
            gain *= 1.0f - g.pauseVoiceAttenuation;
        if (DuckingVoice) gain *= (100.0f - alias->duckPercent) / 100.0f * alias->volume / 100.0f;
    }
    RwaVirtualVoiceSetGain(voice, Clamp01(gain));
    RwaVirtualVoiceSetLoop(voice, alias->loop != 0);
    RwaVirtualVoiceSetNear(voice, alias->nearDistance * 100.0f);
    RwaVirtualVoiceSetFar(voice, alias->farDistance * 100.0f);
    RwaVirtualVoicePlay(voice);
    return voice;
}

AUDIO::VoiceManager* AudioGlobalVoiceManager() { return &g_globalVoices; }

void StopVoice(AUDIO::Voice* voice) {
    if (!voice) return;
    // This comes before the playing test so that a voice that already ended loses its AI sound as
    // well.
    AIHearing::RemoveLongSoundsOf(voice);
    if (RwaVirtualVoiceIsPlaying(voice)) RwaVirtualVoiceStop(voice);
}

bool IsVoicePlaying(const AUDIO::Voice* voice) {
    // An address of -1 counts as no voice, just like null, and must not be dereferenced.
    if (!voice || reinterpret_cast<std::intptr_t>(voice) == -1) return false;
    return RwaVirtualVoiceIsPlaying(voice);
}

void ScaleVoiceVolume(AUDIO::Voice* voice, float factor) {
    if (!voice || reinterpret_cast<std::intptr_t>(voice) == -1) return;
    // The factor works on the current gain, so calls add up: 0.5 applied twice takes 0.8 to 0.2.
    RwaVirtualVoiceSetGain(voice, Clamp01(voice->gain * factor));
}

void AudioDuckForAlias() {
    for (int i = 0; i < kMasterVoiceSlots; ++i) {
        AUDIO::Voice* v = AudioMasterVoice(i);
        GodBasicSoundAlias* a = AudioMasterAlias(i);
        if (!v || !a || !RwaVirtualVoiceIsPlaying(v)) continue;
        // The gain is worked out from the alias, not from the current gain, so ducking twice does
        // not lower it twice. Volume 80 with a duckPercent of 50 gives 0.4.
        RwaVirtualVoiceSetGain(v, Clamp01((100.0f - a->duckPercent) / 100.0f * a->volume / 100.0f));
    }
    for (int c = 0; c < kAudioStreamCount; ++c) AudioStream::Get(c)->Duck(-1.0f);
    DuckActive = 1;
}

void AudioShowVoiceSubtitle(AUDIO::VoiceManager* manager) {
    if (!manager || !manager->m_subtitleVoice) return;
    if (RwaVirtualVoiceIsPlaying(manager->m_subtitleVoice))
        AudioRepeatSubtitle(SubtitleText);
    else
        manager->m_subtitleVoice = nullptr;
}

void AudioStopAllVoices() {
    for (int i = 0; i < kMasterVoiceSlots; ++i) {
        if (AUDIO::Voice* v = AudioMasterVoice(i)) RwaVirtualVoiceStop(v);
    }
    // Other managers still hold their subtitle voice; AudioShowVoiceSubtitle drops it once it
    // finds the voice silent.
    g_globalVoices.m_subtitleVoice = nullptr;
    DuckingVoice = nullptr;
    DuckActive = 0;
}
