/*
 * Brings the game's sound to rest for a pause and starts it again afterwards. Voices are paused
 * and resumed directly, slot by slot, while streams get a new state written and the sound system
 * is then serviced until that state has been acted on. AudioPauseBegin and AudioPauseEnd form a
 * pair, and either may hold the calling thread while it waits for the streams.
 */
#include "singleplayer/pause/audio_pause.h"

#include "audio/audio_layer.h"
#include "audio/audio_stream.h"
#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "core/host_log.h"
#include "framework/framework_clock.h"
#include "platform/rwa/rwa_library.h"
#include "platform/rwa/rwa_voice.h"

#include <cstdint>

namespace SinglePlayer {

namespace {

// File scope: the voice volumes kept over a pause, one per master slot.
float g_savedVolume[kMasterVoiceSlots] = {};

// One blocked channel is enough. AudioPauseBegin then skips its wait for the streams to stop, and
// AudioPauseEnd does not restart any.
bool LevelKeepsStreamsPlaying() {
    const GlobalSoundSettings& g = AudioGlobalSoundSettings();
    for (int c = 0; c < kAudioStreamCount; ++c)
        if (g.streamBlocked[c]) return true;
    return false;
}

void ServiceStreams() {
    AudioStreamsUpdate();
    RwaService();
    AudioPollFileSystem();
}

template <typename Done>
void WaitFor(Done done, const char* what) {
    const std::uint32_t start = ReadClock();
    for (unsigned steps = 0; !done(); ++steps) {
        // The unsigned difference stays right when the clock wraps. The step count is a second
        // limit: at 32 ms a step, 10 s are used up after 313 steps even if the clock does not
        // move.
        if (ReadClock() - start >= kAudioStreamWaitMs || steps * kAudioWaitStepMs >= kAudioStreamWaitMs) {
            HostLog("pause: sound streams still %s after 10 s; going on\n", what);
            return;
        }
        ServiceStreams();
    }
}

template <typename Test>
bool AnyChannel(Test test) {
    for (int c = 0; c < kAudioStreamCount; ++c)
        if (test(*AudioStream::Get(c))) return true;
    return false;
}

}  // namespace

bool AnyStreamActive() {
    return AnyChannel([](const AudioStream& s) { return s.request != nullptr && !s.IsIdle(); });
}

bool AnyStreamStarting() {
    return AnyChannel([](const AudioStream& s) {
        return s.stream && (s.state == AudioStream::kStateStart || s.state == AudioStream::kStateOpening ||
                            s.state == AudioStream::kStateStarting);
    });
}

bool AllStreamsAtRest() {
    return !AnyChannel([](const AudioStream& s) {
        return !(s.IsIdle() || s.state == AudioStream::kStatePausedRest || s.state == AudioStream::kStatePrimed);
    });
}

bool NoStreamStopping() {
    return !AnyChannel([](const AudioStream& s) {
        return s.stream && (s.state == AudioStream::kStatePauseStop || s.state == AudioStream::kStatePauseStopping ||
                            s.state == AudioStream::kStatePausedRest);
    });
}

void AudioPauseBegin() {
    int paused = 0;
    for (int slot = 0; slot < kMasterVoiceSlots; ++slot) {
        AUDIO::Voice* v = AudioMasterVoice(slot);
        if (!v) continue;
        if (!RwaVirtualVoiceIsPlaying(v)) {
            // A voice that has finished is dropped from its slot, so that AudioPauseEnd does not
            // resume it.
            AudioForgetVoice(v);
            continue;
        }
        // Read before the pause and written back after it, so that the voice keeps its volume
        // whatever pausing does to the gain.
        const float volume = v->gain;
        RwaVirtualVoicePause(v);
        g_savedVolume[slot] = volume;
        RwaVirtualVoiceSetGain(v, volume);
        // The sound system is serviced after every second paused voice, so a long sweep does not
        // leave it unattended; with five voices that is after the second and the fourth.
        if (++paused % 2 == 0) {
            AudioService();
            AudioPollFileSystem();
        }
    }
    if (!AnyStreamActive()) return;
    // Unless this wait times out, the stop below is not written over a start still in progress.
    WaitFor([] { return !AnyStreamStarting(); }, "starting");
    for (int c = 0; c < kAudioStreamCount; ++c) {
        AudioStream& s = *AudioStream::Get(c);
        if (!s.stream) continue;
        const bool leftAlone = s.state == AudioStream::kStateIdle ||
                               (s.state >= AudioStream::kStatePrime && s.state <= AudioStream::kStateDisconnecting);
        if (!leftAlone) s.state = AudioStream::kStatePauseStop;
    }
    if (!LevelKeepsStreamsPlaying()) WaitFor(AllStreamsAtRest, "stopping");
}

void AudioPauseEnd(void (*replayWeaponSound)()) {
    AudioService();
    AudioPollFileSystem();
    for (int slot = 0; slot < kMasterVoiceSlots; ++slot)
        if (AUDIO::Voice* v = AudioMasterVoice(slot)) RwaVirtualVoiceResume(v);
    if (AnyStreamActive() && !LevelKeepsStreamsPlaying()) {
        for (int c = 0; c < kAudioStreamCount; ++c) {
            AudioStream& s = *AudioStream::Get(c);
            // Only streams that the pause stopped or was stopping are started; one that rests in
            // the primed state stays there.
            if (s.state == AudioStream::kStatePauseStopping || s.state == AudioStream::kStatePausedRest)
                s.state = AudioStream::kStatePlayPrimed;
        }
        WaitFor(NoStreamStopping, "stopping");
    }
    // Comes last, when the voices have been resumed and the wait for the streams is over.
    if (replayWeaponSound) replayWeaponSound();
}

}  // namespace SinglePlayer
