#pragma once
// The sound layer's three stream channels, as stream aliases drive them.
// (Placeholder: no streams play yet; a start only moves the channel's state.)

#include <cstddef>

class GodStreamSoundAlias;

constexpr int kAudioStreamCount = 3;
constexpr std::size_t kAudioStreamPathSize = 256;

class AudioStream {
public:
    static constexpr int kStateIdle = 1;
    static constexpr int kStateStart = 2;
    static constexpr int kStatePlayPrimed = 12;
    static constexpr int kStatePrime = 13;
    static constexpr int kStatePriming = 14;
    static constexpr int kStatePrimed = 15;

    // Channel 0 to 2, else none.
    static AudioStream* Get(int channel);
    // Every channel back to idle.
    static void ResetAll();
    // Clears the channels that last started the alias (it is going away).
    static void ForgetAlias(const GodStreamSoundAlias* alias);

    // Requests the start of the container named in path (a prime only,
    // when the prime flag is set).
    void Start();

    char path[kAudioStreamPathSize] = "";
    GodStreamSoundAlias* lastStarted = nullptr;
    int state = kStateIdle;
    int prime = 0;  // the next start only primes the stream
    // Target and current gain of the first sub-stream.
    float gain[2] = {0.0f, 0.0f};
};
