#pragma once
// The sound layer's level-wide state: the subtitle buffer, the level's
// sound settings and voice-count table, the master list of every virtual
// voice, the languages, the stream locate table, the global loops, the
// ducking and fade-excluded voices, and the output and listener.

#include "audio/sound_records.h"
#include "god/god_id.h"

#include <cstddef>
#include <cstdint>

class GodBasicSoundAlias;
struct RwaListener;
struct RwaOutput;
struct RwaVirtualVoice;
namespace AUDIO {
using Voice = ::RwaVirtualVoice;
}

constexpr std::size_t kSubtitleTextSize = 256;
constexpr int kStreamLocateCount = 270;
constexpr std::size_t kAudioPathSize = 256;
constexpr int kMasterVoiceSlots = 1000;
constexpr int kAudioLanguages = 15;
constexpr int kGlobalLoops = 3;

// The subtitle of the last alias that started with a text.
extern char SubtitleText[kSubtitleTextSize];

// What the level's global sounds object sets; all 0 until it does.
using GlobalSoundSettings = GlobalSoundSetup;
GlobalSoundSettings& AudioGlobalSoundSettings();
// The 8 category counts (and a spare word) of voice-count entry 0 to 9.
std::int32_t* AudioVoiceCounts(int entry);
AmbientList& AudioAmbientList();

// Word n: the container index (0 to 18) of stream number n.
std::int32_t* StreamLocateTable();
// Both language indices (text and path) from the settings.
void AudioSetLanguages(int language);
int AudioTextLanguage();
int AudioPathLanguage();
// "Audio\<language>\ASLocate.agd" and "Audio\<language>\" for the path
// language, upper-cased, into 256-byte buffers; a null buffer is skipped.
void AudioBuildLocatePaths(char* locatePath, char* folderPath);
const char* AudioLanguageFolder(int language);

// The master list: every manager's voices with the alias last started.
void AudioMasterListReset();
int AudioFindFreeVoiceSlot();
// Enters the voice in the first free slot; false when the list is full.
bool AudioEnterVoice(AUDIO::Voice* voice);
void AudioForgetVoice(AUDIO::Voice* voice);
void AudioSetVoiceAlias(GodBasicSoundAlias* alias, AUDIO::Voice* voice);
AUDIO::Voice* AudioMasterVoice(int slot);
GodBasicSoundAlias* AudioMasterAlias(int slot);
// The alias last started on the voice, or none.
GodBasicSoundAlias* AudioVoiceAlias(const AUDIO::Voice* voice);
// A bank's aliases go away: slots that name it forget it.
void AudioForgetAlias(const GodBasicSoundAlias* alias);

GodID* AudioGlobalLoops();
extern int AudioFrontEndSound;
extern AUDIO::Voice* FadeExcludedVoice;
extern AUDIO::Voice* DuckingVoice;
extern int DuckActive;

RwaOutput* AudioOutput();
RwaListener* AudioListener();
void AudioSetOutput(RwaOutput* output, RwaListener* listener);
extern int AudioSpeakerConfig;

// A destroyed voice leaves every place that names it.
void AudioVoiceDestroyed(AUDIO::Voice* voice);
