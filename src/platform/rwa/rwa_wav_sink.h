#pragma once
// Where mixed frames go: nowhere (the default), or a 16-bit stereo
// 48000 Hz WAV file whose sizes are written when it closes.

#include <cstdint>
#include <string>

// False when the file cannot be made; the sink then stays null.
bool RwaSinkOpenWav(const std::string& path);
void RwaSinkClose();
bool RwaSinkIsWav();
void RwaSinkWrite(const std::int16_t* samples, int frames);
// Also receives every mixed frame, WAV or not (the sound device).
using RwaLiveSink = void (*)(const std::int16_t* samples, int frames);
void RwaSinkSetLive(RwaLiveSink sink);
