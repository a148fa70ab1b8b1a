#include "audio/sound_layer.h"

#include "core/settings_record.h"

#include <cstdio>

namespace {

constexpr const char* kLanguageFolders[] = {
    "English", "German", "French", "SGerman", "SFrench", "Italian", "Spanish", "Korean",
    "Swedish", "Norway", "Dutch",  "Finnish", "Portug",  "Japanese", "TChinese",
};

GlobalSoundSettings g_settings;
std::int32_t g_locateTable[kStreamLocateCount];

void Upper(char* s) {
    for (; *s; ++s) {
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
    }
}

}  // namespace

char SubtitleText[kSubtitleTextSize] = "";

GlobalSoundSettings& AudioGlobalSoundSettings() { return g_settings; }

std::int32_t* StreamLocateTable() { return g_locateTable; }

void AudioBuildLocatePaths(char* locatePath, char* folderPath) {
    int language = GetLanguage();
    constexpr int kCount = static_cast<int>(sizeof kLanguageFolders / sizeof kLanguageFolders[0]);
    const char* folder = kLanguageFolders[language >= 0 && language < kCount ? language : 0];
    if (locatePath) {
        std::snprintf(locatePath, kAudioPathSize, "Audio\\%s\\ASLocate.agd", folder);
        Upper(locatePath);
    }
    if (folderPath) {
        std::snprintf(folderPath, kAudioPathSize, "Audio\\%s\\", folder);
        Upper(folderPath);
    }
}
