// Triggered particle effects: one-shot delays and removal, repeats with
// their limits and firing counts, follower chains, the shared schedule,
// sounds that follow the player, blasts, and the slot payload.

#include "render/triggered_particles.h"

#include "particlewriter/particle_writer.h"
#include "framework/rw_object_plugins.h"
#include "platform/rw/rp_random.h"
#include "platform/rw/rw_frame.h"
#include "render/particle_definitions.h"
#include "support/rw_engine_fixture.h"
#include "world/entity/game_entity.h"
#include "world/entity/level_globals.h"

#include <cstring>
#include <map>
#include <new>
#include <vector>

namespace {

constexpr std::uint32_t kEffect = 7, kShort = 8;

// Plays the local player. SetUp stores it as level global 0, and its root frame gives the position
// at which player sounds are heard.
class TestPlayer : public GameEntity {
public:
    int UsesAsset(GodID) override { return 0; }
};

// A stand-in trigger: only its address and volume are used.
struct FakeTrigger {
    // matrix.pos places a one-shot's effect, while point places a firing of a repeating leader and
    // its followers.
    RwMatrix matrix;
    // Handed out in place of a random point, so a test can compare positions exactly.
    RwV3d point{0.0f, 0.0f, 0.0f};
};

// Holds both what the fake services were asked to do and the answers they give. The service
// lambdas capture nothing, so they reach the fixture's instance through g_rec.
struct Recorded {
    std::map<Trigger*, FakeTrigger*> triggers;
    std::vector<TriggeredParticle*> forgotten;
    std::vector<RwV3d> sounds;
    std::map<std::uintptr_t, RwV3d> voicePositions;
    struct Blast {
        RwV3d at;
        float radius, value, firstParam;
    };
    std::vector<Blast> blasts;
    // Answers playSound and voicePlaying together. While it is false, playSound returns 0 and the
    // record has no voice to wait for; turning it from true to false ends the voices already
    // handed out.
    bool playing = false;
    // Starts at 1 because 0 means that no voice was started.
    std::uintptr_t nextVoice = 1;
};
// Set from SetUp to TearDown; the fake services dereference it without a check, so they may run
// only between the two.
Recorded* g_rec = nullptr;

class TriggeredParticlesTest : public RwEngineTest {
protected:
    void AttachPlugins() override { ASSERT_TRUE(FrameLinkPluginAttach()); }
    void SetUp() override {
        RwEngineTest::SetUp();
        // A fixed seed gives each test the same sequence of draws, so a failure in a random count
        // can be repeated.
        RpRandomSeed(42);
        ParticleDefinitionsInit();
        ParticleSystemsInit();
        particlewriter::DefinitionDesc effect, shortOne;
        effect.name = "effect", effect.id = kEffect;
        shortOne.name = "short", shortOne.id = kShort, shortOne.duration = 0.05f, shortOne.lifetime = 0.05f;
        // The definitions are written to memory and read back through ReadParticleDefinitions, so
        // no data file is needed. ParticleDefinitionsInit has to come before the read.
        const std::vector<std::uint8_t> block = particlewriter::WriteBlock({effect, shortOne});
        ASSERT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
        TriggeredParticlesInit();
        // Kept so that TearDown can put the previous services back for whatever test runs next in
        // the process.
        m_saved = GetTriggeredParticleServices();
        g_rec = &m_rec;
        TriggeredParticleServices s;
        // at() throws for a trigger that was not entered in the map, where operator[] would add a
        // null entry and return that.
        s.triggerMatrix = [](Trigger* t) -> const RwMatrix* { return &g_rec->triggers.at(t)->matrix; };
        s.randomPointInTrigger = [](Trigger* t, RwV3d* out) {
            *out = g_rec->triggers.at(t)->point;
            return true;
        };
        s.forgetEmitter = [](Trigger*, TriggeredParticle* r) { g_rec->forgotten.push_back(r); };
        // The position is recorded even when 0 is returned, so the size of sounds counts requests
        // and not running voices.
        s.playSound = [](GodID, const RwV3d* p) -> std::uintptr_t {
            g_rec->sounds.push_back(*p);
            return g_rec->playing ? g_rec->nextVoice++ : 0;
        };
        s.voicePlaying = [](std::uintptr_t) { return g_rec->playing; };
        s.setVoicePosition = [](std::uintptr_t v, const RwV3d* p) { g_rec->voicePositions[v] = *p; };
        // The array holds five values and then the six explosion parameters, so index 5 is
        // explosionParams[0].
        s.explode = [](const RwV3d* at, float radius, float value, const float values[11]) {
            g_rec->blasts.push_back({*at, radius, value, values[5]});
        };
        SetTriggeredParticleServices(s);

        // The storage is aligned to 16 bytes by hand. TearDown must therefore call the destructor
        // itself and free the memory with the same alignment; a plain delete would not match this
        // allocation.
        void* memory = ::operator new(sizeof(TestPlayer), std::align_val_t{16});
        m_player = new (memory) TestPlayer();
        m_frame = RwFrameCreate();
        RwFrameSetIdentity(m_frame);
        m_player->m_rootFrameRef.Set(m_frame);
        LevelGlobalSet(m_player, 0);

        RwMatrixSetIdentity(&m_fake.matrix);
        // Away from the origin, so that a position taken from the trigger differs from the
        // player's and from the default random point.
        m_fake.matrix.pos = {100.0f, 0.0f, 0.0f};
        m_rec.triggers[Trig()] = &m_fake;
    }
    void TearDown() override {
        // Runs while the fake services and g_rec are still in place, so a forgetEmitter call made
        // by the level end still has somewhere to record.
        TriggeredParticlesLevelEnd();
        SetTriggeredParticleServices(m_saved);
        g_rec = nullptr;
        ClearLevelGlobals();
        // The player lets go of the frame before either of them is destroyed.
        m_player->m_rootFrameRef.Set(nullptr);
        m_player->~TestPlayer();
        ::operator delete(m_player, std::align_val_t{16});
        RwFrameDestroy(m_frame);
        ParticleSystemsShutdown();
        ParticleDefinitionsShutdown();
        RwEngineTest::TearDown();
    }
    // The address serves as an opaque key: the fakes look it up in the triggers map and do not
    // read a Trigger through it.
    Trigger* Trig() { return reinterpret_cast<Trigger*>(&m_fake); }
    // The delay is given in seconds and stored in frames. A definition of 0 makes a record that
    // starts no system.
    static TriggeredParticleParams OneShot(std::uint32_t definition = kEffect, float delay = 0.0f) {
        TriggeredParticleParams p;
        p.enabled = 1;
        p.definition = definition;
        p.delay = delay;
        return p;
    }
    // Equal interval bounds fix the interval at 10 frames. The first update schedules count
    // firings and each later repeat draws a number from lo to hi; a limit of -1 lets the repeats
    // go on.
    static TriggeredParticleParams Repeating(int limit, int count, int lo, int hi) {
        TriggeredParticleParams p = OneShot();
        p.repeating = 1;
        p.repeatLimit = limit;
        p.intervalRange[0] = p.intervalRange[1] = 10.0f;
        p.count = count;
        p.countRange[0] = lo;
        p.countRange[1] = hi;
        return p;
    }
    // A frame time of 1.0 takes 1 from a delay held in frames, so n updates run down a delay of n.
    static void Frames(int n, float frameTime = 1.0f) {
        for (int i = 0; i < n; ++i) UpdateTriggeredParticles(frameTime);
    }

    Recorded m_rec;
    TriggeredParticleServices m_saved;
    TestPlayer* m_player = nullptr;
    RwFrame* m_frame = nullptr;
    FakeTrigger m_fake;
};

TEST_F(TriggeredParticlesTest, AOneShotFiresAfterItsDelayAndGoesOnceItsSystemAndSoundHaveEnded) {
    TriggeredParticle* r = AddTriggeredParticle(Trig(), 0, OneShot(kEffect, 0.5f));
    ASSERT_NE(r, nullptr);
    // 0.5 seconds at 60 frames a second.
    EXPECT_EQ(r->delay, 30.0f);
    Frames(30);
    EXPECT_FALSE(r->fired) << "30 frames run the delay out";
    // Updates 1 to 30 bring the delay from 30 to 0, and the firing comes in update 31.
    Frames(1);
    ASSERT_TRUE(r->fired);
    ASSERT_NE(r->system.system, nullptr);
    EXPECT_EQ(r->system.system->emitter.pos.x, 100.0f) << "at the trigger";
    Frames(3);
    EXPECT_EQ(TriggeredParticleCount(), 1) << "its system still runs";
    // No voice was started, so the system is the last thing that holds the record.
    StopParticleSystem(r->system.system);
    Frames(1);
    EXPECT_EQ(TriggeredParticleCount(), 0);
    // The record has been removed, so r is compared as an address and must not be dereferenced
    // from here on.
    EXPECT_EQ(m_rec.forgotten, std::vector<TriggeredParticle*>{r}) << "the trigger is told";

    // Without a local player nothing runs, not even the delay.
    TriggeredParticle* waiting = AddTriggeredParticle(Trig(), 1, OneShot(kEffect, 0.5f));
    // 100 updates would run out a delay of 30 three times over, so an unchanged 30 shows that the
    // countdown itself stands still.
    ClearLevelGlobals();
    Frames(100);
    EXPECT_EQ(waiting->delay, 30.0f);
}

TEST_F(TriggeredParticlesTest, ASoundKeepsAOneShotUntilItStopsAndAtThePlayerFollowsThePlayer) {
    // Must be set before the firing, or playSound returns 0 and the record goes without waiting
    // for a sound.
    m_rec.playing = true;
    TriggeredParticleParams p = OneShot(0);  // no definition: no system
    p.soundAlias = GodID{1, 2};
    p.soundAtPlayer = 1;
    // Written straight into the world matrix, so the position holds as long as nothing marks the
    // frame dirty and has it recomputed.
    RwFrameGetLTM(m_frame)->pos = {5.0f, 6.0f, 7.0f};
    TriggeredParticle* r = AddTriggeredParticle(Trig(), 0, p);
    Frames(1);
    ASSERT_EQ(m_rec.sounds.size(), 1u);
    EXPECT_EQ(m_rec.sounds[0].x, 5.0f) << "played at the player";
    ASSERT_NE(r->voice, 0u);
    const std::uintptr_t voice = r->voice;
    RwFrameGetLTM(m_frame)->pos = {50.0f, 6.0f, 7.0f};
    Frames(1);
    EXPECT_EQ(m_rec.voicePositions[voice].x, 50.0f) << "the voice follows";
    EXPECT_EQ(TriggeredParticleCount(), 1);
    m_rec.playing = false;
    Frames(1);
    EXPECT_EQ(TriggeredParticleCount(), 0) << "no system, no voice";

    // An alias with a zero word plays nothing.
    p.soundAlias = GodID{1, 0};
    AddTriggeredParticle(Trig(), 0, p);
    Frames(1);
    // Still the one sound of the first record: GodID{1, 0} did not reach playSound.
    EXPECT_EQ(m_rec.sounds.size(), 1u);
}

TEST_F(TriggeredParticlesTest, RepeatLimitsAndFiringCounts) {
    struct Case {
        int limit, count, lo, hi;
        int firstUpdate;           // firings scheduled by the first update
        int minLater, maxLater;    // per later repeat
        int repeatsAfter200;       // -1: unchecked
    } cases[] = {
        {3, 0, 2, 4, 0, 2, 4, 3},
        {-1, 0, 2, 4, 0, 2, 4, -1},
        {-1, 5, 2, 4, 5, 2, 4, -1},
        {-1, 0, 4, 2, 0, 2, 4, -1},  // bounds either way round
        {-1, 0, 3, 3, 0, 3, 3, -1},  // one value: no modulo by 0
    };
    for (const Case& c : cases) {
        // This has to empty the schedule as well as the records, because the first check below
        // expects an absolute count and not a difference.
        RemoveAllTriggeredParticles();
        TriggeredParticleParams p = Repeating(c.limit, c.count, c.lo, c.hi);
        // The range is in frames. A case runs at most 1 + 33 + 200 = 234 updates, so with delays
        // of 1000 the schedule can only grow and its growth counts the firings.
        p.firingDelayRange[0] = p.firingDelayRange[1] = 1000.0f;  // nothing falls due
        TriggeredParticle* r = AddTriggeredParticle(Trig(), 0, p);
        Frames(1);
        EXPECT_EQ(ScheduledParticleCount(), c.firstUpdate) << c.count;
        int before = ScheduledParticleCount();
        for (int repeat = 0; repeat < 3; ++repeat) {
            // Ten updates run the interval of 10 down and one more fires, so each pass sees one
            // repeat.
            Frames(11);
            const int added = ScheduledParticleCount() - before;
            // Once a limit of 3 is used up a pass adds nothing, which would fail the lower bound
            // of 2; the loop ends there instead.
            if (c.limit == 3 && r->repeatsDone >= 3 && added == 0) break;
            EXPECT_GE(added, c.minLater) << c.lo << "-" << c.hi;
            EXPECT_LE(added, c.maxLater) << c.lo << "-" << c.hi;
            before = ScheduledParticleCount();
        }
        // Room for about 18 more repeats at 11 frames each: the limited record must still stand at
        // 3 and the unlimited ones must have passed it.
        Frames(200);
        if (c.repeatsAfter200 >= 0) EXPECT_EQ(r->repeatsDone, c.repeatsAfter200);
        else EXPECT_GT(r->repeatsDone, 3);
        EXPECT_EQ(TriggeredParticleCount(), 1) << "a repeating record is never removed by the update";
    }
}

TEST_F(TriggeredParticlesTest, ALeaderWithTwoFollowersStartsThreeSystemsAndPlaysItsSoundThreeTimes) {
    TriggeredParticleParams lead = Repeating(1, 1, 0, 0);
    lead.soundAlias = GodID{3, 4};
    lead.explosion = 1;
    lead.explosionRadius = 250.0f;
    lead.explosionValue = 9.0f;
    lead.explosionParams[0] = 0.5f;
    TriggeredParticleParams follower = OneShot();
    follower.offset = {0.0f, 10.0f, 0.0f};
    follower.soundAlias = GodID{5, 6};  // a follower's own sound is not used
    // Differs from the matrix position of 100, so an x of 300 can only come from
    // randomPointInTrigger.
    m_fake.point = {300.0f, 0.0f, 0.0f};
    TriggeredParticle* leader = AddTriggeredParticle(Trig(), 0, lead);
    // Each call links the new record directly behind the leader, so after a and then b the chain
    // reads leader, b, a.
    TriggeredParticle* a = AddScheduledParticle(leader, Trig(), 1, follower);
    TriggeredParticle* b = AddScheduledParticle(leader, Trig(), 2, follower);
    EXPECT_EQ(leader->nextFollower, b) << "right after the leader";
    EXPECT_EQ(b->nextFollower, a);
    // One update is enough: it schedules the single firing and runs it too, as no firing delay is
    // set.
    Frames(1);
    EXPECT_EQ(ActiveParticleSystemCount(), 3);
    EXPECT_EQ(m_rec.sounds.size(), 3u);
    ASSERT_EQ(m_rec.blasts.size(), 3u) << "the leader's blast once a member";
    EXPECT_EQ(m_rec.blasts[0].radius, 250.0f);
    EXPECT_EQ(m_rec.blasts[0].value, 9.0f);
    EXPECT_EQ(m_rec.blasts[0].firstParam, 0.5f) << "the six parameters follow the five values";
    EXPECT_EQ(m_rec.blasts[0].at.x, 300.0f);
    ASSERT_NE(a->system.system, nullptr);
    EXPECT_EQ(a->system.system->emitter.pos.x, 300.0f) << "at the random point";
    EXPECT_EQ(a->system.system->emitter.pos.y, 10.0f) << "moved by its offset";

    // Removing the leader takes its chain and their systems.
    RemoveTriggeredParticle(leader);
    EXPECT_EQ(TriggeredParticleCount(), 0);
    EXPECT_EQ(ActiveParticleSystemCount(), 0);
    EXPECT_EQ(m_rec.forgotten.size(), 3u);
}

// Each repeating record's update counts down the whole shared schedule. A firing 20 frames away
// thus loses 1 a frame with one such record and 2 with two, and is gone after 20 or 10 frames.
TEST_F(TriggeredParticlesTest, EveryRepeatingRecordRunsTheWholeSchedule) {
    for (int records : {1, 2}) {
        RemoveAllTriggeredParticles();
        TriggeredParticleParams p = Repeating(-1, 1, 0, 0);
        p.intervalRange[0] = p.intervalRange[1] = 1000.0f;
        p.firingDelayRange[0] = p.firingDelayRange[1] = 20.0f;
        // Repeating, but its first interval outlasts the test.
        TriggeredParticleParams idle = Repeating(-1, 0, 0, 0);
        idle.intervalRange[0] = idle.intervalRange[1] = 1000.0f;
        // Its count of 0 schedules nothing, so it adds a second countdown pass and no firing of
        // its own.
        if (records == 2) AddTriggeredParticle(Trig(), 1, idle);
        AddTriggeredParticle(Trig(), 0, p);
        int frames = 0;
        // The schedule is empty until the first update fills it, so without the second condition
        // the loop would end before it began.
        while (ScheduledParticleCount() > 0 || frames == 0) {
            Frames(1);
            ++frames;
            ASSERT_LT(frames, 100);
        }
        EXPECT_EQ(frames, records == 1 ? 20 : 10) << records << " repeating records";
    }
}

TEST_F(TriggeredParticlesTest, AFullPoolStopsTheScheduleAndRefusesRecords) {
    // Asks for 500 firings at once; the schedule stops at kTriggeredParticles and the rest are
    // dropped.
    TriggeredParticleParams p = Repeating(1, 500, 0, 0);
    p.firingDelayRange[0] = p.firingDelayRange[1] = 1000.0f;
    AddTriggeredParticle(Trig(), 0, p);
    Frames(1);
    EXPECT_EQ(ScheduledParticleCount(), kTriggeredParticles);
    // Starts at 1 because the repeating record already holds a place. The full schedule does not
    // keep records from being added, so the two are limited separately.
    for (int i = 1; i < kTriggeredParticles; ++i) ASSERT_NE(AddTriggeredParticle(Trig(), 0, OneShot(0, 100.0f)), nullptr);
    EXPECT_EQ(AddTriggeredParticle(Trig(), 0, OneShot()), nullptr);
    TriggeredParticlesLevelStart();
    EXPECT_EQ(TriggeredParticleCount(), 0);
    EXPECT_EQ(ScheduledParticleCount(), 0);
}

TEST_F(TriggeredParticlesTest, TheEffectMatrixTakesTheTriggersRotationOnlyWhenAsked) {
    RwMatrix turned;
    RwMatrixSetIdentity(&turned);
    // A quarter turn about y: the trigger's right axis points along -z, so a rotated offset of
    // (10, 0, 0) becomes (0, 0, -10).
    turned.right = {0.0f, 0.0f, -1.0f};
    turned.at = {1.0f, 0.0f, 0.0f};
    turned.pos = {100.0f, 0.0f, 0.0f};
    m_fake.matrix = turned;
    // Unrotated, the offset is added to the trigger's position: 100 + 10 = 110. Rotated, it gives
    // (100, 0, -10), and drop leaves the trigger's position out: (0, 0, -10). An absolute offset
    // replaces the position and is not turned: (10, 0, 0).
    struct Case {
        bool rotation, absolute, drop;
        RwV3d want;
    } cases[] = {
        {false, false, false, {110.0f, 0.0f, 0.0f}},
        {true, false, false, {100.0f, 0.0f, -10.0f}},
        {true, false, true, {0.0f, 0.0f, -10.0f}},
        {true, true, false, {10.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        TriggeredParticleParams p = OneShot();
        p.offset = {10.0f, 0.0f, 0.0f};
        p.useTriggerRotation = c.rotation;
        p.offsetIsAbsolute = c.absolute;
        // No update is run: the matrix is built directly from the record, which is removed again
        // before the next case.
        TriggeredParticle* r = CreateTriggeredParticle(Trig(), 0, p);
        const RwMatrix m = BuildTriggeredEffectMatrix(r, c.drop);
        EXPECT_NEAR(m.pos.x, c.want.x, 1e-4f) << c.rotation << c.absolute << c.drop;
        EXPECT_NEAR(m.pos.z, c.want.z, 1e-4f) << c.rotation << c.absolute << c.drop;
        RemoveTriggeredParticle(r);
    }
}

}  // namespace
