#pragma once
// The sound layer's life: the audio engine opened and started with the
// program's engine, each level's start and end, the frame's update, the
// paused frame's service and the global loops.

bool AudioOpen();
bool AudioStartup();
void AudioShutdown();
void AudioLevelInit();
// Level end and start, keeping the three global loops.
void AudioRestart();
void AudioLevelEnd();
void AudioStartLevelLoops();
void AudioPreUpdate(float frameTime);
void AudioUpdate(int flags, float frameTime);
// How far the delayed aliases step in one update, in seconds, given the
// update's use-measured-time flag and frame time (none: the frame time).
using AudioAliasClock = float (*)(int useMeasuredTime, float frameTime);
void AudioSetAliasClock(AudioAliasClock clock);
void AudioPostUpdate(float frameTime);
void AudioPauseBegin();
void AudioPauseEnd();
// Runs the audio engine's service when a reply waits.
void AudioService();
// The file system's asynchronous manager, when there is one (there is none).
void AudioPollFileSystem();
// The paused frame: the streams' service and one mixed frame.
void AudioPausedService();
void AudioSetupGlobalVoices();
void AudioReleaseGlobalVoices();
// Returns when the three channels are idle (at most 10 s of clock).
void AudioWaitStreamsIdle();
// Where mixed frames go: a WAV file, none for the null sink. Set before
// the engine starts (false when the file cannot be made).
bool AudioSetWavOutput(const char* path);
