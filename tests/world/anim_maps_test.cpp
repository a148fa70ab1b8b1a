/*
 * Writes animation maps as byte bodies, reads them back into the map types and checks which entry
 * a lookup picks. The usual path is a writer call, a Read object that holds the loaded map for the
 * test's scope, then a lookup with a key and care bytes. The values in the entries differ, so a
 * result shows which entry and which position in it answered. Tests that involve chance seed the
 * random generator first.
 */
#include "animwriter/anim_map_writer.h"
#include "god/god_memory_stream.h"
#include "platform/rw/rp_random.h"
#include "world/animation/anim_maps.h"
#include "world/collision/hit_record.h"
#include "world/collision/explosion_record.h"
#include "world/entity/game_entity.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using namespace animwriter;

// Owns a loaded map until the end of the scope. Sort is compiled in only for map types that have
// it, and asking for it on another type does nothing. The body is mostly a temporary that is gone
// after construction, so lookups depend on what Read took out of it.
template <typename Map>
struct Read {
    explicit Read(const Bytes& body, bool sort = false) {
        GodMemoryStream in(body.data(), body.size());
        map.Read(in);
        if constexpr (requires(Map& m) { m.Sort(); })
            if (sort) map.Sort();
    }
    ~Read() { map.Destroy(); }
    Map map{};
};

// Six key bytes, then the care bytes (1 where given).
std::array<std::uint8_t, 12> Query(std::array<std::uint8_t, 6> key, std::array<std::uint8_t, 6> care) {
    std::array<std::uint8_t, 12> q{};
    std::memcpy(q.data(), key.data(), 6);
    std::memcpy(q.data() + 6, care.data(), 6);
    return q;
}

TEST(AnimMaps, HitDeathEntriesMatchFixedBytesOrGroupsAndRetryWithoutByteZero) {
    // The cases pick one of an entry's four values by (type - 6) + 2 * flag: type 7 with flag 1
    // takes index 3, which is 23 in the second entry.
    const Read<HitDeathMap> m(WriteHitDeathMap({
        {{1, 2, 3, 4, 5, 6}, {10, 11, 12, 13}, std::nullopt},
        {HitDeathGroups({{{7, 8}, {2, 9}, {3}, {4}, {}, {6}}}), {20, 21, 22, 23}, std::nullopt},
        // A pattern that claims more than the data: never matches.
        {{1, 2, 3, 4, 5, 6}, {30, 31, 32, 33}, 200u},
    }));
    EXPECT_EQ(m.map.count, 3u);
    struct Case {
        const char* what;
        std::array<std::uint8_t, 12> query;
        int type, flag;
        std::int16_t want;
    };
    // Trace of the retry: 99 is in no group of byte 0, so byte 0 is left out; 9 is in {2, 9}, the
    // bytes 3, 4 and 6 match, and type 7 without the flag gives 21. With no care bytes set the
    // first entry answers, hence 10.
    const Case cases[] = {
        {"fixed bytes, type 6", Query({1, 2, 3, 4, 5, 0}, {1, 1, 1, 1, 1, 0}), 6, 0, 10},
        {"type 7 looks at byte 5", Query({1, 2, 3, 4, 0, 6}, {1, 1, 1, 1, 0, 1}), 7, 0, 11},
        {"with the flag", Query({1, 2, 3, 4, 5, 0}, {1, 1, 1, 1, 1, 0}), 6, 1, 12},
        {"groups", Query({8, 9, 3, 4, 0, 6}, {1, 1, 1, 1, 0, 1}), 7, 1, 23},
        {"byte 0 matches nothing: retried without it", Query({99, 9, 3, 4, 0, 6}, {1, 1, 1, 1, 0, 1}), 7, 0, 21},
        {"a group of no values never matches its byte", Query({7, 9, 3, 4, 5, 0}, {1, 1, 1, 1, 1, 0}), 6, 0, -1},
        {"uncared bytes do not count", Query({0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}), 6, 0, 10},
        {"other types find nothing", Query({1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}), 5, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(HitDeathMapLookup(&m.map, c.query.data(), c.type, c.flag), c.want) << c.what;

    // A count beyond the body reads nothing.
    Bytes greedy = WriteHitDeathMap({});
    // The map has no entries, so the raised count promises data that the body does not hold.
    greedy[0] = 0xFF;
    const Read<HitDeathMap> none(greedy);
    EXPECT_EQ(none.map.count, 0u);
}

TEST(AnimMaps, ReactionLevelsFromDamageDistanceAndChance) {
    // Of 60 draws about 20 should give 1 and 40 should give 2. That is likely but not certain, so
    // the fixed seed keeps the comparison from changing between runs.
    RpRandomSeed(5);
    HitRecord hit;
    hit.damage = 100.0f;
    int levels[3] = {};
    for (int i = 0; i < 60; ++i) {
        const int l = HitDeathPickVariant(&hit, 5000.0f);  // 1 + 1, then -1 to +1, clamped to 2
        ASSERT_GE(l, 1);
        ASSERT_LE(l, 2);
        ++levels[l];
    }
    EXPECT_GT(levels[1], 0);
    EXPECT_GT(levels[2], levels[1]) << "two draws of three land on 2";
    ExplosionRecord blast;
    blast.damage = -5.0f;
    // A single draw could stay at 1 or below by luck, so the bound is checked over twenty.
    for (int i = 0; i < 20; ++i) EXPECT_LE(HitDeathPickExplosionVariant(&blast, 0.0f), 1);
}

TEST(AnimMaps, PerformanceLookupsFallBackAlongThePairIndex) {
    // The entries are out of key order, so the sort matters: {1, 2, 3, 0, 0, 0} has to come before
    // {1, 2, 3, 4, 5, 6}.
    const Read<PerformanceMap> m(WritePerformanceMap({
                                     {{5, 5, 5, 5, 5, 5}, {{9, {90, 91}}, {1, {10, 11}}}},
                                     {{1, 2, 3, 4, 5, 6}, {{0, {1, 2}}, {13, {130, 131}}, {20, {200, 201}}}},
                                     {{1, 2, 3, 0, 0, 0}, {{0, {7, 8}}}},
                                     {{9, 9, 9, 9, 9, 9}, {}},
                                 }),
                                 true);
    EXPECT_EQ(m.map.entries[0].key[0], 1) << "sorted by key";
    const auto all = Query({1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1});
    const auto five = Query({5, 5, 5, 5, 5, 5}, {1, 1, 1, 1, 1, 1});
    struct Case {
        const char* what;
        std::array<std::uint8_t, 12> query;
        int k, flag;
        std::int16_t want;
    };
    // The flag picks the first or second value of a pair. For k 13 the entry of fives has no pair
    // 13 but has pair 9, so the answer is 90. For k 17 the result is -1 although that entry has a
    // pair 0.
    const Case cases[] = {
        {"pair 13, a", all, 13, 0, 130},
        {"pair 13, b", all, 13, 1, 131},
        {"k 30 tries 0", all, 30, 0, 1},
        {"k 20 is there", all, 20, 0, 200},
        {"k 17 fails at once", all, 17, 0, -1},
        {"k 13 without pair 13 tries 9", five, 13, 0, 90},
        {"k 5 tries 1", five, 5, 1, 11},
        {"an entry without pairs", Query({9, 9, 9, 9, 9, 9}, {1, 1, 1, 1, 1, 1}), 0, 0, -1},
        {"a masked query: uncared bytes count as 0, the first in key order wins", Query({1, 2, 3, 0, 0, 0}, {1, 1, 1, 0, 0, 0}), 0, 0, 7},
        {"a masked query with keys it does not care for finds nothing", Query({1, 2, 3, 4, 0, 0}, {1, 1, 1, 0, 0, 0}),
         0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PerformanceMapLookup(&m.map, c.query.data(), c.k, c.flag), c.want) << c.what;
    // No exact entry: the masks 31, 47 and 15 are tried in turn (31 leaves byte 5 out).
    EXPECT_EQ(PerformanceMapLookup(&m.map, Query({1, 2, 3, 4, 5, 0}, {1, 1, 1, 1, 1, 1}).data(), 20, 0), 200);
}

TEST(AnimMaps, SceneLookupsNeedBothCareBytes) {
    const Read<SceneMap> m(WriteSceneMap({{4, 1, 40, 41}, {1, 9, 10, 11}, {1, 2, 12, 13}}), true);
    std::int16_t second = 0;
    EXPECT_EQ(SceneMapLookup(&m.map, SceneMapQuery{1, 2, 1, 1}, &second), 12);
    EXPECT_EQ(second, 13);
    EXPECT_EQ(SceneMapLookup(&m.map, SceneMapQuery{4, 1, 1, 1}, &second), 40);
    EXPECT_EQ(SceneMapLookup(&m.map, SceneMapQuery{1, 2, 1, 0}, &second), -1) << "one care byte: no search";
    // The second byte alone would fit {1, 2}, so this shows that both are compared.
    EXPECT_EQ(SceneMapLookup(&m.map, SceneMapQuery{2, 2, 1, 1}, &second), -1);
}

TEST(AnimMaps, TransitionRecordsAreDrawnByPercent) {
    // The lookups below reach this sub-entry with 5, 4 and 3, so each of its leading numbers must
    // lead to it.
    const TransitionSubDesc sub{3, 4, 5, {{30, {0xA}}, {70, {0xB, 0xC}}}};
    const TransitionSubDesc other{9, 9, 9, {{100, {}}}};
    const Read<TransitionMap> m(WriteTransitionMap({{7, {other, sub}}}, {{0x12345678, {sub}}}, {{0x0201, {sub}}, {0x0301, {other}}}));
    EXPECT_EQ(m.map.counts[0] + m.map.counts[1] + m.map.counts[2], 4u);
    const TransitionSubEntry* s = m.map.SubEntryA(7, 5);
    ASSERT_NE(s, nullptr);
    // Draw returns the first record whose running sum of percents reaches the threshold. The sums
    // here are 30 and 100, so 31 already falls to the second record, whose data start at index 1.
    EXPECT_EQ(m.map.Draw(s, 30)[1], 0xAu) << "30 reaches the first";
    EXPECT_EQ(m.map.Draw(s, 31)[1], 0xBu) << "31 the second";
    EXPECT_EQ(m.map.Draw(s, 100)[2], 0xCu);
    EXPECT_EQ(m.map.SubEntryA(7, 6), nullptr);
    EXPECT_EQ(m.map.SubEntryA(8, 5), nullptr);
    EXPECT_NE(m.map.SubEntryB(0x12345678, 4), nullptr);
    EXPECT_EQ(m.map.SubEntryC(1, 2, 3), m.map.SubEntryC(1, 2, 3));
    EXPECT_NE(m.map.SubEntryC(1, 2, 3), nullptr);
    // Key 0x0201 is low byte 1 and high byte 2. There is no 0x0701, so the first entry with low
    // byte 1 is used; 0x0301 holds a sub-entry 9 but is not searched after it.
    EXPECT_NE(m.map.SubEntryC(1, 7, 3), nullptr) << "falling back to the low byte alone";
    EXPECT_EQ(m.map.SubEntryC(1, 7, 9), nullptr) << "the first entry of that low byte has no such sub-entry";
    RpRandomSeed(3);
    EXPECT_NE(m.map.FindA(7, 3), nullptr);
    EXPECT_NE(TransitionMapChoose(&m.map, 1, 3, 9), nullptr);

    // Percents that sum below the threshold draw nothing; a cut map keeps the entries that were whole.
    const TransitionSubDesc low{1, 1, 1, {{10, {}}}};
    Bytes cut = WriteTransitionMap({{1, {low}}, {2, {sub}}}, {}, {});
    // The cut falls inside the second entry, so the count read must drop from 2 to 1.
    cut.resize(cut.size() - 6);
    const Read<TransitionMap> partial(cut);
    EXPECT_EQ(partial.map.counts[0], 1u);
    ASSERT_NE(partial.map.SubEntryA(1, 1), nullptr);
    EXPECT_EQ(partial.map.Draw(partial.map.SubEntryA(1, 1), 50), nullptr);
    EXPECT_NE(partial.map.Draw(partial.map.SubEntryA(1, 1), 10), nullptr);
    EXPECT_EQ(partial.map.SubEntryA(2, 3), nullptr);
}

}  // namespace
