#include "audio/audio_stream.h"

namespace {

AudioStream g_streams[kAudioStreamCount];

}  // namespace

AudioStream* AudioStream::Get(int channel) {
    return channel >= 0 && channel < kAudioStreamCount ? &g_streams[channel] : nullptr;
}

void AudioStream::ResetAll() {
    for (AudioStream& s : g_streams) s = AudioStream{};
}

void AudioStream::ForgetAlias(const GodStreamSoundAlias* alias) {
    for (AudioStream& s : g_streams) {
        if (s.lastStarted == alias) s.lastStarted = nullptr;
    }
}

void AudioStream::Start() {
    if (prime) {
        prime = 0;
        state = kStatePrime;
    } else {
        state = kStateStart;
    }
}
