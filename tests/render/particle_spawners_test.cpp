// The particle spawners: attach tags, the skip chance, endless and counted
// repeats, trails along a projectile's way, an attached system that follows
// its owner until the owner's spawners are killed, and the recycling of
// spawner 0.

#include "render/particle_spawners.h"

#include "framework/game_clock.h"
#include "particlewriter/particle_writer.h"
#include "platform/rw/rp_random.h"
#include "render/particle_definitions.h"
#include "render/particle_systems.h"
#include "support/rw_engine_fixture.h"
#include "world/collision/shot_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Drives particle spawners by hand, one frame per ParticleSpawnersUpdate(1.0f), and checks what
// they leave in the list of active systems and in their own fields. A spawner is allocated, set up
// with a definition and an interval, tied to a FlyingShot, and then reads that shot as the updates
// go on, so the tests move the shot between updates. The fixture supplies one definition and fixes
// the global FrameTime, which allocation uses when it has to recycle.
constexpr std::uint32_t kPuffParticleSpawners = 0x61;

class FlyingShot : public ShotSource {
public:
    // Hands out the address of the public member, so a test that writes position between two
    // updates moves the point the spawner sees.
    const RwV3d* ShotPosition() const override { return &position; }
    int ShotKind() const override { return 1; }
    const RwV3d* ShotVelocity() const override { return &velocity; }
    RwV3d position{0, 0, 0};
    RwV3d velocity{1, 0, 0};
};

class ParticleSpawnersTest : public RwEngineTest {
protected:
    void SetUp() override {
        RwEngineTest::SetUp();
        ParticleDefinitionsInit();
        ParticleSystemsInit();
        ParticleSpawnersInit();
        std::vector<particlewriter::DefinitionDesc> defs(1);
        defs[0].name = "puff", defs[0].id = kPuffParticleSpawners;
        const std::vector<std::uint8_t> block = particlewriter::WriteBlock(defs);
        ASSERT_TRUE(ReadParticleDefinitions(block.data(), block.size()));
        // FrameTime is a global shared with other code; TearDown puts this value back so the 1.0
        // set here does not leak into later tests.
        m_frameTime = FrameTime;
        FrameTime = 1.0f;
    }
    void TearDown() override {
        FrameTime = m_frameTime;
        ParticleSpawnersLevelEnd();
        ParticleSystemsShutdown();
        ParticleDefinitionsShutdown();
        RwEngineTest::TearDown();
    }
    // Heights of the systems, oldest first (spawners jitter x and z).
    static std::vector<float> SystemYs() {
        std::vector<float> ys;
        // The active list runs from newest to oldest, so inserting at the front turns it round:
        // 35, 30, 20, 10, 0 becomes 0, 10, 20, 30, 35.
        for (ParticleSystem* s = ActiveParticleSystems(); s; s = s->next) ys.insert(ys.begin(), s->emitter.pos.y);
        return ys;
    }
    float m_frameTime = 0;
};

TEST(ParticleAttachTagTest, IndexesNameTheirPointsAndOtherValuesAreTags) {
    // The tens digit picks the letter and the units digit the figure: 23 gives 'a' + 2 = 0x63 and
    // '0' + 3 = 0x33. Only 0 to 99 are read this way.
    EXPECT_EQ(ParticleAttachTag(23), 0x50546333u);  // "PTc3"
    EXPECT_EQ(ParticleAttachTag(0), 0x50546130u);   // "PTa0"
    EXPECT_EQ(ParticleAttachTag(99), 0x50546A39u);  // "PTj9"
    EXPECT_EQ(ParticleAttachTag(100), 100u);
    EXPECT_EQ(ParticleAttachTag(-1), 0u);
}

TEST_F(ParticleSpawnersTest, TheChanceIsAByteAndSkipsDueSpawnsBelowIt) {
    ParticleSpawner s;
    const struct {
        float chance;
        int byte;
    } cases[] = {{0.5f, 127}, {1.0f, 255}, {0.0f, 0}, {2.0f, 255}, {-1.0f, 0}, {NAN, 0}};
    // The chance is clamped to 0..1, scaled by 255 and cut to a whole number, so 0.5 gives 127.5
    // and then 127. NAN ends as 0.
    for (const auto& c : cases) {
        s.SetChance(c.chance);
        EXPECT_EQ(s.skipChance, c.byte) << c.chance;
    }
    // Endless every 3 frames; chance 1 and 0 never skip.
    FlyingShot shot;
    for (float chance : {1.0f, 0.0f}) {
        StopAllParticleSystems();
        ParticleSpawner* p = ParticleSpawnerAlloc();
        p->Setup(kPuffParticleSpawners, -1, 0, 3.0f);
        p->SetAttachPoint(&shot, -1, 2);
        p->SetChance(chance);
        for (int frame = 0; frame < 30; ++frame) ParticleSpawnersUpdate(1.0f);
        EXPECT_EQ(ActiveParticleSystemCount(), 10) << chance;
        // An endless spawner still counts down: 30 frames at one spawn every 3 make 10 spawns,
        // each taking one from the large starting number.
        EXPECT_EQ(p->repeatsLeft, kEndlessRepeats - 10);
        // Without this the first pass's spawner would go on spawning during the second and spoil
        // its count of 10.
        p->Stop();
    }
}

TEST_F(ParticleSpawnersTest, ATrailFillsTheWayOneSpacingApartThenSpawnsHere) {
    FlyingShot shot;
    shot.velocity = {0, 1, 0};
    ParticleSpawnerStart(&shot, 2, kPuffParticleSpawners, 2, 10.0f, 0, 10.0f);
    ParticleSpawnersUpdate(1.0f);
    EXPECT_EQ(SystemYs(), (std::vector<float>{0.0f}));
    shot.position.y = 35.0f;
    // The shot has jumped 35 units since the first spawn. When the second falls due, the gap is
    // filled at 10, 20 and 30 before the spawn at 35, and the filling does not use up repeats.
    for (int frame = 0; frame < 10; ++frame) ParticleSpawnersUpdate(1.0f);
    EXPECT_EQ(SystemYs(), (std::vector<float>{0.0f, 10.0f, 20.0f, 30.0f, 35.0f}));
    // Two repeats done: the spawner is free again.
    EXPECT_EQ(ParticleSpawnersInUse(), 0);

    // A jump of more than 1000 spacings stops the spawner instead.
    StopAllParticleSystems();
    shot.position.x = 0.0f;
    ParticleSpawnerStart(&shot, 2, kPuffParticleSpawners, 5, 1.0f, 0, 1.0f);
    ParticleSpawnersUpdate(1.0f);
    // 5000 units at a spacing of 1 is past the limit of 1000. Repeats are still left here, so the
    // free spawner below shows a stop and not a normal end.
    shot.position.x = 5000.0f;
    ParticleSpawnersUpdate(1.0f);
    EXPECT_EQ(ActiveParticleSystemCount(), 1);
    EXPECT_EQ(ParticleSpawnersInUse(), 0);
}

TEST_F(ParticleSpawnersTest, AnAttachedSpawnerKeepsOneFollowingSystemUntilItsOwnerIsKilled) {
    FlyingShot shot;
    shot.position = {5, 6, 7};
    ParticleSpawner* s = ParticleSpawnerAlloc();
    s->Setup(kPuffParticleSpawners, 10, 1, 2.0f);
    s->SetAttachPoint(&shot, -1, 2);
    EXPECT_EQ(s->repeatsLeft, 0);  // attached: one system only
    for (int frame = 0; frame < 20; ++frame) {
        // The shot moves before the update, so after the last frame the system must stand exactly
        // at the shot: 5 + 20 * 3 = 65.
        shot.position.x += 3.0f;
        ParticleSpawnersUpdate(1.0f);
    }
    ASSERT_EQ(ActiveParticleSystemCount(), 1);
    ParticleSystem* system = ActiveParticleSystems();
    EXPECT_FLOAT_EQ(system->emitter.pos.x, shot.position.x);  // it followed
    EXPECT_FLOAT_EQ(system->emitter.at.x, 1.0f);              // looking along the flight
    ParticleSpawnersKillOwner(&shot);
    EXPECT_EQ(ActiveParticleSystemCount(), 0);
    EXPECT_EQ(ParticleSpawnersInUse(), 0);
}

TEST_F(ParticleSpawnersTest, TheHundredAndTwentyNinthTakesSpawnerZero) {
    FlyingShot shot;
    for (int i = 0; i < kParticleSpawners; ++i) {
        ParticleSpawner* s = ParticleSpawnerAlloc();
        ASSERT_EQ(s, ParticleSpawnerAt(i));
        s->Setup(kPuffParticleSpawners, -1, 0, 100.0f);
        s->SetAttachPoint(&shot, -1, 2);
        // Far from due, so no spawn interferes while the table fills, and a single step of the
        // timer can be read off later.
        s->timer = 50.0f;
    }
    EXPECT_EQ(ParticleSpawnersInUse(), kParticleSpawners);
    // Spawner 0 gets its last update (FrameTime: 1 frame) and is stopped.
    ParticleSpawner* recycled = ParticleSpawnerAlloc();
    EXPECT_EQ(recycled, ParticleSpawnerAt(0));
    EXPECT_EQ(recycled->ownerKind, 0);
    EXPECT_FLOAT_EQ(recycled->timer, 49.0f);
    // Without a definition the next due spawn stops the spawner.
    ParticleSpawner* none = ParticleSpawnerAt(1);
    none->definition = 0;
    none->timer = 0.0f;
    ParticleSpawnersUpdate(1.0f);
    EXPECT_EQ(none->ownerKind, 0);
}

}  // namespace
