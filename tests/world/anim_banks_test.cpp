/*
 * Takes animation banks through the bank slots: setup, loading, lookup by hashed name and release.
 * Banks are written in memory and reach a slot by a direct load from a temporary disc, by a queued
 * request that the loader works off, or by a game data record sent through the framework hooks; a
 * heap bank can also be handed to a slot without a buffer. A clip's address then tells which slot
 * answered a lookup. Slots, loader ring and hooks are global, so SetUp lays the slots out again
 * for each test.
 */
#include "anim_fixture.h"
#include "core/heap_layer.h"
#include "framework/framework_hooks.h"
#include "framework/game_data_command.h"
#include "framework/level_load.h"
#include "framework/loader_thread.h"
#include "god/god_record_header.h"
#include "godwriter/god_writer.h"
#include "platform/rw/rw_stream.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_system.h"
#include "world/animation/god_anim_bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace animwriter;

std::vector<std::string> g_posted;

Bank Bank2(const std::string& a, const std::string& b, float duration = 1.0f) {
    Bank bank;
    Clip first = TurningClip(a, duration, 2);
    Event e;
    e.id = 1100;
    e.tick = 30;
    e.data[0] = 0xABC;
    first.events.push_back(e);
    bank.entries.push_back(Entry{first, 0});
    Clip second = TurningClip(b, duration * 2, 2);
    second.keys.rotations[1].keys.clear();
    second.keys.rotations[1].shared = SharedTrack{0, 1, 2};
    bank.entries.push_back(Entry{second, 0});
    return bank;
}

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

const AnimClip* Found(const std::string& name, const AnimEventList** events = nullptr) {
    const AnimClip* clip = nullptr;
    return FindAnimation(AnimKey(name), &clip, events) ? clip : nullptr;
}

// Clips live inside their bank's buffer, so the address alone identifies the slot. The upper bound
// is exclusive because one slot's end is the next one's start: with the fixture's sizes, an
// address 4096 bytes past slot 0's start belongs to slot 1. No match gives -1.
int SlotOf(const AnimClip* clip) {
    for (int i = 0; i < AnimBankSlotCount(); ++i) {
        const AnimBankSlot* s = AnimBankSlotAt(i);
        const auto* p = reinterpret_cast<const std::uint8_t*>(clip);
        if (p >= s->buffer && p < s->buffer + s->bufferSize) return i;
    }
    return -1;
}

class AnimBanksTest : public AnimTest {
protected:
    // The base SetUp comes first because it starts the bank system that AnimBanksSetup then lays
    // out anew. Slots 0 to 2 have room for the small banks used here; slot 3, at 300 bytes, fits a
    // bank header and nothing more, so parsing a bank into it fails.
    void SetUp() override {
        AnimTest::SetUp();
        disc.emplace();
        g_posted.clear();
        GetLoaderServices().postMessage = [](const char* name) { g_posted.emplace_back(name); };
        const std::uint32_t sizes[] = {4096, 4096, 4096, 300};
        ASSERT_TRUE(AnimBanksSetup(4, kLevelAnimBankSlotBytes, sizes));
    }
    void TearDown() override {
        GetLoaderServices().postMessage = nullptr;
        AnimTest::TearDown();
    }
    void StartLoader(bool inlineMode) {
        MemFree(MemAlloc(1));
        LoaderSetInlineMode(inlineMode);
        CreateStartUpSemaphores();
        LoaderThreadStart();
        m_loader = true;
    }
    // Undoes StartLoader in reverse: the thread has to stop before the semaphores are deleted.
    // Does nothing when no loader was started.
    void StopLoader() {
        if (!m_loader) return;
        LoaderThreadStop();
        DeleteStartUpSemaphores();
        LoaderSetInlineMode(false);
        m_loader = false;
    }
    // Runs the loader until no ring entry is valid and returns how many polls that took: 0 for an
    // empty ring, 200 when the limit was reached. The limit keeps a stuck request from hanging the
    // test.
    int PollUntilDone() {
        int passes = 0;
        for (; passes < 200; ++passes) {
            bool waiting = false;
            for (int i = 0; i < kLoadRingSize; ++i) waiting |= LoaderRingEntry(i).valid != 0;
            if (!waiting) break;
            LoaderPoll(false);
        }
        return passes;
    }
    bool m_loader = false;
    std::optional<TempDisc> disc;
};

TEST_F(AnimBanksTest, SlotsAreCarvedFromOneBlockAndStartEmpty) {
    EXPECT_EQ(AnimBankSlotCount(), 4);
    for (int i = 0; i < 3; ++i) {
        const AnimBankSlot* s = AnimBankSlotAt(i);
        EXPECT_EQ(s->index, static_cast<std::uint32_t>(i));
        EXPECT_EQ(s->flags, 0u);
        EXPECT_TRUE(s->bankId.IsNone());
        EXPECT_EQ(s->loaded, 0);
        EXPECT_EQ(s->buffer + s->bufferSize, AnimBankSlotAt(i + 1)->buffer) << "one after another";
    }
    EXPECT_EQ(AnimBankSlotAt(3)->bufferSize, 300u);
    EXPECT_EQ(AnimBankSlotAt(4), nullptr);
    AnimBankSlotAt(2)->flags = kAnimBankSlotActive;
    EXPECT_EQ(Found("ANY"), nullptr) << "an active slot never loaded holds an empty bank";

    // Sizes below a bank header get one; a default size below it still fits the block.
    const std::uint32_t small[] = {100};
    ASSERT_TRUE(AnimBanksSetup(1, 0, small));
    EXPECT_EQ(AnimBankSlotAt(0)->bufferSize, 300u);
    // With no size list the default applies to each slot, and 100 is raised to 300 for all six.
    // The last slot is the one to check, since it would overrun a block sized from the raw 6 * 100
    // = 600 bytes instead of 1800.
    ASSERT_TRUE(AnimBanksSetup(6, 100, nullptr));
    EXPECT_EQ(AnimBankSlotAt(5)->bufferSize, 300u);
    EXPECT_EQ(reinterpret_cast<const AnimBank*>(AnimBankSlotAt(5)->buffer)->capacity, 300u);
    EXPECT_FALSE(AnimBanksSetup(-1, 0, nullptr));
}

TEST_F(AnimBanksTest, BanksLoadFromTheirFolderAndFailuresAreKeptInTheErrorText) {
    disc->Write("ANIMGRPS/SP_M1/SP_M1_FOO", AsText(WriteBank(Bank2("WALK", "RUN"))));
    const GodID id{0x10, 0x20};
    // The folder comes from the name: sp_m1_foo is read from ANIMGRPS/SP_M1, and lower case still
    // finds the upper-case file. A name without such a prefix, like NOPE, is looked for directly
    // in ANIMGRPS.
    EXPECT_TRUE(LoadAnimBank("sp_m1_foo", id, 1));
    EXPECT_TRUE(AnimBankIsLoaded(id, 1));
    EXPECT_FALSE(AnimBankIsLoaded(id, 0));
    EXPECT_STREQ(AnimBankSlotAt(1)->name, "sp_m1_foo");
    EXPECT_EQ(AnimBankSlotAt(1)->flags, kAnimBankSlotActive);
    const AnimEventList* events = nullptr;
    ASSERT_NE(Found("walk.anm", &events), nullptr);
    EXPECT_EQ(SlotOf(Found("WALK")), 1);
    EXPECT_EQ(AnimEventsOf(events)[1].data[0], 0xABCu);

    EXPECT_TRUE(LoadAnimBank("NOPE", GodID{1, 1}, 2)) << "a missing file still counts as done";
    EXPECT_EQ(AnimBankSlotAt(2)->loaded, 0);
    EXPECT_STREQ(AnimBankErrorText(), "Unabled to open anim bank file: ANIMGRPS\\NOPE!");

    disc->Write("ANIMGRPS/SP_M1/SP_M1_BIG", AsText(WriteBank(Bank2("A", "B"))));
    LogCapture log;
    // True only says that the request is finished. Whether the slot now has a bank is told by its
    // loaded field, so a caller has to look there.
    EXPECT_TRUE(LoadAnimBank("SP_M1_BIG", GodID{2, 2}, 3));
    EXPECT_EQ(AnimBankSlotAt(3)->loaded, 0) << "a 300-byte slot holds no animation";
    EXPECT_NE(std::strstr(AnimBankErrorText(), "BAD DATA! BAD DATA! BAD DATA!"), nullptr);
    EXPECT_NE(std::strstr(AnimBankErrorText(), "into anim bank slot 3\n"), nullptr);
    EXPECT_TRUE(log.Contains("slot 3 not loaded"));
    EXPECT_TRUE(LoadAnimBank("X", GodID{3, 3}, 9)) << "no slot 9: reported, nothing done";
}

TEST_F(AnimBanksTest, TheLowerSlotWinsAndInactiveSlotsAreNotSearched) {
    disc->Write("ANIMGRPS/ONE", AsText(WriteBank(Bank2("SAME", "ONLYONE"))));
    disc->Write("ANIMGRPS/TWO", AsText(WriteBank(Bank2("SAME", "ONLYTWO", 3.0f))));
    // TWO goes in first and into the higher slot, so load order and slot order disagree. SAME then
    // resolving to slot 0 shows that the slot number decides, not the time of loading.
    LoadAnimBank("TWO", GodID{0, 2}, 2);
    LoadAnimBank("ONE", GodID{0, 1}, 0);
    EXPECT_EQ(SlotOf(Found("SAME")), 0);
    EXPECT_EQ(SlotOf(Found("ONLYTWO")), 2);
    AnimBankSlotAt(0)->flags = 0;
    EXPECT_EQ(SlotOf(Found("SAME")), 2);
    EXPECT_EQ(Found("ONLYONE"), nullptr);
}

TEST_F(AnimBanksTest, RequestsStopWhatPlaysFromTheBankAndQueueTheLoad) {
    StartLoader(true);
    disc->Write("ANIMGRPS/BASE", AsText(WriteBank(Bank2("IDLE", "TURN"))));
    const GodID base{5, 5};
    LoadAnimBank("BASE", base, 0);
    EXPECT_FALSE(RequestAnimBankLoad("BASE", base, 0, nullptr)) << "the slot holds it already";
    EXPECT_EQ(LoaderRingEntry(0).valid, 0u);

    // A play from the bank is stopped when its replacement is queued.
    const AnimObjectHandle h = AnimObjectCreate(0);
    AnimObject* object = AnimObjectFromHandle(h);
    object->PushLayer(0.0f);
    const AnimClip* idle = Found("IDLE");
    const PlayHandle play = object->Play(idle, AnimKey("IDLE"), 0, nullptr, 0.0f, 1.0f, 1.0f);
    object->Update(nullptr, 0, 0.1f);
    EXPECT_TRUE(AnimPlayingFlag(AnimKey("IDLE"), false));
    ASSERT_NE(object->Slot(play & 0xFF).interpolator, nullptr);
    disc->Write("ANIMGRPS/NEXT", AsText(WriteBank(Bank2("JUMP", "LAND"))));
    const RwV3d at{1, 2, 3};
    // The effects checked before PollUntilDone happen inside this call, ahead of the load itself.
    // The play has to end and the slot has to leave the search now, because the load will write
    // over the buffer that holds IDLE's clip.
    EXPECT_TRUE(RequestAnimBankLoad("NEXT", GodID{6, 6}, 0, &at));
    EXPECT_NE(std::strstr(AnimBankWarningText(), "AnimPackTrigger @ position    1.0000,    2.0000,    3.0000"), nullptr);
    EXPECT_EQ(object->Slot(play & 0xFF).layer, -1) << "stopped";
    EXPECT_EQ(object->Slot(play & 0xFF).interpolator, nullptr) << "and its interpolator given back";
    EXPECT_FALSE(AnimPlayingFlag(AnimKey("IDLE"), false));
    EXPECT_EQ(AnimBankSlotAt(0)->flags, 0u) << "not searched until loaded";
    EXPECT_EQ(Found("IDLE"), nullptr);
    EXPECT_EQ(AnimBankSlotAt(0)->loaded, 0);
    EXPECT_TRUE(IsLoadRequestQueued(eAnimGroup, "NEXT", 0));
    PollUntilDone();
    EXPECT_TRUE(AnimBankIsLoaded(GodID{6, 6}, 0));
    EXPECT_NE(Found("JUMP"), nullptr);
    // One message for two loads: the queued one posts AnimBankLoaded, the direct load of BASE
    // posted nothing.
    ASSERT_EQ(g_posted.size(), 1u);
    EXPECT_EQ(g_posted[0], "AnimBankLoaded");
    object->Update(nullptr, 0, 0.1f);
    AnimObjectRelease(h);

    // The same bank may be asked for in a second slot.
    EXPECT_TRUE(RequestAnimBankLoad("NEXT", GodID{6, 6}, 1, nullptr));
    EXPECT_NE(std::strstr(AnimBankWarningText(), "It is already loaded in 1!!"), nullptr);
    PollUntilDone();
    EXPECT_TRUE(AnimBankIsLoaded(GodID{6, 6}, 1));

    // A full ring queues nothing and leaves the slot free to be asked again.
    for (int i = 0; i < kLoadRingSize; ++i) ASSERT_TRUE(QueueLoadRequest(eSection, "S", 99));
    // The refused request must leave the slot's bank id empty. An id left behind would make the
    // next request for BASE look as if the slot had it already.
    EXPECT_FALSE(RequestAnimBankLoad("BASE", base, 2, nullptr));
    EXPECT_TRUE(AnimBankSlotAt(2)->bankId.IsNone());
    EXPECT_FALSE(RequestAnimBankLoad("BASE", base, 7, nullptr)) << "no such slot";
    CancelLoadRequests();
    StopLoader();
}

TEST_F(AnimBanksTest, TheLoaderThreadBuildsWhatASynchronousLoadBuilds) {
    Bank big;
    for (int i = 0; i < 120; ++i) big.entries.push_back(Entry{TurningClip("CLIP" + std::to_string(i), 0.5f + i, 2), 0});
    disc->Write("ANIMGRPS/MP_M1/MP_M1_ANIMS", AsText(WriteBank(big)));
    const std::uint32_t sizes[] = {32768, 32768};
    ASSERT_TRUE(AnimBanksSetup(2, 0, sizes));
    // Slot 0 gets the direct load as the reference. It posts no message, which is why a single one
    // is expected at the end.
    LoadAnimBank("MP_M1_ANIMS", GodID{1, 1}, 0);
    StartLoader(false);
    EXPECT_TRUE(RequestAnimBankLoad("MP_M1_ANIMS", GodID{1, 1}, 1, nullptr));
    const int passes = PollUntilDone();
    EXPECT_GT(LoaderSliceCount(), 1) << "the parse spread over slices";
    EXPECT_LT(passes, 200);
    StopLoader();
    ASSERT_TRUE(AnimBankIsLoaded(GodID{1, 1}, 1));
    const AnimBank* a = reinterpret_cast<const AnimBank*>(AnimBankSlotAt(0)->buffer);
    const AnimBank* b = reinterpret_cast<const AnimBank*>(AnimBankSlotAt(1)->buffer);
    // Sizes are compared first because memcmp reads a->used bytes from both banks. The two buffers
    // lie at different addresses, so equal bytes also mean that a bank holds offsets and no
    // absolute pointers into itself.
    ASSERT_EQ(a->used, b->used);
    EXPECT_EQ(std::memcmp(a, b, a->used), 0) << "the same bytes, offsets and all";
    for (int i = 0; i < 120; ++i) {
        const AnimClip *x = nullptr, *y = nullptr;
        ASSERT_TRUE(AnimBankFind(a, AnimKey("CLIP" + std::to_string(i)), &x, nullptr));
        ASSERT_TRUE(AnimBankFind(b, AnimKey("CLIP" + std::to_string(i)), &y, nullptr));
        EXPECT_EQ(x->duration, y->duration);
    }
    ASSERT_EQ(g_posted.size(), 1u);
}

TEST_F(AnimBanksTest, GameDataKind29ParsesItsBodyIntoItsSlot) {
    FrameworkHooks hooks;
    hooks.animBankParseIntoSlot = AnimBankParseGameData;
    SetFrameworkHooks(hooks);
    // Builds a whole record and feeds it to the dispatcher from memory. The 28 in the length word
    // covers what precedes the body: four words, the id and the slot number, 16 + 8 + 4. A body of
    // 1000 bytes gives 1028. The stream reads straight from bytes, which therefore has to outlive
    // it.
    auto deliver = [](std::uint32_t slot, const Bytes& body) {
        GodBody record;
        record.U32(29).U32(0).U32(static_cast<std::uint32_t>(28 + body.size())).U32(0).Id(GodID{9, 9}).U32(slot);
        record.Bytes(body);
        Bytes bytes = record;
        RwMemory memory{bytes.data(), static_cast<RwUInt32>(bytes.size())};
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &memory);
        RwChunkHeaderInfo chunk{1817, static_cast<RwUInt32>(bytes.size()), 0, 0};
        GameDataCommand(&chunk, s);
        RwStreamClose(s, nullptr);
    };
    LevelRunning = 0;
    deliver(2, WriteBank(Bank2("DATA", "SET")));
    EXPECT_EQ(AnimBankSlotAt(2)->loaded, 1);
    EXPECT_TRUE(g_posted.empty()) << "posted only while the level runs";
    AnimBankSlotAt(2)->flags = kAnimBankSlotActive;
    EXPECT_EQ(SlotOf(Found("DATA")), 2);

    LevelRunning = 1;
    LogCapture log;
    // The message goes out although there is no slot 7 and nothing was parsed, so receiving it
    // does not prove that a bank is ready.
    deliver(7, WriteBank(Bank2("X", "Y")));
    EXPECT_TRUE(log.Contains("slot 7 does not exist for AnimDataSet Request"));
    EXPECT_EQ(g_posted.size(), 1u);
    deliver(3, WriteBank(Bank2("X", "Y")));
    EXPECT_EQ(AnimBankSlotAt(3)->loaded, 0);
    EXPECT_NE(std::strstr(AnimBankErrorText(), "slot 3"), nullptr);
    LevelRunning = 0;
    SetFrameworkHooks(FrameworkHooks{});
}

TEST_F(AnimBanksTest, HeapBanksStayWithTheirRecordUnlessASlotTakesThem) {
    const Bytes body = WriteBank(Bank2("HEAP", "BANK"));
    GodRecordHeader header{};
    {
        // Read parses the bank onto the heap. As each slot has a buffer of its own, none takes the
        // bank over: it stays out of the search and the record remains its owner.
        GodAnimBank record(GodID{4, 4});
        GodMemoryStream in(body.data(), body.size());
        EXPECT_EQ(record.Read(in, header), 1);
        ASSERT_NE(record.bank, nullptr);
        EXPECT_FALSE(record.heldBySlot) << "every slot has a buffer";
        EXPECT_EQ(Found("HEAP"), nullptr);
        record.Release();  // frees it: nothing else would
        EXPECT_EQ(record.bank, nullptr);
    }
    // A slot without a buffer takes it, and frees it at the end.
    AnimBankSlotAt(1)->buffer = nullptr;
    GodAnimBank record(GodID{4, 5});
    GodMemoryStream in(body.data(), body.size());
    record.Read(in, header);
    EXPECT_TRUE(record.heldBySlot);
    EXPECT_EQ(SlotOf(Found("HEAP")), 1);
    EXPECT_EQ(AnimBankSlotAt(1)->bufferSize, record.bank->used);
    record.Release();
    EXPECT_NE(Found("BANK"), nullptr) << "the slot keeps it after the record goes";
}

}  // namespace
