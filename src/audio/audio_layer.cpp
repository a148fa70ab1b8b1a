#include "audio/audio_layer.h"

#include "core/file_system.h"

void AudioStartup() {}
void AudioOpen() {}
void AudioShutdown() { FileSystemStop(); }
void AudioLevelInit() {}
void AudioRestart() {}
void AudioLevelEnd() {}
void AudioStartLevelLoops() {}
void AudioPreUpdate(float) {}
void AudioUpdate(int, float) {}
void AudioPostUpdate(float) {}
void AudioPauseBegin() {}
void AudioPauseEnd() {}
void AudioService() {}
