/*
 * Keeps the sound layer's program-wide state in file-local variables and hands it out through free
 * functions. Its core is the master list, two parallel arrays in which a null voice marks a free
 * slot. A voice has to be entered before an alias can be recorded for it, and forgetting the voice
 * clears both entries. Retiring a voice takes two calls: AudioForgetVoice frees its slot, while
 * AudioVoiceDestroyed clears the ducking, fade and AI references to it.
 */
#include "audio/sound_layer.h"

#include "ai/perception/ai_hearing.h"
#include "core/settings_record.h"
#include "platform/rwa/rwa_voice.h"

#include <cstdio>

namespace {

constexpr const char* kLanguageFolders[kAudioLanguages] = {
    "English", "German", "French", "SGerman", "SFrench", "Italian", "Spanish", "Korean",
    "Swedish", "Norway", "Dutch",  "Finnish", "Portug",  "Japanese", "TChinese",
};

// The sound layer's one set of settings, voices and engine objects, reached through free calls.
GlobalSoundSettings g_settings;
std::int32_t g_voiceCounts[kVoiceCategoryOwners][kVoiceCategoryWords];
AmbientList g_ambient;
std::int32_t g_locateTable[kStreamLocateCount];
int g_textLanguage = 0;
int g_pathLanguage = 0;
AUDIO::Voice* g_masterVoices[kMasterVoiceSlots];
GodBasicSoundAlias* g_masterAliases[kMasterVoiceSlots];
GodID g_globalLoops[kGlobalLoops];
RwaOutput* g_output = nullptr;
RwaListener* g_listener = nullptr;

// Changes ASCII letters in place and leaves other bytes as they are, whatever the locale.
void Upper(char* s) {
    for (; *s; ++s) {
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
    }
}

// The first slot holding the voice (none: the first free slot), or -1.
int SlotOf(const AUDIO::Voice* voice) {
    for (int i = 0; i < kMasterVoiceSlots; ++i) {
        if (g_masterVoices[i] == voice) return i;
    }
    return -1;
}

}  // namespace

// Read by name by the shell's HUD and pages.
char SubtitleText[kSubtitleTextSize] = "";
int AudioFrontEndSound = 0;
AUDIO::Voice* FadeExcludedVoice = nullptr;
AUDIO::Voice* DuckingVoice = nullptr;
int DuckActive = 0;
int AudioSpeakerConfig = 1;

GlobalSoundSettings& AudioGlobalSoundSettings() { return g_settings; }

std::int32_t* AudioVoiceCounts(int entry) {
    // An entry outside the table gives null, which the voice manager's Setup turns into zero
    // voices.
    return entry >= 0 && entry < kVoiceCategoryOwners ? g_voiceCounts[entry] : nullptr;
}

AmbientList& AudioAmbientList() { return g_ambient; }

std::int32_t* StreamLocateTable() { return g_locateTable; }

void AudioSetLanguages(int language) {
    // An index outside the folder table falls back to 0, so neither stored index can run past the
    // table.
    g_textLanguage = g_pathLanguage = language >= 0 && language < kAudioLanguages ? language : 0;
}
int AudioTextLanguage() { return g_textLanguage; }
int AudioPathLanguage() { return g_pathLanguage; }

const char* AudioLanguageFolder(int language) {
    return kLanguageFolders[language >= 0 && language < kAudioLanguages ? language : 0];
}

void AudioBuildLocatePaths(char* locatePath, char* folderPath) {
    const char* folder = AudioLanguageFolder(g_pathLanguage);
    if (locatePath) {
        // Language 1 yields "AUDIO\GERMAN\ASLOCATE.AGD" once upper-cased. The caller's buffer must
        // hold kAudioPathSize bytes, the limit given to snprintf.
        std::snprintf(locatePath, kAudioPathSize, "Audio\\%s\\ASLocate.agd", folder);
        Upper(locatePath);
    }
    if (folderPath) {
        std::snprintf(folderPath, kAudioPathSize, "Audio\\%s\\", folder);
        Upper(folderPath);
    }
}

void AudioMasterListReset() {
    for (int i = 0; i < kMasterVoiceSlots; ++i) {
        g_masterVoices[i] = nullptr;
        g_masterAliases[i] = nullptr;
    }
}

int AudioFindFreeVoiceSlot() { return SlotOf(nullptr); }

bool AudioEnterVoice(AUDIO::Voice* voice) {
    const int slot = AudioFindFreeVoiceSlot();
    if (slot < 0) return false;  // the voice still plays, outside fades, ducking and unloads
    g_masterVoices[slot] = voice;
    g_masterAliases[slot] = nullptr;
    return true;
}

void AudioForgetVoice(AUDIO::Voice* voice) {
    // Null has to be stopped here, because SlotOf would match it with the first free slot.
    int slot = voice ? SlotOf(voice) : -1;
    if (slot < 0) return;
    g_masterVoices[slot] = nullptr;
    g_masterAliases[slot] = nullptr;
}

void AudioSetVoiceAlias(GodBasicSoundAlias* alias, AUDIO::Voice* voice) {
    int slot = voice ? SlotOf(voice) : -1;
    // A voice that found the list full has no slot, so its alias goes unrecorded and ducking
    // passes it by.
    if (slot >= 0) g_masterAliases[slot] = alias;
}

AUDIO::Voice* AudioMasterVoice(int slot) { return slot >= 0 && slot < kMasterVoiceSlots ? g_masterVoices[slot] : nullptr; }
GodBasicSoundAlias* AudioMasterAlias(int slot) {
    return slot >= 0 && slot < kMasterVoiceSlots ? g_masterAliases[slot] : nullptr;
}
GodBasicSoundAlias* AudioVoiceAlias(const AUDIO::Voice* voice) {
    int slot = voice ? SlotOf(voice) : -1;
    return slot >= 0 ? g_masterAliases[slot] : nullptr;
}

void AudioForgetAlias(const GodBasicSoundAlias* alias) {
    if (!alias) return;
    for (int i = 0; i < kMasterVoiceSlots; ++i) {
        // Several slots can name one alias, so the scan goes on after a match. The voices keep
        // their slots.
        if (g_masterAliases[i] == alias) g_masterAliases[i] = nullptr;
    }
}

GodID* AudioGlobalLoops() { return g_globalLoops; }

RwaOutput* AudioOutput() { return g_output; }
RwaListener* AudioListener() { return g_listener; }
void AudioSetOutput(RwaOutput* output, RwaListener* listener) {
    g_output = output;
    g_listener = listener;
}

void AudioVoiceDestroyed(AUDIO::Voice* voice) {
    if (!voice) return;
    // PlayAlias lowers new sounds while DuckingVoice is set, so a destroyed voice must not stay
    // there.
    if (DuckingVoice == voice) DuckingVoice = nullptr;
    if (FadeExcludedVoice == voice) FadeExcludedVoice = nullptr;
    AIHearing::RemoveLongSoundsOf(voice);
}
