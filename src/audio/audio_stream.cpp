#include "audio/audio_stream.h"

namespace {
AudioStream g_streams[kAudioStreamSlots];
}  // namespace

AudioStream& AudioStream::Slot(int index) { return g_streams[index]; }
