#pragma once
// The sound layer's records that the level's sound objects fill and shape
// (the global settings, the voice-category table, the ambient bank list and
// a stream channel's gains); the layer reads them where they stand.

#include "audio/audio_banks.h"
#include "god/god_id.h"

#include <cstdint>

constexpr int kSoundBankQueueEntries = 20;
constexpr int kAmbientListEntries = 10;
constexpr int kStreamChannels = 3;
constexpr int kStreamGains = 8;
constexpr int kVoiceCategoryOwners = 10;
constexpr int kVoiceCategoryWords = 9;
constexpr int kAmbientSlot = 5;
constexpr int kGlobalSoundAliasIds = 66;
constexpr float kDefaultAmbientPeriod = 1800.0f;

// One stream channel: per output a target gain, the current gain (moved by
// the step toward the target each update, within 0..1) and the gain an
// unduck returns to; the channel's current stream alias; and a request to
// stop the stream once it has faded.
struct StreamChannelState {
    float target[kStreamGains];
    float current[kStreamGains];
    float step[kStreamGains];
    float saved[kStreamGains];
    GodID alias;
    bool hasAlias;
    std::int32_t aliasVolumePercent;
    bool stopRequest;
};

struct AmbientList {
    SoundBankRef refs[kAmbientListEntries];
    std::int32_t cursor;
    float timer;
};

// The global settings the level's global sounds object fills, read by
// attribute number where the readers ask so.
struct GlobalSoundSetup {
    GodID aliases[kGlobalSoundAliasIds];  // by attribute number 0-65
    GodID footstep[3];                    // by posture
    float footstepSpacing[3];             // frames of full-deflection movement
    float footstepVolume[3];
    float pauseVoiceAttenuation, pauseStreamDuck;
    float slowVoiceAttenuation, slowStreamDuck, slowVoicePitch, slowStreamPitch;
    float fadeBackFrames;
    float cinematicTarget[4];  // voice pitch, voice attenuation, stream pitch, stream duck
    float cinematicStep[4];
    std::int32_t duckTime, unduckTime;
    std::int32_t untaggedSurfaceWarning, missingEntryWarning;
    std::int32_t categoryOff[9];  // 0: categories 0 and 8; 1-7: categories 1-7
    std::int32_t streamBlocked[kStreamChannels];
    std::int32_t diagnostics[6];
    std::int32_t generatorEndOfFire;
    float ambientPeriod;
};
