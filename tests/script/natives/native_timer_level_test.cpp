// The timer, random-number and unique-number natives, and the level-flow,
// scene, global-register and script-hook natives.
#include "animwriter/anim_bank_writer.h"
#include "animwriter/anim_map_writer.h"
#include "framework/game_clock.h"
#include "framework/run_state.h"
#include "god/god_memory_stream.h"
#include "script/natives_fixture.h"
#include "platform/rw/rp_random.h"
#include "script/natives/services/native_services.h"
#include "script/objects/performance_services.h"
#include "script/objects/pobject.h"
#include "script/objects/script_objects.h"
#include "script/natives/level/script_level_natives.h"
#include "script/natives/core/script_timer_natives.h"
#include "script/messaging/tavitimer.h"
#include "world/animation/anim_bank.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_maps.h"
#include "world/animation/anim_scheme.h"
#include "world/animation/anim_system.h"
#include "world/entity/entity_list.h"
#include "world/animation/scene_map.h"
#include "world/animation/transition_map.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Runs natives by name, or from a short script, and compares the cells they leave, the globals
// they write and the messages that reach a recording AI object. The timer tests pin down the word
// arithmetic of ranges and the conversion of delays to frames. The level tests cover flow
// requests, counters, global registers and hooks, and the scene and transition tests build their
// maps and animations in memory, read them back through the game's own readers and install them as
// the current ones. Those installed maps are globals that point at test objects, so they are
// cleared before the objects go away.
std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

class TimerNativesTest : public NativesTest {};

TEST_F(TimerNativesTest, RandomNumbersTakeTheirRangeInUnsignedWords) {
    // Draws two numbers and then seeds again with the same value, so the first two RandRange calls
    // below draw exactly these two.
    RpRandomSeed(42);
    const std::uint32_t first = RpRandom();
    const std::uint32_t second = RpRandom();
    RpRandomSeed(42);
    // The range word is max - min + 1, here -1 - 0 + 1 = 0. A range of 0 must not reach a modulo,
    // so the raw number is used as it is.
    EXPECT_EQ(Call("RandRange", {I(0), I(-1)}), (Cells{first})) << "range 0 gives the raw number";
    // INT_MAX - INT_MIN + 1 is 2^32, which wraps to 0 in a 32-bit word. The result is then
    // 0x80000000 plus the second number, again modulo 2^32.
    EXPECT_EQ(Call("RandRange", {I(INT_MIN), I(INT_MAX)}), (Cells{static_cast<std::uint32_t>(INT_MIN) + second}))
        << "the full range is 0 too, and min + r wraps";
    // A range of 1 leaves nothing to choose, so the result is min whatever number is drawn.
    EXPECT_EQ(Call("RandRange", {I(5), I(5)}), (Cells{I(5)}));
    // Both ends belong to the integer range: -3 to 3 is a range word of 7. The float form leaves
    // its upper end out.
    for (int i = 0; i < 200; ++i) {
        const std::int32_t r = CellToInt(Call("RandRange", {I(-3), I(3)})[0]);
        EXPECT_GE(r, -3);
        EXPECT_LE(r, 3);
        const float f = CellToFloat(Call("RandRangeFloat", {F(0.0f), F(1.0f)})[0]);
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f) << "31 bits scaled by 2^-31 stay below 1";
    }
}

TEST_F(TimerNativesTest, UniqueNumbersComeFromTheAIObjectsGeneration) {
    RecordingAIObject* ai = NewRecordingAIObject();
    // The generation is the upper 16 bits of the handle, and GetUniqueNumber gives min +
    // generation % range. The same object therefore gives the same number each time it asks for
    // the same range.
    const std::uint32_t generation = ai->m_handle >> 16;
    ASSERT_GT(generation, 0u) << "the cases below tell the generation from min";
    // When the range word, read as signed, is 0 or negative, the result is min: 5..3 gives -1, and
    // -1..INT_MAX gives 0x80000001. RandRange differs here, as it adds the raw number to min for a
    // range of 0. The last row has the largest range that still counts, since INT_MAX - 6 + 5 + 1
    // = INT_MAX.
    const struct {
        std::int32_t min, max;
        // Unsigned, so that the expected sums wrap as words instead of overflowing a signed
        // integer.
        std::uint32_t result;
    } cases[] = {
        {3, 3, 3},
        {0, 9, generation % 10},
        {100, 104, 100 + generation % 5},
        {5, 3, 5},
        {INT_MIN, INT_MAX, static_cast<std::uint32_t>(INT_MIN)},  // the range word wraps to 0
        {-1, INT_MAX, static_cast<std::uint32_t>(-1)},            // a range word past INT_MAX is negative
        {INT_MAX - 9, INT_MAX, static_cast<std::uint32_t>(INT_MAX - 9) + generation % 10},
        {-5, INT_MAX - 6, static_cast<std::uint32_t>(-5) + generation % static_cast<std::uint32_t>(INT_MAX)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call("GetUniqueNumber", {I(c.min), I(c.max)}, ai), (Cells{c.result})) << c.min << ".." << c.max;
    // Handle 0 has generation 0, and 0 + 0 % 10 is 0.
    EXPECT_EQ(Call("GetUniqueNumber", {I(0), I(9)}), (Cells{0})) << "no AI object: handle 0";
}

TEST_F(TimerNativesTest, TimerDelaysThatAreNotNumbersOrNegativeCountAsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Seconds become frames at 60 to the second, so 1.5 gives 90. 1e38 times 60 is past the
    // largest float and is held at that maximum instead of becoming infinity.
    const struct {
        float seconds;
        float frames;
    } conversions[] = {{1.5f, 90.0f}, {0.0f, 0.0f}, {-2.0f, 0.0f}, {nan, 0.0f},
                       {1e38f, std::numeric_limits<float>::max()}};
    for (const auto& c : conversions) EXPECT_EQ(TimerDelayFrames(c.seconds), c.frames) << c.seconds;

    RecordingAIObject* ai = NewRecordingAIObject();
    for (float delay : {nan, -1.0f}) {
        // The same object receives in both rounds, so the message of the first round has to go
        // before the second is checked.
        ai->received.clear();
        // The third cell, 77, travels with the timer and arrives as the argument of the TimerUp
        // message.
        Cells token = Call("RegisterTimer", {F(delay), I(kMsgTimerUp), I(77)}, ai);
        ASSERT_EQ(token.size(), 1u);
        EXPECT_NE(token[0], 0u) << "a timer was made for " << delay;
        // Even a delay of 0 frames does not send its message from within RegisterTimer. The first
        // Drain shows that nothing was queued; the message comes after the next timer update.
        Drain();
        EXPECT_TRUE(ai->received.empty()) << "not in the call that adds it";
        tavitimer::Update(1.0f);
        Drain();
        EXPECT_EQ(ai->received, (std::vector<RecordingAIObject::Received>{{"TimerUp", {77}}})) << delay;
    }
    // A delay too long for a float still makes a timer, which its owner can cancel.
    Cells far = Run("push 1e38 TimerUp 1\ncall RegisterTimer\npush TimerUp\ncall UnregisterTimerByMessage\nstop", ai);
    // One cell is left by the script, the token from RegisterTimer; UnregisterTimerByMessage takes
    // the message and leaves nothing.
    ASSERT_EQ(far.size(), 1u);
    EXPECT_NE(far[0], 0u);
    // Covers the loop above as well: the two timers that fired are gone, and the long one was
    // cancelled by its message.
    EXPECT_EQ(tavitimer::Count(), 0);
    EXPECT_EQ(Call("RegisterTimer", {F(1.0f), I(99), I(1)}, ai), (Cells{0})) << "no such message";
}

class LevelNativesTest : public NativesTest {
protected:
    // The tests here set these globals directly or through natives, and the fixture derived for
    // transition distances relies on this reset too.
    void TearDown() override {
        RunState = 0;
        FrameCount = 0;
        RestartCount = 0;
        FrustumCheckSwitch = 0;
        NativesTest::TearDown();
    }
};

TEST_F(LevelNativesTest, LevelFlowRequestsAndCounters) {
    RunState = 0;
    Call("RestartLevel", {});
    Call("RestartLevel", {});
    // Exact equality shows that no other bit was set along the way, and that the second request
    // neither added to the value nor toggled it back.
    EXPECT_EQ(RunState, static_cast<std::uint32_t>(eRunLevelRestart)) << "twice in a frame, one bit";
    Call("QuitLevel", {});
    Call("QuitAndLoadNextLevel", {I(3)});
    EXPECT_EQ(ServiceLog(), (std::vector<std::string>{"requestQuitLevel", "requestQuitAndLoadNextLevel 3"}));
    FrameCount = 1234;
    RestartCount = 2;
    EXPECT_EQ(Call("GetGameFrame", {}), (Cells{1234}));
    EXPECT_EQ(Call("GetNumberOfRestarts", {}), (Cells{2}));
    EXPECT_EQ(Call("GetGameDifficulty", {}), (Cells{3}));
    // The switch is the inverse of the argument: enabling the check stores 0, disabling it stores
    // 1.
    Call("EnableFrustumCheck", {I(1)});
    EXPECT_EQ(FrustumCheckSwitch, 0);
    Call("EnableFrustumCheck", {I(0)});
    EXPECT_EQ(FrustumCheckSwitch, 1);
}

// List 9 holds three entities of type 0x20, one of them dead, and counts 2. List 3 holds two of
// type 0x80, one of them dead, and also counts 2, because the dead one is still counted there.
TEST_F(LevelNativesTest, ActiveObjectsLeaveOutDeadSoldiersOnly) {
    NewEntity(0x20, 9)->SetState(eEntityDead);
    NewEntity(0x20, 9);
    NewEntity(0x20, 9);
    NewEntity(0x80, 3)->SetState(eEntityDead);
    NewEntity(0x80, 3);
    // Lists 10 and 16 were given no entities, and the negative numbers must give 0 without being
    // used as an index.
    const struct {
        std::int32_t list;
        std::int32_t count;
    } cases[] = {{9, 2}, {3, 2}, {10, 0}, {16, 0}, {-1, 0}, {INT_MIN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Call("GetNumberOfActiveObjects", {I(c.list)}), (Cells{I(c.count)})) << c.list;
}

TEST_F(LevelNativesTest, GlobalRegistersKeepTheirWordsWhateverTheType) {
    // The first cell is the register and the next two are the name, so register 4 now holds the
    // words 7 and 8. The integer getter reads the first of them.
    Call("SetGlobalRegister_AsGodName", {I(4), 7, 8});
    EXPECT_EQ(Call("GetGlobalRegister_AsInt", {I(4)}), (Cells{7})) << "the name's first word";
    EXPECT_EQ(Call("GetGlobalRegister_AsGodName", {I(4)}), (Cells{7, 8}));
    Call("SetGlobalRegister_AsFloat", {I(5), F(1.5f)});
    EXPECT_EQ(Call("GetGlobalRegister_AsInt", {I(5)}), (Cells{Bits(1.5f)})) << "a float read as int gives its bits";
    // Writes outside the registers are dropped without leaving a cell, and reads still leave their
    // declared number of zeros, two for a name, so the script's stack stays in step.
    for (std::int32_t outside : {101, -1, INT_MAX}) {
        EXPECT_EQ(Call("SetGlobalRegister_AsInt", {I(outside), I(9)}), Cells{});
        EXPECT_EQ(Call("GetGlobalRegister_AsInt", {I(outside)}), (Cells{0})) << outside;
        EXPECT_EQ(Call("GetGlobalRegister_AsGodName", {I(outside)}), (Cells{0, 0})) << outside;
    }
    // Register 100 lies next to the first number outside, 101. It still reads 0, so the write of 9
    // to 101 was not clamped onto it.
    EXPECT_EQ(Call("GetGlobalRegister_AsInt", {I(100)}), (Cells{0}));
}

TEST_F(LevelNativesTest, OwnerHooks) {
    FakeTrigger* end = NewTrigger(1);
    // The native looks at the trigger's type: 36 takes the argument, while the trigger of type 5
    // keeps the -1 it had before the call.
    end->type = 36;
    FakeTrigger* other = NewTrigger(2);
    other->type = 5;
    Call("EnableEndLevelTrigger", {I(1)}, GiveAIObject(end));
    Call("EnableEndLevelTrigger", {I(1)}, GiveAIObject(other));
    EXPECT_EQ(end->endLevel, 1);
    EXPECT_EQ(other->endLevel, -1) << "only an end-of-level trigger";
    NativeEntity* entity = NewEntity();
    // The three cells are mode, a and b. The entity is handed 1 and 3, with 0 in the place of a,
    // so a number from a script is not turned into a pointer.
    Call("SetUpdateCallBack", {I(1), I(2), I(3)}, GiveAIObject(entity));
    EXPECT_EQ(entity->updateHook, (Cells{1, 0, 3})) << "mode and b; a stays no pointer";
}

TEST_F(LevelNativesTest, ASceneHasATransitionWhenTheRecordWithTheScenesPostureFindsOne) {
    Register("blob performance id=5\n  playlist 0 0xA1\n  endperf finish\n");
    PerformanceServices services;
    // Finds a transition for posture 42 and no other, so the answers below show which posture the
    // native passed on.
    services.choose = [](int, int, int posture) {
        PerformanceTransition t;
        t.found = posture == 42;
        return t;
    };
    SetPerformanceServices(services);
    // (1, 2) is scene 0 with posture 42; (3, 4) scene 1 without an override.
    SceneMap scenes;
    // The second object of the pair comes first in each entry: {2, 1, 0, 42} is first 1, second 2,
    // scene 0, posture 42. A posture of -1 means no override.
    const auto bytes = animwriter::WriteSceneMap({{2, 1, 0, 42}, {4, 3, 1, -1}});
    GodMemoryStream in(bytes.data(), bytes.size());
    scenes.Read(in);
    scenes.Sort();
    SetCurrentSceneMap(&scenes);

    NativeEntity* entity = NewEntity(0x20);
    // Without these selectors the entity would find no scene in the map, and the answers would be
    // 0 for the wrong reason.
    entity->sceneSelector[4] = entity->sceneSelector[5] = 1;
    RecordingAIObject* ai = GiveAIObject(entity);
    auto* player = static_cast<PObject*>(CreateScriptObject(eHandlePObject));
    ASSERT_NE(player, nullptr);
    player->Init(entity, 2);
    player->RequestPerformance(5, nullptr, nullptr, 0, 0, 0, 0, 0);
    player->UpdatePerformance(1.0f);
    // Set after the performance has started, so that GetLastPerformanceTypePlayed has a known
    // value, 6, to return.
    player->m_category = 6;
    entity->performer = player;
    // A posture that is neither 42 nor -1. It shows whether the native wrote the scene's posture
    // into the entity's own record, and it is the posture used when the scene has no override.
    entity->performance[2] = 7;
    EXPECT_EQ(Call("DoesSceneHaveTranstion", {I(1), I(2)}, ai), (Cells{0})) << "no current performance record";
    entity->hasPerformance = true;
    EXPECT_EQ(Call("DoesSceneHaveTranstion", {I(1), I(2)}, ai), (Cells{1})) << "the scene's posture in the copy";
    EXPECT_EQ(entity->performance[2], 7) << "the entity's own record is left alone";
    // Scene 1 has no override, so the record keeps posture 7, and the service finds nothing for
    // it.
    EXPECT_EQ(Call("DoesSceneHaveTranstion", {I(3), I(4)}, ai), (Cells{0}));
    EXPECT_EQ(Call("DoesSceneHaveTranstion", {I(9), I(9)}, ai), (Cells{0})) << "no scene";
    EXPECT_EQ(Call("GetLastPerformanceTypePlayed", {}, ai), (Cells{6}));

    // The entity lets go of the player before the player is destroyed, and the current scene map
    // is cleared before the local map it points to is destroyed. The empty services then take the
    // posture test out of use for later tests.
    entity->performer = nullptr;
    DestroyScriptObject(player);
    SetCurrentSceneMap(nullptr);
    scenes.Destroy();
    SetPerformanceServices(PerformanceServices{});
}

// Animations whose first translation and rotation events give the root
// movement of a transition; a scene map and a transition map that choose
// them.
class TransitionDistanceTest : public LevelNativesTest {
protected:
    // Builds the whole chain that GetTransitionDistance follows: scene map, transition map, then
    // the animations by name hash in bank slot 0. The animation system is started before the banks
    // are set up, and TearDown takes them apart the other way round.
    void SetUp() override {
        LevelNativesTest::SetUp();
        AnimSchemesReset();
        AnimSystemStart();
        AnimBanksInit();
        const std::uint32_t sizes[] = {16384};
        ASSERT_TRUE(AnimBanksSetup(1, 0, sizes));
        animwriter::Bank bank;
        // Sine and cosine of 45 degrees. The quaternion (0, s45, 0, s45) with w last is therefore
        // a turn of 90 degrees about y.
        const float s45 = 0.70710677f;
        bank.entries.push_back({Clip("MOVE_A", {0.0f, 0.0f, 100.0f}, true, {0.0f, s45, 0.0f, s45}), 0});
        bank.entries.push_back({Clip("MOVE_B", {0.0f, 0.0f, 50.0f}, false), 0});
        bank.entries.push_back({Clip("STILL", {0.0f, 0.0f, 0.0f}, false), 0});
        const std::vector<std::uint8_t> bytes = animwriter::WriteBank(bank);
        AnimBankSlot* slot = AnimBankSlotAt(0);
        GodMemoryStream in(bytes.data(), bytes.size());
        // The bank is parsed into the slot's own buffer without going through the loader, which is
        // why the slot is marked active by hand on the next line.
        ASSERT_NE(AnimBankParse(in, slot->buffer, slot->bufferSize), nullptr);
        slot->flags = kAnimBankSlotActive;

        // Scene (first 1, second 2) is scene 0 without a posture override.
        const auto scenes = animwriter::WriteSceneMap({{2, 1, 0, -1}});
        GodMemoryStream sceneIn(scenes.data(), scenes.size());
        m_scenes.Read(sceneIn);
        m_scenes.Sort();
        SetCurrentSceneMap(&m_scenes);
        // Kind k with weapon class 2 and posture 7 chooses record k.
        const std::uint32_t a = Hash("MOVE_A"), b = Hash("MOVE_B"), still = Hash("STILL"), none = Hash("MISSING");
        // Record k is reached with kind k + 1. In order they hold an animation that stands still,
        // one with a missing second animation, a turning one followed by a straight one, two
        // straight ones, and 130 animations, too many for a signed count byte.
        const std::vector<std::vector<std::uint32_t>> records = {
            {still}, {a, none}, {a, b}, {b, b}, std::vector<std::uint32_t>(130, a),
        };
        std::vector<animwriter::TransitionEntryDesc> listC;
        for (std::size_t k = 0; k < records.size(); ++k) {
            animwriter::TransitionEntryDesc e;
            // The low byte is the kind and the next byte the weapon class, so the third record
            // gets key 0x203. The shift binds tighter than the bitwise or.
            e.key = static_cast<std::uint32_t>(k + 1) | 2u << 8;
            e.subs.push_back({7, 0, 0, {{100, records[k]}}});
            listC.push_back(e);
        }
        const auto transitions = animwriter::WriteTransitionMap({}, {}, listC);
        GodMemoryStream transitionIn(transitions.data(), transitions.size());
        m_transitions.Read(transitionIn);
        SetCurrentTransitionMap(&m_transitions);
    }
    // Both current-map pointers are cleared before the maps they point at are destroyed. The base
    // class goes last, since SetUp ran it first.
    void TearDown() override {
        SetCurrentSceneMap(nullptr);
        SetCurrentTransitionMap(nullptr);
        m_scenes.Destroy();
        m_transitions.Destroy();
        AnimBanksShutdown();
        AnimSystemStop();
        LevelNativesTest::TearDown();
    }
    // Hashes a name the way the bank does, so the records refer to animations by the same value.
    // The cut buffer is scratch space for the call and is dropped.
    static std::uint32_t Hash(const char* name) {
        char cut[kAnimNameBytes];
        return AnimBankNameHash(name, std::strlen(name), cut);
    }
    // Starts from a ready-made clip and replaces its events, so the root movement is exactly what
    // the caller gives: event 3 carries the translation as three float words, event 4 the rotation
    // as four. With turns false there is no rotation event at all, and q is not used.
    static animwriter::Clip Clip(const char* name, RwV3d move, bool turns, const float (&q)[4] = {0, 0, 0, 1}) {
        animwriter::Clip c = animwriter::TurningClip(name, 1.0f);
        c.events.clear();
        animwriter::Event translation;
        translation.id = 3;
        translation.data[0] = Bits(move.x), translation.data[1] = Bits(move.y), translation.data[2] = Bits(move.z);
        c.events.push_back(translation);
        if (turns) {
            animwriter::Event rotation;
            rotation.id = 4;
            for (int i = 0; i < 4; ++i) rotation.data[i] = Bits(q[i]);
            c.events.push_back(rotation);
        }
        return c;
    }
    // Asks for the scene of first 1 and second 2. If the native leaves no cell, the size check
    // fails and -1 is returned, which no expected distance equals, instead of reading past the
    // end.
    float Distance(int kind, AIObject* owner) {
        Cells left = Call("GetTransitionDistance", {I(1), I(2), I(kind)}, owner);
        EXPECT_EQ(left.size(), 1u);
        return left.empty() ? -1.0f : CellToFloat(left[0]);
    }

    // Members and not locals, because the current-map pointers refer to them for the whole test.
    SceneMap m_scenes;
    TransitionMap m_transitions;
};

// In the combined case, kind 3, the steps are at right angles: 100 and 50 give a length of about
// 111.8, and 33 more makes about 144.8. Added in a straight line they would give 183, so the case
// fails if the first animation's turn is ignored.
TEST_F(TransitionDistanceTest, TheRootMovementOfTheChosenTransitionPlus33) {
    NativeEntity* soldier = NewEntity(0x20);
    soldier->soldier = true;
    soldier->posture = 7;
    soldier->sceneSelector[4] = soldier->sceneSelector[5] = 1;
    RecordingAIObject* ai = GiveAIObject(soldier);
    EXPECT_EQ(Distance(1, ai), 0.0f) << "animations that do not move give 0, not 33";
    // MOVE_A is loaded and alone would give 133; one missing animation makes the whole distance 0.
    EXPECT_EQ(Distance(2, ai), 0.0f) << "a second animation not loaded gives 0";
    // MOVE_A goes 100 along z and turns a quarter about y, so MOVE_B's 50
    // along z becomes 50 along x.
    EXPECT_NEAR(Distance(3, ai), std::sqrt(100.0f * 100.0f + 50.0f * 50.0f) + 33.0f, 1e-3f);
    // Two straight steps of 50 add up to 100 before the 33.
    EXPECT_NEAR(Distance(4, ai), 100.0f + 33.0f, 1e-3f) << "an animation without a rotation event turns nothing";
    // 130 in a signed byte is -126, so the loop over the animations does not run and nothing
    // moves.
    EXPECT_EQ(Distance(5, ai), 0.0f) << "a count byte of 130 is negative: no animations";
    // Two failures are told apart: 300 is the default when no scene or no transition is found,
    // while 0 means that a transition was found but gave no movement.
    EXPECT_EQ(Distance(6, ai), 300.0f) << "no transition";
    EXPECT_EQ(Call("GetTransitionDistance", {I(9), I(9), I(3)}, ai), (Cells{F(300.0f)})) << "no scene";
    soldier->sceneSelector[4] = 0;
    EXPECT_EQ(Distance(3, ai), 300.0f) << "an entity without a scene-map selector finds no scene";
}

TEST(TransitionRootDistance, TheCountIsBoundedByTheRecord) {
    // A count of 5 in a record of two words reads one animation at most,
    // which is not loaded here.
    const std::uint32_t record[2] = {5, 0x1234};
    // Word 0 is the count and the words after it are name hashes, so the second argument, the size
    // in words, leaves room for 2 - 1 = 1 animation whatever the count says.
    EXPECT_EQ(TransitionRootDistance(record, 2), 0.0f);
    const std::uint32_t empty[1] = {0};
    EXPECT_EQ(TransitionRootDistance(empty, 1), 0.0f);
    // With a size of 0 even the count word is not read, so a null record is allowed.
    EXPECT_EQ(TransitionRootDistance(nullptr, 0), 0.0f);
}

}  // namespace
