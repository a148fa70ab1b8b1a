// The particle systems: the counted limit, the reserve for priority
// requests, how a sprite system ages and ends, the handles that learn of its
// end, the emitter jitter and the starts by id and by name.

#include "render/particle_systems.h"

#include "core/fixed_pool.h"
#include "particlewriter/particle_writer.h"
#include "platform/rw/rp_random.h"
#include "render/particle_definitions.h"
#include "support/rw_engine_fixture.h"

#include <string>
#include <vector>

namespace {

using particlewriter::DefinitionDesc;

// Starts particle systems from six small definitions and follows them through the pools, the
// active list, their aging and their end. Spawn passes the request on with a kind, a jitter switch
// and a priority switch, and these decide whether a system is counted, displaced or allowed into
// the reserve. Stopping a system returns its record and clears the handles that point at it. Two
// of the ids below are equal on purpose, to tell a lookup by id from one by name.
constexpr std::uint32_t kFinite = 1, kContinuous = 2, kMesh = 3, kMoving = 4, kStill = 5, kLate = 1;

class ParticleSystemsTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        ParticleDefinitionsInit();
        ParticleSystemsInit();
        // Systems point into the definition table, so they have to be stopped before a new block
        // replaces it. The hook does that whenever definitions are read over old ones.
        SetParticleDefinitionsReplaceHook(StopAllParticleSystems);
        DefinitionDesc finite = Desc("finite", kFinite);
        finite.duration = 2.0f, finite.lifetime = 1.0f;
        DefinitionDesc continuous = Desc("continuous", kContinuous);
        // A duration of 0 means the system has no end of its own; the lifetime of 4 is also the
        // age it starts with.
        continuous.duration = 0.0f, continuous.lifetime = 4.0f;
        DefinitionDesc mesh = Desc("mesh", kMesh);
        mesh.version = 3, mesh.meshFlag = 1;
        DefinitionDesc moving = Desc("moving", kMoving);
        moving.version = 4, moving.emitterVelocity[0] = 1.0f;
        DefinitionDesc still = Desc("still", kStill);
        // Same velocity as the moving definition but version 3 instead of 4, so the version alone
        // explains any difference in their motion flags.
        still.version = 3, still.emitterVelocity[0] = 1.0f;
        DefinitionDesc late = Desc("Late", kLate);  // its id is taken
        // The order matters: finite becomes entry 0 and late entry 5, and the test of starts by
        // name relies on those positions.
        Read({finite, continuous, mesh, moving, still, late});
        m_at.pos = {100.0f, 20.0f, -50.0f};
    }
    void TearDown() override {
        ParticleSystemsShutdown();
        // The hook is global and must not outlive the systems it would stop.
        SetParticleDefinitionsReplaceHook(nullptr);
        ParticleDefinitionsShutdown();
        RwEngineTest::TearDown();
    }
    static DefinitionDesc Desc(const std::string& name, std::uint32_t id) {
        DefinitionDesc d;
        d.name = name;
        d.id = id;
        return d;
    }
    static void Read(const std::vector<DefinitionDesc>& defs) {
        const std::vector<std::uint8_t> block = particlewriter::WriteBlock(defs);
        ASSERT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
    }
    ParticleSystem* Spawn(std::uint32_t id, int kind = 0, int jitter = 0, int priority = 0) {
        return SpawnParticleSystem(id, &m_at, kind, jitter, 0, priority);
    }
    // Compares addresses only and does not read through s, so it can be asked about a system that
    // has already ended. A record reused by a later spawn would count as active again.
    static bool Active(const ParticleSystem* s) {
        for (ParticleSystem* a = ActiveParticleSystems(); a; a = a->next)
            if (a == s) return true;
        return false;
    }
    RwMatrix m_at{};
};

TEST_F(ParticleSystemsTest, TheFortySecondCountedSystemIsRefusedAndAnOrdinaryOneStillMade) {
    std::vector<ParticleSystem*> counted;
    for (int i = 0; i < kCountedParticleSystemLimit; ++i) {
        counted.push_back(Spawn(kFinite, 1));
        ASSERT_NE(counted.back(), nullptr) << i;
    }
    EXPECT_EQ(CountedParticleSystemCount(), 41);
    EXPECT_EQ(Spawn(kFinite, 1), nullptr);
    ParticleSystem* ordinary = Spawn(kFinite, 0);
    ASSERT_NE(ordinary, nullptr);
    EXPECT_FALSE(ordinary->flags & kParticleCounted);
    // Stopping one counted system brings the count from 41 to 40, which leaves room for exactly
    // one more. With the ordinary system that makes 41 + 1 = 42 active.
    StopParticleSystem(counted[7]);
    EXPECT_EQ(CountedParticleSystemCount(), 40);
    EXPECT_NE(Spawn(kFinite, 1), nullptr);
    EXPECT_EQ(ActiveParticleSystemCount(), 42);
    StopAllParticleSystems();
    EXPECT_EQ(CountedParticleSystemCount(), 0);
    EXPECT_EQ(ParticleSystemPool().FreeCount(), kParticleSystems);
}

TEST_F(ParticleSystemsTest, MeshDefinitionsAreNeverCountedAndStartAsMeshSystems) {
    // Asking for a counted mesh system fails even though the count is at 0, so the limit is not
    // the reason.
    EXPECT_EQ(Spawn(kMesh, 1), nullptr);
    EXPECT_EQ(ParticleSystemPool().FreeCount(), kParticleSystems);  // the record went back
    EXPECT_EQ(CountedParticleSystemCount(), 0);
    ParticleSystem* mesh = Spawn(kMesh, 0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->flags, kParticleLive | kParticleReady | kParticleLinked | kParticleMesh);
    EXPECT_EQ(MeshParticlesAllocated(), 300);
    StopParticleSystem(mesh);
    EXPECT_EQ(MeshParticlesAllocated(), 0) << "the arrays go with the system";
}

TEST_F(ParticleSystemsTest, TheReserveServesPriorityRequestsOnly) {
    for (int i = 0; i < kParticleSystems; ++i) ASSERT_NE(Spawn(kContinuous), nullptr) << i;
    // With the ordinary pool used up, a request without priority fails and does not fall back on
    // the reserve.
    EXPECT_EQ(Spawn(kContinuous), nullptr);
    ParticleSystem* urgent = Spawn(kContinuous, 0, 0, 1);
    ASSERT_NE(urgent, nullptr);
    EXPECT_TRUE(ParticlePrioritySystemPool().Contains(urgent));
    EXPECT_EQ(PriorityParticleSystemsInUse(), 1);
    StopParticleSystem(urgent);
    EXPECT_EQ(PriorityParticleSystemsInUse(), 0);
    // The high water mark stays at 1 after the record goes back, while the number in use returns
    // to 0.
    EXPECT_EQ(PriorityParticleSystemsHighWater(), 1);
    EXPECT_EQ(ParticlePrioritySystemPool().FreeCount(), kParticlePrioritySystems);
}

TEST_F(ParticleSystemsTest, AFiniteSystemEndsAtTheFirstUpdatePastDurationLifetimeAndATenth) {
    ParticleSystem* finite = Spawn(kFinite);
    ParticleSystem* continuous = Spawn(kContinuous);
    ASSERT_NE(finite, nullptr);
    ASSERT_NE(continuous, nullptr);
    EXPECT_EQ(finite->age, 0.0f);
    EXPECT_EQ(continuous->age, 4.0f);  // starts in its steady state
    EXPECT_FALSE(finite->flags & kParticleUpdated);  // not drawn before its first update
    int updates = 0;
    float age = 0.0f;
    while (Active(finite) && updates < 1000) {
        // Taken before the step, because the system may be gone after it. It serves as the
        // expected draw time and, after the loop, as the last age the system lived at.
        age = finite->age;
        UpdateParticleSystems(1.0f);
        ++updates;
        if (Active(finite)) {
            EXPECT_TRUE(finite->flags & kParticleUpdated);
            EXPECT_EQ(finite->sprite.drawTime, age);  // the age before the step
            EXPECT_LE(finite->age, 3.1f);
        }
    }
    // It ended at the step that took its age past 3.1 s: 187 frames of 1/60 s.
    EXPECT_EQ(updates, 187);
    EXPECT_LE(age, 3.1f);
    // One more frame of 16.666666 ms has to cross the limit of 2.0 + 1.0 + 0.1 = 3.1 s. 186 frames
    // come to about 3.1 without passing it, so frame 187 ends the system.
    EXPECT_GT(age + 16.666666f / 1000.0f, 3.1f);
    for (int i = 0; i < 1000; ++i) UpdateParticleSystems(5.0f);
    EXPECT_TRUE(Active(continuous));  // never ends by itself
}

TEST_F(ParticleSystemsTest, StoppingClearsEveryHandle) {
    ParticleSystem* a = Spawn(kContinuous);
    ParticleSystem* b = Spawn(kContinuous);
    ParticleHandle h1, h2, h3;
    ParticleHandle::Set(&h1, a);
    ParticleHandle::Set(&h2, a);
    ParticleHandle::Set(&h3, a);
    ParticleHandle::Set(&h2, a);  // again: nothing changes
    // New handles go in at the head, giving h3, h2, h1. Had the repeated Set of h2 linked it
    // again, h2 would be in front.
    EXPECT_EQ(a->handles, &h3);
    EXPECT_EQ(h3.next, &h2);
    EXPECT_EQ(h2.next, &h1);
    ParticleHandle::Set(&h3, b);  // moves to b's list
    EXPECT_EQ(a->handles, &h2);
    EXPECT_EQ(b->handles, &h3);
    StopParticleSystem(a);
    EXPECT_EQ(h1.system, nullptr);
    EXPECT_EQ(h2.system, nullptr);
    EXPECT_EQ(h1.next, nullptr);
    EXPECT_EQ(h3.system, b);
    // The handle lives on this test's stack while b is still active, so it has to leave b's list
    // before the test returns; stopping b later would otherwise write to a dead handle.
    ParticleHandle::Release(&h3);
    EXPECT_EQ(b->handles, nullptr);
}

TEST_F(ParticleSystemsTest, JitterMovesOrdinarySystemsOnlyByRThirtyLessFifteen) {
    RpRandomSeed(77);
    // The parameter block draws its random start index first.
    const int randomStart = static_cast<int>(RpRandom() % 128);
    // The draws must be made in the order the spawn makes them: start index, x, z. Dividing by
    // 2^31 brings a draw into 0..1, so 0.5 gives 0.5 * 30 - 15 = 0, no shift at all.
    const float rx = static_cast<float>(RpRandom()) * (1.0f / 2147483648.0f);
    const float rz = static_cast<float>(RpRandom()) * (1.0f / 2147483648.0f);
    const struct {
        int kind, jitter;
        bool moved;
    } cases[] = {{0, 1, true}, {0, 0, false}, {1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " jitter " << c.jitter);
        // Seeding again for each case makes the spawn repeat the draws predicted above. The start
        // index is drawn before any jitter, so it is the same in all three cases.
        RpRandomSeed(77);
        ParticleSystem* s = Spawn(kContinuous, c.kind, c.jitter);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->emitter.pos.x, c.moved ? 100.0f + rx * 30.0f - 15.0f : 100.0f);
        EXPECT_EQ(s->emitter.pos.y, 20.0f);
        EXPECT_FLOAT_EQ(s->emitter.pos.z, c.moved ? -50.0f + rz * 30.0f - 15.0f : -50.0f);
        EXPECT_EQ(s->sprite.randomStart, randomStart);
    }
}

TEST_F(ParticleSystemsTest, StartsByIdAndByNameAndTheirMotionFlags) {
    EXPECT_EQ(Spawn(99), nullptr);
    EXPECT_EQ(SpawnParticleSystemByName("nothing", &m_at, 0, 0, 0, 0), nullptr);
    ParticleSystem* late = SpawnParticleSystemByName("LATE", &m_at, 0, 0, 0, 0);
    ASSERT_NE(late, nullptr);
    // The name leads to entry 5 itself, ignoring case, whereas the shared id stops at entry 0.
    EXPECT_EQ(late->definition, &ParticleDefinitionEntries()[5].definition);  // its id finds the first
    EXPECT_EQ(Spawn(kLate)->definition, &ParticleDefinitionEntries()[0].definition);
    EXPECT_EQ(Spawn(kMoving)->motionFlags, 9u);
    EXPECT_EQ(Spawn(kStill)->motionFlags, 1u);  // version 3: the emitter does not move
    EXPECT_EQ(late->flags, static_cast<std::uint32_t>(kParticleLive | kParticleReady | kParticleLinked));
}

TEST_F(ParticleSystemsTest, ASecondBlockAndTheUnloadStopEverySystemFirst) {
    ParticleHandle handle;
    ParticleHandle::Set(&handle, Spawn(kContinuous));
    ASSERT_NE(handle.system, nullptr);
    // Reading the second block runs the hook first, which stops the system and thereby empties the
    // handle.
    Read({Desc("other", 9)});
    EXPECT_EQ(handle.system, nullptr);
    EXPECT_EQ(ActiveParticleSystemCount(), 0);
    EXPECT_EQ(Spawn(kContinuous), nullptr);  // the old block is gone
    ASSERT_NE(Spawn(9), nullptr);
    StopParticleSystemsOf(FindParticleDefinition(9));
    EXPECT_EQ(ActiveParticleSystemCount(), 0);
}

}  // namespace
