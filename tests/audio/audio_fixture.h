#pragma once
// The sound layer started for a level over a disc of its own: the game
// object database, the sound layer as the aliases' player, a seeded random
// source, and helpers that write banks, make aliases and give the global
// voices their counts. The end puts everything back.

#include "audio/audio_banks.h"
#include "audio/voice_manager.h"
#include "god/god_basic_sound_alias.h"
#include "soundtool/sound_files.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Bank `number`'s two files on the disc (a missing list writes no file).
    void WriteBank(int number, const std::vector<SoundWave>* waves, const std::vector<SoundAliasRecord>* aliases);
    // A bank of one short 440 Hz wave with the given aliases.
    void WriteSimpleBank(int number, const std::vector<SoundAliasRecord>& aliases);
    static SoundBankRef Ref(GodID id, int slot, int bank);
    // A basic alias of bank `bankId` at wave `wave`, full volume, always playing.
    static GodBasicSoundAlias* Alias(GodID id, GodID bankId, int wave = 0);
    // An alias record of the id, playing wave 0 of its bank.
    static SoundAliasRecord Record(GodID id);
    // Counts of voice-count entry 8 and the global voices set up from them.
    static void GlobalVoices(std::initializer_list<int> counts);
    static AUDIO::VoiceManager* Global() { return AudioGlobalVoiceManager(); }

    LogCapture log;
    std::unique_ptr<TempDisc> disc;
};
