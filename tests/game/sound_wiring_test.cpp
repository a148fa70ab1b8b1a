// The sound layer as the running game wires it: the level's sound objects
// drive the layer's own records, the loader loads queued banks, entities
// get voice managers that follow them, the script's sound natives play
// through the layer, and the demo level sounds its loop and its stream
// into a WAV file. Everything goes through the game's own start and hooks.

#include "demo_level_session.h"
#include "native_call.h"

#include "audio/audio_banks.h"
#include "audio/audio_layer.h"
#include "audio/audio_stream.h"
#include "audio/entity_voices.h"
#include "audio/play_sound_alias.h"
#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "core/profile_block.h"
#include "core/settings_record.h"
#include "disctool/demo_sounds.h"
#include "framework/loader_thread.h"
#include "game/frame_tick.h"
#include "game/platform_hooks.h"
#include "game/game_hooks.h"
#include "god/god_asset_factory.h"
#include "god/god_basic_sound_alias.h"
#include "god/god_database.h"
#include "god/god_index_sound_alias.h"
#include "god/god_level_surface_table.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "god/god_stream_sound_alias.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "levelobjects/level/canim_pack_selector.h"
#include "levelobjects/sound/level_sound.h"
#include "platform/rwa/rwa_voice.h"
#include "script/natives/services/native_owner.h"
#include "script/natives/core/script_natives.h"
#include "script/natives/services/script_sound_services.h"
#include "script/objects/ai_object.h"
#include "shell/player_profile.h"
#include "script/image/script_image.h"
#include "script/objects/state_machine_object.h"
#include "script/vm/script_vm.h"
#include "world/classes/animated_bg_entity.h"
#include "world/entity/entity_list.h"
#include "world/entity/game_entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using Cells = std::vector<ScriptCell>;

void Frames(int n) {
    for (int i = 0; i < n; ++i) {
        if (PlatformFrameBegin()) {
            GameFrameTick();
            PlatformFrameEnd();
        }
        LoaderPoll(false);
    }
}

AnimatedBGEntity* Performer() {
    for (GameEntity* e = GetEntityList(eListAnimatedBG).head; e; e = e->m_next)
        // The performer stands; the riding crate is on its spline.
        if (AnimatedBGEntity* bg = e->AsAnimatedBGEntity(); bg && !bg->GetSplinePath()) return bg;
    return nullptr;
}

// The playing voices of the master list that play the alias.
int PlayingVoicesOf(GodID alias) {
    int n = 0;
    for (int i = 0; i < kMasterVoiceSlots; ++i) {
        GodBasicSoundAlias* a = AudioMasterAlias(i);
        if (a && a->id == alias && IsVoicePlaying(AudioMasterVoice(i))) ++n;
    }
    return n;
}

ScriptCell I(std::int32_t v) { return IntToCell(v); }

class SoundWiringTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallGameHooks();  // as the program's start does (another suite may have cleared some)
        session.emplace(true);
        ASSERT_TRUE(session->Started()) << session->Log().Text();
        // The staged start, the frame after it that waits for the clock, and
        // the level's first frames.
        Frames(6);
    }
    void TearDown() override {
        session.reset();
        AudioSetWavOutput(nullptr);
    }
    std::optional<DemoLevelSession> session;
};

TEST_F(SoundWiringTest, TheLevelsSoundObjectsDriveTheLayer) {
    LevelSound& sound = GetLevelSound();
    EXPECT_NE(&sound, &RecordingSound());
    EXPECT_EQ(&sound.Globals(), &AudioGlobalSoundSettings());
    EXPECT_EQ(&sound.Ambient(), &AudioAmbientList());
    EXPECT_EQ(sound.Stream(0), &AudioStream::Get(0)->gains);
    EXPECT_EQ(sound.Stream(3), nullptr);
    EXPECT_EQ(sound.LevelLoops(), AudioGlobalLoops());
    EXPECT_EQ(sound.VoiceCategoryEntry(8), AudioVoiceCounts(8));
    // The demo's global sounds gave the global voices two a category, its
    // selector loaded bank 1 into slot 0 and made the hum loop 0, which plays.
    EXPECT_EQ(AudioGlobalVoiceManager()->Count(0), 2);
    EXPECT_EQ(AudioGlobalVoiceManager()->Count(7), 2);
    EXPECT_EQ(AudioBankSlot(0)->ref.bank, kDemoSoundBank);
    EXPECT_NE(AudioBankSlot(0)->waves, nullptr);
    EXPECT_TRUE(sound.SlotHasWaves(0));
    EXPECT_EQ(AudioGlobalLoops()[0], GodKey(kDemoLoopAliasKey));
    EXPECT_EQ(PlayingVoicesOf(GodKey(kDemoLoopAliasKey)), 1);
    int channel = -1, volume = 0;
    EXPECT_TRUE(sound.StreamAliasInfo(kDemoStreamAliasId, &channel, &volume));
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(volume, 100);
}

TEST_F(SoundWiringTest, QueuedBanksLoadThroughTheLoaderAndEntitiesMoveTheirVoices) {
    EXPECT_EQ(GetLoaderServices().loadNextSoundBank, &AudioLoadHeadSoundBank);
    SoundBankRef ref;
    ref.id = GodID{0xB1, 1};
    ref.slot = 1;
    ref.bank = kDemoSoundBank;
    GetLevelSound().QueueSoundBank(ref);
    Frames(6);
    EXPECT_TRUE(session->Log().Contains("bank 1 in slot 1: SoundBankLoaded"));
    EXPECT_NE(AudioBankSlot(1)->waves, nullptr);

    // The performer's manager is sized by its kind (an animated background
    // entity: entry 2), the script plays on it, and it follows the entity.
    AnimatedBGEntity* performer = Performer();
    ASSERT_NE(performer, nullptr);
    AudioVoiceCounts(2)[0] = 1;
    AUDIO::VoiceManager* voices = ScriptEntityVoiceSet(performer);
    ASSERT_NE(voices, nullptr);
    EXPECT_EQ(voices, AudioEntityVoices(performer));
    EXPECT_EQ(voices->Count(0), 1);
    AUDIO::Voice* v = PlaySoundAlias(voices, GodKey(kDemoLoopAliasKey), performer, 0, nullptr, 0, 0).GetVoice();
    ASSERT_NE(v, nullptr);
    RwaVirtualVoiceSetPosition(v, -1, -1, -1);
    Frames(1);
    EXPECT_FLOAT_EQ(v->position[0], performer->GetPosition()->x);
    EXPECT_FLOAT_EQ(v->position[2], performer->GetPosition()->z);
    AudioVoiceCounts(2)[0] = 0;

    // Its voices go with it.
    const int before = RwaVirtualVoicesInUse();
    GameEntity::DestroyNow(performer);
    EXPECT_FALSE(IsVoicePlaying(v));
    EXPECT_EQ(RwaVirtualVoicesInUse(), before - 1);
}

TEST_F(SoundWiringTest, SoundNatives) {
    AnimatedBGEntity* performer = Performer();
    ASSERT_NE(performer, nullptr);
    ASSERT_NE(performer->GetAIObject(), nullptr);
    StateMachineObject* machine = performer->GetAIObject()->GetStateMachine();
    ASSERT_NE(machine, nullptr);
    const ObjectHandle owner = machine->m_handle;
    ASSERT_NE(owner, 0u);
    ASSERT_EQ(NativeOwnerEntity(owner), performer) << "the performer's script runs the natives";
    const GodID hum = GodKey(kDemoLoopAliasKey);
    const int humming = PlayingVoicesOf(hum);

    // Target 3 plays nothing; target 2 plays on the global voices at the owner.
    EXPECT_EQ(CallNative("EfuncPlaySound", owner, {hum.first, hum.second, I(3), I(0)}), (Cells{0}));
    EXPECT_EQ(PlayingVoicesOf(hum), humming);
    Cells played = CallNative("EfuncPlaySound", owner, {hum.first, hum.second, I(2), I(1)});
    ASSERT_EQ(played.size(), 1u);
    AUDIO::Voice* v = RwaVirtualVoiceFromHandle(static_cast<std::int32_t>(played[0]));
    ASSERT_NE(v, nullptr) << "a voice handle with a generation: " << played[0] << session->Log().Text();
    EXPECT_EQ(AudioVoiceAlias(v)->id, hum);
    EXPECT_FLOAT_EQ(v->position[0], performer->GetPosition()->x);
    bool global = false;
    for (int c = 0; c < AUDIO::kCategories; ++c)
        for (int i = 0; i < AudioGlobalVoiceManager()->Count(c); ++i) global |= AudioGlobalVoiceManager()->VoiceAt(c, i) == v;
    EXPECT_TRUE(global);
    EXPECT_EQ(CallNative("SoundStillPlaying", owner, {played[0]}), (Cells{1}));
    EXPECT_EQ(CallNative("SoundStillPlaying", owner, {played[0] ^ 0x10000u}), (Cells{0})) << "a stale handle";
    EXPECT_EQ(CallNative("SoundStillPlaying", owner, {I(-1)}), (Cells{0}));
    EXPECT_EQ(CallNative("EfuncPlaySound", owner, {0x1234u, 0x5678u, I(2), I(0)}), (Cells{0})) << "not loaded";
    // Target 1 without a local player: no voices, no face.
    EXPECT_EQ(CallNative("EfuncPlaySoundAndFacialAnim", owner, {hum.first, hum.second, I(1), I(0), I(7)}),
              (Cells{0}));

    // An index sound from an untagged entity plays record 0's key and tags it 0.
    GodSurfaceRow* row = LevelSurfaceRow(0);
    ASSERT_NE(row, nullptr);
    const std::int32_t key = row->value2;
    row->value2 = 77;
    const GodID index = GodKey("Demo+Sounds+Index");
    const GodBytes bytes = GodWriteRecords({GodRecordTree(index, GodBodies::ContainerSet({{GodID{1, 2}, 76}, {hum, 77}}))});
    GodMemoryStream in(bytes.data(), bytes.size());
    GodRecordHeader header;
    ASSERT_TRUE(GodReadRecordHeader(in, &header));
    GodAsset* indexAlias = GodAssetCreate(index, GodIndexSoundAlias::kType);
    ASSERT_TRUE(GodAssetRegister(indexAlias));
    GodAssetReadSetBody(indexAlias, in, header);
    performer->m_surfaceId = -1;
    played = CallNative("EfuncPlayIndexSound", owner, {index.first, index.second, I(2), I(0), I(0)});
    ASSERT_EQ(played.size(), 1u);
    v = RwaVirtualVoiceFromHandle(static_cast<std::int32_t>(played[0]));
    ASSERT_NE(v, nullptr) << played[0] << " key " << LevelSurfaceRow(0)->value2;
    EXPECT_EQ(AudioVoiceAlias(v)->id, hum);
    EXPECT_EQ(performer->m_surfaceId, 0);
    row->value2 = key;

    // Sub-stream fades scale by the playing alias's volume.
    AudioStream* channel = AudioStream::Get(1);
    auto* stream = static_cast<GodStreamSoundAlias*>(GodAssetCreate(GodID{0x57, 9}, GodStreamSoundAlias::kType));
    ASSERT_TRUE(GodAssetRegister(stream));
    channel->request = stream;
    struct Fade {
        int percent, volume;
        float gain;
    };
    for (const Fade& f : {Fade{50, 80, 0.4f}, Fade{150, 100, 1.0f}, Fade{-5, 80, 0.0f}}) {
        stream->volume = static_cast<std::uint32_t>(f.volume);
        CallNative("FadeSubstreamVolume", owner, {I(1), I(f.percent), I(f.percent), I(10), I(0)});
        EXPECT_FLOAT_EQ(channel->gains.target[0], f.gain) << f.percent;
        EXPECT_FLOAT_EQ(channel->gains.target[1], f.gain) << f.percent;
        EXPECT_FLOAT_EQ(channel->gains.step[0], 0.1f);
        EXPECT_FLOAT_EQ(channel->gains.step[1], 1.0f) << "0 frames: at once";
    }
    channel->request = nullptr;
    GodAssetRelease(stream->id);

    // Out of range: nothing changes.
    int states[3];
    for (int c = 0; c < 3; ++c) states[c] = AudioStream::Get(c)->state;
    CallNative("StartPrimedAudioStream", owner, {I(3)});
    for (int c = 0; c < 3; ++c) EXPECT_EQ(AudioStream::Get(c)->state, states[c]);
    EXPECT_TRUE(session->Log().Contains("StartPrimedAudioStream: Invalid Stream Voice Type :3"));
    CallNative("LoadSoundBank", owner, {0xB2u, 1u, I(1), I(-1)});
    EXPECT_TRUE(AudioBankQueue()[0].IsEmpty());
    CallNative("LoadSoundBank", owner, {0xB2u, 1u, I(1), I(2)});
    EXPECT_EQ(AudioBankQueue()[0].ref.slot, 2) << "bank number 1 into slot 2";
    EXPECT_EQ(AudioBankQueue()[0].ref.bank, 1);
    ASSERT_NE(CAnimPackSelector::Current(), nullptr);
    CallNative("SetRestartAnimGroup", owner, {0xA9u, 3u, I(2)});
    EXPECT_EQ(CAnimPackSelector::Current()->GetAnimPackId(1), (GodID{0xA9, 3}));
    CallNative("PrimeAudioStream", owner, {0x99u, 0x99u});
    EXPECT_TRUE(session->Log().Contains("PrimeAudioStream: God Asset is not valid! 0x99, 0x99"));
}

// The start list's profile hook takes the record's difficulty while the
// game's is unset, and keeps the game's afterwards.
TEST(ProfileStartTest, TheFirstLevelTakesTheRecordsDifficulty) {
    ProfileDefaults();
    SetGameDifficulty(-1);
    GetSettingsRecord()->difficulty = 2;
    ProfileInit();
    EXPECT_EQ(GameDifficulty(), 2);
    GetSettingsRecord()->difficulty = 0;
    ProfileInit();
    EXPECT_EQ(GameDifficulty(), 2);
    SetGameDifficulty(-1);
    ProfileDefaults();
}

// Goertzel power of one frequency over the samples.
double Power(const std::vector<float>& s, double hz) {
    const double w = 2.0 * M_PI * hz / 48000.0, c = 2.0 * std::cos(w);
    double a = 0, b = 0;
    for (float x : s) {
        const double y = x + c * a - b;
        b = a;
        a = y;
    }
    return a * a + b * b - c * a * b;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The demo with --wav: the loop at 440 Hz, the stream at 880 Hz once it is
// primed and started; two runs write the same file.
TEST(SoundWiringDemoTest, TheDemoSoundsItsLoopAndStreamIntoTheWavFile) {
    const std::string dir = (std::filesystem::temp_directory_path() / ("sound-wiring-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    InstallGameHooks();
    std::vector<std::uint8_t> files[2];
    std::string log;
    for (int run = 0; run < 2; ++run) {
        const std::string path = dir + "/demo" + std::to_string(run) + ".wav";
        ASSERT_TRUE(AudioSetWavOutput(path.c_str()));
        {
            DemoLevelSession session(true);
            ASSERT_TRUE(session.Started()) << session.Log().Text();
            Frames(150);
            log = session.Log().Text();
        }
        AudioSetWavOutput(nullptr);
        files[run] = ReadFile(path);
    }
    std::filesystem::remove_all(dir);
    EXPECT_EQ(files[0], files[1]) << "the same run gives the same file";
    EXPECT_NE(log.find("SoundBankLoaded"), std::string::npos);
    EXPECT_NE(log.find("Audio stream 0 (#1)Is PRIMED AND READY"), std::string::npos) << log;
    EXPECT_NE(log.find("Audio stream 0 (#1)Actually Playing"), std::string::npos);

    const std::vector<std::uint8_t>& wav = files[0];
    ASSERT_GT(wav.size(), 44u);
    std::vector<float> left;
    for (std::size_t at = 44; at + 4 <= wav.size(); at += 4)
        left.push_back(static_cast<float>(static_cast<std::int16_t>(wav[at] | (wav[at + 1] << 8))));
    ASSERT_GE(left.size(), 100u * 800u);
    // 440 Hz within 1 Hz: the peak of a fine scan around it.
    double best = 0, bestHz = 0;
    for (double hz = 430.0; hz <= 450.0; hz += 0.1) {
        const double p = Power(left, hz);
        if (p > best) best = p, bestHz = hz;
    }
    EXPECT_NEAR(bestHz, kDemoLoopHz, 1.0);
    EXPECT_GT(Power(left, kDemoStreamHz), best / 1000.0) << "the stream sounds too";
    // 20 dB over everything else.
    for (double hz = 50.0; hz < 6000.0; hz += 37.0) {
        if (std::fabs(hz - 440.0) < 10.0 || std::fabs(hz - 880.0) < 10.0) continue;
        EXPECT_LT(Power(left, hz), best / 100.0) << hz;
    }
}

}  // namespace
