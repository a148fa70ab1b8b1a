#pragma once
// What the level's sound objects ask of the sound layer: bank slots and the
// bank request queue, the global voice manager, playing aliases, the three
// stream channels' output gains, the ambient bank list, the level loops,
// the voice-category table and the global settings. The sound layer
// installs its own; until it does, a recording stand-in keeps the state and
// a log of what was asked, so that levels run and tests can look.

#include "audio/audio_banks.h"
#include "audio/sound_records.h"
#include "god/god_id.h"
#include "platform/rw/rw_v3d.h"

#include <cstdint>
#include <string>
#include <vector>

class GameEntity;
namespace AUDIO {
class VoiceManager;
}

class LevelSound {
public:
    virtual ~LevelSound() = default;

    // Loads the bank of ref into its slot now (nothing for a negative slot);
    // the flag 0 also serves the request queue afterwards.
    virtual void LoadSoundBank(const SoundBankRef& ref, int flag) = 0;
    // 0 without doing anything while the slot is busy.
    virtual int UnloadSoundBank(int slot) = 0;
    // Refuses a negative slot; a full queue drops the request.
    virtual void QueueSoundBank(const SoundBankRef& ref) = 0;
    // The bank a slot holds, and whether its wave dictionary is loaded.
    virtual SoundBankRef SlotBank(int slot) const = 0;
    virtual bool SlotHasWaves(int slot) const = 0;
    // Builds the global voice manager from voice-category entry 8.
    virtual void SetupGlobalVoices() = 0;
    // The voice, or 0 when the alias is not there or no voice is free.
    virtual std::uintptr_t PlaySoundAlias(AUDIO::VoiceManager* manager, GodID alias, GameEntity* source, int noise,
                                          const RwV3d* position, int fadeExempt, int extra) = 0;
    virtual AUDIO::VoiceManager* GlobalVoiceManager() = 0;
    virtual AUDIO::VoiceManager* VoiceManagerOf(GameEntity* entity) = 0;
    // As PlaySoundAlias, playing the sub-alias of an index alias whose key
    // matches (a surface's impact sound).
    virtual std::uintptr_t PlaySoundAliasIndexed(AUDIO::VoiceManager* manager, GodID alias, std::uint32_t key,
                                                 GameEntity* source, int noise, const RwV3d* position,
                                                 int fadeExempt, int extra) = 0;
    // The voices that a play gave back; 0 (and a stream's mark) are none.
    virtual void StopVoice(std::uintptr_t voice) = 0;
    virtual bool IsVoicePlaying(std::uintptr_t voice) = 0;
    virtual void ScaleVoiceVolume(std::uintptr_t voice, float factor) = 0;
    // Moves a playing voice (nothing in the stand-in).
    virtual void SetVoicePosition(std::uintptr_t, const RwV3d&) {}
    // A stream alias's channel and volume percent; false for no such alias.
    virtual bool StreamAliasInfo(GodID alias, int* channel, int* volumePercent) = 0;

    // Channel 0-2, else none.
    virtual StreamChannelState* Stream(int channel) = 0;
    // The channel's next start only primes its stream (it loads and waits).
    virtual void PrimeStream(int channel) = 0;
    // Runs the stream channels and the audio service once, so that a
    // primed stream goes on loading while the level loads.
    virtual void PumpStreams() = 0;
    virtual AmbientList& Ambient() = 0;
    virtual GodID* LevelLoops() = 0;
    virtual std::int32_t* VoiceCategoryEntry(int owner) = 0;
    virtual GlobalSoundSetup& Globals() = 0;
};

// The installed sound layer; the recording stand-in until one is set.
LevelSound& GetLevelSound();
void SetLevelSound(LevelSound* sound);

// The stand-in: keeps the state and logs every request.
class RecordingLevelSound final : public LevelSound {
public:
    RecordingLevelSound();
    void Reset();

    void LoadSoundBank(const SoundBankRef& ref, int flag) override;
    int UnloadSoundBank(int slot) override;
    void QueueSoundBank(const SoundBankRef& ref) override;
    SoundBankRef SlotBank(int slot) const override;
    bool SlotHasWaves(int slot) const override;
    void SetupGlobalVoices() override;
    std::uintptr_t PlaySoundAlias(AUDIO::VoiceManager* manager, GodID alias, GameEntity* source, int noise,
                                  const RwV3d* position, int fadeExempt, int extra) override;
    AUDIO::VoiceManager* GlobalVoiceManager() override;
    AUDIO::VoiceManager* VoiceManagerOf(GameEntity* entity) override;
    std::uintptr_t PlaySoundAliasIndexed(AUDIO::VoiceManager* manager, GodID alias, std::uint32_t key,
                                         GameEntity* source, int noise, const RwV3d* position, int fadeExempt,
                                         int extra) override;
    void StopVoice(std::uintptr_t voice) override;
    bool IsVoicePlaying(std::uintptr_t voice) override;
    void ScaleVoiceVolume(std::uintptr_t voice, float factor) override;
    bool StreamAliasInfo(GodID alias, int* channel, int* volumePercent) override;
    StreamChannelState* Stream(int channel) override;
    void PrimeStream(int channel) override;
    void PumpStreams() override;
    AmbientList& Ambient() override { return m_ambient; }
    GodID* LevelLoops() override { return m_levelLoops; }
    std::int32_t* VoiceCategoryEntry(int owner) override;
    GlobalSoundSetup& Globals() override { return m_globals; }

    // A stream alias the stand-in knows (the database's are not read).
    void AddStreamAlias(GodID alias, int channel, int volumePercent);
    // Whether a play finds a voice, and whether the voices it gave still
    // play.
    bool voicesFree = true;
    bool voicesPlaying = true;

    // "load 2:7", "unload 2", "queue 2:7", "refused 2:7", "dropped 2:7",
    // "voices", "play A,B at X,Y,Z fade F", "indexed A,B key K at X,Y,Z
    // fade F", "stop V", "volume V x F", "prime C", "pump" (at most 512
    // entries).
    std::vector<std::string> log;
    SoundBankRef queue[kSoundBankQueueEntries];

private:
    void Log(std::string line);

    SoundBankRef m_slots[kSoundBankSlots];
    StreamChannelState m_streams[kStreamChannels];
    AmbientList m_ambient;
    GodID m_levelLoops[3];
    std::int32_t m_voiceCategories[kVoiceCategoryOwners][kVoiceCategoryWords];
    GlobalSoundSetup m_globals;
    struct StreamAlias {
        GodID id;
        int channel;
        int volume;
    };
    StreamAlias m_streamAliases[8];
    int m_streamAliasCount = 0;
};

// The stand-in that GetLevelSound answers while no sound layer is set.
RecordingLevelSound& RecordingSound();
