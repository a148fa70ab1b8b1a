/*
 * Steps three global sound fades by rewriting the gain and pitch of playing voices and streams.
 * Callers set a state word to start or ending; AudioRunFades reads the words, applies the matching
 * loops and moves a word on to running or idle. Gains and pitches are worked out afresh from the
 * alias's own volume and base frequency, so repeated frames do not add up. The fades share the
 * same voices, and where two write in one call the later wins: cinematic, then slow motion, then
 * pause.
 */
#include "audio/audio_fade_states.h"

#include "audio/audio_stream.h"
#include "audio/entity_voices.h"
#include "audio/play_sound_alias.h"
#include "audio/sound_layer.h"
#include "god/god_basic_sound_alias.h"
#include "platform/rwa/rwa_voice.h"
#include "world/entity/entity_handle.h"
#include "world/entity/level_globals.h"

#include <cmath>

// The fades' states, read by name by the sound layer and the shell; stepped by the audio frame.
int AudioSlowMotionState = eAudioFadeIdle;
int AudioCinematicState = eAudioFadeIdle;
int AudioPauseState = eAudioFadeIdle;
// Neutral values: a pitch factor of 1 and a cut of 0 leave a voice as its alias sets it.
float CinematicVoicePitch = 1.0f;
float CinematicStreamPitch = 1.0f;
float CinematicVoiceCut = 0.0f;
float CinematicStreamDuck = 0.0f;
float SlowMotionRestoreCounter = 0.0f;

namespace {

constexpr int kSlowMotionStartAlias = 4;

float Clamp01(float g) {
    // Tested first because NaN fails both comparisons below and would pass through; infinity also
    // gives 0, not 1.
    if (!std::isfinite(g)) return 0.0f;
    return g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g);
}

const GlobalSoundSettings& G() { return AudioGlobalSoundSettings(); }

// Runs f(voice, alias) over the playing voices of the master list.
template <typename F>
void ForPlaying(bool skipExcluded, F f) {
    for (int i = 0; i < kMasterVoiceSlots; ++i) {
        AUDIO::Voice* v = AudioMasterVoice(i);
        GodBasicSoundAlias* a = AudioMasterAlias(i);
        if (!v || !a || !RwaVirtualVoiceIsPlaying(v)) continue;
        // Set for the fades, clear for the restores: the excluded voice is never cut here, yet a
        // restore writes it like the rest.
        if (skipExcluded && v == FadeExcludedVoice) continue;
        f(v, *a);
    }
}

void Gains(float cut) {
    ForPlaying(true, [cut](AUDIO::Voice* v, const GodBasicSoundAlias& a) {
        // Volume is in percent: 80 with a cut of 0.25 gives 0.8 * 0.75 = 0.6.
        RwaVirtualVoiceSetGain(v, Clamp01(a.volume / 100.0f * (1.0f - cut)));
    });
}

void Pitches(float factor) {
    ForPlaying(true, [factor](AUDIO::Voice* v, const GodBasicSoundAlias& a) {
        RwaVirtualVoiceSetFreq(v, static_cast<float>(a.baseFrequency) * factor);
    });
}

void DuckStreams(float amount) {
    for (int c = 0; c < kAudioStreamCount; ++c) AudioStream::Get(c)->Duck(amount);
}

void PitchStreams(float pitch) {
    for (int c = 0; c < kAudioStreamCount; ++c) {
        AudioStream* s = AudioStream::Get(c);
        if (s->StatusPlaying()) s->SetPitch(pitch);
    }
}

// How far a restore has come; restore frames of 0 or less (or not finite) restore at once.
float RestoreAmount(float x) {
    const float frames = G().fadeBackFrames;
    // Written as a negated comparison so that NaN frames also count as a finished restore.
    if (!(frames > 0.0f) || !std::isfinite(frames) || !std::isfinite(x)) return 1.0f;
    // The + 1 makes the first step, x = 0, already move: with 4 frames the steps give 0.25, 0.5,
    // 0.75 and 1.
    return Clamp01((x + 1.0f) / frames);
}

}  // namespace

void AudioSlowMotion(bool starting) {
    if (!starting)
        AudioSlowMotionState = eAudioFadeEnding;
    else if (AudioCinematicState == eAudioFadeIdle)
        AudioSlowMotionState = eAudioFadeStart;
}

void AudioFadeForCinematic() {
    Gains(CinematicVoiceCut);
    DuckStreams(CinematicStreamDuck);
}
void AudioPitchForCinematic() {
    Pitches(CinematicVoicePitch);
    PitchStreams(CinematicStreamPitch);
}
void AudioFadeForPause() {
    Gains(G().pauseVoiceAttenuation);
    DuckStreams(G().pauseStreamDuck);
}
void AudioFadeForSlowMotion() {
    Gains(G().slowVoiceAttenuation);
    DuckStreams(G().slowStreamDuck);
}
void AudioPitchForSlowMotion() {
    Pitches(G().slowVoicePitch);
    PitchStreams(G().slowStreamPitch);
}

void AudioRestoreGains(float x) {
    const float a = RestoreAmount(x);
    const float cut = G().slowVoiceAttenuation;
    ForPlaying(false, [a, cut](AUDIO::Voice* v, const GodBasicSoundAlias& alias) {
        // The slow-motion cut shrinks as a grows: volume 80, cut 0.5 and a = 0.25 give 0.8 * (1 -
        // 0.5 * 0.75) = 0.5. At a = 1 the cut drops out, which is why the cinematic and pause
        // endings can use this too.
        RwaVirtualVoiceSetGain(v, Clamp01(alias.volume / 100.0f * (1.0f - cut * (1.0f - a))));
    });
    // Streams get the same call whatever x is; only the voice gains follow the restore amount.
    for (int c = 0; c < kAudioStreamCount; ++c) AudioStream::Get(c)->Unduck(-1.0f);
}

void AudioRestorePitch(float x) {
    const float a = RestoreAmount(x);
    const float pitch = G().slowVoicePitch;
    ForPlaying(false, [a, pitch](AUDIO::Voice* v, const GodBasicSoundAlias& alias) {
        const float base = static_cast<float>(alias.baseFrequency);
        // Blends from the slowed to the base frequency: base 20000, pitch 0.5 and a = 0.25 give
        // 5000 + 7500 = 12500.
        RwaVirtualVoiceSetFreq(v, a * base + (1.0f - a) * base * pitch);
    });
    PitchStreams(a + (1.0f - a) * G().slowStreamPitch);
}

void AudioRunFades() {
    const GlobalSoundSettings& g = G();
    switch (AudioCinematicState) {
        // Only resets the values to neutral; the first step towards the targets comes with the
        // next call.
        case eAudioFadeStart:
            CinematicVoicePitch = CinematicStreamPitch = 1.0f;
            CinematicVoiceCut = CinematicStreamDuck = 0.0f;
            AudioCinematicState = eAudioFadeRunning;
            break;
        case eAudioFadeRunning: {
            // Targets pull one way only: pitches down, cuts up.
            auto down = [](float& v, float target, float step) {
                if (target < v) {
                    v -= step;
                    if (v < target) v = target;
                }
            };
            auto up = [](float& v, float target, float step) {
                if (target > v) {
                    v += step;
                    if (v > target) v = target;
                }
            };
            // Even indices hold the pitch pairs and odd ones the cut pairs. A step that overshoots
            // lands on the target: 0.55 less 0.1 with target 0.5 gives 0.5.
            down(CinematicVoicePitch, g.cinematicTarget[0], g.cinematicStep[0]);
            down(CinematicStreamPitch, g.cinematicTarget[2], g.cinematicStep[2]);
            up(CinematicVoiceCut, g.cinematicTarget[1], g.cinematicStep[1]);
            up(CinematicStreamDuck, g.cinematicTarget[3], g.cinematicStep[3]);
            // Applied again on each running step, even at the targets, so voices started during
            // the fade are caught too.
            AudioFadeForCinematic();
            AudioPitchForCinematic();
            break;
        }
        case eAudioFadeEnding:
            // Passing the full frame count clamps the amount to 1 (10 frames give 11 / 10), so
            // this fade ends in one step.
            AudioRestoreGains(g.fadeBackFrames);
            AudioRestorePitch(g.fadeBackFrames);
            AudioCinematicState = eAudioFadeIdle;
            break;
        default:
            break;
    }
    switch (AudioSlowMotionState) {
        case eAudioFadeStart:
            // Cut and pitch are laid on once, here; the running case does not repeat them for
            // voices that start later.
            AudioFadeForSlowMotion();
            AudioPitchForSlowMotion();
            // Without a player the start sound is skipped, but the state still advances.
            if (GameEntity* player = LevelGlobalGet(0)) {
                PlaySoundAlias(AudioEntityVoices(player), g.aliases[kSlowMotionStartAlias], player, 0,
                               EntityWorldPosition(player), 0, 0);
            }
            AudioSlowMotionState = eAudioFadeRunning;
            break;
        case eAudioFadeRunning:
            // Held at 0 so that the restore begins from its first step when the fade is told to
            // end.
            SlowMotionRestoreCounter = 0.0f;
            break;
        case eAudioFadeEnding:
            AudioRestoreGains(SlowMotionRestoreCounter);
            AudioRestorePitch(SlowMotionRestoreCounter);
            SlowMotionRestoreCounter += 1.0f;
            // Tested after the increment: with 4 frames the calls use 0, 1, 2 and 3, and the last,
            // already at full amount, sets the state to idle.
            if (!(g.fadeBackFrames > SlowMotionRestoreCounter)) {  // NaN ends it too
                SlowMotionRestoreCounter = 0.0f;
                AudioSlowMotionState = eAudioFadeIdle;
            }
            break;
        default:
            break;
    }
    switch (AudioPauseState) {
        case eAudioFadeStart:
            // Written once; while paused the running state falls to the default case. Pitch is
            // untouched, so the ending restores gains alone.
            AudioFadeForPause();
            AudioPauseState = eAudioFadeRunning;
            break;
        case eAudioFadeEnding:
            AudioRestoreGains(g.fadeBackFrames);
            AudioPauseState = eAudioFadeIdle;
            break;
        default:
            break;
    }
}

// The four cinematic values keep their last numbers; the cinematic start case sets them to neutral
// before they are used.
void AudioFadesReset() {
    AudioSlowMotionState = AudioCinematicState = AudioPauseState = eAudioFadeIdle;
    SlowMotionRestoreCounter = 0.0f;
}
