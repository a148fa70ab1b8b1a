#pragma once
// The sound layer's hooks. (Placeholder: no sound yet; the shutdown still
// stops the file system, as the sound layer owns that step.)

void AudioStartup();
void AudioOpen();
void AudioShutdown();
void AudioLevelInit();
void AudioRestart();
void AudioLevelEnd();
void AudioStartLevelLoops();
void AudioPreUpdate(float frameTime);
void AudioUpdate(int flags, float frameTime);
void AudioPostUpdate(float frameTime);
void AudioPauseBegin();
void AudioPauseEnd();
void AudioService();
