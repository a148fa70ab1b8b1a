#pragma once
// The sound layer's timed effects that the game clock drives: the slow
// motion of the player's shock effect and the cinematic fade. A state
// word is idle, started by its caller, running, or told to end.

enum AudioFadeState { eAudioFadeIdle = 0, eAudioFadeStart = 1, eAudioFadeRunning = 2, eAudioFadeEnding = 3 };

extern int AudioSlowMotionState;
extern int AudioCinematicState;

// The game clock's slow motion begins (the slow-motion fade starts unless
// a cinematic fade runs) or ends (the fade is told to end).
void AudioSlowMotion(bool starting);
