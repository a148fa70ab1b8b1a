// The level's animation objects: the bank slot sizes, made once when the
// system starts, and the packs the slots load from the disc by their names.

#include "levelobjects/level_object_fixture.h"

#include "animwriter/anim_bank_writer.h"
#include "core/name_hash.h"
#include "framework/flow_events.h"
#include "framework/framework_start.h"
#include "god/god_database.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "framework/framework_hooks.h"
#include "framework/run_state.h"
#include "levelobjects/scenery/animated_bg_trigger.h"
#include "levelobjects/level/anim_pack_trigger.h"
#include "levelobjects/level/level_object_variants.h"
#include "levelobjects/level/canim_bank_info.h"
#include "levelobjects/level/canim_pack_selector.h"
#include "levelobjects/sound/level_sound.h"
#include "world/classes/animated_bg_entity.h"
#include "world/proximity/proximity.h"
#include "support/temp_disc.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_system.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds level objects from records written in memory and checks how they fill the animation bank
// slots, play streams and keep their attributes. The usual path is a LevelObjectWriter record made
// into an object by CreateAs, a name record brought by Deliver, then a flow event or a direct
// OnEnterReaction that starts the loading. Results are read back from the slots, the recording
// sound log and g_steps. Those, the framework hooks and RestartCount are state shared by the
// tests, so the fixture sets or saves them before each test and puts them back or clears them
// after. Slots have to exist before packs can go into them, so the pack tests call AnimBanksSetup
// first.
CmdBytes Words(const std::vector<std::uint32_t>& words) {
    CmdBytes out;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return out;
}

// Kinds of the loading steps taken, in order. It lives at namespace scope because the hook that
// fills it is a lambda without captures and can reach no fixture member.
std::vector<int> g_steps;

class AnimationObjectsTest : public LevelObjectTest {
protected:
    // The base fixture comes up first and the animation system on top of it; TearDown takes them
    // down in the opposite order.
    void SetUp() override {
        LevelObjectTest::SetUp();
        AnimSystemStart();
        AnimBanksInit();
        RecordingSound().Reset();
        g_steps.clear();
        m_hooks = GetFrameworkHooks();
        // Starts from a copy of the hooks in place and changes only loadingStep, so the others go
        // on working as the base fixture left them.
        FrameworkHooks hooks = m_hooks;
        hooks.loadingStep = [](int kind) { g_steps.push_back(kind); };
        SetFrameworkHooks(hooks);
        // Saved because a test writes RestartCount to play a first start or a restart, and a
        // leftover value would change what a later test sees.
        m_restarts = RestartCount;
    }
    void TearDown() override {
        RestartCount = m_restarts;
        SetFrameworkHooks(m_hooks);
        RecordingSound().Reset();
        AnimBanksShutdown();
        AnimSystemStop();
        LevelObjectTest::TearDown();
    }
    // Swapping with an empty list hands over the log and clears it at once, so each call returns
    // only the lines written since the one before.
    static std::vector<std::string> TakeSoundLog() {
        std::vector<std::string> out;
        out.swap(RecordingSound().log);
        return out;
    }
    // Keeps the lines that begin with "play" or "prime", in their order: rfind with position 0
    // matches only at the start. Other lines, such as "pump", drop out, so a test can compare the
    // stream calls alone.
    static std::vector<std::string> Plays(const std::vector<std::string>& log) {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line.rfind("play", 0) == 0 || line.rfind("prime", 0) == 0) out.push_back(line);
        return out;
    }
    FrameworkHooks m_hooks;
    std::uint32_t m_restarts = 0;
    // Sends the framework's own start event, which the bank sizes wait for. The pack selector
    // tests send eFlowStartSystem through SendFlow instead.
    static int StartSystem() { return FrameworkEventHandle(eFwStartSystem).Send(); }
    // A text record as the level's database file brings it.
    static void Deliver(GodID id, const std::string& text) {
        // The buffer is a named local because the stream reads from it until the delivery is over.
        const GodBytes bytes = GodWriteRecords({GodRecords::String(id, text)});
        GodMemoryStream in(bytes.data(), bytes.size());
        GodRecordHeader header;
        // The header has to be read first, which moves the stream on to the text that
        // GodAssetDeliver then takes. A failed check here leaves only Deliver; the calling test
        // runs on.
        ASSERT_TRUE(GodReadRecordHeader(in, &header));
        GodAssetDeliver(in, header);
    }
};

// Sizes are kept rounded up to whole words, only the first six make the
// slots, and only the first start makes them.
TEST_F(AnimationObjectsTest, BankInfoMakesItsSixSlotsOnceWhenTheSystemStarts) {
    // 1001 is no multiple of four and becomes 1004, while 4096 stays. Attributes 6 and 12 lie past
    // the slots 0 to 5, so their sizes must not add to the count of six below.
    auto* info = CreateAs<CAnimBankInfo>(
        LevelObjectWriter("CAnimBankInfo", Id(1)).OwnU32(0, 1001).OwnU32(1, 4096).OwnU32(6, 8).OwnU32(12, 9));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->BankSizes()[0], 1004u);
    EXPECT_EQ(info->BankSizes()[1], 4096u);
    EXPECT_EQ(info->BankSizes()[2], CAnimBankInfo::kDefaultSize) << "sizes not given stay at a megabyte";
    // Creating the object only stores the sizes; the slots appear with the start event.
    EXPECT_EQ(AnimBankSlotCount(), 0);
    StartSystem();
    ASSERT_EQ(AnimBankSlotCount(), 6);
    EXPECT_EQ(AnimBankSlotAt(0)->bufferSize, 1004u);
    EXPECT_EQ(AnimBankSlotAt(1)->bufferSize, 4096u);
    EXPECT_EQ(AnimBankSlotAt(5)->bufferSize, CAnimBankInfo::kDefaultSize);
    // A mark set by hand, so that slots made anew by the second start could be told from slots
    // left alone.
    AnimBankSlotAt(1)->loaded = 1;
    StartSystem();
    EXPECT_EQ(AnimBankSlotAt(1)->loaded, 1) << "a second start leaves the slots as they are";
}

// A size that would wrap to a few bytes when rounded up keeps its default;
// the largest that does not is kept as it is.
TEST_F(AnimationObjectsTest, BankInfoSizesThatWouldWrapKeepTheirDefaults) {
    // Rounding 0xFFFFFFFD or 0xFFFFFFFF up to a multiple of four gives 0x100000000, which does not
    // fit in 32 bits. 0xFFFFFFFC is a multiple already and needs no rounding.
    auto* info = CreateAs<CAnimBankInfo>(
        LevelObjectWriter("CAnimBankInfo", Id(1)).OwnU32(0, 0xFFFFFFFDu).OwnU32(1, 0xFFFFFFFFu).OwnU32(2, 0xFFFFFFFCu));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->BankSizes()[0], CAnimBankInfo::kDefaultSize);
    EXPECT_EQ(info->BankSizes()[1], CAnimBankInfo::kDefaultSize);
    EXPECT_EQ(info->BankSizes()[2], 0xFFFFFFFCu);
}

// Each slot loads the pack its name record names, from ANIMGRPS; a pack
// already in its slot is not loaded again, and the restart set replaces
// the level's own after a restart.
TEST_F(AnimationObjectsTest, PackSelectorLoadsTheNamedPacksIntoTheirSlots) {
    TempDisc disc;
    animwriter::Bank bank;
    // Each pack holds one clip with a name of its own, so FindAnimation can tell which pack is in
    // the slot.
    bank.entries.push_back(animwriter::Entry{animwriter::TurningClip("CH_WAVE", 1.0f), 0});
    // The name record carries only "MP_1B_WAVE"; the ANIMGRPS/MP_1B folder has to be found by the
    // loader.
    disc.Write("ANIMGRPS/MP_1B/MP_1B_WAVE", animwriter::WriteBank(bank));
    animwriter::Bank other;
    other.entries.push_back(animwriter::Entry{animwriter::TurningClip("CH_SIT", 1.0f), 0});
    disc.Write("ANIMGRPS/MP_1B/MP_1B_SIT", animwriter::WriteBank(other));
    ASSERT_TRUE(AnimBanksSetup(6, 8192, nullptr));

    const GodID wave{0x77, 1}, sit{0x77, 2};
    // The twelve words are six id pairs, one for each slot. The wave id is the second pair, words
    // 2 and 3, so it belongs to slot 1.
    auto* selector = CreateAs<CAnimPackSelector>(
        LevelObjectWriter("CAnimPackSelector", Id(1)).Own(0, Words({0, 0, wave.first, wave.second, 0, 0, 0, 0, 0, 0, 0, 0})));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(CAnimPackSelector::Current(), selector);
    // The name arrives after the selector has been made, and the delivery fills in the entry that
    // was waiting for it.
    Deliver(wave, "MP_1B_WAVE");
    EXPECT_STREQ(selector->LevelPack(1).name, "MP_1B_WAVE");

    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    SendFlow(eFlowStartSystem);
    EXPECT_TRUE(AnimBankIsLoaded(wave, 1));
    EXPECT_FALSE(AnimBankIsLoaded(wave, 0)) << "an empty entry loads nothing";
    EXPECT_TRUE(FindAnimation(Fnv1Hash32("CH_WAVE"), &clip, &events));

    // A request goes into the restart set and leaves the loaded slot as it is: wave stays in slot
    // 1 until the restart event below.
    selector->RequestAnimPack(1, sit);
    Deliver(sit, "MP_1B_SIT");
    EXPECT_EQ(selector->GetAnimPackId(1), sit);
    SendFlow(eFlowStartSystem);
    EXPECT_TRUE(AnimBankIsLoaded(wave, 1)) << "the start comes once";
    SendFlow(eFlowRestartSystemEnd);
    EXPECT_TRUE(AnimBankIsLoaded(sit, 1)) << "the restart set wins after a restart";
    EXPECT_TRUE(FindAnimation(Fnv1Hash32("CH_SIT"), &clip, &events));
    EXPECT_FALSE(FindAnimation(Fnv1Hash32("CH_WAVE"), &clip, &events));
}

// The opening stream is primed before the packs load, on the first start
// only; the sound layer is pumped and one loading step of kind 4 is taken
// for each of the six slots, empty ones too.
TEST_F(AnimationObjectsTest, PackSelectorPrimesTheOpeningStreamOnTheFirstStartOnly) {
    ASSERT_TRUE(AnimBanksSetup(6, 8192, nullptr));
    const GodID stream{0x78, 1};
    // The 2 given here is the number the log shows in "prime 2".
    RecordingSound().AddStreamAlias(stream, 2, 100);
    auto* selector = CreateAs<CAnimPackSelector>(LevelObjectWriter("CAnimPackSelector", Id(1))
                                                     .Own(0, Words(std::vector<std::uint32_t>(12, 0)))
                                                     .Own(1, Words({stream.first, stream.second})));
    ASSERT_NE(selector, nullptr);
    // Zero marks the first start, the only one that primes the stream; the restart further down
    // sets it to 1.
    RestartCount = 0;
    SendFlow(eFlowStartSystem);
    const std::vector<std::string> first = TakeSoundLog();
    ASSERT_FALSE(first.empty());
    // Being the very first line, it comes before every pump, and so before the slots are worked
    // through.
    EXPECT_EQ(first[0], "prime 2");
    EXPECT_EQ(Plays(first).size(), 2u) << "primed, then played once";
    EXPECT_EQ(std::count(first.begin(), first.end(), "pump"), 6);
    // Six elements of value 4, one step for each slot, not the pair 6 and 4.
    EXPECT_EQ(g_steps, std::vector<int>(6, 4));
    g_steps.clear();
    RestartCount = 1;
    SendFlow(eFlowRestartSystemEnd);
    const std::vector<std::string> again = TakeSoundLog();
    EXPECT_TRUE(Plays(again).empty()) << "a restart does not prime it again";
    EXPECT_EQ(g_steps, std::vector<int>(6, 4));

    // An alias with a zero word, or one the sound layer does not know, is
    // not primed.
    for (const std::vector<std::uint32_t>& alias :
         std::vector<std::vector<std::uint32_t>>{{stream.first, 0}, {0x78, 9}}) {
        // The second alias word keeps the object ids apart: 2 + 0 is 2 and 2 + 9 is 11, neither of
        // them the first selector's 1.
        auto* other = CreateAs<CAnimPackSelector>(LevelObjectWriter("CAnimPackSelector", Id(2 + alias[1]))
                                                      .Own(1, Words(alias)));
        ASSERT_NE(other, nullptr);
        // Back to a first start each time; otherwise the silence could come from the restart count
        // and not from the alias.
        RestartCount = 0;
        SendFlow(eFlowStartSystem);
        EXPECT_TRUE(Plays(TakeSoundLog()).empty()) << alias[0] << "," << alias[1];
    }
}

// After "SetRestartAnimGroup" 2 a restart loads that pack into slot 1 and
// the level's own packs everywhere else; a slot outside 1..6 changes
// nothing.
TEST_F(AnimationObjectsTest, TheRestartSetReplacesOnlyItsOwnSlot) {
    TempDisc disc;
    for (const char* name : {"MP_1B_A", "MP_1B_B", "MP_1B_C"}) {
        animwriter::Bank bank;
        bank.entries.push_back(animwriter::Entry{animwriter::TurningClip(std::string("CH_") + name, 1.0f), 0});
        disc.Write(std::string("ANIMGRPS/MP_1B/") + name, animwriter::WriteBank(bank));
    }
    ASSERT_TRUE(AnimBanksSetup(6, 8192, nullptr));
    const GodID a{0x79, 1}, b{0x79, 2}, c{0x79, 3};
    auto* selector = CreateAs<CAnimPackSelector>(LevelObjectWriter("CAnimPackSelector", Id(1))
        .Own(0, Words({a.first, a.second, b.first, b.second, 0, 0, 0, 0, 0, 0, 0, 0})));
    ASSERT_NE(selector, nullptr);
    Deliver(a, "MP_1B_A");
    Deliver(b, "MP_1B_B");
    SendFlow(eFlowStartSystem);
    // RequestAnimPack counts slots from 0 where the command counts from 1, so -1 and 6 stand for
    // the command's 0 and 7, just outside its range on either side.
    for (int slot : {-1, 6}) selector->RequestAnimPack(slot, c);
    // Every entry is still none, so neither request spilled into a neighbour. The level's own
    // packs a and b do not show here either, as GetAnimPackId reads the restart set.
    for (int slot = 0; slot < 6; ++slot) EXPECT_TRUE(selector->GetAnimPackId(slot).IsNone()) << slot;
    selector->RequestAnimPack(1, c);
    // The name has to be there before the restart event, which loads the pack by it.
    Deliver(c, "MP_1B_C");
    SendFlow(eFlowRestartSystemEnd);
    EXPECT_TRUE(AnimBankIsLoaded(a, 0)) << "the level's own pack stays in slot 0";
    EXPECT_TRUE(AnimBankIsLoaded(c, 1));
    EXPECT_FALSE(AnimBankIsLoaded(b, 1));
}

// A pack trigger queues each named pack into its slot as the player walks
// in, and its stream is primed and played.
TEST_F(AnimationObjectsTest, APackTriggerSwapsItsPacksAndPrimesItsStream) {
    TempDisc disc;
    animwriter::Bank bank;
    bank.entries.push_back(animwriter::Entry{animwriter::TurningClip("CH_WAVE", 1.0f), 0});
    disc.Write("ANIMGRPS/MP_1B/MP_1B_WAVE", animwriter::WriteBank(bank));
    ASSERT_TRUE(AnimBanksSetup(6, 8192, nullptr));
    const GodID wave{0x7A, 1}, stream{0x7A, 2};
    RecordingSound().AddStreamAlias(stream, 1, 100);
    // The wave id is the third pair, words 4 and 5, and so goes to slot 2.
    auto* trigger = CreateAs<AnimPackTrigger>(LevelObjectWriter("AnimPackTrigger", Id(1))
                                                  .Own(0, Words({0, 0, 0, 0, wave.first, wave.second, 0, 0, 0, 0, 0, 0}))
                                                  .Own(1, Words({stream.first, stream.second}))
                                                  .At(0, 0, 0)
                                                  .Volume(0, 10, 0, 0));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetTriggerType(), 16);
    EXPECT_TRUE(trigger->NeedsGrid());
    Deliver(wave, "MP_1B_WAVE");
    EXPECT_STREQ(trigger->Pack(2).name, "MP_1B_WAVE");
    // Called directly, in place of moving a player into the volume.
    trigger->OnEnterReaction(nullptr);
    const AnimBankSlot* slot = AnimBankSlotAt(2);
    ASSERT_NE(slot, nullptr);
    // Checks the slot's target and not that the pack is loaded, since the queued load is not
    // waited for here.
    EXPECT_EQ(slot->bankId, wave) << "slot 2 is re-targeted and its load queued";
    EXPECT_EQ(Plays(TakeSoundLog()), (std::vector<std::string>{"prime 1", "play 7a,2 fade 0"}));
}

// A program's silent sound: the trigger still loads its packs, but neither
// primes nor plays that stream.
TEST_F(AnimationObjectsTest, APackTriggerNamingTheSilentSoundLoadsItsPacksQuietly) {
    TempDisc disc;
    animwriter::Bank bank;
    bank.entries.push_back(animwriter::Entry{animwriter::TurningClip("CH_WAVE", 1.0f), 0});
    disc.Write("ANIMGRPS/MP_1B/MP_1B_WAVE", animwriter::WriteBank(bank));
    ASSERT_TRUE(AnimBanksSetup(6, 8192, nullptr));
    const GodID wave{0x7A, 1}, silent{0x756CB864u, 0x185BB351u};
    // The stream is made known to the sound layer, so the silence below can come only from the
    // variant and not from a missing alias.
    RecordingSound().AddStreamAlias(silent, 1, 100);
    GetLevelObjectVariants().silentAnimPackSound = silent;
    auto* trigger = CreateAs<AnimPackTrigger>(LevelObjectWriter("AnimPackTrigger", Id(1))
                                                  .Own(0, Words({wave.first, wave.second, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
                                                  .Own(1, Words({silent.first, silent.second}))
                                                  .At(0, 0, 0)
                                                  .Volume(0, 10, 0, 0));
    ASSERT_NE(trigger, nullptr);
    Deliver(wave, "MP_1B_WAVE");
    trigger->OnEnterReaction(nullptr);
    // The same trigger plays its stream once this is cleared, which shows that the silent sound is
    // looked up on each entry and not kept when the trigger is made.
    GetLevelObjectVariants() = LevelObjectVariants{};
    const AnimBankSlot* slot = AnimBankSlotAt(0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->bankId, wave) << "the pack is queued";
    EXPECT_TRUE(Plays(TakeSoundLog()).empty()) << "the sound stays silent";
    // Without the program's silence the same trigger plays it.
    trigger->OnEnterReaction(nullptr);
    EXPECT_EQ(Plays(TakeSoundLog()), (std::vector<std::string>{"prime 1", "play 756cb864,185bb351 fade 0"}));
}

// The animated background trigger's attributes, as its entity and its
// mounted weapon use them.
TEST_F(AnimationObjectsTest, AnAnimatedTriggerKeepsWhatItsEntityAndWeaponAreMadeWith) {
    // Attribute 11 and the pool bank expected for it: 1 gives bank 2, 2 gives bank 1, and 0 and 3
    // both fall to bank 4.
    struct Side {
        std::uint32_t side;
        int bank;
    } sides[] = {{1, 2}, {2, 1}, {0, 4}, {3, 4}};
    // Runs on past the loop, so each trigger in this test gets an object id of its own.
    std::uint32_t n = 1;
    for (const Side& s : sides) {
        auto* t = CreateAs<AnimatedBGTrigger>(LevelObjectWriter("AnimatedBGTrigger", Id(n++)).OwnU32(11, s.side));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetPoolBank(), s.bank) << "side " << s.side;
    }
    const CmdGodId name{0x7B, 5};
    // The order of 28 and 29 matters: 28 sets the rounds to 1, then 29 puts 30 in their place.
    auto* t = CreateAs<AnimatedBGTrigger>(LevelObjectWriter("AnimatedBGTrigger", Id(n++))
                                              .OwnId(5, name)
                                              .OwnU32(28, 1)
                                              .OwnU32(29, 30)
                                              .OwnFloat(35, -1.0f)
                                              .OwnFloat(36, 10.0f)
                                              .OwnU32(30, 5)
                                              .OwnU32(27, 13)
                                              .OwnU32(25, 1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetTriggerType(), 8);
    EXPECT_EQ(t->GetPoolSlot(), 3);
    EXPECT_EQ(*t->GetModelId(), (GodID{name[0], name[1]}));
    EXPECT_EQ(t->m_mwKeepCrosshair, 1);
    EXPECT_EQ(t->m_mwAmmo, 30) << "29 after 28 sets the rounds";
    EXPECT_FLOAT_EQ(t->m_mwPitchLimit, -1.0f) << "-1 stays the kind's own";
    // 10 is halved to 5, but the -1 above is a marker and must not become -0.5.
    EXPECT_FLOAT_EQ(t->m_mwYawLimit, 5.0f) << "an arc is kept halved";
    // Attribute 30 is read as bits: 5 is binary 101, so the player and the others may use the
    // weapon and side 1 may not.
    EXPECT_EQ(t->PlayerMayUseWeapon(), 1);
    EXPECT_EQ(t->Side1MayUseWeapon(), 0);
    EXPECT_EQ(t->OthersMayUseWeapon(), 1);
    auto* alone = CreateAs<AnimatedBGTrigger>(LevelObjectWriter("AnimatedBGTrigger", Id(n++)).OwnU32(28, 1));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->m_mwAmmo, 1) << "28 alone also sets the rounds";
    // Nothing in this record sets the three hurt flags, so 1 is what a trigger starts with.
    EXPECT_EQ(alone->m_hurtBySide1, 1);
    EXPECT_EQ(alone->m_hurtByBullets, 1);
    EXPECT_EQ(alone->m_hurtByExplosions, 1);

    AnimatedBGTriggerData data;
    t->FillEntityData(&data);
    EXPECT_TRUE(data.mountedWeapon);
    EXPECT_EQ(data.attachIndex, 13);
    EXPECT_EQ(data.namedObject, (GodID{name[0], name[1]}));
    EXPECT_FALSE(data.destroyedSwap) << "no swap unless attribute 1 asks";
    EXPECT_FALSE(data.collisionMessages);
    EXPECT_EQ(data.spline, nullptr);
    EXPECT_EQ(data.sceneValues[1], 0);
    EXPECT_EQ(data.sceneValues[2], 0x0101) << "two selector bytes of 1";
}

// The three action lists keep their first message; the collision list is
// kept, and a second replaces it.
TEST_F(AnimationObjectsTest, AnAnimatedTriggerKeepsFirstMessagesAndItsCollisionList) {
    // Attributes 17, 18 and 19 fill entries 0, 1 and 2, whatever order they are written in. List
    // 17 holds Leave and then Enter, and only Leave is kept.
    auto* t = CreateAs<AnimatedBGTrigger>(LevelObjectWriter("AnimatedBGTrigger", Id(1))
                                              .Own(17, MessageListPayload({{kMsgLeave, 3}, {kMsgEnter, 4}}))
                                              .Own(19, MessageListPayload({{kMsgUse, 1}}))
                                              .Own(18, MessageListPayload({{kMsgUnknown, 1}}))
                                              .Own(40, MessageListPayload({{kMsgOther, 1}}))
                                              .Own(40, MessageListPayload({{kMsgEnded, 2}})));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_actionMessages[0], 1) << "Leave";
    // The same -1 stands in entry 3, which no list here fills, so an unknown message reads like an
    // empty entry.
    EXPECT_EQ(t->m_actionMessages[1], -1) << "an unknown message: the list's end";
    EXPECT_EQ(t->m_actionMessages[2], 6) << "Use";
    EXPECT_EQ(t->m_actionMessages[3], -1);
    ASSERT_NE(t->CollisionMessages(), nullptr);
    EXPECT_EQ(t->CollisionMessages()->messages[0], 5) << "the second list replaced the first";
    AnimatedBGTriggerData data;
    // Filling the data needs no model, so it can be checked even though CreateEntity gives null
    // below.
    t->FillEntityData(&data);
    EXPECT_TRUE(data.collisionMessages);
    EXPECT_EQ(data.actionMessages[2], 6);
    EXPECT_EQ(t->CreateEntity(), nullptr) << "no model in the database: no entity";
}

}  // namespace
