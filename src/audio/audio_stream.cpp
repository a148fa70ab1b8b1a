/*
 * Drives three shared stream channels, each a small state machine that Update moves on by at most
 * one step a call. Start or RequestStop only set the state; the commands to the audio engine
 * follow in later updates, once the stream's status allows them. Update copies that status once
 * and every case judges by the copy. Gains run alongside: fades and ducking set targets and steps,
 * StepGains moves the current values and ApplyGains sends them while the stream plays. Init must
 * create the stream object first, since a channel without one counts as idle and is not updated.
 */
#include "audio/audio_stream.h"

#include "audio/audio_fade_states.h"
#include "audio/sound_layer.h"
#include "core/host_log.h"
#include "framework/framework_clock.h"
#include "god/god_stream_sound_alias.h"
#include "platform/rwa/rwa_library.h"
#include "script/messaging/tavimessman.h"

#include <cmath>
#include <cstdio>

namespace {

// The console's fixed stream channels, shared by every player of streams.
AudioStream g_streams[kAudioStreamCount];

// Both lists make Admitted refuse the stream number, so the channel winds down without opening
// anything; only the trace text differs.
constexpr int kStopStreams[] = {79, 80, 85, 130};
constexpr int kBlockedStreams[] = {24, 28, 31, 58, 97, 166, 168, 189};
constexpr int kTraceSwitch = 2;  // diagnostics word of the stream trace switch

template <std::size_t N>
bool In(const int (&list)[N], int value) {
    for (int v : list) {
        if (v == value) return true;
    }
    return false;
}

// A NaN fails both comparisons and comes back unchanged, so FadeSubstream tests for finite values
// before it relies on this.
float Clamp01(float g) { return g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g); }

// 1 / frames, or a jump at once for 0 frames or less.
float StepOver(float frames) { return frames > 0.0f ? 1.0f / frames : 1.0f; }

}  // namespace

AudioStream* AudioStream::Get(int channel) {
    return channel >= 0 && channel < kAudioStreamCount ? &g_streams[channel] : nullptr;
}

// The stream object is destroyed before the assignment, which overwrites the only pointer the
// channel holds to it. The channel number is set again because the fresh object starts with 0.
void AudioStream::ResetAll() {
    for (int c = 0; c < kAudioStreamCount; ++c) {
        if (g_streams[c].stream) RwaStreamDestroy(g_streams[c].stream);
        g_streams[c] = AudioStream{};
        g_streams[c].channel = c;
        g_streams[c].Reset();
    }
}

// The channel goes on playing without its request. From then on traces show number -1, fades are
// no longer scaled by the alias volume and Duck refuses.
void AudioStream::ForgetAlias(const GodStreamSoundAlias* alias) {
    for (AudioStream& s : g_streams) {
        if (s.request == alias) s.request = nullptr;
    }
}

// The stream object is created once and kept over repeated calls; Shutdown gives it back. Reset
// clears the rest, so an earlier request or path does not survive.
void AudioStream::Init(int channelNumber, RwaListener* l, RwaOutput* o) {
    channel = channelNumber;
    listener = l;
    output = o;
    prime = 0;
    request = nullptr;
    if (!stream) stream = RwaStreamCreate(o);
    Reset();
    active = 1;
}

// Leaves the stream object, channel number and active flag alone. Steps of 1 mean a gain reaches
// its target in one update until a fade or duck sets a slower step. The media path points into
// this object's own buffer, so it has to be set again after the record is cleared.
void AudioStream::Reset() {
    request = nullptr;
    prime = 0;
    ducked = unducking = 0;
    gains = StreamChannelState{};
    for (int i = 0; i < kStreamGains; ++i) {
        gains.step[i] = 1.0f;
        savedStep[i] = 1.0f;
    }
    path[0] = '\0';
    state = kStateIdle;
    media = RwaStreamMedia{};
    media.path = path;
}

// The channel is run to idle while its stream still exists, and the pointer is cleared after the
// destroy so that a second call does nothing.
void AudioStream::Shutdown() {
    if (!stream) return;
    StopAndWait();
    Reset();
    RwaStreamDestroy(stream);
    stream = nullptr;
    active = 0;
}

// The prime flag serves one start and is cleared here. The state is replaced whatever it was, and
// the new state's case in Update deals with a stream that is still busy.
void AudioStream::Start() {
    if (prime) {
        prime = 0;
        state = kStatePrime;
    } else {
        state = kStateStart;
    }
}

// Clears the fade-out stop flag, so Update does not ask for the same stop again. An idle channel
// stays idle.
void AudioStream::RequestStop() {
    gains.stopRequest = false;
    if (stream && state != kStateIdle) state = kStateStop;
}

// Blocks the caller and drives only this channel, servicing the audio engine after each update so
// that its statuses can change. With a clock that stands still the step count ends the wait: 313
// steps of 32 ms make 10016, the first product to reach 10000.
void AudioStream::StopAndWait() {
    RequestStop();
    const std::uint32_t start = ReadClock();
    // A frozen (virtual) clock still ends the wait: each step counts 32 ms.
    for (unsigned steps = 0; !IsIdle(); ++steps) {
        if (ReadClock() - start >= kAudioStreamWaitMs || steps * kAudioWaitStepMs >= kAudioStreamWaitMs) {
            HostLog("sound streams: channel %d stuck in state %d, forced idle\n", channel, state);
            state = kStateIdle;
            break;
        }
        Update();
        RwaService();
    }
}

// A master is a stream whose alias ducks other sounds. It counts from the request on, before it is
// heard, until the channel is idle.
bool AudioStream::PlaysMaster() const { return request && request->duck != 0 && !IsIdle(); }

// The text is itself the format and receives two integers, the slot and the stream number, so a
// text passed here needs two integer fields in that order. Without a request they are the channel
// and -1.
void AudioStream::Trace(const char* text) const {
    if (!AudioGlobalSoundSettings().diagnostics[kTraceSwitch]) return;
    char line[160];
    std::snprintf(line, sizeof line, text, request ? static_cast<int>(request->streamSlot) : channel,
                  request ? request->streamNumber : -1);
    HostLog("%s", line);
}

// Multiplies the targets and keeps the old ones for Unduck. With a duck percent of 75 the factor
// is 0.25, so a target of 0.8 becomes 0.2; with a duck time of 20 the step is 0.05 and the ramp
// takes about 12 updates. A master stream refuses the -1 form but accepts an explicit amount. A
// second duck is refused, or the factor would apply twice.
bool AudioStream::Duck(float amount) {
    if (!request || status != eRwaStreamPlaying) return false;
    if (request->duck && amount == -1.0f) return false;
    if (ducked) return false;
    const GlobalSoundSettings& g = AudioGlobalSoundSettings();
    const float factor = amount == -1.0f ? (100.0f - static_cast<float>(request->duckPercent)) / 100.0f : 1.0f - amount;
    for (int i = 0; i < kStreamGains; ++i) {
        // During an unduck the saved targets still hold the full levels and the targets equal them
        // again, so a new duck must not save over them or the saved steps.
        if (!unducking) {
            gains.saved[i] = gains.target[i];
            savedStep[i] = gains.step[i];
            gains.step[i] = amount == -1.0f ? StepOver(static_cast<float>(g.duckTime)) : 1.0f;
        }
        gains.target[i] *= factor;
    }
    ducked = 1;
    unducking = 0;
    return true;
}

// Returns the targets to the levels saved by Duck, or to those a fade has set since. The ducked
// flag drops at once, while the gains are still rising.
void AudioStream::Unduck(float time) {
    if (!ducked) return;
    const float frames = time == -1.0f ? static_cast<float>(AudioGlobalSoundSettings().unduckTime) : time;
    for (int i = 0; i < kStreamGains; ++i) {
        gains.target[i] = gains.saved[i];
        gains.step[i] = StepOver(frames);
    }
    ducked = 0;
    unducking = 1;
}

void AudioStream::SetPitch(float pitch) { RwaStreamSetPitch(stream, pitch); }

// The level is a share of the alias volume: target 0.5 at volume 80 gives 0.4, and 20 frames give
// a step of 0.05. The step is measured on the full 0 to 1 scale, so a fade from 0.8 to 0.4 takes
// about 8 updates, not 20.
void AudioStream::FadeSubstream(int substream, float target, int frames) {
    if (substream < 0 || substream >= kStreamGains) return;
    float g = target;
    if (request) g *= static_cast<float>(request->volume) / 100.0f;
    g = std::isfinite(g) ? Clamp01(g) : 0.0f;
    gains.target[substream] = g;
    // A later unduck returns to this level, not to the one from before the fade.
    gains.saved[substream] = g;
    gains.step[substream] = StepOver(static_cast<float>(frames));
}

void AudioStream::StepGains() {
    for (int i = 0; i < kStreamGains; ++i) {
        float& current = gains.current[i];
        const float target = gains.target[i];
        if (current == target) continue;
        const float step = gains.step[i];
        const bool up = current < target;
        current = up ? current + step : current - step;
        // An overshoot lands exactly on the target: 0.9 with step 0.2 and target 1 gives 1.1, then
        // 1. This lets the equality test above end the ramp.
        if (up ? current >= target : current <= target) {
            current = target;
            if (unducking) {
                unducking = 0;
                gains.step[i] = savedStep[i];
            }
        }
        current = Clamp01(current);
    }
}

// Kind 2 gets the gain on the straight routes and zero on the crossed ones, while kind 1 feeds
// route source 0 to both outputs at the same gain. Other kinds change no route.
void AudioStream::ApplyGains() {
    for (int j = 0; j < sourceChannels && j < 3; ++j) {
        const float g = gains.current[j];
        if (sourceKinds[j] == 2) {
            RwaStreamSetRoute(stream, 0, 0, g);
            RwaStreamSetRoute(stream, 1, 1, g);
            RwaStreamSetRoute(stream, 1, 0, 0.0f);
            RwaStreamSetRoute(stream, 0, 1, 0.0f);
        } else if (sourceKinds[j] == 1) {
            RwaStreamSetRoute(stream, 0, 0, g);
            RwaStreamSetRoute(stream, 0, 1, g);
        }
    }
}

// Decides whether the requested stream may open. An empty path sets the channel idle here, which
// the callers check so that they do not turn it into a stop; the other refusals leave the state to
// them.
bool AudioStream::Admitted() {
    const int number = request ? request->streamNumber : -1;
    if (In(kStopStreams, number)) {
        Trace("[----!!!! Audio stream %d (#%d)Is a STOP stream... stopping channel.\n");
        return false;
    }
    if (In(kBlockedStreams, number)) {
        Trace("[----!!!! Audio stream %d (#%d)Blacklisted.Ignoring and going to inactive.\n");
        return false;
    }
    if (AudioGlobalSoundSettings().streamBlocked[channel]) return false;
    if (path[0] == '\0') {
        state = kStateIdle;
        return false;
    }
    return true;
}

void AudioStream::Open() {
    media.words[5] = 4;
    media.words[6] = 2;
    media.path = path;
    media.words[7] = request && request->loop ? 1 : 0;
    ducked = unducking = 0;
    // The sub-stream is chosen by its four-digit name, so number 12 gives 0012. The remainder
    // keeps the name at four digits for larger numbers.
    std::snprintf(streamName, sizeof streamName, "%.4d", request ? request->streamNumber % 10000 : 0);
    RwaStreamConnectMedia(stream, &media);
    RwaStreamSelectSubStream(stream, streamName);
    // A stream opened during a cinematic or slow motion takes that pitch from its start. The
    // cinematic wins when both are running.
    if (AudioCinematicState == eAudioFadeRunning)
        SetPitch(CinematicStreamPitch);
    else if (AudioSlowMotionState == eAudioFadeRunning)
        SetPitch(AudioGlobalSoundSettings().slowStreamPitch);
}

void AudioStream::Update() {
    if (!stream) return;
    // The silence test looks at the gains left by the previous update, so the stop follows one
    // update after the last gain reaches zero. All gains must be silent, not just the faded one.
    if (gains.stopRequest) {
        bool silent = true;
        for (float g : gains.current) silent = silent && g <= 0.0f;
        if (silent) {
            RequestStop();
            return;
        }
    }
    StepGains();
    status = stream->status;
    readerStatus = stream->readerStatus;
    mediaStatus = stream->mediaStatus;
    switch (state) {
        case kStateStart:
            if (status == eRwaStreamOpening || status == eRwaStreamStopping) break;
            // A stopped stream still has its media connected and can play without being opened
            // again. This is also how a paused channel restarts.
            if (status == eRwaStreamStopped) {
                state = kStatePlayPrimed;
            } else if (status == eRwaStreamNoMedia) {
                state = kStateClearing;
            } else {
                RwaStreamCommand(stream, kRwaStreamStop);
                state = kStateClearing;
            }
            break;
        case kStateClearing:
            if (status == eRwaStreamNoMedia) {
                state = kStateReady;
            } else if (status == eRwaStreamStopped) {
                RwaStreamDisconnect(stream);
                state = kStateReady;
            }
            break;
        case kStateReady:
            // The disconnect has to show in the status before new media is connected.
            if (status != eRwaStreamNoMedia) break;
            if (Admitted()) {
                Open();
                state = kStateOpening;
            } else if (state != kStateIdle) {
                state = kStateStop;
            }
            break;
        case kStateOpening:
            if (status == eRwaStreamStopped) {
                RwaStreamCommand(stream, kRwaStreamPlay);
                RwaStreamSetLoop(stream, request && request->loop);
                if (DuckActive) Duck(-1.0f);
                state = kStateStarting;
            } else if (status == eRwaStreamNoMedia) {
                Trace("[----!!!! Audio stream %d (#%d)Probably couldn't allocate enough memory! NOOOO??\n");
            }
            break;
        case kStateStarting:
            // The source layout is read only when the stream plays and a reply waits. Kinds past
            // the channel count are zeroed so that nothing remains from the last stream.
            if (status != eRwaStreamPlaying || RwaReplySemaCount() < 1) break;
            sourceChannels = RwaStreamSourceChannels(stream);
            for (int j = 0; j < 3; ++j) sourceKinds[j] = j < sourceChannels ? RwaStreamSourceKind(stream, j) : 0;
            state = kStatePlaying;
            Trace("[----!!!! Audio stream %d (#%d)Actually Playing\n");
            break;
        case kStatePlaying:
            if (status == eRwaStreamStarved) {
                static const char* const kStarved[] = {"<===!!!! Audio stream A (#%d)is starved!!\n",
                                                       "<===!!!! Audio stream B (#%d) is starved!!\n",
                                                       "<===!!!! Audio stream C (#%d) is starved!!\n"};
                if (request && AudioGlobalSoundSettings().diagnostics[kTraceSwitch]) {
                    char line[96];
                    std::snprintf(line, sizeof line, kStarved[channel], request->streamNumber);
                    HostLog("%s", line);
                } else if (AudioGlobalSoundSettings().diagnostics[kTraceSwitch]) {
                    HostLog("%s", "<===UNKNOWN Audio stream is starved!! WHAAAAT?\n");
                }
            } else if (status == eRwaStreamPlaying) {
                ApplyGains();
            } else if (status == eRwaStreamStopped) {
                Trace("[----!!!! Audio stream %d (#%d)Stopped on it's own. Disconnecting and going to INACTIVE\n");
                // A stream that ends by itself still goes through the stop states. With its media
                // gone it passes stop, stopping and disconnecting, one state an update, before it
                // is idle and can be asked for again.
                RwaStreamDisconnect(stream);
                state = kStateStop;
            } else if (status == eRwaStreamNoMedia) {
                Trace("[----!!!! Audio stream %d (#%d)Magically went to no media! going to INACTIVE\n");
                state = kStateStop;
            }
            break;
        case kStatePlayPrimed:
            if (status == eRwaStreamNoMedia) break;
            Trace("[----!!!! Audio stream %d (#%d)Commanded to UN-Pause\n");
            RwaStreamCommand(stream, kRwaStreamPlay);
            // Goes through starting, not straight to playing, so that the source layout is read
            // before gains are applied.
            state = kStateStarting;
            break;
        case kStatePrime:
            if (status == eRwaStreamOpening || status == eRwaStreamStopping || status == eRwaStreamStopped) break;
            if (Admitted()) {
                Open();
                state = kStatePriming;
            } else if (state != kStateIdle) {
                state = kStateStop;
            }
            break;
        case kStatePriming:
            // Stopped after opening means ready to play. The message goes out once, because the
            // state leaves priming here and then rests until a play request moves it on.
            if (status == eRwaStreamStopped) {
                tavimessman::PostMessage("StreamPrimedAndReady", nullptr, nullptr, nullptr, nullptr, 0, true, false);
                state = kStatePrimed;
                Trace("[----!!!! Audio stream %d (#%d)Is PRIMED AND READY\n");
            }
            break;
        case kStateStop:
            // The stop command is sent only to a stream that is neither stopped nor stopping and
            // has media.
            if (status != eRwaStreamStopped && status != eRwaStreamStopping && status != eRwaStreamNoMedia) {
                Trace("[----!!!! Audio stream %d (#%d)COMMANDED TO STOP AND DISCONNECT\n");
                RwaStreamCommand(stream, kRwaStreamStop);
            }
            state = kStateStopping;
            Trace("[----!!!! Audio stream %d (#%d)WAITING UNTIL STOPPED\n");
            break;
        case kStateStopping:
            // The stream, its media and its reader must all have stopped before the disconnect;
            // the stream's own status is not enough.
            if (status == eRwaStreamStopped && mediaStatus == eRwaStreamStopped && readerStatus == eRwaStreamStopped) {
                Trace("[----!!!! Audio stream %d (#%d)DISCONNECTING\n");
                RwaStreamDisconnect(stream);
                Trace("[----!!!! Audio stream %d (#%d)WAITING UNTIL DISCONNECTED\n");
                state = kStateDisconnecting;
            } else if (status == eRwaStreamNoMedia) {
                state = kStateDisconnecting;
            }
            break;
        case kStateDisconnecting:
            if (status == eRwaStreamNoMedia) {
                Trace("[----!!!! Audio stream %d (#%d)SHUT DOWN SUCCESSFULLY\n");
                state = kStateIdle;
            }
            break;
        // A pause stops the stream but keeps its media connected, unlike a normal stop, so that
        // Start can resume through the primed path.
        case kStatePauseStop:
            RwaStreamCommand(stream, kRwaStreamStop);
            state = kStatePauseStopping;
            break;
        case kStatePauseStopping:
            if (status == eRwaStreamStopped) state = kStatePausedRest;
            break;
        default:  // idle, primed and paused wait
            break;
    }
}

void AudioStreamsUpdate() {
    for (AudioStream& s : g_streams) s.Update();
}

// Also true when no channel has a stream object, since such channels count as idle.
bool AudioNoMasterStream() {
    for (const AudioStream& s : g_streams) {
        if (s.PlaysMaster()) return false;
    }
    return true;
}
