#pragma once
// The single-player program pauses the sound itself: every playing voice
// of the sound layer's 1000 slots is paused with its volume kept, every
// stream is brought to rest, and on resuming both start again. The waits
// for the streams are bounded as the sound layer's are (10 s of clock, or
// as many 32 ms steps).

namespace SinglePlayer {

// Stream queries over the three channels.
bool AnyStreamActive();    // a channel with a request that is not idle
bool AnyStreamStarting();  // a channel in state 2, 5 or 6
bool AllStreamsAtRest();   // every channel in state 1, 11 or 15
bool NoStreamStopping();   // no channel in state 9, 10 or 11

void AudioPauseBegin();
// replayWeaponSound: what the local player's weapon does with a sound
// that was pending when the pause began (none: nothing to replay).
void AudioPauseEnd(void (*replayWeaponSound)() = nullptr);

}  // namespace SinglePlayer
