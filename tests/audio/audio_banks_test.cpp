/*
 * Checks how sound banks get from disc into the bank slots and out again. Tests write small wave
 * and alias files to a temporary disc, then load them directly with AudioLoadSoundBank or through
 * the request queue, where AudioUpdateBankQueue and LoaderPoll take turns moving the head request
 * on. The results show in shared state: the slot, the alias in the asset database and the log.
 * Order matters in the queue, since the loader can serve a request only after the updates have
 * handed it over.
 */
#include "audio_fixture.h"

#include "audio/audio_layer.h"
#include "audio/play_sound_alias.h"
#include "audio/sound_layer.h"
#include "framework/loader_thread.h"
#include "god/god_database.h"
#include "platform/rwa/rwa_voice.h"
#include "platform/rwa/rwa_wave_dict.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

const GodID kBankA{0xBA, 1};
const GodID kBankB{0xBB, 2};
const GodID kShout{0x5A, 1};

using AudioBanksTest = AudioTest;

// The type is compared before the cast, so an id that is missing or belongs to another kind of
// asset gives null.
GodBasicSoundAlias* Basic(GodID id) {
    GodAsset* a = GodAssetFind(id);
    return a && a->GetType() == GodBasicSoundAlias::kType ? static_cast<GodBasicSoundAlias*>(a) : nullptr;
}

int HeadState() { return AudioBankQueue()[0].state; }

// The numbers sit on the folder edges: 29 is the last bank of 0_29, 30 the first of 30_59 and 59
// its last. File names pad the number to four digits, so 45 gives PS2_0045.
TEST_F(AudioBanksTest, PathsByBankNumber) {
    struct Case {
        int bank;
        const char* wave;
        const char* alias;
    };
    const Case cases[] = {
        {45, "SB_AWD\\30_59\\ENGLISH\\PS2_0045.AWD", "SB_AGD\\30_59\\ENGLISH\\PS2_0045.AGD"},
        {29, "SB_AWD\\0_29\\ENGLISH\\PS2_0029.AWD", "SB_AGD\\0_29\\ENGLISH\\PS2_0029.AGD"},
        {30, "SB_AWD\\30_59\\ENGLISH\\PS2_0030.AWD", "SB_AGD\\30_59\\ENGLISH\\PS2_0030.AGD"},
        {59, "SB_AWD\\30_59\\ENGLISH\\PS2_0059.AWD", "SB_AGD\\30_59\\ENGLISH\\PS2_0059.AGD"},
    };
    for (const Case& c : cases) {
        char wave[kSoundBankPathSize], alias[kSoundBankPathSize];
        BuildSoundBankPaths(alias, wave, c.bank);
        EXPECT_STREQ(wave, c.wave);
        EXPECT_STREQ(alias, c.alias);
    }
    char locate[kAudioPathSize], folder[kAudioPathSize];
    AudioBuildLocatePaths(locate, folder);
    EXPECT_STREQ(locate, "AUDIO\\ENGLISH\\ASLOCATE.AGD");
    EXPECT_STREQ(folder, "AUDIO\\ENGLISH\\");
}

// Three updates take the request from state 0 to 3, the loader's turn moves it to 7, and one more
// update posts the event and pops it.
TEST_F(AudioBanksTest, QueuedBankThroughItsStates) {
    WriteSimpleBank(7, {Record(kShout)});
    AudioQueueSoundBank(Ref(kBankA, 2, 7));
    EXPECT_EQ(HeadState(), 0);
    EXPECT_STREQ(AudioBankQueue()[0].wavePath, "SB_AWD\\0_29\\ENGLISH\\PS2_0007.AWD");
    AudioUpdateBankQueue();
    EXPECT_EQ(HeadState(), 1);
    AudioUpdateBankQueue();
    EXPECT_EQ(HeadState(), 2) << "the slot is empty";
    AudioUpdateBankQueue();
    EXPECT_EQ(HeadState(), 3) << "the loader thread has it";
    AudioUpdateBankQueue();
    EXPECT_EQ(HeadState(), 3);
    LoaderPoll(false);  // the loader thread's turn
    EXPECT_EQ(HeadState(), 7);
    ASSERT_NE(AudioBankSlot(2)->waves, nullptr);
    ASSERT_NE(Basic(kShout), nullptr);
    EXPECT_FALSE(log.Contains("SoundBankLoaded"));
    AudioUpdateBankQueue();
    EXPECT_TRUE(log.Contains("bank 7 in slot 2: SoundBankLoaded"));
    EXPECT_TRUE(AudioBankQueue()[0].IsEmpty()) << "popped";

    // The bank its slot already holds pops at once and loads nothing.
    RwaWaveDict* held = AudioBankSlot(2)->waves;
    AudioQueueSoundBank(Ref(kBankA, 2, 7));
    // Two updates without a LoaderPoll are enough here. The unchanged waves pointer and a
    // bankCount of 1 show that nothing was read or added twice.
    AudioUpdateBankQueue();
    AudioUpdateBankQueue();
    EXPECT_TRUE(AudioBankQueue()[0].IsEmpty());
    EXPECT_EQ(AudioBankSlot(2)->waves, held);
    EXPECT_EQ(Basic(kShout)->bankCount, 1);
}

TEST_F(AudioBanksTest, RefusedDroppedAndMissingBanks) {
    // Slots -1, 6 and 99 miss the range on both sides, while bank -3 comes with a valid slot, so
    // each request is refused for one reason alone.
    AudioQueueSoundBank(Ref(kBankA, -1, 7));
    AudioQueueSoundBank(Ref(kBankA, 6, 7));
    AudioQueueSoundBank(Ref(kBankA, 99, 7));
    AudioQueueSoundBank(Ref(kBankA, 1, -3));
    EXPECT_TRUE(AudioBankQueue()[0].IsEmpty()) << "slots outside 0..5 and negative bank numbers";
    AudioLoadSoundBank(Ref(kBankA, 6, 7), 0);
    AudioLoadSoundBank(Ref(kBankA, 0, -1), 0);
    EXPECT_TRUE(AudioBankSlot(0)->ref.id.first == 0xFFFFFFFFu);

    // Asks for one more than the queue holds. The loop index goes into id.second, so the last
    // entry must show 19 once the request with index 20 is turned away.
    for (int i = 0; i < kSoundBankRequests + 1; ++i) AudioQueueSoundBank(Ref(GodID{0xC0, std::uint32_t(i)}, 1, 9));
    EXPECT_EQ(AudioBankQueue()[kSoundBankRequests - 1].ref.id.second, std::uint32_t(kSoundBankRequests - 1));
    EXPECT_TRUE(log.Contains("queue full")) << "the 21st is dropped";

    // Bank 9 has no files: the slot keeps the ref, and the load still posts.
    for (int i = 0; i < 3; ++i) AudioUpdateBankQueue();
    LoaderPoll(false);
    AudioUpdateBankQueue();
    EXPECT_TRUE(log.Contains("bank 9 in slot 1: SoundBankLoaded"));
    EXPECT_EQ(AudioBankSlot(1)->ref.id, (GodID{0xC0, 0}));
    EXPECT_EQ(AudioBankSlot(1)->waves, nullptr);
    EXPECT_EQ(AudioBankQueue()[0].ref.id.second, 1u) << "the next request moved to the head";
    EXPECT_STREQ(AudioBankQueue()[0].wavePath, "SB_AWD\\0_29\\ENGLISH\\PS2_0009.AWD");
}

// Both alias files carry a record with the same id, so the second load adds a bank entry to the
// existing alias instead of making another one.
TEST_F(AudioBanksTest, AliasOfTwoBanksLivesUntilTheLast) {
    SoundAliasRecord r = Record(kShout);
    r.volume = 80;
    r.pitch = 110;
    r.category = 3;
    WriteSimpleBank(7, {r});
    WriteSimpleBank(8, {r});
    AudioLoadSoundBank(Ref(kBankA, 0, 7), 0);
    AudioLoadSoundBank(Ref(kBankB, 1, 8), 0);
    GodBasicSoundAlias* alias = Basic(kShout);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->bankCount, 2);
    EXPECT_EQ(alias->volume, 80);
    EXPECT_EQ(alias->pitch, 110);
    EXPECT_EQ(alias->category, 3);
    EXPECT_EQ(alias->banks[0].bank, kBankA);
    EXPECT_EQ(alias->banks[1].bank, kBankB);
    // With both banks loaded the search settles on banks[0], the one loaded first. Each bank has
    // its single wave at index 0, so the pointers are what tells them apart.
    EXPECT_EQ(AudioFindWave(alias), AudioBankSlot(0)->waves->Get(0));

    EXPECT_EQ(AudioUnloadSoundBank(0), 1);
    ASSERT_EQ(Basic(kShout), alias) << "the other bank still holds it";
    EXPECT_EQ(alias->bankCount, 1);
    EXPECT_EQ(AudioFindWave(alias), AudioBankSlot(1)->waves->Get(0)) << "the second bank's wave";
    AudioUnloadSoundBank(1);
    EXPECT_EQ(GodAssetFind(kShout), nullptr);
    EXPECT_EQ(AudioUnloadSoundBank(1), 1) << "an empty slot";
}

TEST_F(AudioBanksTest, SubtitlesOfFiveLanguages) {
    SoundAliasRecord r = Record(kShout);
    for (int l = 0; l < 15; ++l) r.subtitles[l] = "line " + std::to_string(l);
    for (int language = 0; language < 15; ++language) {
        // The bank is read from the language's own folder.
        std::string folder = AudioLanguageFolder(language);
        for (char& c : folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const auto& [path, bytes] :
             {std::pair{SoundBankWavePath(7, folder), WriteWaveDict({SoundTone(440.0, 22050, 100)})},
              std::pair{SoundBankAliasPath(7, folder), WriteAliasFile({r})}}) {
            std::string p = path;
            for (char& c : p) c = c == '\\' ? '/' : c;
            disc->Write(p, bytes);
        }
        // The language is set before the load, because the load takes both its folder and its
        // subtitle from it.
        AudioSetLanguages(language);
        AudioLoadSoundBank(Ref(kBankA, 0, 7), 0);
        GodBasicSoundAlias* alias = Basic(kShout);
        ASSERT_NE(alias, nullptr);
        const bool subtitled = language <= 2 || language == 5 || language == 6;
        if (subtitled) {
            ASSERT_NE(alias->subtitle, nullptr) << language;
            EXPECT_EQ(std::string(alias->subtitle), "line " + std::to_string(language));
        } else {
            EXPECT_EQ(alias->subtitle, nullptr) << language;
        }
        AudioUnloadSoundBank(0);
    }
}

TEST_F(AudioBanksTest, AliasFileChecks) {
    // A subtitle without a NUL in its 256 bytes ends at byte 255.
    SoundBytes file = WriteAliasFile({Record(kShout)});
    // The subtitle starts at byte 16 + 12 + 76 = 104, so the fill covers bytes 104 to 359 and
    // leaves no terminator. The load has to end the text itself: 255 characters and the NUL.
    std::memset(file.data() + 16 + 12 + 76, 'x', 256);
    std::vector<SoundWave> waves{SoundTone(440.0, 22050, 100)};
    WriteBank(7, &waves, nullptr);
    disc->Write("SB_AGD/0_29/ENGLISH/PS2_0007.AGD", file);
    AudioLoadSoundBank(Ref(kBankA, 0, 7), 0);
    ASSERT_NE(Basic(kShout), nullptr);
    ASSERT_NE(Basic(kShout)->subtitle, nullptr);
    EXPECT_EQ(std::strlen(Basic(kShout)->subtitle), 255u);
    AudioUnloadSoundBank(0);

    // A count beyond the file's records reads nothing.
    file = WriteAliasFile({Record(kShout)});
    // Byte 12 holds the record count. It now claims 2 where the file has 1, and the whole list is
    // refused, the intact first record included.
    file[12] = 2;
    disc->Write("SB_AGD/0_29/ENGLISH/PS2_0007.AGD", file);
    AudioLoadSoundBank(Ref(kBankA, 0, 7), 0);
    EXPECT_EQ(GodAssetFind(kShout), nullptr);
    EXPECT_TRUE(log.Contains("2 records do not fit the file"));
    EXPECT_NE(AudioBankSlot(0)->waves, nullptr) << "the waves load without aliases";
    AudioUnloadSoundBank(0);

    // A broken wave dictionary leaves the slot without waves; its aliases find none.
    SoundBytes dict = WriteWaveDict(waves);
    dict[24] = 2;  // a format other than 16-bit PCM
    disc->Write("SB_AWD/0_29/ENGLISH/PS2_0007.AWD", dict);
    SoundAliasRecord far = Record(kShout);
    far.waveIndex = 5;
    const std::vector<SoundAliasRecord> farList{far};
    // Null for the waves keeps the broken dictionary just written on the disc and replaces the
    // alias file alone.
    WriteBank(7, nullptr, &farList);
    AudioLoadSoundBank(Ref(kBankA, 0, 7), 0);
    EXPECT_EQ(AudioBankSlot(0)->waves, nullptr);
    ASSERT_NE(Basic(kShout), nullptr);
    EXPECT_EQ(AudioFindWave(Basic(kShout)), nullptr);
    AudioUnloadSoundBank(0);

    // A wave index past the dictionary finds none either.
    WriteBank(7, &waves, nullptr);
    AudioLoadSoundBank(Ref(kBankA, 0, 7), 0);
    ASSERT_NE(AudioBankSlot(0)->waves, nullptr);
    EXPECT_EQ(AudioFindWave(Basic(kShout)), nullptr);
}

TEST_F(AudioBanksTest, UnloadStopsTheVoicesOfItsWaves) {
    SoundAliasRecord r = Record(kShout);
    // Looping keeps the voices from running out on their own, so it is the unload that stops them.
    r.loop = 1;
    WriteSimpleBank(7, {r});
    AudioLoadSoundBank(Ref(kBankA, 0, 7), 0);
    // An entity's manager, and the global one.
    AUDIO::VoiceManager entity;
    const std::int32_t counts[AUDIO::kCategories] = {2, 0, 0, 0, 0, 0, 0, 0};
    entity.SetupCounts(counts);
    GlobalVoices({1});
    SoundPlayResult a = PlaySoundAlias(&entity, kShout, nullptr, 0, nullptr, 0, 0);
    SoundPlayResult b = PlaySoundAlias(Global(), kShout, nullptr, 0, nullptr, 0, 0);
    ASSERT_TRUE(IsVoicePlaying(a.GetVoice()));
    ASSERT_TRUE(IsVoicePlaying(b.GetVoice()));
    AudioUnloadSoundBank(0);
    EXPECT_FALSE(IsVoicePlaying(a.GetVoice()));
    EXPECT_FALSE(IsVoicePlaying(b.GetVoice()));
    // The voice has to let go of the wave as well, because the slot no longer holds the dictionary
    // it came from.
    EXPECT_EQ(a.GetVoice()->wave, nullptr);
    entity.ReleaseVoices();
}

TEST_F(AudioBanksTest, LocateTableAndLevelEndWithABankLoading) {
    std::vector<std::int32_t> table(270, 0);
    table[12] = 5;
    table[269] = 18;
    disc->Write("AUDIO/ENGLISH/ASLOCATE.AGD", WriteLocateTable(table));
    AudioReadLocateTable();
    EXPECT_EQ(StreamLocateTable()[12], 5);
    EXPECT_EQ(StreamLocateTable()[269], 18);

    // The head is with the loader thread: the level end lets it finish
    // before it clears the slots.
    WriteSimpleBank(7, {Record(kShout)});
    AudioQueueSoundBank(Ref(kBankA, 2, 7));
    for (int i = 0; i < 3; ++i) AudioUpdateBankQueue();
    ASSERT_EQ(HeadState(), 3);
    // LoaderPoll was not called here, so the level end itself has to give the loader its turn.
    AudioLevelEnd();
    EXPECT_EQ(AudioBankSlot(2)->waves, nullptr) << "loaded, then unloaded";
    EXPECT_EQ(GodAssetFind(kShout), nullptr);
    EXPECT_FALSE(log.Contains("still loading"));
    AudioLevelInit();

    // A loader that never finishes: the level end waits its 10 s and goes on.
    GetLoaderServices().loadNextSoundBank = nullptr;
    AudioQueueSoundBank(Ref(kBankA, 2, 7));
    for (int i = 0; i < 3; ++i) AudioUpdateBankQueue();
    ASSERT_EQ(HeadState(), 3);
    AudioLevelEnd();
    EXPECT_TRUE(log.Contains("bank 7 still loading at level end"));
    AudioLevelInit();
}

}  // namespace

namespace {

// The alias goes first and its bank second. The unload must get past a list entry whose alias is
// no longer found, and still empty the list.
TEST_F(AudioBanksTest, AnAliasReleasedWithoutItsBankIsLeftAlone) {
    WriteSimpleBank(7, {Record(kShout)});
    AudioLoadSoundBank(Ref(kBankA, 0, 7), 0);
    ASSERT_NE(Basic(kShout), nullptr);
    GodAssetRelease(kShout);
    EXPECT_EQ(AudioUnloadSoundBank(0), 1) << "the slot's node names an alias that is gone";
    EXPECT_EQ(AudioBankSlot(0)->aliases, nullptr);
}

}  // namespace
