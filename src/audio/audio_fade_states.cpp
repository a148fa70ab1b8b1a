#include "audio/audio_fade_states.h"

int AudioSlowMotionState = eAudioFadeIdle;
int AudioCinematicState = eAudioFadeIdle;

void AudioSlowMotion(bool starting) {
    if (!starting)
        AudioSlowMotionState = eAudioFadeEnding;
    else if (AudioCinematicState == eAudioFadeIdle)
        AudioSlowMotionState = eAudioFadeStart;
}
