/*
 * Follows records through the asset database: a request queues an id and makes its record, Deliver
 * feeds a built stream to the reader, and the callbacks' answers decide whether the filled record
 * stays. The later tests turn to damaged or oddly sized streams, and then to the tables beside the
 * database: shared file data, pooled strings and the semaphore. Pending requests, record memory
 * and the tables are global state, so the order of request, delivery and check matters within a
 * test. Several checks compare free counts or heap bytes to show that refused or declined records
 * give their memory back.
 */
#include "god_fixture.h"

#include "core/general_heap.h"
#include "god/god_asset_factory.h"
#include "god/god_file_info.h"
#include "god/god_semaphore.h"
#include "god/god_set.h"
#include "god/god_sound_set.h"
#include "god/god_string_pool.h"
#include "god/god_value.h"
#include "platform/kernel/kernel.h"

namespace {

constexpr int kValue = 1;

// The id comes back through the out parameter, and it is none when nothing waits, which the tests
// use as their check for an empty queue.
GodID PendingHead() {
    GodID id;
    GodAssetFirstPending(&id);
    return id;
}

// The requests from the first one of the newest pending id to the oldest.
int CountPending() {
    int n = 0;
    GodID id = PendingHead();
    if (id.IsNone()) return 0;
    // The walk starts at the newest pending id and goes on into older ids, so the count belongs to
    // one id only while no other is pending.
    for (GodAssetRequestEntry* r = GodAssetFindRequest(id); r; r = r->next) ++n;
    return n;
}

using GodRequestTest = GodTest;

TEST_F(GodRequestTest, NoneIsRefusedAndQueuesNothing) {
    EXPECT_EQ(GodAssetRequest(GodID{}, kValue, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GodAssetFind(GodID{}), nullptr);
    EXPECT_TRUE(PendingHead().IsNone());
    // Both refused types, 0 and 60, must leave the queue empty: a request queued without a record
    // could never be filled.
    EXPECT_EQ(GodAssetRequest(GodKey("x"), 0, nullptr, nullptr, nullptr), nullptr) << "type 0 cannot be made";
    EXPECT_EQ(GodAssetRequest(GodKey("x"), 60, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(PendingHead().IsNone());
}

TEST_F(GodRequestTest, TwoCallbacksOneRecordNewestFirst) {
    GodID id = GodKey("Values+Speed");
    CallbackLog log;
    // The third value is the callback's answer: 1 keeps the record, 0 declines it. The second
    // number is what the callback writes into the log's order.
    CallbackArgs first{&log, 1, 1};
    CallbackArgs second{&log, 2, 0};
    GodAsset* a = GodAssetRequest(id, kValue, LoggingCallback, &first, nullptr);
    GodAsset* b = GodAssetRequest(id, kValue, LoggingCallback, &second, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b) << "one record for both requests";
    EXPECT_EQ(GodAssetFind(id), nullptr) << "pending, not loaded";
    EXPECT_EQ(GodAssetFindPending(id), a);
    EXPECT_EQ(PendingHead(), id);
    EXPECT_EQ(CountPending(), 2);

    // Deliver counts top-level records whose groups were read through to their end, not records
    // kept, so it can be 1 when the record is then discarded and 0 when one was loaded.
    EXPECT_EQ(Deliver({GodRecords::Value(id, 77)}), 1);
    // The newest request's callback runs first and declines, the older one then accepts. One
    // acceptance is enough to keep the record, whatever the others answer.
    EXPECT_EQ(log.order, (std::vector<int>{2, 1}));
    EXPECT_TRUE(log.foundLoaded) << "registered before the callbacks run";
    ASSERT_EQ(GodAssetFind(id), a) << "the first callback asked to keep it";
    EXPECT_EQ(static_cast<GodValue*>(a)->value, 77u);
    EXPECT_TRUE(PendingHead().IsNone());

    // Loaded: a callback runs at once, a request without one marks it kept.
    CallbackArgs third{&log, 3, 0};
    EXPECT_EQ(GodAssetRequest(id, kValue, LoggingCallback, &third, nullptr), a);
    EXPECT_EQ(log.order.back(), 3);
    EXPECT_TRUE(PendingHead().IsNone());
}

TEST_F(GodRequestTest, RecordsAreDiscardedWhenEveryCallbackDeclines) {
    GodID id = GodKey("Values+Once");
    CallbackLog log;
    CallbackArgs declines{&log, 1, 0};
    GodAssetRequest(id, kValue, LoggingCallback, &declines, nullptr);
    GodAssetRequest(id, kValue, LoggingCallback, &declines, nullptr);
    Deliver({GodRecords::Value(id, 5)});
    EXPECT_EQ(log.order.size(), 2u);
    EXPECT_EQ(GodAssetFind(id), nullptr);
    // The free count of size class 0 with this record returned. The number follows the pool's size
    // and has to change along with it.
    EXPECT_EQ(GodAssetSizeClassFree(0), 2000) << "its memory went back";
}

TEST_F(GodRequestTest, ADeclinedRecordTakesTheRequestsThatWouldFillItAlong) {
    // Each record asks, as it is read, for records that arrive after it and
    // are written into it (or into memory it owns); declined, it is gone
    // before they come.
    GodRecordTree set(GodKey("Places+Set"), GodBodies::Refs({{0, GodKey("Places+A"), 8}}));
    // Nested records follow their parent in the stream, so the set has been read, declined and
    // dropped by the time the member and its name arrive.
    set.Nest(GodRecordTree(GodKey("Places+A"), GodBodies::Refs({{1, GodKey("Places+A+Name")}})));
    set.Nest(GodRecords::String(GodKey("Places+A+Name"), "the first member"));
    GodRecordTree sounds(GodKey("Vehicle+Sounds"), GodBodies::Refs({{1, GodKey("Vehicle+Sounds+Engine")}}));
    sounds.Nest(GodRecordTree(GodKey("Vehicle+Sounds+Engine"), GodBodies::Refs({{0, GodKey("Engine")}})));
    const struct {
        const char* what;
        int type;
        GodRecordTree tree;
    } cases[] = {
        {"a set named by its first member", GodSet::kType, set},
        {"a sound set's slots", GodSoundSet::kType, sounds},
        {"a weighted alias's list", 27, GodRecords::AliasContainer("Level+Weighted", {{GodKey("X"), 1}}, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the request, so that memory allocated when the record is made counts as
        // well as memory allocated while it is filled.
        const std::size_t before = GeneralHeapBytesInUse();
        CallbackLog log;
        CallbackArgs declines{&log, 1, 0};
        ASSERT_NE(GodAssetRequest(c.tree.id, c.type, LoggingCallback, &declines, nullptr), nullptr);
        EXPECT_EQ(Deliver({c.tree}), 1);
        EXPECT_EQ(log.order.size(), 1u);
        EXPECT_EQ(GodAssetFind(c.tree.id), nullptr);
        // The ids the record asked for while it was read must leave the queue with it. One left
        // behind would be filled later and written into memory already given back.
        EXPECT_TRUE(PendingHead().IsNone()) << "nothing waits to be written into it";
        EXPECT_EQ(GeneralHeapBytesInUse(), before) << "nothing that arrived after it was kept for it";
    }
}

TEST_F(GodRequestTest, RequestsWithoutCallbackKeepTheRecord) {
    GodID id = GodKey("Values+Kept");
    GodAsset* r = GodAssetRequest(id, kValue, nullptr, nullptr, nullptr);
    EXPECT_EQ(CountPending(), 1);
    EXPECT_EQ(GodAssetRequest(id, kValue, nullptr, nullptr, nullptr), r);
    EXPECT_EQ(CountPending(), 1) << "a pending id without callback adds no request";
    // Without a callback there is no answer to wait for, so this mark is what keeps the record
    // after delivery. Two requests with callbacks would have counted 2 above, here the count stays
    // 1.
    EXPECT_EQ(r->referenced, 1);
    Deliver({GodRecords::Value(id, 9)});
    EXPECT_EQ(GodAssetFind(id), r);
}

TEST_F(GodRequestTest, UnrequestedRecordsAreSkippedTheirNestedOnesRead) {
    GodID parent = GodKey("Parent");
    GodID child = GodKey("Parent+Child");
    GodID grandchild = GodKey("Parent+Child+Grandchild");
    GodID after = GodKey("After");
    GodAssetRequest(grandchild, kValue, nullptr, nullptr, nullptr);
    GodAssetRequest(after, kValue, nullptr, nullptr, nullptr);

    // The tree is built from the inside out: the middle record must hold the grandchild before it
    // is moved into the top one.
    GodRecordTree top = GodRecords::Value(parent, 1);
    GodRecordTree middle = GodRecords::Value(child, 2);
    middle.Nest(GodRecords::Value(grandchild, 3));
    top.Nest(std::move(middle));
    // The 2 stands for the two top-level records. The unrequested parent counts too, since its
    // group was read through in search of requested records.
    EXPECT_EQ(Deliver({top, GodRecords::Value(after, 4)}), 2);

    EXPECT_EQ(GodAssetFind(parent), nullptr);
    EXPECT_EQ(GodAssetFind(child), nullptr);
    ASSERT_NE(GodAssetFind(grandchild), nullptr);
    EXPECT_EQ(GodAsValue(GodAssetFind(grandchild))->value, 3u);
    EXPECT_EQ(GodAsValue(GodAssetFind(after))->value, 4u);
}

TEST_F(GodRequestTest, RestartKeepsEverything) {
    GodID loaded = GodKey("Loaded");
    GodID waiting = GodKey("Waiting");
    GodAssetRequest(loaded, kValue, nullptr, nullptr, nullptr);
    Deliver({GodRecords::Value(loaded, 1)});
    GodAssetRequest(waiting, kValue, nullptr, nullptr, nullptr);
    // Stamping the time touches neither side: the loaded record can still be found and the waiting
    // id is still at the head of the queue.
    GodAssetStampTime();
    EXPECT_NE(GodAssetFind(loaded), nullptr);
    EXPECT_EQ(PendingHead(), waiting);
}

TEST_F(GodRequestTest, RequestPoolAfterTheLevelHasLoaded) {
    EXPECT_EQ(GodAssetRequestPoolCapacity(), kGodAssetRequestsWhileLoading);
    GodID early = GodKey("Early");
    GodAssetRequest(early, kValue, nullptr, nullptr, nullptr);
    // The capacity can change only while no request is queued, because a waiting request lives in
    // an entry of the pool being replaced. Once the early record is delivered, the same call
    // succeeds.
    GodAssetRequestPoolReset();
    EXPECT_EQ(GodAssetRequestPoolCapacity(), kGodAssetRequestsWhileLoading) << "refused while a request waits";
    Deliver({GodRecords::Value(early, 1)});

    GodAssetRequestPoolReset();
    EXPECT_EQ(GodAssetRequestPoolCapacity(), kGodAssetRequestsAfterLoad);
    for (int i = 0; i < kGodAssetRequestsAfterLoad; ++i) {
        EXPECT_NE(GodAssetRequest(GodKey("Late+" + std::to_string(i)), kValue, nullptr, nullptr, nullptr), nullptr);
    }
    // The request that overflows takes a record before it finds no free request entry, so the
    // count of free records is compared to show that the failure undoes the first step.
    int freeBefore = GodAssetSizeClassFree(0);
    EXPECT_EQ(GodAssetRequest(GodKey("Late+Overflow"), kValue, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GodAssetSizeClassFree(0), freeBefore) << "the record made for it went back";
    EXPECT_NE(GodAssetFind(early), nullptr);
}

TEST_F(GodRequestTest, ReleaseOfWhatIsNotLoadedDoesNothing) {
    GodID id = GodKey("Nothing");
    GodAssetRelease(id);
    GodAssetRelease(GodID{});
    GodAsset* pending = GodAssetRequest(id, kValue, nullptr, nullptr, nullptr);
    GodAssetRelease(id);
    EXPECT_EQ(GodAssetFindPending(id), pending) << "a pending record is not released";
}

TEST_F(GodRequestTest, ShutdownReleasesRecordsThatNeverArrived) {
    // A sound set allocates its block at creation; the shutdown must free it
    // (the leak checker of the sanitizer build would catch it otherwise).
    GodAsset* set = GodAssetRequest(GodKey("Vehicle+Sounds"), GodSoundSet::kType, nullptr, nullptr, nullptr);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(static_cast<GodSoundSet*>(set)->aliases, nullptr);
    // The first request had no callback, so this one adds a real queue entry. The shutdown
    // therefore meets a pending record together with a request that refers to it.
    GodAssetRequest(GodKey("Vehicle+Sounds"), GodSoundSet::kType, LoggingCallback, nullptr, nullptr);
    GodAssetPoolsShutdown();
    EXPECT_EQ(GodAssetFind(GodKey("Vehicle+Sounds")), nullptr);
    // Sets the pools up again, so the test leaves them as it found them.
    GodAssetPoolsInit();
}

using GodStreamTest = GodTest;

TEST_F(GodStreamTest, BadLengthsAndCutStreamsStopTheGroup) {
    GodID a = GodKey("A");
    GodID b = GodKey("B");
    GodID c = GodKey("C");
    for (GodID id : {a, b, c}) GodAssetRequest(id, kValue, nullptr, nullptr, nullptr);

    // A nested record with a length below its header stops the rest of the group.
    GodRecordTree top = GodRecords::Value(a, 1);
    GodRecordTree bad = GodRecords::Value(GodKey("Bad"), 2);
    // A record's header takes 28 bytes, so 20 cannot be a length, and the reader has no way to
    // find where the next record begins. The outer value was read before its group and stays,
    // while b, nested behind the bad record, is never reached and remains pending.
    bad.length = 20;
    top.Nest(std::move(bad));
    top.Nest(GodRecords::Value(b, 3));
    EXPECT_EQ(Deliver({top}), 0);
    EXPECT_NE(GodAssetFind(a), nullptr);
    EXPECT_EQ(GodAssetFind(b), nullptr);

    // A group announcing more records than the stream holds.
    GodRecordTree lonely = GodRecords::Value(b, 4);
    // The one record present is loaded before the reader misses the other four, so b is found
    // although the group counts as not completed.
    lonely.groupCount = 5;
    EXPECT_EQ(Deliver({lonely}), 0);
    EXPECT_NE(GodAssetFind(b), nullptr);

    // A body longer than the stream: read what is there, then stop.
    GodRecordTree cut = GodRecords::Value(c, 5);
    // The header's 28 bytes plus a claimed body of 400, of which the stream holds just the value's
    // word. Unlike the two cases above, the record still counts as delivered.
    cut.length = 28 + 400;
    EXPECT_EQ(Deliver({cut}), 1);
    ASSERT_NE(GodAssetFind(c), nullptr);
    EXPECT_EQ(GodAsValue(GodAssetFind(c))->value, 5u);
}

TEST_F(GodStreamTest, NestingHasADepthLimit) {
    GodID deepest = GodKey("Deep+Last");
    GodID shallow = GodKey("Deep+" + std::to_string(kGodAssetMaxGroupDepth));
    GodAssetRequest(deepest, kValue, nullptr, nullptr, nullptr);
    GodAssetRequest(shallow, kValue, nullptr, nullptr, nullptr);
    GodRecordTree chain = GodRecords::Value(deepest, 1);
    // Wraps the chain from the inside out. With a limit of 4, say, it would run from Deep+0
    // outermost to Deep+5, with Deep+Last inside that at depth 6: Deep+4 is still read and
    // Deep+Last is not. The record one past the limit is not checked.
    for (int depth = kGodAssetMaxGroupDepth + 1; depth >= 0; --depth) {
        GodRecordTree parent = GodRecords::Value(GodKey("Deep+" + std::to_string(depth)), 0);
        parent.Nest(std::move(chain));
        chain = std::move(parent);
    }
    EXPECT_EQ(Deliver({chain}), 0);
    EXPECT_NE(GodAssetFind(shallow), nullptr) << "records within the limit are read";
    EXPECT_EQ(GodAssetFind(deepest), nullptr) << "deeper ones are refused";
}

TEST_F(GodStreamTest, ReadersAreHeldToTheirBodyAndTheStreamRealigned) {
    GodID small = GodKey("Small");
    GodID next = GodKey("Next");
    GodAssetRequest(small, kValue, nullptr, nullptr, nullptr);
    GodAssetRequest(next, kValue, nullptr, nullptr, nullptr);
    // A value whose body is 40 bytes: the reader takes its word, the rest is skipped.
    GodRecordTree longValue(small, GodBody().U32(6).U32(0xDEADBEEF).Bytes(GodBytes(32, 0xEE)));
    // A value with a 2-byte body reads as 0 and does not eat the next header.
    GodRecordTree shortValue(GodKey("Short"), GodBody().Bytes({1, 2}));
    GodAssetRequest(shortValue.id, kValue, nullptr, nullptr, nullptr);
    // The bodies are 40 and 2 bytes long, so the third value comes out as 8 only if the reader
    // moves by each record's stated length and alignment, not by what the value reader consumed.
    EXPECT_EQ(Deliver({longValue, shortValue, GodRecords::Value(next, 8)}), 3);
    EXPECT_EQ(GodAsValue(GodAssetFind(small))->value, 6u);
    EXPECT_EQ(GodAsValue(GodAssetFind(shortValue.id))->value, 0u);
    EXPECT_EQ(GodAsValue(GodAssetFind(next))->value, 8u);
}

using GodTablesTest = GodTest;

TEST_F(GodTablesTest, FileInfoSharing) {
    // The table stores addresses and the test never reads the integers, so they need no values.
    int objects[4];
    GodRecordHeader keyed;
    keyed.fileKey = 0x1234;
    GodRecordHeader unkeyed;

    // Add hands back the object it was given even when it stores nothing, so a caller can go on
    // with the result in either case.
    EXPECT_EQ(GodAssetFileInfoAdd(unkeyed, &objects[0], 100), &objects[0]);
    EXPECT_EQ(GodAssetFileInfoFind(unkeyed, 100), nullptr) << "key 0 shares nothing";
    EXPECT_EQ(GodAssetFileInfoCount(), 0);

    GodAssetFileInfoAdd(keyed, &objects[0], 100);
    GodAssetFileInfoAdd(keyed, &objects[1], 200);
    GodAssetFileInfoAdd(keyed, &objects[2], 100);  // equal key and size: not stored again
    EXPECT_EQ(GodAssetFileInfoCount(), 2);
    EXPECT_EQ(GodAssetFileInfoFind(keyed, 100), &objects[0]);
    EXPECT_EQ(GodAssetFileInfoFind(keyed, 200), &objects[1]);
    EXPECT_EQ(GodAssetFileInfoFind(keyed, 300), nullptr);
    // The lookup runs the other way, from key and object to size. An object that was never stored,
    // or key 0, gives the any-size value instead of an error.
    EXPECT_EQ(GodAssetFileInfoLookup(0x1234, &objects[1]), 200u);
    EXPECT_EQ(GodAssetFileInfoLookup(0x1234, &objects[3]), kGodFileInfoAnySize);
    EXPECT_EQ(GodAssetFileInfoLookup(0, &objects[0]), kGodFileInfoAnySize);

    // With any size given, the object picks the entry: the one of size 100 goes, and the one of
    // size 200 under the same key stays.
    GodAssetFileInfoRemove(0x1234, kGodFileInfoAnySize, &objects[0]);
    EXPECT_EQ(GodAssetFileInfoFind(keyed, 100), nullptr);
    EXPECT_EQ(GodAssetFileInfoFind(keyed, 200), &objects[1]);
}

TEST_F(GodTablesTest, FullFileInfoTableOnlyStopsSharing) {
    static int objects[kGodFileInfoEntries + 1];
    GodRecordHeader h;
    // Runs one past the table's size on purpose. The last add finds no room but still returns its
    // object, so a full table costs sharing and not the asset.
    for (int i = 0; i <= kGodFileInfoEntries; ++i) {
        h.fileKey = 1000 + static_cast<std::uint32_t>(i);
        EXPECT_EQ(GodAssetFileInfoAdd(h, &objects[i], 64), &objects[i]);
    }
    EXPECT_EQ(GodAssetFileInfoCount(), kGodFileInfoEntries);
    // The header still carries the last key, the one that found no room.
    EXPECT_EQ(GodAssetFileInfoFind(h, 64), nullptr);
    h.fileKey = 1000;
    EXPECT_EQ(GodAssetFileInfoFind(h, 64), &objects[0]);
}

TEST_F(GodTablesTest, StringPoolRunsOutQuietly) {
    std::vector<char*> taken;
    for (int i = 0; i < kGodAssetStringEntries; ++i) {
        char* s = GodAssetStringAlloc();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s[0], '\0');
        taken.push_back(s);
    }
    EXPECT_EQ(GodAssetStringAlloc(), nullptr);
    // One string given back makes exactly the room the next allocation needs, after the pool had
    // answered null.
    GodAssetStringFree(taken.back());
    EXPECT_NE(GodAssetStringAlloc(), nullptr);
    // Freeing null is accepted, so a caller whose allocation failed can free without a check.
    GodAssetStringFree(nullptr);
}

TEST_F(GodTablesTest, DatabaseSemaphore) {
    EXPECT_EQ(GodAssetSemaphoreId(), -1);
    GodAssetSemaphoreWait();  // skipped while none exists
    EXPECT_FALSE(GodAssetSemaphoreHeld());
    int id = GodAssetSemaphoreCreate();
    ASSERT_GE(id, 0);
    EXPECT_EQ(GodAssetSemaphoreId(), id);
    SemaParam info{};
    ReferSemaStatus(id, &info);
    // An initial count of 1 means the semaphore starts free. At 0 the wait below would block, as
    // nothing else here signals it.
    EXPECT_EQ(info.initCount, 1);
    GodAssetSemaphoreWait();
    EXPECT_TRUE(GodAssetSemaphoreHeld()) << "the loader sees it held and keeps its slice going";
    GodAssetSemaphoreSignal();
    EXPECT_FALSE(GodAssetSemaphoreHeld());
    GodAssetSemaphoreDelete();
    // Back at -1, the id again says that no semaphore exists, the state in which a wait is
    // skipped.
    EXPECT_EQ(GodAssetSemaphoreId(), -1);
}

}  // namespace
