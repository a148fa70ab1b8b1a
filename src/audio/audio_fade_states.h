#pragma once
// The sound layer's three global fades: the cinematic fade, the slow-motion
// fade of the game clock and the pause fade. A state word is idle, started
// by its caller, running, or told to end; the frame update runs them.

enum AudioFadeState { eAudioFadeIdle = 0, eAudioFadeStart = 1, eAudioFadeRunning = 2, eAudioFadeEnding = 3 };

extern int AudioSlowMotionState;
extern int AudioCinematicState;
extern int AudioPauseState;
// The cinematic fade's current values.
extern float CinematicVoicePitch;
extern float CinematicStreamPitch;
extern float CinematicVoiceCut;
extern float CinematicStreamDuck;
// Frames of the slow-motion restore so far.
extern float SlowMotionRestoreCounter;

// The game clock's slow motion begins (the slow-motion fade starts unless
// a cinematic fade runs) or ends (the fade is told to end).
void AudioSlowMotion(bool starting);

// The fade loops over the playing voices of the master list.
void AudioFadeForCinematic();
void AudioPitchForCinematic();
void AudioFadeForPause();
void AudioFadeForSlowMotion();
void AudioPitchForSlowMotion();
// x frames into a restore of restore-frames length; 0 frames or less (or
// not finite) restore at once.
void AudioRestoreGains(float x);
void AudioRestorePitch(float x);
// The three fades' frame steps.
void AudioRunFades();
// All words and values back to their start.
void AudioFadesReset();
