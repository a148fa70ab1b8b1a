/*
 * Builds a small audio system around each test and takes it down again, and offers helpers that
 * write banks to a temporary disc or make aliases in code. Much of what the tests touch is global,
 * so both SetUp and TearDown put settings and voice counts back to their defaults.
 */
#include "audio_fixture.h"

#include "ai/perception/ai_hearing.h"
#include "audio/alias_sequence.h"
#include "audio/audio_fade_states.h"
#include "audio/audio_layer.h"
#include "audio/audio_stream.h"
#include "audio/sound_alias_player.h"
#include "audio/sound_layer.h"
#include "core/file_system.h"
#include "core/heap_layer.h"
#include "core/settings_record.h"
#include "framework/loader_thread.h"
#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "platform/rw/rp_random.h"
#include "platform/rwa/rwa_library.h"
#include "platform/rwa/rwa_stream.h"
#include "platform/rwa/rwa_voice.h"
#include "script/image/script_resources.h"

#include <cstring>

void AudioTest::SetUp() {
    disc = std::make_unique<TempDisc>();
    // The loader serves sound banks inline, as the game's loader thread would.
    MemFree(MemAlloc(1));
    LoaderSetInlineMode(true);
    CreateStartUpSemaphores();
    LoaderThreadStart();
    GetLoaderServices().loadNextSoundBank = AudioLoadHeadSoundBank;
    ProfileDefaults();
    // A fixed seed makes random choices come out the same on each run.
    RpRandomSeed(1);
    ScriptResourcesStart();
    GodAssetPoolsInit();
    SetSoundAliasPlayer(&GetAudioSoundAliasPlayer());
    AudioGlobalSoundSettings() = GlobalSoundSettings{};
    for (int e = 0; e < kVoiceCategoryOwners; ++e)
        for (int c = 0; c < kVoiceCategoryWords; ++c) AudioVoiceCounts(e)[c] = 0;
    AIHearing::Start();
    AudioLevelInit();
}

void AudioTest::TearDown() {
    AIHearing::Shutdown();
    // The level end comes while the asset pools and the loader still exist, because it unloads
    // banks, which releases their aliases, and may have to wait for a load in progress.
    AudioLevelEnd();
    GodAssetPoolsShutdown();
    ScriptResourcesStop();
    LoaderThreadStop();
    DeleteStartUpSemaphores();
    LoaderSetInlineMode(false);
    GetLoaderServices().loadNextSoundBank = nullptr;
    AudioGlobalSoundSettings() = GlobalSoundSettings{};
    for (int e = 0; e < kVoiceCategoryOwners; ++e)
        for (int c = 0; c < kVoiceCategoryWords; ++c) AudioVoiceCounts(e)[c] = 0;
    CinematicVoicePitch = CinematicStreamPitch = 1.0f;
    CinematicVoiceCut = CinematicStreamDuck = 0.0f;
    AudioMasterListReset();
    RwaVirtualVoicesReset();
    RwaStreamsReset();
    AudioStream::ResetAll();
    SetSoundAliasPlayer(nullptr);
    SetSettingsRecord(nullptr);
    ProfileDefaults();
    disc.reset();
}

// Either pointer may be null. That file is then left as it is on the disc, so a test can pair a
// damaged file with a good one.
void AudioTest::WriteBank(int number, const std::vector<SoundWave>* waves,
                          const std::vector<SoundAliasRecord>* aliases) {
    auto slashes = [](std::string p) {
        for (char& c : p) {
            if (c == '\\') c = '/';
        }
        return p;
    };
    if (waves) disc->Write(slashes(SoundBankWavePath(number)), WriteWaveDict(*waves));
    if (aliases) disc->Write(slashes(SoundBankAliasPath(number)), WriteAliasFile(*aliases));
}

void AudioTest::WriteSimpleBank(int number, const std::vector<SoundAliasRecord>& aliases) {
    std::vector<SoundWave> waves{SoundTone(440.0, 22050, 2205)};
    WriteBank(number, &waves, &aliases);
}

SoundBankRef AudioTest::Ref(GodID id, int slot, int bank) {
    SoundBankRef r;
    r.id = id;
    r.slot = slot;
    r.bank = static_cast<std::int16_t>(bank);
    return r;
}

// Makes and registers an alias without an alias file. It names its bank by id, so that bank must
// be loaded before a wave can be found.
GodBasicSoundAlias* AudioTest::Alias(GodID id, GodID bankId, int wave) {
    auto* alias = static_cast<GodBasicSoundAlias*>(GodAssetCreate(id, GodBasicSoundAlias::kType));
    alias->volume = 100;
    alias->playChance = 100;
    alias->baseFrequency = 22050;
    alias->pitch = 100;
    AudioAddAliasBank(alias, bankId, wave);
    EXPECT_TRUE(GodAssetRegister(alias));
    return alias;
}

SoundAliasRecord AudioTest::Record(GodID id) {
    SoundAliasRecord r;
    r.id[0] = id.first;
    r.id[1] = id.second;
    return r;
}

// Fills the global voices' row from category 0 on, so {4} gives the first category four voices and
// the others keep the 0 from SetUp. The list must not be longer than kVoiceCategoryWords, and the
// counts must be in place before the setup call reads them.
void AudioTest::GlobalVoices(std::initializer_list<int> counts) {
    int c = 0;
    for (int n : counts) AudioVoiceCounts(8)[c++] = n;
    AudioSetupGlobalVoices();
}
