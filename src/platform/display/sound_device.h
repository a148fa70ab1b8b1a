#pragma once
// The speakers: the audio engine stand-in's mixed frames go into a ring
// that an SDL2 audio device plays at the mixer's rate. The game thread never
// waits: when the ring is full the newest samples are dropped, and when it
// runs dry the device plays silence; both are counted.

#include <cstdint>
#include <string>

// False with the reason when no audio device opens.
bool SoundDeviceOpen(std::string& error);
void SoundDeviceClose();
bool SoundDeviceIsOpen();
// Device callbacks that found too few samples and played silence.
std::uint64_t SoundDeviceUnderruns();
// Stereo sample pairs that did not fit the ring.
std::uint64_t SoundDeviceDropped();
// Stereo sample pairs the device took from the ring.
std::uint64_t SoundDevicePlayed();
