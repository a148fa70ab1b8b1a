#pragma once
// The sound layer's three stream channels. Each drives one stream of the
// audio engine with a state machine once a frame: it opens a numbered
// sub-stream inside a container, primes or plays it, follows the stream's
// status, ramps 8 sub-stream gains for ducking and fades, and stops,
// disconnects and goes back to idle.

#include "audio/sound_records.h"
#include "platform/rwa/rwa_stream.h"

#include <cstddef>

class GodStreamSoundAlias;
struct RwaListener;
struct RwaOutput;

constexpr int kAudioStreamCount = 3;
constexpr std::size_t kAudioStreamPathSize = 256;
// The longest a wait for a stream's statuses lasts (milliseconds of clock).
constexpr unsigned kAudioStreamWaitMs = 10000;
constexpr unsigned kAudioWaitStepMs = 32;

class AudioStream {
public:
    static constexpr int kStateIdle = 1;
    static constexpr int kStateStart = 2;
    static constexpr int kStateClearing = 3;
    static constexpr int kStateReady = 4;
    static constexpr int kStateOpening = 5;
    static constexpr int kStateStarting = 6;
    static constexpr int kStatePlaying = 7;
    // A pause's stop: stop commanded (9), stopping (10), at rest until a
    // restart (11). Only the single-player pause puts a channel there.
    static constexpr int kStatePauseStop = 9;
    static constexpr int kStatePauseStopping = 10;
    static constexpr int kStatePausedRest = 11;
    static constexpr int kStatePlayPrimed = 12;
    static constexpr int kStatePrime = 13;
    static constexpr int kStatePriming = 14;
    static constexpr int kStatePrimed = 15;
    static constexpr int kStateStop = 16;
    static constexpr int kStateStopping = 17;
    static constexpr int kStateDisconnecting = 18;

    // Channel 0 to 2, else none.
    static AudioStream* Get(int channel);
    // Every channel reset, without a stream object (tests).
    static void ResetAll();
    // Clears the channels whose request is the alias (it is going away).
    static void ForgetAlias(const GodStreamSoundAlias* alias);

    void Init(int channel, RwaListener* listener, RwaOutput* output);
    void Reset();
    void Shutdown();
    // Requests the start of the container named in path (a prime only,
    // when the prime flag is set).
    void Start();
    void RequestStop();
    // Stops and runs the channel until idle, at most 10 s of clock; a
    // channel that does not get there is forced idle and logged.
    void StopAndWait();
    bool IsIdle() const { return !stream || state == kStateIdle; }
    // amount -1: by the request's duck percent over the duck frames.
    bool Duck(float amount);
    // time -1: over the unduck frames.
    void Unduck(float time);
    void Update();
    void SetPitch(float pitch);
    // Sub-stream 0 to 7 toward target x the request's volume (within 0..1,
    // not finite: 0), its saved target too; frames of 0 or less jump at once.
    void FadeSubstream(int substream, float target, int frames);
    bool StatusPlaying() const { return status == eRwaStreamPlaying; }
    bool PlaysMaster() const;

    int channel = 0;
    int active = 0;
    char path[kAudioStreamPathSize] = "";
    RwaStream* stream = nullptr;
    int status = 0, readerStatus = 0, mediaStatus = 0;
    char streamName[8] = "";
    RwaStreamMedia media;
    int state = kStateIdle;
    int ducked = 0, unducking = 0;
    // Target, current, step and saved target of each sub-stream; the
    // alias, its volume and the fade-out stop flag (stopRequest).
    StreamChannelState gains{};
    float savedStep[kStreamGains] = {};
    int sourceChannels = 0;
    int sourceKinds[3] = {};
    int prime = 0;  // the next start only primes the stream
    GodStreamSoundAlias* request = nullptr;
    RwaListener* listener = nullptr;
    RwaOutput* output = nullptr;

private:
    void StepGains();
    void ApplyGains();
    bool Admitted();
    void Open();
    void Trace(const char* text) const;
};

// Updates the three channels, channel 0 first.
void AudioStreamsUpdate();
// True when no channel plays a master stream.
bool AudioNoMasterStream();
