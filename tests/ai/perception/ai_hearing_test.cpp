// Hearing: who hears a noise (idle, kind, side, distance), what it is
// told, long sounds and their marks and lifetimes, the listener pool.

#include "ai/ai_perception_fixture.h"

#include "ai/perception/ai_hearing.h"
#include "framework/run_state.h"
#include "script/objects/ai_object.h"
#include "world/entity/entity_handle.h"

#include <gtest/gtest.h>

namespace {

// Makes noises at chosen places and checks who is told of them, what the message carries and how
// long a sound lives. Listener puts a character of side 1 into the listener pool, MakeNoise or
// AddLongSound makes the sound, and Heard takes the posted messages and counts them. A long sound
// stays behind after the call, and AIHearing::Tick sounds it again frame by frame. The hearing
// services and RunState are global, so SetUp saves the services and TearDown puts both back for
// the next test.
class HearingTest : public PerceptionTest {
protected:
    void SetUp() override {
        PerceptionTest::SetUp();
        m_saved = GetAIHearingServices();
    }
    void TearDown() override {
        SetAIHearingServices(m_saved);
        RunState = 0;
        PerceptionTest::TearDown();
    }
    // An enemySide of 0 lets noises of either tested side through. The character is returned even
    // when the full pool has refused it, which the pool test at the end relies on.
    Perceiver* Listener(const RwV3d& at, std::uint32_t enemySide = 0) {
        Perceiver* e = NewPerceiver(at, 1);
        e->ai.m_enemySide = enemySide;
        AIHearing::AddListener(e);
        return e;
    }
    // Taking the messages empties the queue, so a call counts what was posted since the last take,
    // and a second call in a row gives 0.
    int Heard() { return Count(TakePosted(), "AIAction_HearSound"); }
    AIHearingServices m_saved;
};

const RwV3d kOrigin{0, 0, 0};

TEST_F(HearingTest, AnIdleListenerIsToldWhatItHeard) {
    Perceiver* me = Listener({0, 0, 0});
    Perceiver* source = NewPerceiver({50, 0, 0}, 2);
    // The noise is made away from its source at (50, 0, 0), so the 10 and 30 read back below prove
    // that the message carries the noise's place and not the source's.
    const RwV3d at{10, 20, 30};
    AIHearing::MakeNoise(source, 2, &at, 1, 0, 100.0f, 0.0f);
    const auto posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "AIAction_HearSound");
    EXPECT_EQ(posted[0].target, me->aiObject->m_handle);
    ASSERT_EQ(posted[0].args.size(), 7u);
    EXPECT_EQ(CellToInt(posted[0].args[0]), 1) << "class";
    EXPECT_EQ(CellToInt(posted[0].args[1]), 2) << "kind";
    EXPECT_EQ(CellToInt(posted[0].args[2]), 2) << "the source's side";
    EXPECT_EQ(posted[0].args[3], source->aiObject->m_handle);
    EXPECT_EQ(CellToFloat(posted[0].args[4]), 10.0f);
    EXPECT_EQ(CellToFloat(posted[0].args[6]), 30.0f);

    // A marker of 0 stands for a busy AI and 0xFFFFFFFF for an idle one. It is set back to idle
    // before the next noise so that the kind alone can be what stops it.
    me->ai.m_idleMarker = 0;
    AIHearing::MakeNoise(source, 2, &at, 1, 0, 100.0f, 0.0f);
    EXPECT_EQ(Heard(), 0) << "a busy AI hears nothing";
    me->ai.m_idleMarker = 0xFFFFFFFFu;
    // Kinds are bits tested against a mask: 87 is 64 + 16 + 4 + 2 + 1, so kind 2 passes and kind 8
    // does not.
    AIHearing::MakeNoise(source, 8, &at, 1, 0, 100.0f, 0.0f);
    EXPECT_EQ(Heard(), 0) << "kind 8 is not in the mask 87";
    RunState = eRunPaused;
    AIHearing::MakeNoise(source, 2, &at, 1, 0, 100.0f, 0.0f);
    EXPECT_EQ(Heard(), 0) << "paused: nothing";
}

TEST_F(HearingTest, TheEnemySideChoosesTheSources) {
    Perceiver* any = Listener({0, 0, 0}, 0);
    Perceiver* ofTwo = Listener({0, 0, 0}, 2);
    Perceiver* sideOne = NewPerceiver({0, 0, 0}, 1);
    Perceiver* sideTwo = NewPerceiver({0, 0, 0}, 2);
    struct Case {
        GameEntity* source;
        int noiseClass;
        int byAny, byTwo;
    };
    // The listener with enemy side 0 hears all four rows. The one with enemy side 2 needs a source
    // of that side; a noise without a source reaches it as class 1 but not as class 2.
    const Case cases[] = {{sideOne, 2, 1, 0}, {sideTwo, 2, 1, 1}, {nullptr, 1, 1, 1}, {nullptr, 2, 1, 0}};
    for (const Case& c : cases) {
        AIHearing::MakeNoise(c.source, 2, &kOrigin, c.noiseClass, 0, 10.0f, 0.0f);
        int byAny = 0, byTwo = 0;
        // One take has to serve both listeners, because a second one would find the queue empty.
        // The target handle tells their messages apart.
        for (const PostedMessage& p : TakePosted()) {
            byAny += p.target == any->aiObject->m_handle;
            byTwo += p.target == ofTwo->aiObject->m_handle;
        }
        EXPECT_EQ(byAny, c.byAny) << "class " << c.noiseClass;
        EXPECT_EQ(byTwo, c.byTwo) << "class " << c.noiseClass;
    }
}

TEST_F(HearingTest, TheSquaresOfRangeAndRadiusAdd) {
    Perceiver* me = Listener({0, 0, 0});
    // 300 squared plus 400 squared is 250000, the square of 500. So 500 is just heard and 501 is
    // not, and 699 would pass only if the plain distances were added to 700.
    me->hearing = 300.0f;
    for (const float d : {500.0f, 501.0f, 699.0f}) {
        const RwV3d at{d, 0, 0};
        AIHearing::MakeNoise(nullptr, 2, &at, 1, 0, 400.0f, 0.0f);
        EXPECT_EQ(Heard(), d <= 500.0f ? 1 : 0) << d;
    }
}

TEST_F(HearingTest, AMarkedSoundUsesUpTheFrameEvenUnheard) {
    Listener({0, 0, 0});
    const RwV3d far{100000, 0, 0};
    // The 1 after the class is the mark, which is 0 in the other tests. The lifetime of 100 frames
    // keeps the sound alive over the tick below.
    AIHearing::AddLongSound(nullptr, 2, nullptr, &far, 1, 1, 10.0f, 100.0f);
    EXPECT_EQ(Heard(), 0);
    AIHearing::MakeNoise(nullptr, 2, &kOrigin, 1, 0, 10.0f, 0.0f);
    EXPECT_EQ(Heard(), 0) << "the marked sound took this frame";
    AIHearing::Tick(1.0f);
    AIHearing::MakeNoise(nullptr, 2, &kOrigin, 1, 0, 10.0f, 0.0f);
    EXPECT_EQ(Heard(), 0) << "and each frame it lasts";
    // The sound was itself made with a null voice. Null must not work as a key here, or one call
    // would remove every voiceless sound.
    AIHearing::RemoveLongSoundsOf(nullptr);
    EXPECT_EQ(AIHearing::LongSoundCount(), 1) << "no voice names no sound";
}

TEST_F(HearingTest, AVoicelessTimelessSoundIsHeardTwiceAndDroppedAtTheSecondTick) {
    Listener({0, 0, 0});
    AIHearing::AddLongSound(nullptr, 2, nullptr, &kOrigin, 1, 0, 10.0f, 0.0f);
    EXPECT_EQ(Heard(), 1) << "at creation";
    AIHearing::Tick(1.0f);
    EXPECT_EQ(Heard(), 1) << "at the first tick";
    EXPECT_EQ(AIHearing::LongSoundCount(), 1);
    AIHearing::Tick(1.0f);
    EXPECT_EQ(Heard(), 0);
    EXPECT_EQ(AIHearing::LongSoundCount(), 0);
    // A timed one lasts its frames.
    AIHearing::AddLongSound(nullptr, 2, nullptr, &kOrigin, 1, 0, 10.0f, 2.5f);
    TakePosted();
    // Three ticks of 1.0 make 3.0 frames, which is past the lifetime of 2.5.
    for (int i = 0; i < 3; ++i) AIHearing::Tick(1.0f);
    EXPECT_EQ(AIHearing::LongSoundCount(), 0);
}

TEST_F(HearingTest, ALongSoundKeepsItsOwnPositionAndFollowsItsVoice) {
    Perceiver* me = Listener({0, 0, 0});
    me->hearing = 100.0f;
    // Static, because the service lambdas must capture nothing to be stored as plain functions.
    // The assignment on the next line gives each run the same start.
    static RwV3d s_voiceAt;
    s_voiceAt = RwV3d{5000, 0, 0};
    AIHearingServices s;
    s.isVoicePlaying = [](const AUDIO::Voice*) { return true; };
    s.voicePosition = [](const AUDIO::Voice*, RwV3d* out) {
        *out = s_voiceAt;
        return true;
    };
    SetAIHearingServices(s);
    // The pointer serves as an identity only. Both service stubs ignore it, and nothing may read a
    // voice through it.
    auto* voice = reinterpret_cast<AUDIO::Voice*>(&s_voiceAt);
    {
        RwV3d callers{0, 0, 0};
        AIHearing::AddLongSound(nullptr, 2, voice, &callers, 1, 0, 10.0f, 0.0f);
        callers.x = 9999.0f;  // the caller's point may change or go
    }
    EXPECT_EQ(Heard(), 1);
    AIHearing::Tick(1.0f);
    EXPECT_EQ(Heard(), 0) << "read through the playing voice: now far away";
    // With a hearing of 100 and a radius of 10 the squared reach is 10100: 50 squared is 2500 and
    // inside, while 5000 was far outside.
    s_voiceAt.x = 50.0f;
    AIHearing::Tick(1.0f);
    EXPECT_EQ(Heard(), 1);
    // A lifetime of 0 does not end a sound whose voice still plays; it was heard at the second
    // tick. It has to be removed by its voice.
    AIHearing::RemoveLongSoundsOf(voice);
    EXPECT_EQ(AIHearing::LongSoundCount(), 0);
}

TEST_F(HearingTest, ASoundWithoutAPlaceIsHeardOnceItsVoiceGivesOne) {
    Listener({0, 0, 0});
    int dummy = 0;
    auto* voice = reinterpret_cast<AUDIO::Voice*>(&dummy);
    AIHearing::AddLongSound(nullptr, 2, voice, nullptr, 1, 0, 10.0f, 0.0f);
    EXPECT_EQ(AIHearing::LongSoundCount(), 1) << "kept";
    AIHearing::Tick(1.0f);
    EXPECT_EQ(Heard(), 0) << "nowhere: nobody hears it";
    AIHearingServices s;
    s.isVoicePlaying = [](const AUDIO::Voice*) { return true; };
    s.voicePosition = [](const AUDIO::Voice*, RwV3d* out) {
        *out = RwV3d{20, 0, 0};
        return true;
    };
    SetAIHearingServices(s);
    AIHearing::Tick(1.0f);
    EXPECT_EQ(Heard(), 1);
}

TEST_F(HearingTest, KindZeroTakesItsSourcesKindAndStaysZeroForOthers) {
    Perceiver* me = Listener({0, 0, 0});
    // The mask is narrowed to kind 1, so a sound is heard only after its kind 0 has been turned
    // into 1.
    me->ai.m_hearKinds = 1;
    Perceiver* player = NewPerceiver({10, 0, 0}, 2, true);
    Perceiver* thing = NewPerceiver({10, 0, 0}, 2);
    thing->isSoldier = false;
    // The two sounds differ in their source alone. A source that is neither soldier nor player
    // gives no kind, and 0 matches no mask bit.
    AIHearing::AddLongSound(thing, 0, nullptr, &kOrigin, 1, 0, 10.0f, 0.0f);
    AIHearing::AddLongSound(player, 0, nullptr, &kOrigin, 1, 0, 10.0f, 0.0f);
    EXPECT_EQ(Heard(), 0) << "kind 0 is heard by nobody at creation";
    AIHearing::Tick(1.0f);
    const auto posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u) << "the player's sound became kind 1, the other stayed 0";
    EXPECT_EQ(posted[0].args[3], player->aiObject->m_handle);
}

TEST_F(HearingTest, ListenersAreHeldByHandleAndThe26thIsRefused) {
    std::vector<Perceiver*> all;
    for (int i = 0; i < 26; ++i) all.push_back(Listener({0, 0, 0}));
    EXPECT_EQ(AIHearing::ListenerCount(), AIHearing::kListeners);
    // Removing a character that was refused, or null, must leave the count at 25.
    AIHearing::RemoveListener(all[25]);  // never joined
    AIHearing::RemoveListener(nullptr);
    EXPECT_EQ(AIHearing::ListenerCount(), 25);
    // A gone entity hears nothing (and nothing reads it).
    for (int i = 1; i < 25; ++i) AIHearing::RemoveListener(all[i]);
    // The pool still holds the handle, but with its slot freed it leads to no entity. The entry
    // stays counted and simply hears nothing.
    EntityHandleTableSlotFree(all[0]->GetHandle());
    AIHearing::MakeNoise(nullptr, 2, &kOrigin, 1, 0, 10.0f, 0.0f);
    EXPECT_EQ(Heard(), 0);
    EXPECT_EQ(AIHearing::ListenerCount(), 1);
    all[0]->SetHandle(0);
    AIHearing::Restart();
    EXPECT_EQ(AIHearing::ListenerCount(), 1) << "listeners leave with their entities";
}

}  // namespace
