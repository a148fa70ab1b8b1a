/*
 * Plays sound aliases against the game's global tables and reads back the voice, stream channel or
 * sequence that results. Leaf aliases are built in place with a bank and a wave, while containers
 * are parsed from record bytes in memory, as game data or level records would bring them. A
 * container holds the ids of its sub-aliases, so each play has to find them again and cope with
 * those that are not loaded. Voices, sequences, streams, the random seed and the run state are
 * shared, so the order of steps within a test matters.
 */
#include "god_fixture.h"

#include "ai/perception/ai_hearing.h"
#include "audio/alias_sequence.h"
#include "audio/audio_banks.h"
#include "audio/audio_stream.h"
#include "audio/play_sound_alias.h"
#include "audio/sound_alias_player.h"
#include "audio/sound_layer.h"
#include "audio/voice_manager.h"
#include "framework/run_state.h"
#include "god/god_alias_list.h"
#include "god/god_basic_sound_alias.h"
#include "god/god_index_sound_alias.h"
#include "god/god_sequence_sound_alias.h"
#include "god/god_sound_set.h"
#include "god/god_stream_sound_alias.h"
#include "god/god_string_pool.h"
#include "god/god_uniform_sound_alias.h"
#include "god/god_weighted_sound_alias.h"
#include "platform/rw/rp_random.h"
#include "platform/rwa/rwa_voice.h"
#include "shell/hud_messages.h"

#include <cstring>
#include <map>
#include <set>

namespace {

// Shared by the aliases from Basic, which use wave 0, and by the fallback alias of the index test,
// which uses wave 1.
const GodID kBank{0xB0, 1};

// A basic alias in bank slot 0, as the bank loader would make it.
GodBasicSoundAlias* Basic(const std::string& key) {
    auto* alias = static_cast<GodBasicSoundAlias*>(GodAssetCreate(GodKey(key), GodBasicSoundAlias::kType));
    // The volume goes in before the bank, because adding a bank from the reduced volume list can
    // lower it.
    alias->volume = 100;
    // The loops over random seeds expect a voice from each play, so this chance must not be what
    // decides their outcome.
    alias->playChance = 100;
    AudioAddAliasBank(alias, kBank, 0);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a pointer.
    EXPECT_TRUE(GodAssetRegister(alias));
    return alias;
}

// A container made by an asset set of the game data command.
template <typename Alias>
Alias* FromSet(const std::string& key, const GodBytes& body) {
    // The body is wrapped in a real record and read back through the stream, so the header
    // supplies the id, just as it would for loaded data.
    GodRecordTree tree(GodKey(key), body);
    GodBytes bytes = GodWriteRecords({tree});
    GodMemoryStream stream(bytes.data(), bytes.size());
    GodRecordHeader header;
    EXPECT_TRUE(GodReadRecordHeader(stream, &header));
    GodAsset* record = GodAssetCreate(header.id, Alias::kType);
    // Registered before the body is read, so the id can already be found when a container refers
    // to itself.
    EXPECT_TRUE(GodAssetRegister(record));
    GodAssetReadSetBody(record, stream, header);
    // The reader must take exactly the body. This also holds for bodies whose count word promises
    // more entries than follow.
    EXPECT_EQ(stream.Remaining(), 0u);
    return static_cast<Alias*>(record);
}

GodID Played(SoundPlayResult r) {
    // A result without a voice becomes the zero id. A comparison with a real id then fails as an
    // ordinary expectation instead of following a null voice.
    GodBasicSoundAlias* alias = r.GetVoice() ? AudioVoiceAlias(r.GetVoice()) : nullptr;
    return alias ? alias->id : GodID{};
}

AUDIO::VoiceManager* Voices() { return AudioGlobalVoiceManager(); }

using GodSoundAliasTest = GodTest;

// One record is played several times with its fields edited in between. The first play has neither
// subtitle nor position, so it checks the wave alone.
TEST_F(GodSoundAliasTest, BasicAliasPlaysItsWaveWithSubtitleAndNoise) {
    GodBasicSoundAlias* alias = Basic("Sounds+Shout");
    SoundPlayResult r = PlaySoundAlias(Voices(), alias->id, nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(Played(r), alias->id);

    // A pool string holds kGodAssetStringSize characters including the terminator, so an unchecked
    // copy has to stay below that.
    alias->subtitle = GodAssetStringAlloc();
    std::strcpy(alias->subtitle, "Get down!");
    alias->heardByAI = 1;
    alias->hearingRange = 30;
    alias->instantNoise = 0;
    alias->noiseKind = 0;
    RwV3d where{1, 2, 3};
    // Messages add up over the test, so the check compares with the count taken just before the
    // play.
    int messages = HudMessageCount();
    r = PlaySoundAlias(Voices(), alias->id, nullptr, 0, &where, 0, 0);
    ASSERT_NE(r.GetVoice(), nullptr);
    EXPECT_EQ(r.GetVoice()->position[2], 3.0f) << "placed at the position";
    EXPECT_STREQ(SubtitleText, "Get down!");
    EXPECT_EQ(HudMessageCount(), messages + 1);
    EXPECT_EQ(HudLastMessageKind(), kHudMessageSubtitle);
    EXPECT_EQ(Voices()->m_subtitleVoice, r.GetVoice());
    EXPECT_EQ(AIHearing::LongSoundCount(), 1) << "a lasting noise while its voice plays";
    // Removing by voice shows which key the noise was stored under, and it brings the count back
    // to 0 for the checks that follow.
    AIHearing::RemoveLongSoundsOf(r.GetVoice());
    EXPECT_EQ(AIHearing::LongSoundCount(), 0) << "tied to that voice";

    alias->instantNoise = 1;
    alias->noiseKind = 1;
    PlaySoundAlias(Voices(), alias->id, nullptr, 0, &where, 0, 0);
    EXPECT_EQ(AIHearing::LongSoundCount(), 0) << "an instant noise is heard once, not kept";

    // Back to a lasting noise, so that the count of 0 cannot come from the noise being an instant
    // one.
    alias->instantNoise = 0;
    RunState = eRunPaused;
    PlaySoundAlias(Voices(), alias->id, nullptr, 0, &where, 0, 0);
    EXPECT_EQ(AIHearing::LongSoundCount(), 0) << "nobody hears while paused";
    alias->instantNoise = 1;

    EXPECT_TRUE(PlaySoundAlias(Voices(), GodKey("Sounds+Unknown"), nullptr, 0, nullptr, 0, 0).IsNone());
    GodBasicSoundAlias* unbanked = static_cast<GodBasicSoundAlias*>(GodAssetCreate(GodKey("NoBank"), 25));
    // Registered, so the id is found. The play returns none because no bank was ever added to the
    // alias.
    GodAssetRegister(unbanked);
    EXPECT_TRUE(PlaySoundAlias(Voices(), unbanked->id, nullptr, 0, nullptr, 0, 0).IsNone()) << "no wave";
}

// The two bank entries fill in order. A further bank is not stored, yet it still decides
// reducedVolume, which is why the second half can go on adding banks to a full alias.
TEST_F(GodSoundAliasTest, AddBankKeepsTwoBanksAndReducesVolume) {
    auto* alias = static_cast<GodBasicSoundAlias*>(GodAssetCreate(GodKey("A"), GodBasicSoundAlias::kType));
    // A new alias marks its empty entries with kNoBank and wave -1, since 0 is a valid wave.
    EXPECT_EQ(alias->banks[0].bank, GodBasicSoundAlias::kNoBank);
    EXPECT_EQ(alias->banks[1].wave, -1);
    AudioAddAliasBank(alias, GodID{1, 10}, 2);
    AudioAddAliasBank(alias, GodID{1, 10}, 4);  // already held: nothing changes
    AudioAddAliasBank(alias, GodID{1, 11}, 3);
    AudioAddAliasBank(alias, GodID{1, 12}, 5);  // a third bank is not recorded
    EXPECT_EQ(alias->banks[0].bank, (GodID{1, 10}));
    EXPECT_EQ(alias->banks[0].wave, 2);
    EXPECT_EQ(alias->banks[1].bank, (GodID{1, 11}));
    EXPECT_EQ(alias->banks[1].wave, 3);

    // The list is global and writable, and a bank counts wherever it stands in it: entries 4 and 5
    // are used here.
    AudioReducedVolumeBankList()[4].id = GodID{2, 20};
    alias->volume = 50;
    AudioAddAliasBank(alias, GodID{2, 20}, 1);
    EXPECT_EQ(alias->reducedVolume, 1);
    // The stored volume itself changes, from 50 to 30. A caller that needs the old value has to
    // keep it before adding the bank.
    EXPECT_EQ(alias->volume, 30);
    // At 100 the next two banks show both rules: an unlisted bank clears the flag, and a listed
    // one sets it again without touching the volume.
    alias->volume = 100;
    AudioAddAliasBank(alias, GodID{2, 21}, 1);
    EXPECT_EQ(alias->reducedVolume, 0);
    AudioReducedVolumeBankList()[5].id = GodID{2, 22};
    AudioAddAliasBank(alias, GodID{2, 22}, 1);
    EXPECT_EQ(alias->reducedVolume, 1);
    EXPECT_EQ(alias->volume, 100) << "full volume stays";
    // This alias was never registered, so the test ends its life by hand: first what it holds,
    // then the record.
    alias->Release();
    GodAssetFreeRecord(alias);
}

TEST_F(GodSoundAliasTest, WeightedPick) {
    GodID missing = GodKey("Missing");
    GodBasicSoundAlias* b = Basic("B");
    GodBasicSoundAlias* c = Basic("C");
    // Pairs are id and weight. Entries that are not loaded keep their place in the arrays, so
    // values[1] belongs to b and values[2] to c.
    auto* alias = FromSet<GodWeightedSoundAlias>(
        "Weighted", GodBodies::ContainerSet({{missing, 1}, {b->id, 0}, {c->id, 3}}));
    // Only c has a weight that counts, so the seed must not matter. If the missing alias's weight
    // of 1 were included, about one draw in four would land on it and play nothing.
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        RpRandomSeed(seed);
        EXPECT_EQ(Played(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0)), c->id);
    }
    // The missing entry still has weight 1, but the loaded ones now add up to 0, and that sum
    // decides.
    alias->values[2] = 0;
    EXPECT_TRUE(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0).IsNone()) << "all weights 0";
    // The array is unsigned, so -5 is stored as 4294967291. Read that way, b would win nearly
    // every draw; read as signed, it drops to 0 and c wins.
    alias->values[1] = static_cast<std::uint32_t>(-5);
    alias->values[2] = 2;
    EXPECT_EQ(Played(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0)), c->id) << "a negative weight counts as 0";

    // Weights 1 and 3: both are picked, about one to three.
    alias->values[1] = 1;
    alias->values[2] = 3;
    std::map<std::uint32_t, int> picks;
    // A fixed seed makes the 400 draws the same on each run, so the bounds below cannot fail by
    // chance.
    RpRandomSeed(7);
    for (int i = 0; i < 400; ++i) ++picks[Played(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0)).second];
    // With weights 1 and 3 the expected counts are 100 and 300. The bounds of 60 and 240 leave
    // room for the spread but still rule out an even split, which would give c about 200.
    EXPECT_GT(picks[b->id.second], 60);
    EXPECT_GT(picks[c->id.second], 240);
}

// The set names four aliases, but B and D are never made, so the choice must fall among the two
// that exist.
TEST_F(GodSoundAliasTest, UniformPickAmongTheLoaded) {
    GodBasicSoundAlias* a = Basic("A");
    GodBasicSoundAlias* c = Basic("C");
    auto* alias = FromSet<GodUniformSoundAlias>("Uniform",
                                                GodBodies::UniformSet({a->id, GodKey("B"), c->id, GodKey("D")}));
    std::set<std::uint32_t> seen;  // second words: one-letter keys share their first
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        RpRandomSeed(seed);
        GodID p = Played(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0));
        EXPECT_TRUE(p == a->id || p == c->id);
        seen.insert(p.second);
    }
    // Both must turn up over the 40 seeds; otherwise a pick that always took the first loaded
    // alias would pass.
    EXPECT_EQ(seen.size(), 2u);
    // The container still lists both ids after the release. Play has to notice that none can be
    // found any more.
    GodAssetRelease(a->id);
    GodAssetRelease(c->id);
    EXPECT_TRUE(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0).IsNone());
}

// The value beside each id is a key here, not a weight. Key 5 stands twice, so the order of the
// entries and what is loaded decide which one plays.
TEST_F(GodSoundAliasTest, IndexAliasPlaysByKey) {
    GodBasicSoundAlias* first = Basic("First");
    GodID second = GodKey("Second");
    GodBasicSoundAlias* third = Basic("Third");
    auto* alias =
        FromSet<GodIndexSoundAlias>("Steps", GodBodies::ContainerSet({{first->id, 5}, {second, 7}, {third->id, 5}}));
    EXPECT_TRUE(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0).IsNone()) << "the plain play plays nothing";
    EXPECT_EQ(Played(PlaySoundAliasIndexed(Voices(), alias->id, 5, nullptr, 0, nullptr, 0, 0)), first->id);
    // With the first match gone, the search goes on to the next entry with key 5 instead of giving
    // up.
    GodAssetRelease(first->id);
    EXPECT_EQ(Played(alias->PlayIndexed(Voices(), 5, nullptr, 0, nullptr, 0, 0)), third->id);
    EXPECT_TRUE(alias->PlayIndexed(Voices(), 7, nullptr, 0, nullptr, 0, 0).IsNone()) << "7's alias is not loaded";
    EXPECT_TRUE(alias->PlayIndexed(nullptr, 5, nullptr, 0, nullptr, 0, 0).IsNone());

    // The level's fallback plays for a key without a match.
    auto* fallback = static_cast<GodBasicSoundAlias*>(GodAssetCreate(GodIndexSoundAlias::kFallbackAlias, 25));
    fallback->playChance = 100;
    AudioAddAliasBank(fallback, kBank, 1);
    GodAssetRegister(fallback);
    // PlayIndexed returns none even when the fallback plays, so its voice has to be looked for in
    // the master voice table.
    auto fallbackVoices = [fallback] {
        int n = 0;
        for (int i = 0; i < kMasterVoiceSlots; ++i) {
            if (AudioMasterAlias(i) == fallback && IsVoicePlaying(AudioMasterVoice(i))) ++n;
        }
        return n;
    };
    EXPECT_TRUE(alias->PlayIndexed(Voices(), 6, nullptr, 0, nullptr, 0, 0).IsNone());
    EXPECT_EQ(fallbackVoices(), 0);
    // The same call with the same unmatched key now starts the fallback. Only this setting
    // differs, and the caller still gets none.
    AudioGlobalSoundSettings().missingEntryWarning = 1;
    EXPECT_TRUE(alias->PlayIndexed(Voices(), 6, nullptr, 0, nullptr, 0, 0).IsNone());
    EXPECT_EQ(fallbackVoices(), 1) << "the fallback plays on a voice of its own";
}

// Each value is the time of its sub-alias within the sequence. A play fills a slot of the global
// table, and the tests read the slot's linked entries.
TEST_F(GodSoundAliasTest, SequenceStartsOncePerFrame) {
    GodBasicSoundAlias* a = Basic("A");
    GodBasicSoundAlias* b = Basic("B");
    auto* alias = FromSet<GodSequenceSoundAlias>(
        "Seq", GodBodies::ContainerSet({{a->id, 20}, {GodKey("Missing"), 5}, {b->id, 10}}));
    RwV3d where{4, 5, 6};
    EXPECT_TRUE(alias->Play(nullptr, nullptr, 0, &where, 0, 0).IsNone());
    EXPECT_TRUE(AliasSequenceTable()[0].IsFree()) << "no voice manager: nothing";

    // The entries are linked by time: at 1, a precedes b at 10, whereas its earlier value of 20
    // would have put it behind.
    alias->values[0] = 1;  // the first sub-alias comes first
    alias->Play(Voices(), nullptr, 0, &where, 0, 0);
    // Slot 0 still has an elapsed time of 0, so this second request finds the sequence waiting to
    // start and adds nothing.
    alias->Play(Voices(), nullptr, 0, &where, 0, 0);
    const AliasSequence* table = AliasSequenceTable();
    EXPECT_FALSE(table[0].IsFree());
    EXPECT_TRUE(table[1].IsFree()) << "the same sequence is not started twice in one frame";
    EXPECT_EQ(table[0].owner, Voices());
    EXPECT_EQ(table[0].position.y, 5.0f);
    // Fatal, because the checks below follow the pointer.
    ASSERT_NE(table[0].head, nullptr);
    EXPECT_EQ(table[0].head->alias, a->id);
    EXPECT_EQ(table[0].head->time, 1.0f);
    ASSERT_NE(table[0].head->next, nullptr);
    EXPECT_EQ(table[0].head->next->alias, b->id);
    EXPECT_EQ(table[0].head->next->next, nullptr) << "sub-aliases that are not loaded are left out";

    AliasSequenceTable()[0].elapsed = 0.5f;  // a frame later it has started
    alias->Play(Voices(), nullptr, 0, &where, 0, 0);
    EXPECT_FALSE(table[1].IsFree());
}

// Each slot is occupied and only slot 3 holds an alias without a subtitle, so a new sequence has
// to displace that one.
TEST_F(GodSoundAliasTest, FullSequenceTableSparesSubtitles) {
    GodBasicSoundAlias* plain = Basic("Plain");
    GodBasicSoundAlias* spoken = Basic("Spoken");
    spoken->subtitle = GodAssetStringAlloc();
    AliasSequence* table = AliasSequenceTable();
    for (int i = 0; i < kAliasSequenceCount; ++i) {
        // A value other than 0 makes the takeover visible: the slot that is reused goes from 1
        // back to 0.
        table[i].elapsed = 1.0f;
        AliasSequenceInsert(&table[i], i == 3 ? plain->id : spoken->id, 0.0f);
    }
    auto* alias = FromSet<GodSequenceSoundAlias>("Seq", GodBodies::ContainerSet({{plain->id, 0}}));
    alias->Play(Voices(), nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(table[3].elapsed, 0.0f) << "the first sequence without a subtitle is taken";
    // Slot 0 comes earlier in the table, but its subtitle protects it.
    EXPECT_EQ(table[0].head->alias, spoken->id);
}

TEST_F(GodSoundAliasTest, StreamAlias) {
    std::uint32_t words[9] = {0, 0, 1, 1, 80, 0, 12, 0, 0};  // duck, slot 1, volume 80, stream 12
    GodRecordTree tree(GodKey("Music"), GodBodies::StreamAliasSet(words));
    // The nested record follows the alias's own data in the stream, and the body reader must step
    // over it as well.
    tree.Nest(GodRecordTree(GodKey("Music+Variant"), GodBytes(8, 0)));
    GodBytes bytes = GodWriteRecords({tree});
    // This record marks the end. Stopping early would leave more bytes than its size, reading too
    // far would leave fewer. FromSet does not fit here, because it expects an empty stream.
    GodBytes after = GodWriteRecords({GodRecords::Value(GodKey("After"), 3)});
    bytes.insert(bytes.end(), after.begin(), after.end());
    GodMemoryStream stream(bytes.data(), bytes.size());
    GodRecordHeader header;
    ASSERT_TRUE(GodReadRecordHeader(stream, &header));
    auto* alias = static_cast<GodStreamSoundAlias*>(GodAssetCreate(header.id, GodStreamSoundAlias::kType));
    GodAssetRegister(alias);
    GodAssetReadSetBody(alias, stream, header);
    EXPECT_EQ(stream.Remaining(), after.size()) << "its nested record is consumed, no more";
    EXPECT_EQ(alias->streamSlot, 1u);
    EXPECT_EQ(alias->streamNumber, 12);
    EXPECT_EQ(alias->volume, 80u);

    // Stream numbers are located through this table: entry 5 for stream 12 leads to the file name
    // checked below, while entry 19 at the end of the test plays nothing.
    StreamLocateTable()[12] = 5;
    AudioStream* channel = AudioStream::Get(1);
    EXPECT_TRUE(PlaySoundAlias(Voices(), alias->id, nullptr, 0, nullptr, 0, 0).IsStream());
    EXPECT_STREQ(channel->path, "AUDIO\\ENGLISH\\PS2_1s2.rws");
    EXPECT_EQ(channel->state, AudioStream::kStateStart);
    EXPECT_EQ(channel->request, alias);
    // Volume 80 of 100 gives a gain of 0.8. The current gain equals the target, so the stream
    // starts at its level without a fade.
    EXPECT_EQ(channel->gains.target[0], 0.8f);
    EXPECT_EQ(channel->gains.current[0], 0.8f);
    EXPECT_TRUE(channel->gains.hasAlias);
    EXPECT_EQ(DuckActive, 1);

    // Again while it plays: nothing; while primed: played.
    channel->state = 7;
    EXPECT_TRUE(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0).IsNone());
    channel->state = AudioStream::kStatePrimed;
    EXPECT_TRUE(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0).IsStream());
    EXPECT_EQ(channel->state, AudioStream::kStatePlayPrimed);
    channel->state = AudioStream::kStatePriming;
    // A play during priming returns none but still clears this flag, so the result alone does not
    // tell that the call had an effect.
    channel->prime = 1;
    EXPECT_TRUE(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0).IsNone());
    EXPECT_EQ(channel->prime, 0);

    // Out of range: nothing plays.
    alias->streamSlot = 3;
    EXPECT_TRUE(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0).IsNone());
    alias->streamSlot = 1;
    // The count is one past the last index, so a lookup with it would read beyond the table.
    alias->streamNumber = kStreamLocateCount;
    EXPECT_TRUE(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0).IsNone());
    alias->streamNumber = 12;
    StreamLocateTable()[12] = 19;
    EXPECT_TRUE(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0).IsNone());

    // The channel holds a plain pointer to the alias, which would dangle after the release if it
    // were not cleared.
    GodAssetRelease(alias->id);
    EXPECT_EQ(channel->request, nullptr) << "the channel lets go of a released alias";
}

TEST_F(GodSoundAliasTest, SetCountsAreBoundedByTheBody) {
    // The count word claims a million entries, but only one id and weight follow. Trusting the
    // word would read past the body and reserve far too much memory.
    GodBytes body = GodBody().U32(1000000).Id(GodKey("Only")).U32(4);
    auto* alias = FromSet<GodWeightedSoundAlias>("Greedy", body);
    EXPECT_EQ(alias->count, 1);
    EXPECT_EQ(alias->ids[0], GodKey("Only"));
    // Read as signed, this count is -1, and multiplied by an entry size in 32 bits it wraps, so it
    // must be bounded before either happens.
    auto* uniform = FromSet<GodUniformSoundAlias>("Greedy+U", GodBody().U32(0xFFFFFFFF).Id(GodKey("Only")));
    EXPECT_EQ(uniform->count, 1);
    auto* empty = FromSet<GodUniformSoundAlias>("Empty", GodBody().U32(0));
    EXPECT_EQ(empty->count, 0);
    // With no entries there is nothing to draw from, and the play has to end before it picks an
    // index.
    EXPECT_TRUE(empty->Play(Voices(), nullptr, 0, nullptr, 0, 0).IsNone());
}

TEST_F(GodSoundAliasTest, ContainersFromLevelRecords) {
    GodBasicSoundAlias* x = Basic("X");
    GodBasicSoundAlias* y = Basic("Y");
    // Both containers are requested first, so that they are waiting when the level's records are
    // delivered.
    GodAssetRequestByName("Level+Weighted", GodWeightedSoundAlias::kType, nullptr, nullptr, nullptr);
    GodAssetRequestByName("Level+Uniform", GodUniformSoundAlias::kType, nullptr, nullptr, nullptr);
    Deliver({GodRecords::AliasContainer("Level+Weighted", {{x->id, 0}, {y->id, 9}}, false),
             GodRecords::AliasContainer("Level+Uniform", {{y->id, 0}}, true)});

    auto* weighted = static_cast<GodWeightedSoundAlias*>(GodAssetFindByName("Level+Weighted"));
    ASSERT_NE(weighted, nullptr);
    ASSERT_EQ(weighted->count, 2);
    EXPECT_EQ(weighted->ids[0], x->id);
    EXPECT_EQ(weighted->values[1], 9u);
    EXPECT_NE(weighted->rawList, nullptr);
    // With weights 0 and 9 the result is certain, so no seed is set.
    EXPECT_EQ(Played(weighted->Play(Voices(), nullptr, 0, nullptr, 0, 0)), y->id);
    // Lists, entries, references and values are not kept.
    EXPECT_EQ(GodAssetFindByName("Level+Weighted+List"), nullptr);
    EXPECT_EQ(GodAssetFindByName("Level+Weighted+Entry+0"), nullptr);
    EXPECT_EQ(GodAssetFindByName("Level+Weighted+Ref+0"), nullptr);
    EXPECT_EQ(GodAssetFindByName("Level+Weighted+Value+1"), nullptr);

    auto* uniform = static_cast<GodUniformSoundAlias*>(GodAssetFindByName("Level+Uniform"));
    ASSERT_NE(uniform, nullptr);
    EXPECT_EQ(Played(uniform->Play(Voices(), nullptr, 0, nullptr, 0, 0)), y->id);
    GodID none;
    // Writes the id of the first record still waited for. A helper record left behind here would
    // keep a level load from finishing.
    GodAssetFirstPending(&none);
    EXPECT_TRUE(none.IsNone()) << "nothing left waiting";
}

TEST_F(GodSoundAliasTest, AContainerThatHoldsItselfStops) {
    // The only entry carries the container's own id, so the lookup finds the container again.
    // Without a limit, Play would call itself until the stack ran out.
    auto* alias = FromSet<GodUniformSoundAlias>("Loop", GodBodies::UniformSet({GodKey("Loop")}));
    EXPECT_TRUE(alias->Play(Voices(), nullptr, 0, nullptr, 0, 0).IsNone());
}

TEST_F(GodSoundAliasTest, SoundSetSlotsByKind) {
    GodID setId = GodKey("Tank+Sounds");
    auto* set = static_cast<GodSoundSet*>(GodAssetRequest(setId, GodSoundSet::kType, nullptr, nullptr, nullptr));
    // The set's references go through two steps: the body names a reference record by kind, and
    // that record names the alias. Only the alias id is stored, so the sounds need not be loaded.
    GodRecordTree tree(setId, GodBodies::Refs({{7, GodKey("Start+Ref")}, {5, GodKey("Fire+Ref")}, {16, GodKey("Odd")}}));
    tree.Nest(GodRecords::Ref(GodKey("Start+Ref"), GodKey("Sounds+EngineStart")));
    tree.Nest(GodRecords::Ref(GodKey("Fire+Ref"), GodKey("Sounds+Fire")));
    Deliver({tree});
    EXPECT_EQ(set->aliases[0], GodKey("Sounds+EngineStart"));
    EXPECT_EQ(set->aliases[14], GodKey("Sounds+Fire"));
    // Kinds are not slots: 7 goes to slot 0, 13 to 6 and 5 to 14. Kind 16 has no slot, so its
    // reference is never asked for.
    EXPECT_EQ(GodSoundSet::SlotOfKind(13), 6);
    EXPECT_EQ(GodSoundSet::SlotOfKind(16), -1);
    EXPECT_EQ(GodAssetFindPending(GodKey("Odd")), nullptr);
}

}  // namespace
