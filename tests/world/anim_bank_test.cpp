/*
 * Builds small animation banks in memory, some with single fields made wrong, and checks what the
 * bank parser keeps of them. The tests write a Bank, parse it on the heap or into a fixed buffer,
 * and look clips up by the hash of their name. The two ways differ on failure: a heap parse yields
 * no bank, while a buffer keeps the entries read before the failure and can still be searched.
 * Clips that are found are then checked through their track descriptors, their events or the pose
 * of an interpolator.
 */
#include "anim_fixture.h"
#include "stream_length_probe.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "framework/game_data_command.h"
#include "platform/rw/rw_stream.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_interpolator.h"
#include "world/animation/anim_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace animwriter;

Entry Of(const Clip& clip) { return Entry{clip, 0}; }
Entry Other(std::uint32_t type) { return Entry{std::nullopt, type}; }

Bank BankOf(std::vector<Entry> entries) {
    Bank b;
    b.entries = std::move(entries);
    return b;
}

// Returns null when the name is not in the bank, so callers can test the clip alone. If events is
// given, it receives the clip's event list, or null when the clip has none.
const AnimClip* Find(const AnimBank* bank, const std::string& name, const AnimEventList** events = nullptr) {
    const AnimClip* clip = nullptr;
    return AnimBankFind(bank, AnimKey(name), &clip, events) ? clip : nullptr;
}

// The rotation of the clip's first rotated node at a time.
Quat RotationAt(const AnimClip* clip, float time) {
    AnimInterpolator* ip = AnimInterpolatorCreatePooled(kAnimScratchSlotPose);
    EXPECT_TRUE(ip && ip->Bind(clip));
    ip->SetTime(false, time);
    AnimPose& pose = *ip->pose;
    int node = 0;
    while (node < 64 && !pose.HasRotation(node)) ++node;
    // A clip that rotates none of the 64 nodes counts as the identity rotation. The value is
    // copied out before the interpolator through which the pose is reached is freed.
    const Quat q = node < 64 ? pose.Rotation(node) : Quat{0, 0, 0, 1};
    AnimInterpolatorFree(ip);
    return q;
}

// Reads the 32-bit word at the offset that AnimTrackFind() gives within the clip's key block. The
// clip must not be null and must have a key block.
std::uint32_t Descriptor(const AnimClip* clip, int track) {
    const std::uint8_t* block = AnimClipKeyBlock(clip);
    return AnimLoadU32(block + AnimTrackFind(block, clip->keyBlockSize, track));
}

using AnimBankTest = AnimTest;

TEST_F(AnimBankTest, NamesHashCutAndUpperCasedAndBanksHaveFolders) {
    EXPECT_EQ(AnimKey("SP_M1_FOO.ANM"), AnimKey("sp_m1_foo"));
    EXPECT_NE(AnimKey("SP_M1_FOO"), AnimKey("SP_M1_FOE"));
    AnimBank* bank = HeapBank(BankOf({Of(TurningClip("sp_walk.anm", 1.0f))}));
    ASSERT_NE(bank, nullptr);
    const AnimBankEntry* entry = nullptr;
    // The callback keeps the address of the last entry visited, and this bank has just one. It
    // captures nothing, so the result goes out through the void pointer.
    AnimBankForAllEntries(
        bank, [](const AnimBankEntry& e, void* out) { *static_cast<const AnimBankEntry**>(out) = &e; }, &entry);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, "SP_WALK");
    EXPECT_NE(Find(bank, "Sp_Walk"), nullptr);

    struct Path {
        const char* name;
        const char* path;
    };
    const Path paths[] = {
        {"SP_M1_FOO", "ANIMGRPS\\SP_M1\\SP_M1_FOO"},
        {"sp_m1_foo", "ANIMGRPS\\SP_M1\\SP_M1_FOO"},
        {"IDLE", "ANIMGRPS\\IDLE"},
        {"AB_", "ANIMGRPS\\AB_\\AB_"},
    };
    for (const Path& p : paths) {
        char out[64];
        AnimBankPath(p.name, out, sizeof out);
        EXPECT_STREQ(out, p.path);
    }
}

TEST_F(AnimBankTest, SlotBuffersHoldBanksExactlyToTheirCapacity) {
    const Bank one = BankOf({Of(TurningClip("A", 1.0f))});
    bool ok = false;
    const AnimBank* roomy = BufferBank(one, 4096, &ok);
    ASSERT_TRUE(ok);
    // The room one clip needs is measured in a roomy buffer first, so that the cases below can be
    // set to the exact limit and one byte past it.
    const std::uint32_t used = roomy->used;
    EXPECT_EQ(roomy->nextFree, used);
    EXPECT_EQ(roomy->capacity, 4096u);

    struct Case {
        const char* what;
        const Bank& bank;
        std::uint32_t size;
        bool parses;
    };
    const Bank empty = BankOf({});
    // An empty bank allocates nothing after its 300-byte header, so it may fill the buffer
    // exactly. An allocation has to end below the capacity, so a bank with a clip needs used + 1.
    const Case cases[] = {
        {"a 300-byte slot holds an empty bank", empty, 300, true},
        {"but no animation", one, 300, false},
        {"an allocation ending exactly at the capacity fails", one, used, false},
        {"one byte more is enough", one, used + 1, true},
        {"a buffer below the header holds nothing", empty, 299, false},
    };
    for (const Case& c : cases) {
        BufferBank(c.bank, c.size, &ok);
        EXPECT_EQ(ok, c.parses) << c.what;
    }
}

TEST_F(AnimBankTest, EntriesOfOtherTypesAndBadFilesAndHiddenNames) {
    // An entry of another type takes 12 bytes and counts toward the total.
    Bank counted = BankOf({Other(7), Of(TurningClip("B", 1.0f))});
    EXPECT_NE(Find(HeapBank(counted), "B"), nullptr);
    counted.entryCount = 1;
    EXPECT_EQ(Find(HeapBank(counted), "B"), nullptr) << "only the first entry is read";
    counted.entryCount = -3;
    EXPECT_NE(HeapBank(counted), nullptr) << "a negative count is no entries";

    Bank wrong = BankOf({Of(TurningClip("C", 1.0f))});
    wrong.chunkType = 0x42A2;
    EXPECT_EQ(HeapBank(wrong), nullptr);

    // An unknown scheme fails the parse; in a buffer what came before stays.
    Clip foreign = TurningClip("FOREIGN", 1.0f);
    foreign.scheme = 0x9999;
    bool ok = true;
    // ok becomes false, yet the pointer still leads to the buffer, so the clips parsed before the
    // unknown scheme can be looked up.
    const AnimBank* partial = BufferBank(BankOf({Of(TurningClip("FIRST", 1.0f)), Of(foreign)}), 4096, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(Find(partial, "FIRST"), nullptr);
    EXPECT_EQ(Find(partial, "FOREIGN"), nullptr);
    Clip oldVersion = TurningClip("OLD", 1.0f);
    oldVersion.version = 0x100;
    EXPECT_EQ(HeapBank(BankOf({Of(oldVersion)})), nullptr);

    // A later clip of the same name hides the earlier.
    Clip late = TurningClip("same.anm", 2.0f);
    const AnimBank* two = HeapBank(BankOf({Of(TurningClip("SAME", 1.0f)), Of(late)}));
    ASSERT_NE(Find(two, "SAME"), nullptr);
    EXPECT_EQ(Find(two, "SAME")->duration, 2.0f);
    EXPECT_EQ(AnimClipBankBase(Find(two, "SAME")), reinterpret_cast<const std::uint8_t*>(two));
}

TEST_F(AnimBankTest, AKeyBlockSizeNoBankCanHoldFailsTheParseWhateverTheStreamsLength) {
    // A stream of unknown length bounds nothing; sizes just below 2^32
    // would round up to a few bytes.
    for (std::uint32_t size : {0xFFFFFFFDu, 0xFFFFFFFEu, 0xFFFFFFFFu, 0x40000000u}) {
        // The first three sizes wrap when rounded up to a multiple of 4 in 32 bits: 0xFFFFFFFD + 3
        // is 0. The fourth, one gigabyte, does not wrap and is simply too large.
        SCOPED_TRACE(size);
        Clip huge = TurningClip("HUGE", 1.0f);
        huge.blockSizeWord = size;
        const Bytes bytes = WriteBank(BankOf({Of(TurningClip("FIRST", 1.0f)), Of(huge)}));
        RwMemory memory{const_cast<std::uint8_t*>(bytes.data()), static_cast<RwUInt32>(bytes.size())};
        for (bool heap : {true, false}) {
            RwStream* stream = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
            // As a size_t, -1 is the largest value, so the stream's length refuses nothing and the
            // bank's own room has to.
            RwGodStream in(stream, static_cast<std::size_t>(-1));
            alignas(16) static std::uint8_t buffer[8192];
            AnimBank* bank = AnimBankParse(in, heap ? nullptr : buffer, heap ? 0 : sizeof buffer);
            RwStreamClose(stream, nullptr);
            EXPECT_EQ(bank, nullptr);
            EXPECT_STREQ(AnimBankLastParseError(), "entry 1 does not fit the bank's room");
            if (!heap) {
                // The parse returned null, so the buffer itself is read as the bank. Entries are
                // counted from 0, which makes the refused one entry 1.
                EXPECT_NE(Find(reinterpret_cast<AnimBank*>(buffer), "FIRST"), nullptr) << "what came before stays";
            }
        }
    }
}

// A clip's key block of 16 MB in a file of a few hundred bytes: over a file
// stream its length refuses the clip before the bank's room is taken for
// it, and a stream whose length cannot be learned is not read at all.
TEST_F(AnimBankTest, AKeyBlockSizePastTheFileIsRefusedByTheFilesLength) {
    Clip big = TurningClip("BIG", 1.0f);
    big.blockSizeWord = 16u << 20;
    const Bytes bytes = WriteBank(BankOf({Of(TurningClip("FIRST", 1.0f)), Of(big)}));
    TempDisc disc;
    disc.Write("ANIMGRPS/BIG", std::vector<unsigned char>(bytes.begin(), bytes.end()));
    for (bool tells : {true, false}) {
        SCOPED_TRACE(tells ? "a file whose length is known" : "a file table without tell");
        // Held in an optional that lives for this turn of the loop, so the file table without tell
        // covers the opening, reading and closing of the stream.
        std::optional<NoFileTell> noTell;
        if (!tells) noTell.emplace();
        RwStream* stream = RwStreamOpen(rwSTREAMFILENAME, rwSTREAMREAD, "ANIMGRPS\\BIG");
        ASSERT_NE(stream, nullptr);
        LogCapture log;
        RwGodStream in(stream, "the big bank");
        alignas(16) static std::uint8_t buffer[8192];
        EXPECT_EQ(AnimBankParse(in, tells ? nullptr : buffer, tells ? 0 : sizeof buffer), nullptr);
        RwStreamClose(stream, nullptr);
        if (tells) {
            EXPECT_STREQ(AnimBankLastParseError(), "entry 1 is cut short") << "before its room is asked for";
        } else {
            EXPECT_TRUE(log.Contains("the big bank: the stream's length cannot be learned")) << log.Text();
            EXPECT_STREQ(AnimBankLastParseError(), "the file does not start with an animation bank chunk");
        }
    }
}

TEST_F(AnimBankTest, ClipsThatCannotPlayAreLeftOutAndGiveTheirRoomBack) {
    const Clip next = TurningClip("NEXT", 1.0f);
    bool ok = false;
    // The room used by NEXT alone is the measure: a refused clip in front of it has to leave used
    // at the same value.
    const std::uint32_t alone = BufferBank(BankOf({Of(next)}), 8192, &ok)->used;
    ASSERT_TRUE(ok);
    auto refused = [](auto change) {
        Clip c = TurningClip("BAD", 1.0f);
        change(c);
        return c;
    };
    const Clip cases[] = {
        refused([](Clip& c) { c.duration = 0.0f; }),
        refused([](Clip& c) { c.duration = -1.0f; }),
        refused([](Clip& c) { c.keys.nodeCount = 65; }),
        refused([](Clip& c) { c.keys.rotationCount = 3; }),
        refused([](Clip& c) { c.keys.translationMask = 6; }),
        refused([](Clip& c) { c.rawBlock = Bytes(10, 0); }),
    };
    for (const Clip& bad : cases) {
        const AnimBank* bank = BufferBank(BankOf({Of(bad), Of(next)}), 8192, &ok);
        // Unlike an unknown scheme or version, these errors do not fail the parse; only the clip
        // is dropped, and reading goes on behind it.
        EXPECT_TRUE(ok);
        EXPECT_EQ(Find(bank, "BAD"), nullptr);
        EXPECT_NE(Find(bank, "NEXT"), nullptr) << "the clip after it is read in step";
        EXPECT_EQ(bank->used, alone) << "the refused clip holds no room";
        EXPECT_NE(Find(HeapBank(BankOf({Of(bad), Of(next)})), "NEXT"), nullptr);
    }
    Clip noKeys = TurningClip("NOKEYS", 1.0f);
    // An empty block is not treated like the 10 zero bytes above: the clip stays in the bank, with
    // a null key block.
    noKeys.rawBlock = Bytes{};
    const AnimClip* bare = Find(HeapBank(BankOf({Of(noKeys)})), "NOKEYS");
    ASSERT_NE(bare, nullptr) << "a clip without a key block plays nothing but is kept";
    EXPECT_EQ(AnimClipKeyBlock(bare), nullptr);
}

TEST_F(AnimBankTest, SharedTracksResolveOnlyToEarlierEntriesWithThatTrack) {
    Clip source = TurningClip("SOURCE", 1.0f, 2);
    // Both keys hold the same rotation, 60 degrees about x (sin 30 = 0.5, cos 30 = 0.866), so a
    // clip sharing this track shows x = 0.5 at whatever time between them it is sampled.
    source.keys.rotations[1].keys = {RotationKey{0.5f, 0, 0, 0.8660254f, 0}, RotationKey{0.5f, 0, 0, 0.8660254f, 60}};
    auto sharing = [](const std::string& name, SharedTrack ref) {
        Clip c = TurningClip(name, 1.0f, 2);
        // The track's own keys are removed, so keys can come only from the reference, which gives
        // entry, track and key count in that order.
        c.keys.rotations[0].keys.clear();
        c.keys.rotations[0].shared = ref;
        return c;
    };
    Clip forged = TurningClip("FORGED", 1.0f, 2);
    forged.keys.rotations[0].keys.clear();
    forged.keys.rotations[0].descriptor = 0x80000100u;  // looks resolved: an offset from the file
    Clip refusedSource = TurningClip("REFUSED", 0.0f, 2);
    // The references name positions in this list, so an entry added in the middle shifts the
    // numbers of those after it.
    const Bank bank = BankOf({
        Of(source),                                 // 0
        Of(sharing("GOOD", {0, 1, 2})),             // 1: track 1 of entry 0
        Of(sharing("AHEAD", {3, 0, 2})),            // 2: entry 3 is not read yet
        Of(sharing("SELF", {3, 0, 2})),             // 3: itself
        Of(sharing("NOTRACK", {0, 9, 2})),          // 4: entry 0 has three tracks
        Of(refusedSource),                          // 5: refused, no track
        Of(sharing("TOREFUSED", {5, 0, 2})),        // 6
        Of(sharing("NOCOUNT", {0, 1, 0})),          // 7: a reference claims keys
        Of(forged),                                 // 8
        Of(sharing("CHAIN", {1, 0, 2})),            // 9: track 0 of GOOD, itself shared
        Other(5),                                   // 10
    });
    for (AnimBank* parsed : {HeapBank(bank), BufferBank(bank, 8192)}) {
        const AnimClip* good = Find(parsed, "GOOD");
        ASSERT_NE(good, nullptr);
        const std::uint32_t d = Descriptor(good, 0);
        EXPECT_EQ(d & kAnimTrackShared, kAnimTrackShared);
        EXPECT_EQ(d & kAnimTrackUnresolved, 0u) << "resolved once";
        const Quat q = RotationAt(good, 0.5f);
        EXPECT_NEAR(q.x, 0.5f, 1e-4f) << "the keys of the source's node 1";
        // CHAIN refers to GOOD, whose track already leads to SOURCE's keys. It ends up with the
        // same descriptor, so no second step is left for playback.
        EXPECT_EQ(Descriptor(Find(parsed, "CHAIN"), 0), d) << "a chain names the keys at its end";
        for (const char* none : {"AHEAD", "SELF", "NOTRACK", "TOREFUSED", "NOCOUNT", "FORGED"}) {
            // A reference that cannot be resolved is set to 0: the clip stays in the bank and
            // shows the identity rotation instead of following a bad offset.
            EXPECT_EQ(Descriptor(Find(parsed, none), 0), 0u) << none << " has no keys";
            const Quat identity = RotationAt(Find(parsed, none), 0.5f);
            EXPECT_EQ(identity.w, 1.0f) << none;
        }
    }
}

TEST_F(AnimBankTest, TheEntryTableForSharedTracksIsBounded) {
    // LATE is entry 1100, counted from 0; a bound on the table must not keep later clips from
    // being read.
    std::vector<Entry> entries(1100, Other(2));
    entries.push_back(Of(TurningClip("LATE", 1.0f)));
    EXPECT_NE(Find(HeapBank(BankOf(entries)), "LATE"), nullptr);
}

TEST_F(AnimBankTest, EventsAreInSecondsAndFoundInListOrder) {
    Clip clip = TurningClip("EV", 1.0f);
    clip.events.clear();
    // There are 120 ticks a second, so 30, 60 and 90 become 0.25, 0.5 and 0.75 s. The tick is also
    // stored as data, which tells the two events with id 10 apart.
    for (auto [id, tick] : {std::pair<int, int>{10, 30}, {20, 60}, {10, 90}}) {
        Event e;
        e.id = static_cast<std::uint16_t>(id);
        e.tick = static_cast<std::int16_t>(tick);
        e.data[0] = static_cast<std::uint32_t>(tick);
        clip.events.push_back(e);
    }
    const AnimEventList* events = nullptr;
    ASSERT_NE(Find(HeapBank(BankOf({Of(clip)})), "EV", &events), nullptr);
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->count, 3u);
    // An id of -1 matches events of whatever id, and the time is inclusive: 0.5 finds tick 60,
    // while 0.51 goes on to tick 90.
    const AnimEvent* e = AnimEventFind(events, -1, 0.5f);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->time, 0.5f) << "tick 60 is half a second";
    EXPECT_EQ(e->id, 20u);
    EXPECT_EQ(AnimEventFind(events, -1, 0.51f)->data[0], 90u);
    EXPECT_EQ(AnimEventFind(events, 10, 0.3f)->data[0], 90u);
    EXPECT_EQ(AnimEventFind(events, 30, 0.0f), nullptr);
    EXPECT_EQ(AnimEventFindNext(events, AnimEventFind(events, 20, 0.0f))->data[0], 90u);
    EXPECT_EQ(AnimEventFindNext(events, AnimEventFind(events, -1, 0.7f)), nullptr);

    // Only the low 16 bits count, as a signed number; a negative count is 0.
    Clip negative = TurningClip("NEG", 1.0f);
    negative.events.clear();
    // As a signed 16-bit number 0xFFFF is -1, which counts as 0 and gives no list; of 0xABCD0003
    // below only the 3 remains.
    negative.eventCountWord = 0xFFFF;
    Clip high = clip;
    high.name = "HIGH";
    high.eventCountWord = 0xABCD0003;
    const AnimBank* bank = HeapBank(BankOf({Of(negative), Of(high), Of(TurningClip("AFTER", 1.0f))}));
    ASSERT_NE(Find(bank, "NEG", &events), nullptr);
    EXPECT_EQ(events, nullptr);
    ASSERT_NE(Find(bank, "HIGH", &events), nullptr);
    EXPECT_EQ(events->count, 3u);
    // AFTER is found only if the parser left both odd entries at the right place in the stream.
    EXPECT_NE(Find(bank, "AFTER"), nullptr);
}

TEST_F(AnimBankTest, AShortEventListIsDroppedOnTheHeapAndKeptInABuffer) {
    Clip cut = TurningClip("CUT", 1.0f);
    cut.eventCountWord = 4;  // one event follows, then the file ends
    const Bank bank = BankOf({Of(cut)});
    const AnimEventList* events = nullptr;
    // Running out of file inside the event list does not fail the parse: the clip is found both
    // ways and only its list differs.
    ASSERT_NE(Find(HeapBank(bank), "CUT", &events), nullptr);
    EXPECT_EQ(events, nullptr);
    ASSERT_NE(Find(BufferBank(bank, 4096), "CUT", &events), nullptr);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->count, 1u) << "only what was read";
    EXPECT_EQ(AnimEventsOf(events)[0].id, 3u);

    // A file cut inside an entry fails; the entries before it stay.
    Bytes bytes = WriteBank(BankOf({Of(TurningClip("WHOLE", 1.0f)), Of(TurningClip("HALF", 1.0f))}));
    // Losing 40 bytes at the end cuts into HALF and leaves WHOLE untouched, so the second entry
    // fails while the first can still be found.
    bytes.resize(bytes.size() - 40);
    alignas(16) static std::uint8_t buffer[4096];
    GodMemoryStream in(bytes.data(), bytes.size());
    EXPECT_EQ(AnimBankParse(in, buffer, sizeof buffer), nullptr);
    EXPECT_NE(Find(reinterpret_cast<AnimBank*>(buffer), "WHOLE"), nullptr);
    EXPECT_EQ(Find(reinterpret_cast<AnimBank*>(buffer), "HALF"), nullptr);
    EXPECT_NE(std::strstr(AnimBankLastParseError(), "cut short"), nullptr);
}

}  // namespace
