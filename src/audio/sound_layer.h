#pragma once
// The sound layer's level-wide state that sound aliases read: the subtitle
// buffer, the level's sound settings, the stream locate table and the
// language folder. (Placeholder: only what the aliases need.)

#include <cstddef>
#include <cstdint>

constexpr std::size_t kSubtitleTextSize = 256;
constexpr int kStreamLocateCount = 270;
constexpr std::size_t kAudioPathSize = 256;

// The subtitle of the last alias that started with a text.
extern char SubtitleText[kSubtitleTextSize];

// What the level's global sounds object sets; all 0 until it does.
struct GlobalSoundSettings {
    int indexFallbackSound = 0;  // an index alias without a match plays the fallback alias
    int soundDebug = 0;
};

GlobalSoundSettings& AudioGlobalSoundSettings();
// Word n: the container index (0 to 18) of stream number n.
std::int32_t* StreamLocateTable();
// "Audio\<language>\ASLocate.agd" and "Audio\<language>\" for the path
// language, upper-cased, into 256-byte buffers; a null buffer is skipped.
void AudioBuildLocatePaths(char* locatePath, char* folderPath);
