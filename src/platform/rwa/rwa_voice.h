#pragma once
// Virtual voices: a fixed pool of voices that play waves. At most the
// output's 36 hardware voices sound at once, the first started first; a
// voice keeps its gain and frequency whether it sounds or not.

#include <cstdint>

struct RwaWave;
class RwaWaveDict;

constexpr int kRwaVirtualVoices = 4096;
constexpr int kRwaHardwareVoices = 36;

// State word bits.
constexpr std::uint32_t kRwaVoiceInUse = 1u << 0;
constexpr std::uint32_t kRwaVoicePlaying = 1u << 1;
constexpr std::uint32_t kRwaVoiceLoop = 1u << 2;
constexpr std::uint32_t kRwaVoicePaused = 1u << 3;

struct RwaVirtualVoice {
    std::uint32_t state = 0;
    RwaWave* wave = nullptr;
    float gain = 1.0f;
    float freq = 0.0f;  // Hz
    float position[3] = {0.0f, 0.0f, 0.0f};
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    double cursor = 0.0;  // samples into the wave
    std::uint16_t generation = 0;
};

// None when the pool is spent.
RwaVirtualVoice* RwaVirtualVoiceCreate();
void RwaVirtualVoiceDestroy(RwaVirtualVoice* voice);
void RwaVirtualVoicePlay(RwaVirtualVoice* voice);
void RwaVirtualVoiceStop(RwaVirtualVoice* voice);
// Attaching sets the frequency to the wave's rate; none detaches.
void RwaVirtualVoiceAttachWave(RwaVirtualVoice* voice, RwaWave* wave);
void RwaVirtualVoiceSetGain(RwaVirtualVoice* voice, float gain);
void RwaVirtualVoiceSetFreq(RwaVirtualVoice* voice, float freq);
void RwaVirtualVoiceSetPosition(RwaVirtualVoice* voice, float x, float y, float z);
void RwaVirtualVoiceSetNear(RwaVirtualVoice* voice, float distance);
void RwaVirtualVoiceSetFar(RwaVirtualVoice* voice, float distance);
void RwaVirtualVoiceSetLoop(RwaVirtualVoice* voice, bool loop);
bool RwaVirtualVoiceIsPlaying(const RwaVirtualVoice* voice);
// A paused voice keeps its place in the wave and is silent; resuming plays
// on from there. Neither touches a voice that is not playing or paused.
void RwaVirtualVoicePause(RwaVirtualVoice* voice);
void RwaVirtualVoiceResume(RwaVirtualVoice* voice);
bool RwaVirtualVoiceIsPaused(const RwaVirtualVoice* voice);

// A handle with a generation (never 0 or -1) and its voice; a stale or
// foreign handle finds none.
std::int32_t RwaVirtualVoiceHandle(const RwaVirtualVoice* voice);
RwaVirtualVoice* RwaVirtualVoiceFromHandle(std::int32_t handle);

// Stops and detaches every voice that plays a wave of the dictionary.
void RwaVirtualVoiceStopDict(const RwaWaveDict* dict);
// Every voice destroyed (tests, library close).
void RwaVirtualVoicesReset();
int RwaVirtualVoicesInUse();

// The playing voices in start order, for the mixer.
int RwaPlayingVoiceCount();
RwaVirtualVoice* RwaPlayingVoice(int order);
