/*
 * Keeps a fixed pool of voices and, beside it, a list of the indices of those playing, which the
 * mixer reads in start order. Creating a voice claims the first free slot; play, stop, pause and
 * resume change the voice's state bits and the list together. Calls given a pointer that is not a
 * live slot of the pool do nothing or report nothing. Handles pair a slot number with a generation
 * that moves on at each creation, so a handle kept from an earlier owner of the slot finds no
 * voice.
 */
#include "platform/rwa/rwa_voice.h"

#include "platform/rwa/rwa_wave_dict.h"

#include <cmath>

namespace {

RwaVirtualVoice g_voices[kRwaVirtualVoices];
// Indices of the playing voices in the order they started.
int g_playing[kRwaVirtualVoices];
int g_playingCount = 0;
int g_inUse = 0;

// The range test comes before the state is read, so a pointer from outside the pool is never
// followed.
bool Live(const RwaVirtualVoice* v) {
    return v && v >= g_voices && v < g_voices + kRwaVirtualVoices && (v->state & kRwaVoiceInUse);
}

int IndexOf(const RwaVirtualVoice* v) { return static_cast<int>(v - g_voices); }

void Unlist(const RwaVirtualVoice* v) {
    int index = IndexOf(v);
    for (int i = 0; i < g_playingCount; ++i) {
        if (g_playing[i] != index) continue;
        // Closing the gap by shifting, not by moving the last entry in, keeps the start order.
        for (int j = i + 1; j < g_playingCount; ++j) g_playing[j - 1] = g_playing[j];
        --g_playingCount;
        return;
    }
}

}  // namespace

RwaVirtualVoice* RwaVirtualVoiceCreate() {
    for (RwaVirtualVoice& v : g_voices) {
        if (v.state & kRwaVoiceInUse) continue;
        // The slot's next owner gets a new generation, skipping 0 and 0xFFFF: after 0xFFFE comes
        // 1.
        std::uint16_t generation = static_cast<std::uint16_t>(v.generation + 1);
        if (generation == 0 || generation == 0xFFFF) generation = 1;
        v = RwaVirtualVoice{};
        v.generation = generation;
        v.state = kRwaVoiceInUse;
        ++g_inUse;
        return &v;
    }
    return nullptr;
}

void RwaVirtualVoiceDestroy(RwaVirtualVoice* voice) {
    if (!Live(voice)) return;
    // Stopping must come first: it takes the index off the list only while the playing bit is
    // still set.
    RwaVirtualVoiceStop(voice);
    // The generation outlives the clearing, so the next creation counts on from it and old handles
    // stay stale.
    std::uint16_t generation = voice->generation;
    *voice = RwaVirtualVoice{};
    voice->generation = generation;
    --g_inUse;
}

void RwaVirtualVoicePlay(RwaVirtualVoice* voice) {
    if (!Live(voice)) return;
    // A voice that is already playing leaves its old place, so it is not listed twice and becomes
    // the newest.
    if (voice->state & kRwaVoicePlaying) Unlist(voice);
    voice->state |= kRwaVoicePlaying;
    voice->cursor = 0.0;
    g_playing[g_playingCount++] = IndexOf(voice);
}

void RwaVirtualVoiceStop(RwaVirtualVoice* voice) {
    if (!Live(voice)) return;
    // Cleared before the playing test, since a paused voice is not on the list but must still lose
    // its pause.
    voice->state &= ~kRwaVoicePaused;
    if (!(voice->state & kRwaVoicePlaying)) return;
    voice->state &= ~kRwaVoicePlaying;
    Unlist(voice);
}

void RwaVirtualVoicePause(RwaVirtualVoice* voice) {
    if (!Live(voice) || !(voice->state & kRwaVoicePlaying)) return;
    voice->state = (voice->state & ~kRwaVoicePlaying) | kRwaVoicePaused;
    Unlist(voice);
}

void RwaVirtualVoiceResume(RwaVirtualVoice* voice) {
    if (!Live(voice) || !(voice->state & kRwaVoicePaused)) return;
    voice->state = (voice->state & ~kRwaVoicePaused) | kRwaVoicePlaying;
    // A resumed voice goes to the end of the order; its cursor is untouched.
    g_playing[g_playingCount++] = IndexOf(voice);
}

bool RwaVirtualVoiceIsPaused(const RwaVirtualVoice* voice) {
    return Live(voice) && (voice->state & kRwaVoicePaused) != 0;
}

void RwaVirtualVoiceAttachWave(RwaVirtualVoice* voice, RwaWave* wave) {
    if (!Live(voice)) return;
    voice->wave = wave;
    voice->cursor = 0.0;
    // This replaces a frequency set earlier; detaching leaves the frequency as it was.
    if (wave) voice->freq = static_cast<float>(wave->rate);
}

void RwaVirtualVoiceSetGain(RwaVirtualVoice* voice, float gain) {
    if (Live(voice)) voice->gain = std::isfinite(gain) ? gain : 0.0f;
}
void RwaVirtualVoiceSetFreq(RwaVirtualVoice* voice, float freq) {
    if (Live(voice)) voice->freq = freq;
}
void RwaVirtualVoiceSetPosition(RwaVirtualVoice* voice, float x, float y, float z) {
    if (!Live(voice)) return;
    voice->position[0] = x;
    voice->position[1] = y;
    voice->position[2] = z;
}
void RwaVirtualVoiceSetNear(RwaVirtualVoice* voice, float distance) {
    if (Live(voice)) voice->nearDistance = distance;
}
void RwaVirtualVoiceSetFar(RwaVirtualVoice* voice, float distance) {
    if (Live(voice)) voice->farDistance = distance;
}
void RwaVirtualVoiceSetLoop(RwaVirtualVoice* voice, bool loop) {
    if (!Live(voice)) return;
    if (loop)
        voice->state |= kRwaVoiceLoop;
    else
        voice->state &= ~kRwaVoiceLoop;
}
bool RwaVirtualVoiceIsPlaying(const RwaVirtualVoice* voice) {
    return Live(voice) && (voice->state & kRwaVoicePlaying) != 0;
}

std::int32_t RwaVirtualVoiceHandle(const RwaVirtualVoice* voice) {
    if (!Live(voice)) return 0;
    // Slot index 4 in generation 3 gives 0x00030005; the added 1 keeps the low half above 0.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(voice->generation) << 16) |
                                     static_cast<std::uint32_t>(IndexOf(voice) + 1));
}

RwaVirtualVoice* RwaVirtualVoiceFromHandle(std::int32_t handle) {
    auto h = static_cast<std::uint32_t>(handle);
    int index = static_cast<int>(h & 0xFFFF) - 1;
    if (handle == 0 || handle == -1 || index < 0 || index >= kRwaVirtualVoices) return nullptr;
    RwaVirtualVoice* v = &g_voices[index];
    return Live(v) && v->generation == (h >> 16) ? v : nullptr;
}

void RwaVirtualVoiceStopDict(const RwaWaveDict* dict) {
    if (!dict) return;
    for (RwaVirtualVoice& v : g_voices) {
        if (!(v.state & kRwaVoiceInUse) || !v.wave || v.wave->dict != dict) continue;
        RwaVirtualVoiceStop(&v);
        v.wave = nullptr;
    }
}

void RwaVirtualVoicesReset() {
    for (RwaVirtualVoice& v : g_voices) {
        // Generations survive the reset too, so handles from before it cannot match a later voice.
        std::uint16_t generation = v.generation;
        v = RwaVirtualVoice{};
        v.generation = generation;
    }
    g_playingCount = 0;
    g_inUse = 0;
}

int RwaVirtualVoicesInUse() { return g_inUse; }
int RwaPlayingVoiceCount() { return g_playingCount; }
RwaVirtualVoice* RwaPlayingVoice(int order) {
    return order >= 0 && order < g_playingCount ? &g_voices[g_playing[order]] : nullptr;
}
