#include "audio/audio_fade_states.h"

int AudioSlowMotionState = eAudioFadeIdle;
int AudioCinematicState = eAudioFadeIdle;
